/*
 * Replaces the global operator new and delete with versions over malloc and free that keep tallies
 * for the calling thread. Every new raises the count; block sizes are added and subtracted only
 * while tracking is on. The tallies are thread_local, so they need no lock, and a block freed on
 * another thread is not subtracted here.
 */
#include "AllocationCounter.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

thread_local uint64_t allocations = 0;
thread_local bool trackingBytes = false;
thread_local int64_t trackedBytes = 0;

void* allocate(std::size_t size)
{
    ++allocations;
    // malloc(0) may return null, which would look like exhausted memory, so an empty request takes
    // one byte.
    if (void* memory = std::malloc(size == 0 ? 1 : size))
    {
        if (trackingBytes)
            trackedBytes += static_cast<int64_t>(malloc_usable_size(memory));
        return memory;
    }
    throw std::bad_alloc();
}

void release(void* memory)
{
    if (memory && trackingBytes)
        trackedBytes -= static_cast<int64_t>(malloc_usable_size(memory));
    std::free(memory);
}

} // namespace

namespace lumora {
namespace bench {

uint64_t allocationCount()
{
    return allocations;
}

LiveBytesTracking::LiveBytesTracking()
{
    // The sum belongs to the thread, not the object, so trackers on one thread must not overlap.
    trackedBytes = 0;
    trackingBytes = true;
}

LiveBytesTracking::~LiveBytesTracking()
{
    trackingBytes = false;
}

int64_t LiveBytesTracking::liveBytes() const
{
    return trackedBytes;
}

} // namespace bench
} // namespace lumora

// Replacements of the global allocation functions (counted, then malloc/free).
void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

void operator delete(void* memory) noexcept
{
    release(memory);
}

void operator delete[](void* memory) noexcept
{
    release(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    release(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    release(memory);
}
