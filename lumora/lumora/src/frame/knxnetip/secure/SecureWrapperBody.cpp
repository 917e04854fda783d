/*
 * Lays out the secure wrapper around an encrypted datagram: a 16-byte head in front and a 16-byte
 * authentication code behind. Head fields sit at constant offsets, while the datagram's length and
 * the code's position follow from the body's size. No encryption or verification happens here; the
 * class just gives access to the bytes.
 */
#include "frame/knxnetip/secure/SecureWrapperBody.h"

#include "frame/BigEndian.h"
#include "frame/FieldDescription.h"

namespace lumora {
namespace frame {
namespace knxnetip {

SecureWrapperBody::SecureWrapperBody(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    if (size < MINIMUM_SIZE)
        throw BufferTooSmallException();
}

SecureWrapperBody::SecureWrapperBody() :
    AbstractProtocolFrame(MINIMUM_SIZE)
{
}

uint16_t SecureWrapperBody::getSecureSessionIdentifier() const
{
    return readUInt16(*this, 0);
}

void SecureWrapperBody::setSecureSessionIdentifier(uint16_t identifier)
{
    writeUInt16(*this, 0, identifier);
}

uint64_t SecureWrapperBody::getSequenceInformation() const
{
    // Six bytes do not fit a standard integer width, so the general big-endian helper is used with
    // an explicit count.
    return readBigEndian(*this, 2, 6);
}

void SecureWrapperBody::setSequenceInformation(uint64_t sequence)
{
    writeBigEndian(*this, 2, 6, sequence);
}

void SecureWrapperBody::setSerialNumber(const std::vector<uint8_t>& serialNumber)
{
    setBuffer(8, SERIAL_NUMBER_SIZE, serialNumber);
}

void SecureWrapperBody::setMessageTag(uint16_t tag)
{
    writeUInt16(*this, 14, tag);
}

Buffer SecureWrapperBody::getEncapsulatedFrame() const
{
    // Must precede the subtraction below, which is unsigned and would wrap to a huge length for a
    // body under 32 bytes.
    if (size() < MINIMUM_SIZE)
        throwOutOfBounds();
    // The 32 bytes taken off are the head plus the trailing code: a 40-byte body gives 8 bytes at
    // 16 to 23, and a 32-byte body an empty view.
    return getBuffer(ENCAPSULATED_OFFSET, size() - MINIMUM_SIZE);
}

std::vector<uint8_t> SecureWrapperBody::getMessageAuthenticationCode() const
{
    // Without this, a 20-byte body would yield bytes 4 to 19, which are head fields and not a
    // code.
    if (size() < MINIMUM_SIZE)
        throwOutOfBounds();
    return getVector(size() - MAC_SIZE, MAC_SIZE);
}

void SecureWrapperBody::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "knxnetip", "SecureWrapperBody");
    describeField(properties, "secure_session_identifier", [this] { return getSecureSessionIdentifier(); });
    describeField(properties, "sequence_information", [this] { return getSequenceInformation(); });
    describeField(properties, "serial_number", [this] { return getVector(8, SERIAL_NUMBER_SIZE); });
    describeField(properties, "message_tag", [this] { return readUInt16(*this, 14); });
    describeField(properties, "encapsulated_frame", [this] { return getEncapsulatedFrame().getVector(); });
    describeField(properties, "message_authentication_code", [this] { return getMessageAuthenticationCode(); });
}

void SecureWrapperBody::initialize()
{
    AbstractProtocolFrame::initialize();
    // The sequence information and serial number are not reset here, so set them separately when
    // reusing a body.
    setSecureSessionIdentifier(0);
    setMessageTag(0);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
