// Data Secure on received telegrams: unwrapping, decrypting with a key and
// with a keyring (tool and group keys), and the round trip of a sender: a
// frame that encrypt accepts must decrypt with the same key, and the
// decrypted frame must unwrap.

#include "FuzzSupport.h"

#include "knxsecurity/DataSecurity.h"
#include "knxsecurity/Keyring.h"
#include "support/SecureVectors.h"

LUMORA_FUZZ_QUIET_LOGGING

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using lumora::fuzz::Bytes;
    using lumora::fuzz::tolerate;
    using lumora::knxsecurity::DataSecurity;
    namespace vectors = lumora::test::datasecure;
    const Bytes frame(data, data + size);
    tolerate([&] { DataSecurity::unwrapFrame(frame); });
    tolerate([&] { DataSecurity::decryptFrame(frame, vectors::GROUP_KEY); });
    tolerate([&] {
        lumora::knxsecurity::Keyring keyring;
        keyring.setGroupKey(0x0400, vectors::GROUP_KEY);
        DataSecurity::decrypt(frame, keyring, 0);
    });

    Bytes secured;
    tolerate([&] { secured = DataSecurity::encrypt(frame, vectors::GROUP_KEY, vectors::SEQUENCE); });
    if (secured.empty() || secured == frame)
        return 0; // refused, or nothing to secure (no APDU)
    Bytes decrypted;
    try
    {
        decrypted = DataSecurity::decryptFrame(secured, vectors::GROUP_KEY);
    }
    catch (const Poco::Exception&)
    {
        lumora::fuzz::failRoundTrip("an encrypted frame does not decrypt");
    }
    try
    {
        DataSecurity::unwrapFrame(decrypted);
    }
    catch (const Poco::Exception&)
    {
        lumora::fuzz::failRoundTrip("a decrypted frame does not unwrap");
    }
    return 0;
}
