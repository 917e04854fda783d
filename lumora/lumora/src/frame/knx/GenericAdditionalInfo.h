#ifndef Lumora_Frame_Knx_GenericAdditionalInfo_INCLUDED
#define Lumora_Frame_Knx_GenericAdditionalInfo_INCLUDED

#include "frame/AbstractProtocolFrame.h"

#include <string>

namespace lumora {
namespace frame {
namespace knx {

/// One cEMI additional-information block: type (byte 0), data length L
/// (byte 1), L data bytes.
///
/// Types: 1 "PL Info", 2 "RF Info", 3 "Busmonitor Status", 4 "Relative
/// Timestamp", 5 "Time Delay", 6 "Extended Relative Timestamp".
class GenericAdditionalInfo : public AbstractProtocolFrame
{
public:
    /// Address labels of an RF Info text: what the six bytes are.
    enum RfAddressKind
    {
        RF_SERIAL_NUMBER = 0,  ///< "SN"
        RF_DOMAIN_ADDRESS = 1, ///< "DO"
        RF_UNKNOWN = 255       ///< "DO/SN" (any other value)
    };

    /// Two zero bytes (type 0, length 0) with room for 256.
    GenericAdditionalInfo();
    GenericAdditionalInfo(const uint8_t* data, uint32_t size, bool attach);

    /// describe (properties, RF_UNKNOWN).
    void toProperties(utility::PropertyCollection& properties) const override;
    /// At least 2 bytes and at least length + 2.
    bool isValid() const override;

    /// "type", "type:description", "length", "info" (empty) and
    /// "info:description". No guards: a block of fewer than 2 bytes, or one
    /// whose length promises more than it holds, throws OutOfBoundsException.
    void describe(utility::PropertyCollection& properties, uint8_t rfAddressKind) const;

    /// Byte 1 = the data's size (8 bits), then the data from byte 2 on.
    void setInfo(const Buffer& data);

    /// Name of a block type ("<unknown>" for other types).
    static std::string typeName(uint8_t type);
    /// Readable text of a block's data; "<invalid>" when a known type has
    /// another length than its own, "<unknown>" for other types.
    static std::string infoText(const Buffer& block, uint8_t rfAddressKind);
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
