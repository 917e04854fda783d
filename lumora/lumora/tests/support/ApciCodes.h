#ifndef Lumora_Tests_Support_ApciCodes_INCLUDED
#define Lumora_Tests_Support_ApciCodes_INCLUDED

#include "frame/knx/ApciCode.h"

namespace lumora {
namespace test {

/// The application-layer service codes that the scripted devices and the
/// tests send and answer: the SDK's one set, under the name the tests use.
namespace apci = frame::knx::apci;

} // namespace test
} // namespace lumora

#endif
