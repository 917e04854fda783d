#ifndef Lumora_KnxSecurity_KnxCrypt_INCLUDED
#define Lumora_KnxSecurity_KnxCrypt_INCLUDED

// The KNX Data Secure cipher (the KNX form of AES-128 CCM) on a work buffer.
//
// Work buffer (255 bytes): [0] L = number of frame bytes that follow (10 + n,
// at most 254), [1] message code, [2] additional-information length 0,
// [3] control field 1, [4] control field 2, [5-6] source, [7-8] destination,
// [9] NPDU length n, [10] TPCI octet, [11] APCI low octet 0xF1, [12] SCF,
// [13-18] sequence number, [19 .. L-4] payload, [L-3 .. L] MAC, zero behind.
//
// Every function works in place, keeps no state and may run on any thread.
// Refusals are logged at error priority to "lumora.knxsecurity.DataSecurity";
// keys are never logged.

#include <array>
#include <cstddef>
#include <cstdint>

namespace lumora {
namespace knxsecurity {

/// The cipher's work buffer.
using KnxCryptBuffer = std::array<uint8_t, 255>;

/// The largest L: 254 frame bytes after the length byte.
constexpr std::size_t KNX_CRYPT_MAX_LENGTH = 254;

/// Dispatches on the SCF service: 0 S-A_Data, 2 S-A_Sync_Req, 3 S-A_Sync_Res;
/// any other logs "KnxCrypt_Encrypt(): Bad service" and returns false.
/// key: 16 bytes.
bool KnxCrypt_Encrypt(KnxCryptBuffer& buffer, const uint8_t* key);
/// The same dispatch for decryption ("KnxCrypt_Decrypt(): Bad service").
bool KnxCrypt_Decrypt(KnxCryptBuffer& buffer, const uint8_t* key);
/// S-A_Data: MAC over the plain content, then counter-mode encryption.
bool KnxCrypt_EncryptData(KnxCryptBuffer& buffer, const uint8_t* key);
/// S-A_Data: counter-mode decryption, then the MAC check; needs n >= 14
/// ("KnxCrypt_DecryptData(): APDU too short"). The buffer keeps the decrypted
/// content whatever the check gives.
bool KnxCrypt_DecryptData(KnxCryptBuffer& buffer, const uint8_t* key);
/// Sync request (response false) or response (true); needs n = 24
/// ("KnxCrypt_EncryptSync(): wrong length").
bool KnxCrypt_EncryptSync(KnxCryptBuffer& buffer, const uint8_t* key, bool response);
/// Sync request or response; needs n = 24 ("KnxCrypt_DecryptSync(): wrong
/// length"); false also when the MAC differs.
bool KnxCrypt_DecryptSync(KnxCryptBuffer& buffer, const uint8_t* key, bool response);

/// output = AES-128(key, input) for one 16-byte block; the key schedule is
/// derived for this call. key: 16 bytes. Used by the KNX IP Secure functions too.
void aes128EncryptBlock(const uint8_t* input, const uint8_t* key, uint8_t* output);

} // namespace knxsecurity
} // namespace lumora

#endif
