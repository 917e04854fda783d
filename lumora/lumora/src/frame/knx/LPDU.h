#ifndef Lumora_Frame_Knx_LPDU_INCLUDED
#define Lumora_Frame_Knx_LPDU_INCLUDED

#include "frame/AbstractProtocolFrame.h"
#include "frame/knx/ControlField1.h"
#include "frame/knx/ControlField2.h"
#include "frame/knx/MessageCode.h"
#include "frame/knx/NPDU.h"
#include "frame/knx/TPDU.h"

#include <vector>

namespace lumora {
namespace frame {
namespace knx {

/// The cEMI link-layer data telegram (L_Data.req 0x11, L_Data.ind 0x29,
/// L_Data.con 0x2E), read and edited in place. n = byte 1:
///
///   0        message code
///   1        additional-information length n
///   2..n+1   additional-information blocks
///   n+2      control field 1        n+3      control field 2
///   n+4..n+5 source                 n+6..n+7 destination (big-endian)
///   n+8      NPDU length (APDU bytes after the TPCI octet)
///   n+9      TPCI (bits 1-0: APCI bits 9-8)   n+10.. APCI low byte and data
///
/// The APDU is the bytes from n+9 on. The getters return member frames
/// re-pointed at the telegram's bytes: writes through them reach the
/// telegram; they stay valid until the bytes move (growth past the capacity,
/// assignment) and are re-pointed by the next getter call. Every accessor
/// throws OutOfBoundsException (0x7001) for a byte beyond the size.
/// One thread at a time.
class LPDU : public AbstractProtocolFrame
{
public:
    enum MessageCode
    {
        L_DATA_REQ = mc::L_DATA_REQ,
        L_DATA_IND = mc::L_DATA_IND,
        L_DATA_CON = mc::L_DATA_CON
    };

    /// New frame: 10 zero bytes with room for 256.
    LPDU();
    /// New frame: 10 bytes with room for 256, byte 0 = messageCode, the rest 0.
    explicit LPDU(uint8_t messageCode);
    /// Over the bytes: a view when attach is true, else an owned copy. No
    /// length check (ask isValid).
    LPDU(const uint8_t* data, uint32_t size, bool attach);
    explicit LPDU(const std::vector<uint8_t>& bytes);
    LPDU(const LPDU&) = delete;
    /// Copies the bytes by the Buffer rules (a view source gives a view);
    /// the member views are re-pointed by the next getter call.
    LPDU& operator=(const LPDU& other);
    ~LPDU() override;

    /// Monitoring path: nested parts ("additional_info.", "npdu.", "tpdu.",
    /// "apdu.", "control_field_1.", "control_field_2.") are described each in
    /// its own guard; the frame's own fields ("additional_info_length",
    /// "message_code", "source", "destination") are not guarded, so a frame of
    /// fewer than n + 8 bytes throws OutOfBoundsException part-way.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// At least 10 bytes and message code 0x11, 0x29 or 0x2E. Never throws.
    bool isValid() const override;

    ControlField1& getControlField1();
    ControlField2& getControlField2();
    NPDU& getNpdu();
    TPDU& getTpdu();
    uint8_t getMessageCode() const;
    void setMessageCode(uint8_t messageCode);
    uint8_t getAdditionalInfoLength() const;
    uint16_t getSourceAddress() const;
    void setSourceAddress(uint16_t address);
    uint16_t getDestinationAddress() const;
    void setDestinationAddress(uint16_t address);

    /// The bytes from the TPCI octet on: a view (copy false) or an owned copy.
    /// OutOfBoundsException when the frame ends before its TPCI octet.
    Buffer getApdu(bool copy) const;
    /// At least a TPCI octet and one APCI byte. Never throws.
    bool hasApdu() const;
    /// Writes the APDU behind the TPCI octet: the TPCI keeps bits 7-2 and takes
    /// bits 1-0 of the APDU's byte 0; the NPDU length becomes its size - 1.
    /// An empty (null) APDU cuts the frame after its TPCI octet.
    /// std::invalid_argument for an APDU of 1 byte (or 0 bytes with data);
    /// OutOfBoundsException when the frame would exceed its capacity (the
    /// TPCI change stays). The control fields are not changed.
    void setApdu(const Buffer& apdu);

private:
    uint32_t offsetOf(uint32_t fieldOffset) const;
    void describeNested(utility::PropertyCollection& properties, uint32_t n) const;

    ControlField1 _controlField1;
    ControlField2 _controlField2;
    NPDU _npdu;
    TPDU _tpdu;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
