#ifndef Lumora_Fuzz_FuzzSupport_INCLUDED
#define Lumora_Fuzz_FuzzSupport_INCLUDED

// Shared by the libFuzzer targets of the SDK's parsers.
//
// Each target feeds bytes from outside (the network, a USB device, a file) to
// one entry point. The documented failures of the parsers are Poco
// exceptions (the frame, formatter and security families derive from
// Poco::Exception); any other exception escapes the target and libFuzzer
// reports it as a crash, as it does the sanitizers' findings. A broken
// round trip calls failRoundTrip, which aborts with the reason.

#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace lumora {
namespace fuzz {

using Bytes = std::vector<uint8_t>;

/// The parsers log what they refuse; at fuzzing speed that would be most of
/// the run time. Only fatal messages stay.
inline void quietLogging()
{
    Poco::Logger::root().setLevel(Poco::Message::PRIO_FATAL);
    Poco::Logger::setLevel("", Poco::Message::PRIO_FATAL);
}

/// Runs step and swallows the parsers' documented failures.
template <class Step>
void tolerate(Step step)
{
    try
    {
        step();
    }
    catch (const Poco::Exception&)
    {
    }
}

[[noreturn]] inline void failRoundTrip(const char* what)
{
    std::fprintf(stderr, "round trip broken: %s\n", what);
    std::abort();
}

} // namespace fuzz
} // namespace lumora

/// Every target quiets the logging once before the first input.
#define LUMORA_FUZZ_QUIET_LOGGING                                   \
    extern "C" int LLVMFuzzerInitialize(int*, char***)              \
    {                                                               \
        ::lumora::fuzz::quietLogging();                             \
        return 0;                                                   \
    }

#endif
