// IP Secure on received datagrams: a SECURE_WRAPPER decrypted with the
// routing key, and the round trip of a sender: an inner frame encrypted into
// a wrapper decrypts to the same bytes (as many as its header's total length
// says, which is what the wrapper carries).

#include "FuzzSupport.h"

#include "frame/Buffer.h"
#include "knxsecurity/IpSecurity.h"
#include "support/SecureVectors.h"

LUMORA_FUZZ_QUIET_LOGGING

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using lumora::frame::Buffer;
    using lumora::fuzz::Bytes;
    using lumora::fuzz::tolerate;
    using lumora::knxsecurity::IpSecurity;
    namespace vectors = lumora::test::ipsecure;
    const Bytes bytes(data, data + size);
    tolerate([&] { IpSecurity::decryptSecureWrapper(Buffer(bytes), vectors::ROUTING_KEY); });

    const auto fields = static_cast<uint32_t>(vectors::WRAPPER_FIELDS.size());
    Buffer wrapper(fields, static_cast<uint32_t>(fields + size + 16));
    wrapper.setBuffer(0, fields, vectors::WRAPPER_FIELDS);
    bool encrypted = false;
    tolerate([&] {
        IpSecurity::encryptSecureWrapper(wrapper, Buffer(bytes), vectors::ROUTING_KEY);
        encrypted = true;
    });
    if (!encrypted)
        return 0;
    try
    {
        const std::size_t innerLength = static_cast<std::size_t>(bytes.at(4) << 8 | bytes.at(5));
        if (IpSecurity::decryptSecureWrapper(wrapper, vectors::ROUTING_KEY) != Bytes(bytes.begin(), bytes.begin() + innerLength))
            lumora::fuzz::failRoundTrip("a wrapper decrypts to other bytes");
    }
    catch (const Poco::Exception&)
    {
        lumora::fuzz::failRoundTrip("an encrypted wrapper does not decrypt");
    }
    return 0;
}
