#ifndef Lumora_Bench_AllocationCounter_INCLUDED
#define Lumora_Bench_AllocationCounter_INCLUDED

#include <cstdint>

namespace lumora {
namespace bench {

/// Number of calls of the global operator new on the calling thread so far.
/// The benchmark executable replaces operator new to count them, so that a
/// benchmark can report allocations per operation; the count is per thread,
/// so that it costs the measured loop next to nothing.
uint64_t allocationCount();

/// While a LiveBytesTracking lives, the calling thread's news and deletes
/// also sum the bytes of the blocks (as malloc sized them), so that a
/// benchmark can report the memory that a kept object holds.
class LiveBytesTracking
{
public:
    LiveBytesTracking();
    ~LiveBytesTracking();

    /// Bytes given out and not deleted since the tracking began.
    int64_t liveBytes() const;
};

} // namespace bench
} // namespace lumora

#endif
