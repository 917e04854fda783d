#ifndef Lumora_Access_TunnelingPortEnumerator_INCLUDED
#define Lumora_Access_TunnelingPortEnumerator_INCLUDED

#include "knxnetip-formats/KnxNetIpDeviceRecord.h"
#include "utility/PropertyCollection.h"

#include <vector>

namespace lumora {
namespace access {

/// Turns KNXnet/IP device records into tunnelling port descriptions, one per
/// device that offers tunnelling. Appends, never clears, never throws (errors
/// are logged and end the call). Runs on the caller's thread.
class TunnelingPortEnumerator
{
public:
    /// A device search of its own, then createPortDescriptions.
    static void enumerate(std::vector<utility::PropertyCollection>& descriptions);
    static void createPortDescriptions(const std::vector<KnxNetIpDeviceRecord>& records,
        std::vector<utility::PropertyCollection>& descriptions);
};

} // namespace access
} // namespace lumora

#endif
