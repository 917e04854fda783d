#ifndef Lumora_Bench_TunnellingMix_INCLUDED
#define Lumora_Bench_TunnellingMix_INCLUDED

#include <cstdint>
#include <vector>

namespace lumora {
namespace bench {

using Datagram = std::vector<uint8_t>;

/// count distinct KNXnet/IP datagrams as a busy tunnelling connection
/// carries them, the same for the same seed:
///  - 10% TUNNELLING_ACK (status mostly 0),
///  - the rest TUNNELLING_REQUEST with a cEMI L_Data frame (mostly .ind, some
///    .req and .con): about 85% group telegrams (reads, writes and responses
///    with values of 1 bit and 1, 2, 3, 4, 6, 8 and 14 bytes) and 15%
///    management telegrams (transport control, device descriptor, property
///    value, memory, individual address and restart services).
/// Addresses, values, channels and sequence counters vary; a datagram that
/// repeats an earlier one is drawn again.
std::vector<Datagram> tunnellingMix(std::size_t count, uint32_t seed = 0x4B4E58u);

} // namespace bench
} // namespace lumora

#endif
