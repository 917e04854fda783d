#ifndef Lumora_Frame_Knx_Busmonitor_INCLUDED
#define Lumora_Frame_Knx_Busmonitor_INCLUDED

#include "frame/AbstractProtocolFrame.h"
#include "frame/knx/ControlField1.h"
#include "frame/knx/ControlField2.h"
#include "frame/knx/MessageCode.h"
#include "frame/knx/NPDU.h"
#include "frame/knx/TPDU.h"

namespace lumora {
namespace frame {
namespace knx {

/// A cEMI message that carries a raw bus frame: L_Busmon.ind (0x2B), L_Raw.req
/// (0x10), L_Raw.ind (0x2D), L_Raw.con (0x2F). Behind the message code and the
/// additional information (n = byte 1) lies the frame as on a TP1 line:
///
///   standard data frame (bit 7 of its first octet 1):
///     n+2 CF1, n+3..4 source, n+5..6 destination,
///     n+7 address type (7) / hop count (6-4) / length (3-0), n+8 TPCI, ..., checksum
///   extended data frame (bit 7 clear): the L_Data layout from n+2 on, then checksum
///   acknowledgement character, poll frame (0xF0), or a KNX RF frame (Rf).
///
/// Getters re-point member one-byte views at the message; they throw
/// OutOfBoundsException (0x7001) when the message is too short. One thread at
/// a time.
class Busmonitor : public AbstractProtocolFrame
{
public:
    enum MessageCode
    {
        L_RAW_REQ = mc::L_RAW_REQ,
        L_BUSMON_IND = mc::L_BUSMON_IND,
        L_RAW_IND = mc::L_RAW_IND,
        L_RAW_CON = mc::L_RAW_CON
    };

    /// New message: 3 zero bytes with room for 256.
    Busmonitor();
    /// Over the bytes (view when attach); no length check.
    Busmonitor(const uint8_t* data, uint32_t size, bool attach);
    Busmonitor(const Busmonitor& other);
    Busmonitor& operator=(const Busmonitor& other);
    ~Busmonitor() override;

    /// Monitoring path with four guarded parts (TP1 additional information,
    /// control field 2 of an extended frame, TPDU, APDU); everything else
    /// throws OutOfBoundsException on a short message, leaving the keys set so
    /// far. A raw part that is a valid RF frame is described as such.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// More than 2 bytes and message code 0x2B, 0x10, 0x2F or 0x2D.
    bool isValid() const override;

    /// Offset in the L_Data layout to offset in this message.
    uint32_t mapOffset(uint32_t offset) const;
    uint8_t getAdditionalInfoLength() const;
    ControlField1& getControlField1();
    bool isDataFrame() const;
    bool isAcknowledgeFrame() const;
    bool isPollFrame() const;
    bool isExtendedFrame() const;
    uint16_t getSourceAddress() const;
    uint16_t getDestinationAddress() const;
    NPDU& getNpdu();
    /// At least TPCI, one APCI octet and the checksum. Never throws.
    bool hasApdu() const;

    /// Replaces the additional information (length = info size, 8 bits); the
    /// bytes behind it follow. OutOfBoundsException past the capacity.
    void setAdditionalInfo(const Buffer& info);

    /// The equivalent L_Data.ind (0x29) in owned storage. FrameException
    /// 0x7000 "The busmonitor frame is not a data frame" for anything else;
    /// OutOfBoundsException for a data frame too short for its fields.
    Buffer toLpdu() const;

    /// Describes a TP1 raw part only (never the RF path); used for the
    /// message that an RF frame converts itself into.
    void describeTp1(utility::PropertyCollection& properties) const;

private:
    uint8_t rawOctet() const;
    uint32_t tpciOffset() const;
    void describeHeader(utility::PropertyCollection& properties) const;
    void describeRf(utility::PropertyCollection& properties, uint32_t n) const;
    void describeTp1Raw(utility::PropertyCollection& properties, uint32_t n) const;
    void describeDataFrame(utility::PropertyCollection& properties, uint32_t n) const;

    ControlField1 _controlField1;
    ControlField2 _controlField2;
    NPDU _npdu;
    TPDU _tpdu;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
