/*
 * Builds and takes apart a secured APDU: fixed fields in front, a payload of variable length, and
 * a 4-byte authentication code found by counting back from the end. No payload length is stored,
 * so it is derived from the frame size wherever it is needed. Nothing here encrypts or verifies;
 * the bytes are just moved and described.
 */
#include "frame/knx/SecureApdu.h"

#include "frame/knx/FieldGuard.h"
#include "utility/PropertyCollection.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// 2 APCI bytes, 1 control byte, 6 sequence bytes and 4 code bytes make 13, so size minus 13 is the
// payload length.
const uint32_t MINIMUM_SIZE = 13;
const uint32_t SEQUENCE_OFFSET = 3;
const uint32_t SEQUENCE_SIZE = 6;
const uint32_t PAYLOAD_OFFSET = 9;
const uint32_t MAC_SIZE = 4;

} // namespace

SecureApdu::SecureApdu() :
    AbstractProtocolFrame(MINIMUM_SIZE, MINIMUM_SIZE)
{
    initialize();
}

SecureApdu::SecureApdu(uint32_t size, uint32_t capacity) :
    AbstractProtocolFrame(size, capacity)
{
    initialize();
}

SecureApdu::SecureApdu(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    if (size < MINIMUM_SIZE)
        throw BufferTooSmallException();
}

void SecureApdu::initialize()
{
    AbstractProtocolFrame::initialize();
    // Bits 9-8 of the APCI go into byte 0 and the low eight into byte 1: 0x3 and 0xF1 give 0x3F1.
    setBits(0, 0x03);
    setByte(1, 0xF1);
}

void SecureApdu::toProperties(utility::PropertyCollection& properties) const
{
    Buffer::toProperties(properties);
    properties.setProperty("frame.protocol", std::string("knx"));
    properties.setProperty("frame.name", std::string("SecureApdu"));
    describeField(properties, "apci", [this] { return static_cast<uint16_t>(((getByte(0) & 0x03) << 8) | getByte(1)); });
    describeField(properties, "scf", [this] { return static_cast<uint8_t>(getByte(2) & 0x07); });
    describeField(properties, "seq_nr", [this] { return getSeqNr().getVector(); });
    describeField(properties, "data", [this] { return getData().getVector(); });
    describeField(properties, "message_authentication_code", [this] {
        // The sizes are unsigned, so with 3 bytes the subtraction below would wrap to a huge
        // offset.
        if (size() < MAC_SIZE)
            throwOutOfBounds();
        return getVector(size() - MAC_SIZE, MAC_SIZE);
    });
}

Buffer SecureApdu::getSeqNr() const
{
    return getBuffer(SEQUENCE_OFFSET, SEQUENCE_SIZE);
}

void SecureApdu::setSeqNr(const Buffer& source)
{
    setBuffer(SEQUENCE_OFFSET, SEQUENCE_SIZE, source);
}

Buffer SecureApdu::getData() const
{
    if (size() < MINIMUM_SIZE)
        throwOutOfBounds();
    return getBuffer(PAYLOAD_OFFSET, size() - MINIMUM_SIZE);
}

void SecureApdu::setData(const Buffer& source)
{
    if (size() < MINIMUM_SIZE)
        throwOutOfBounds();
    // The region is resized first so that the code behind it has moved before the payload is
    // written. A 20-byte frame holds 7 payload bytes; a 10-byte source makes it 23 bytes, with the
    // code now at byte 19 and its value unchanged.
    resizeRegion(PAYLOAD_OFFSET, size() - MINIMUM_SIZE, source.size());
    setBuffer(PAYLOAD_OFFSET, source.size(), source);
}

} // namespace knx
} // namespace frame
} // namespace lumora
