#ifndef Lumora_Frame_Knx_Transport_INCLUDED
#define Lumora_Frame_Knx_Transport_INCLUDED

#include "frame/AbstractProtocolFrame.h"
#include "frame/knx/NPDU.h"
#include "frame/knx/TPDU.h"

namespace lumora {
namespace frame {
namespace knx {

/// A cEMI transport-layer message: T_Data_Connected.req (0x41),
/// T_Data_Individual.req (0x4A), T_Data_Connected.ind (0x89),
/// T_Data_Individual.ind (0x94). n = byte 1:
///
///   0 message code   1 n   2..n+1 additional information
///   n+2..n+7 not read   n+8 NPDU length   n+9.. TPDU (TPCI and APDU)
class Transport : public AbstractProtocolFrame
{
public:
    enum MessageCode
    {
        T_DATA_CONNECTED_REQ = 0x41,
        T_DATA_INDIVIDUAL_REQ = 0x4A,
        T_DATA_CONNECTED_IND = 0x89,
        T_DATA_INDIVIDUAL_IND = 0x94
    };

    /// Over the bytes (view when attach); no length check.
    Transport(const uint8_t* data, uint32_t size, bool attach);
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;
    ~Transport() override;

    /// Monitoring path: "frame.name", "frame.protocol", "message_code",
    /// "additional_info_length" (OutOfBoundsException below 2 bytes), then
    /// guarded "additional_info.", the implied "tpdu.data_control_flag" and
    /// "tpdu.numbered", guarded "npdu." and "apdu.", and the frame bytes.
    /// Describes through local views: the object is not changed.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// At least 10 bytes and one of the four message codes. Reads nothing else.
    bool isValid() const override;

private:
    NPDU _npdu;
    TPDU _tpdu;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
