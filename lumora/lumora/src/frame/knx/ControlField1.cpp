/*
 * Gives bit-level access to the first control octet of a KNX frame. The getter and setter of a
 * field pass the same mask and shift to shared bit helpers and must stay in step. A default-built
 * object gets its bits from initialize, while one built over given bytes keeps them as they are;
 * toProperties reads back through the getters.
 */
#include "frame/knx/ControlField1.h"

#include "frame/knx/FieldGuard.h"
#include "utility/DescriptionWriter.h"
#include "utility/PropertyCollection.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// Bit 6 (0x40) has no mask, which is why no accessor here reads or writes it. The shift given to
// the helpers is the position of a mask's lowest bit, such as 2 for 0x0C.
const uint8_t FRAME_TYPE_MASK = 0x80;
const uint8_t REPEAT_MASK = 0x20;
const uint8_t SYSTEM_BROADCAST_MASK = 0x10;
const uint8_t PRIORITY_MASK = 0x0C;
const uint8_t ACK_REQUEST_MASK = 0x02;
const uint8_t CONFIRM_MASK = 0x01;
const uint8_t PRIORITY_LOW = 3;

// A failure here must not stop the fields described after it; toProperties relies on this to keep
// from throwing.
void setEnumAttribute(utility::PropertyCollection& properties, const std::string& key, const Poco::Dynamic::Var& value)
{
    try
    {
        properties.setAttribute(key, value);
    }
    catch (const std::exception&)
    {
        // a failing enumeration attribute is skipped
    }
}

} // namespace

ControlField1::ControlField1() :
    AbstractProtocolFrame(1, 1)
{
    // During construction the virtual call resolves to this class's version, even for a derived
    // object.
    initialize();
}

ControlField1::ControlField1(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    // The base is already built when this runs, so its destructor still cleans up on the throw.
    if (size == 0)
        throw BufferTooSmallException();
}

void ControlField1::initialize()
{
    AbstractProtocolFrame::initialize();
    // On a zero byte the six calls add up to 0x80 + 0x20 + 0x10 + (3 << 2) = 0xBC.
    setFrameTypeFlag(true);
    setRepeatFlag(true);
    setSystemBroadcastFlag(true);
    setPriority(PRIORITY_LOW);
    setAcknowledgeRequestFlag(false);
    setConfirmFlag(false);
}

void ControlField1::toProperties(utility::PropertyCollection& properties) const
{
    Buffer::toProperties(properties);
    utility::DescriptionWriter::setText(properties, "frame.protocol", "knx");
    utility::DescriptionWriter::setText(properties, "frame.name", "ControlField1");
    describeField(properties, "frame_type_flag", [this] { return getFrameTypeFlag(); });
    // The count must match the numbered entries below; key holds the label and value the flag as
    // text.
    setEnumAttribute(properties, "frame_type_flag.enum.count", 2);
    setEnumAttribute(properties, "frame_type_flag.enum.0.key", std::string("Extended Frame"));
    setEnumAttribute(properties, "frame_type_flag.enum.0.value", std::string("0"));
    setEnumAttribute(properties, "frame_type_flag.enum.1.key", std::string("Standard Frame"));
    setEnumAttribute(properties, "frame_type_flag.enum.1.value", std::string("1"));
    describeField(properties, "repeat_flag", [this] { return getRepeatFlag(); });
    describeField(properties, "system_broadcast_flag", [this] { return getSystemBroadcastFlag(); });
    describeField(properties, "priority", [this] { return getPriority(); });
    describeField(properties, "acknowledge_request_flag", [this] { return getAcknowledgeRequestFlag(); });
    describeField(properties, "confirm_flag", [this] { return getConfirmFlag(); });
}

uint8_t ControlField1::getFrameTypeFlag() const { return getBitField(*this, FRAME_TYPE_MASK, 7); }
void ControlField1::setFrameTypeFlag(bool standard) { setBitField(*this, FRAME_TYPE_MASK, 7, standard); }
uint8_t ControlField1::getRepeatFlag() const { return getBitField(*this, REPEAT_MASK, 5); }
void ControlField1::setRepeatFlag(bool repeat) { setBitField(*this, REPEAT_MASK, 5, repeat); }
uint8_t ControlField1::getSystemBroadcastFlag() const { return getBitField(*this, SYSTEM_BROADCAST_MASK, 4); }
void ControlField1::setSystemBroadcastFlag(bool broadcast) { setBitField(*this, SYSTEM_BROADCAST_MASK, 4, broadcast); }
// For the default byte, 0xBC & 0x0C = 0x0C, and shifted right by 2 that gives 3.
uint8_t ControlField1::getPriority() const { return getBitField(*this, PRIORITY_MASK, 2); }
void ControlField1::setPriority(uint8_t priority) { setBitField(*this, PRIORITY_MASK, 2, priority); }
uint8_t ControlField1::getAcknowledgeRequestFlag() const { return getBitField(*this, ACK_REQUEST_MASK, 1); }
void ControlField1::setAcknowledgeRequestFlag(bool request) { setBitField(*this, ACK_REQUEST_MASK, 1, request); }
uint8_t ControlField1::getConfirmFlag() const { return getBitField(*this, CONFIRM_MASK, 0); }
void ControlField1::setConfirmFlag(bool confirm) { setBitField(*this, CONFIRM_MASK, 0, confirm); }

} // namespace knx
} // namespace frame
} // namespace lumora
