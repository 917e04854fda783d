#ifndef Lumora_Frame_KnxNetIp_TimerNotifyBody_INCLUDED
#define Lumora_Frame_KnxNetIp_TimerNotifyBody_INCLUDED

#include "frame/AbstractProtocolFrame.h"

#include <vector>

namespace lumora {
namespace frame {
namespace knxnetip {

/// TIMER_NOTIFY (0x0955) body: 48-bit timer value (0-5), serial number
/// (6-11), message tag (12-13), message authentication code (14-29).
/// Protocol path: accessors throw OutOfBoundsException (0x7001) for bytes
/// that are not there.
class TimerNotifyBody : public AbstractProtocolFrame
{
public:
    enum
    {
        MINIMUM_SIZE = 30,
        SERIAL_NUMBER_SIZE = 6,
        MAC_SIZE = 16
    };

    /// Over given bytes (view when attach is true); BufferTooSmallException
    /// (0x7002) below 30 bytes.
    TimerNotifyBody(const uint8_t* data, uint32_t size, bool attach);
    /// 30 zero bytes, capacity 30.
    TimerNotifyBody();

    /// The 48-bit number; upper 16 bits zero.
    uint64_t getTimerValue() const;
    /// Writes the low 48 bits, most significant first.
    void setTimerValue(uint64_t value);
    std::vector<uint8_t> getSerialNumber() const;
    /// Writes the first 6 bytes; an empty vector writes nothing, a shorter
    /// one throws BufferTooSmallException and changes nothing.
    void setSerialNumber(const std::vector<uint8_t>& serialNumber);
    uint16_t getMessageTag() const;
    void setMessageTag(uint16_t tag);
    std::vector<uint8_t> getMessageAuthenticationCode() const;
    /// Writes the first 16 bytes; rules as setSerialNumber.
    void setMessageAuthenticationCode(const std::vector<uint8_t>& code);

    /// Monitoring path: "frame.name" "TimerNotifyBody", "timer_value",
    /// "serial_number", "message_tag", "message_authentication_code".
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Zeroes the message tag only.
    void initialize() override;
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
