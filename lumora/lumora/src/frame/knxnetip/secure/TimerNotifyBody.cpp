/*
 * Reads and writes the fields of a timer notification in place. Nothing is cached in members, so a
 * getter decodes the frame's bytes anew on each call and sees what a setter wrote before. The
 * fields lie back to back, 6 + 6 + 2 + 16 = 30 bytes, so the offsets in a getter and its setter
 * must change together.
 */
#include "frame/knxnetip/secure/TimerNotifyBody.h"

#include "frame/BigEndian.h"
#include "frame/FieldDescription.h"

namespace lumora {
namespace frame {
namespace knxnetip {

TimerNotifyBody::TimerNotifyBody(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    if (size < MINIMUM_SIZE)
        throw BufferTooSmallException();
}

TimerNotifyBody::TimerNotifyBody() :
    AbstractProtocolFrame(MINIMUM_SIZE)
{
}

uint64_t TimerNotifyBody::getTimerValue() const
{
    // Bytes 00 00 00 01 02 03 give 0x010203, which is 66051.
    return readBigEndian(*this, 0, 6);
}

void TimerNotifyBody::setTimerValue(uint64_t value)
{
    writeBigEndian(*this, 0, 6, value);
}

std::vector<uint8_t> TimerNotifyBody::getSerialNumber() const
{
    return getVector(6, SERIAL_NUMBER_SIZE);
}

void TimerNotifyBody::setSerialNumber(const std::vector<uint8_t>& serialNumber)
{
    setBuffer(6, SERIAL_NUMBER_SIZE, serialNumber);
}

uint16_t TimerNotifyBody::getMessageTag() const
{
    return readUInt16(*this, 12);
}

void TimerNotifyBody::setMessageTag(uint16_t tag)
{
    writeUInt16(*this, 12, tag);
}

std::vector<uint8_t> TimerNotifyBody::getMessageAuthenticationCode() const
{
    return getVector(14, MAC_SIZE);
}

void TimerNotifyBody::setMessageAuthenticationCode(const std::vector<uint8_t>& code)
{
    // Offset 14 + 16 ends at byte 30, so a body of the minimum size holds the whole code.
    setBuffer(14, MAC_SIZE, code);
}

void TimerNotifyBody::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "knxnetip", "TimerNotifyBody");
    describeField(properties, "timer_value", [this] { return getTimerValue(); });
    describeField(properties, "serial_number", [this] { return getSerialNumber(); });
    describeField(properties, "message_tag", [this] { return getMessageTag(); });
    describeField(properties, "message_authentication_code", [this] { return getMessageAuthenticationCode(); });
}

void TimerNotifyBody::initialize()
{
    AbstractProtocolFrame::initialize();
    // Timer value, serial number and code stay, so a reused body keeps them until they are set
    // again.
    setMessageTag(0);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
