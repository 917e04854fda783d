#ifndef Mek_Core_ThreadHandOver_INCLUDED
#define Mek_Core_ThreadHandOver_INCLUDED

// Work that the GUI thread hands to a pool thread and takes back through
// Qt's thread pool and future (QtConcurrent::run, QFutureWatcher): Qt orders
// the two with its own locks, which a thread-sanitized build cannot see
// (Debian's Qt is not built with the sanitizer). The side that hands the
// work over calls handOver after its last write and the side that takes it
// calls takeOver before its first read, both with the same address (the
// work's own object); in other builds these are nothing.

#if defined(__SANITIZE_THREAD__)
#define MEK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MEK_THREAD_SANITIZER 1
#endif
#endif

#ifdef MEK_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace mek {

inline void handOver(const void* work)
{
#ifdef MEK_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(work));
#else
    (void)work;
#endif
}

inline void takeOver(const void* work)
{
#ifdef MEK_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(work));
#else
    (void)work;
#endif
}

} // namespace mek

#endif
