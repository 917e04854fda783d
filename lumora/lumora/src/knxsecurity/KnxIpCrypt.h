#ifndef Lumora_KnxSecurity_KnxIpCrypt_INCLUDED
#define Lumora_KnxSecurity_KnxIpCrypt_INCLUDED

// The block functions of KNX IP Secure (the KNXnet/IP form of AES-128 CCM).
//
// SECURE_WRAPPER (0x0950), total length N: [0-5] header, [6-7] secure session
// identifier, [8-13] sequence information, [14-19] serial number, [20-21]
// message tag, [22 .. N-17] encapsulated frame (E = N - 38 bytes),
// [N-16 .. N-1] MAC. TIMER_NOTIFY (0x0955, 36 bytes): [0-5] header,
// [6-11] timer value, [12-17] serial number, [18-19] message tag, [20-35] MAC.
//
// Counter blocks end with 0xFF and the counter; key-stream block 0 encrypts
// the 16-byte MAC, blocks 1 on the payload. Keys are 16 bytes: an empty key or
// one of another length raises SecurityArgumentException before any block is read.
// No state; any thread. Logger "lumora.knxsecurity.KnxSecurity"; keys are
// never logged.

#include <cstdint>
#include <vector>

namespace lumora {
namespace knxsecurity {

/// The encrypted and authenticated SECURE_WRAPPER: MAC over header, session
/// identifier and the plain encapsulated frame, then the MAC and the frame
/// encrypted. SecurityArgumentException for an empty frame; Poco::Exception "Invalid
/// SECURE_WRAPPER length" when the header's total length is below 38 or
/// differs from the frame's size.
std::vector<uint8_t> KnxIpCrypt_EncryptWrapper(const std::vector<uint8_t>& frame,
    const std::vector<uint8_t>& key);

/// The decrypted SECURE_WRAPPER, after all 16 MAC bytes are verified;
/// Poco::Exception "Wrong MAC" otherwise. Other failures as for encryption.
std::vector<uint8_t> KnxIpCrypt_DecryptWrapper(const std::vector<uint8_t>& frame,
    const std::vector<uint8_t>& key);

/// The MAC of a session handshake frame: A = the first 8 bytes of prefix and
/// (publicKeyA XOR publicKeyB), no payload, B0 and Ctr(0) zero but for 0xFF
/// in byte 14. SecurityArgumentException for a prefix under 8 bytes or public keys of
/// other than 32 bytes.
std::vector<uint8_t> KnxIpCrypt_CalculateMac(const std::vector<uint8_t>& prefix,
    const std::vector<uint8_t>& publicKeyA, const std::vector<uint8_t>& publicKeyB,
    const std::vector<uint8_t>& key);

/// Writes the MAC of a TIMER_NOTIFY into bytes 20-35 and returns true; false
/// (and an error log) when byte 3 is not 0x55, false for fewer than 36 bytes.
bool KnxIpCrypt_EncryptTimerNotify(std::vector<uint8_t>& frame, const std::vector<uint8_t>& key);

} // namespace knxsecurity
} // namespace lumora

#endif
