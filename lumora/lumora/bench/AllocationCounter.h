#ifndef Lumora_Bench_AllocationCounter_INCLUDED
#define Lumora_Bench_AllocationCounter_INCLUDED

#include <cstdint>

namespace lumora {
namespace bench {

/// Number of calls of the global operator new in this process so far (all
/// threads). The benchmark executable replaces operator new to count them, so
/// that a benchmark can report allocations per operation.
uint64_t allocationCount();

/// Bytes of the blocks that operator new gave out and that are not deleted
/// yet (as malloc sized them), so that a benchmark can report the memory
/// that a kept object holds.
int64_t liveAllocatedBytes();

} // namespace bench
} // namespace lumora

#endif
