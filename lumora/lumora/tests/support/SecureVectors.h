#ifndef Lumora_Tests_Support_SecureVectors_INCLUDED
#define Lumora_Tests_Support_SecureVectors_INCLUDED

// Published KNX security test vectors, written once for every test that
// checks against them: data from outside the project, never produced by it.

#include "utility/ValueText.h"

#include <cstdint>
#include <vector>

namespace lumora {
namespace test {

/// The KNXnet/IP Secure application note's examples.
namespace ipsecure {

using utility::hexStringToBytes;

inline const std::vector<uint8_t> CLIENT_PRIVATE = hexStringToBytes(
    "b8 fa bd 62 66 5d 8b 9e 8a 9d 8b 1f 4b ca 42 c8 c2 78 9a 61 10 f5 0e 9d d7 85 b3 ed e8 83 f3 78");
inline const std::vector<uint8_t> CLIENT_PUBLIC = hexStringToBytes(
    "0a a2 27 b4 fd 7a 32 31 9b a9 96 0a c0 36 ce 0e 5c 45 07 b5 ae 55 16 1f 10 78 b1 dc fb 3c b6 31");
inline const std::vector<uint8_t> SERVER_PRIVATE = hexStringToBytes(
    "68 c1 74 48 13 f4 e6 5c f1 0c ca 67 1c aa 13 36 a7 96 b4 ac 40 cc 5c f2 65 56 74 22 5c 1e 52 64");
/// The routing SECURE_WRAPPER example: key, header with session and sequence
/// information, serial number and tag, the plain inner frame, and what the
/// wrapper carries for it.
inline const std::vector<uint8_t> ROUTING_KEY = hexStringToBytes("00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f");
inline const std::vector<uint8_t> WRAPPER_FIELDS =
    hexStringToBytes("06 10 09 50 00 37 00 00 c0 c1 c2 c3 c4 c5 00 fa 12 34 56 78 af fe");
inline const std::vector<uint8_t> INNER_FRAME = hexStringToBytes("06 10 05 30 00 11 29 00 bc d0 11 59 0a de 01 00 81");
inline const std::vector<uint8_t> ENCRYPTED_INNER =
    hexStringToBytes("b7 ee 7e 8a 1c 2f 7b ba be c7 75 fd 6e 10 d0 bc 4b");
inline const std::vector<uint8_t> WRAPPER_MAC = hexStringToBytes("72 12 a0 3a aa e4 9d a8 56 89 77 4c 1d 2b 4d a4");

} // namespace ipsecure

/// The KNX Data Security application note's group telegram (group key of 0/4/0).
namespace datasecure {

using utility::hexStringToBytes;

inline const std::vector<uint8_t> GROUP_KEY = hexStringToBytes("DF DF 23 A5 9F BB 40 40 40 91 D1 C1 62 08 7E 8B");
inline const std::vector<uint8_t> SECURED = hexStringToBytes(
    "29 00 3C E0 40 09 04 00 11 03 F1 10 00 24 46 CF EF 4A C0 85 E7 09 2A B0 62 B4 4D");
inline const std::vector<uint8_t> SEQUENCE = hexStringToBytes("00 24 46 CF EF 4A");
/// The APDU that SECURED carries: A_GroupValue_Response 74 29 29.
inline const std::vector<uint8_t> PLAIN_APDU = hexStringToBytes("00 40 74 29 29");

} // namespace datasecure

} // namespace test
} // namespace lumora

#endif
