#ifndef Lumora_Frame_KnxNetIp_SecureWrapperBody_INCLUDED
#define Lumora_Frame_KnxNetIp_SecureWrapperBody_INCLUDED

#include "frame/AbstractProtocolFrame.h"

#include <vector>

namespace lumora {
namespace frame {
namespace knxnetip {

/// SECURE_WRAPPER (0x0950) body of n >= 32 bytes: secure session identifier
/// (0-1), 48-bit sequence information (2-7), serial number (8-13), message
/// tag (14-15), the encapsulated (encrypted) datagram (16 to n-17) and the
/// message authentication code (the last 16 bytes). The IP Secure functions
/// write the encapsulated datagram and the code; this class has no setter for
/// them. Protocol path: accessors throw OutOfBoundsException (0x7001) for
/// bytes that are not there.
class SecureWrapperBody : public AbstractProtocolFrame
{
public:
    enum
    {
        MINIMUM_SIZE = 32,
        ENCAPSULATED_OFFSET = 16,
        MAC_SIZE = 16,
        SERIAL_NUMBER_SIZE = 6
    };

    /// Over given bytes (view when attach is true); BufferTooSmallException
    /// (0x7002) below 32 bytes. No upper bound.
    SecureWrapperBody(const uint8_t* data, uint32_t size, bool attach);
    /// 32 zero bytes, capacity 32.
    SecureWrapperBody();

    uint16_t getSecureSessionIdentifier() const;
    void setSecureSessionIdentifier(uint16_t identifier);
    /// The 48-bit number; upper 16 bits zero.
    uint64_t getSequenceInformation() const;
    /// Writes the low 48 bits, most significant first.
    void setSequenceInformation(uint64_t sequence);
    /// Writes the first 6 bytes; an empty vector writes nothing, a shorter
    /// one throws BufferTooSmallException and changes nothing.
    void setSerialNumber(const std::vector<uint8_t>& serialNumber);
    void setMessageTag(uint16_t tag);
    /// A view of the n-32 bytes at offset 16; OutOfBoundsException when the
    /// body holds fewer than 32 bytes.
    Buffer getEncapsulatedFrame() const;

    /// Monitoring path: "frame.name" "SecureWrapperBody", then
    /// "secure_session_identifier", "sequence_information", "serial_number",
    /// "message_tag", "encapsulated_frame", "message_authentication_code"
    /// (each "---" when unreadable).
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Zeroes the secure session identifier and the message tag only.
    void initialize() override;

private:
    std::vector<uint8_t> getMessageAuthenticationCode() const;
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
