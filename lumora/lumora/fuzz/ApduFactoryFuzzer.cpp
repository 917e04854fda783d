// The APDU factory: the application frame class for the APDU of a received
// telegram, viewed and copied, then described.

#include "FuzzSupport.h"

#include "frame/knx/Factory.h"
#include "frame/knx/LPDU.h"
#include "utility/PropertyCollection.h"

LUMORA_FUZZ_QUIET_LOGGING

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using lumora::frame::Buffer;
    using lumora::fuzz::tolerate;
    const auto length = static_cast<uint32_t>(size);
    for (bool copy : {false, true})
        tolerate([&] {
            const std::shared_ptr<Buffer> frame = lumora::frame::knx::Factory::create(Buffer(data, length, true), copy);
            if (!frame)
                return;
            lumora::utility::PropertyCollection properties;
            frame->toProperties(properties);
        });
    // The same bytes as a whole link frame whose APDU the factory takes.
    tolerate([&] {
        const lumora::frame::knx::LPDU lpdu(data, length, true);
        const std::shared_ptr<Buffer> frame = lumora::frame::knx::Factory::create(lpdu, false);
        if (frame)
        {
            lumora::utility::PropertyCollection properties;
            frame->toProperties(properties);
        }
    });
    return 0;
}
