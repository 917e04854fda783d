/*
 * Splits the additional-information bytes into consecutive blocks and describes them one after
 * another, as numbered groups in the caller's property collection. The bytes live in the base
 * frame; the walk keeps only an offset and a count. toProperties hands over to describe with
 * RF_UNKNOWN, so both entry points share the same walk.
 */
#include "frame/knx/AdditionalInfo.h"

#include "frame/knx/FieldGuard.h"
#include "frame/knx/GenericAdditionalInfo.h"
#include "utility/PropertyAttributes.h"
#include "utility/PropertyCollection.h"

#include <Poco/NumberFormatter.h>

namespace lumora {
namespace frame {
namespace knx {

AdditionalInfo::AdditionalInfo() :
    AbstractProtocolFrame(0, 256)
{
}

AdditionalInfo::AdditionalInfo(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
}

void AdditionalInfo::toProperties(utility::PropertyCollection& properties) const
{
    describe(properties, GenericAdditionalInfo::RF_UNKNOWN);
}

void AdditionalInfo::describe(utility::PropertyCollection& properties, uint8_t rfAddressKind) const
{
    Buffer::toProperties(properties);
    properties.setProperty("frame.name", std::string("AdditionalInfo"));
    properties.setProperty("frame.protocol", std::string("knx"));

    uint32_t count = 0;
    uint32_t offset = 0;
    while (getRemaining(offset) >= 2)
    {
        // The second byte of a block counts only what follows the two header bytes: 4 gives a
        // block of 6 bytes, 0 one of 2. The size is therefore at least 2, so the offset advances
        // in every round and the walk ends.
        const uint32_t blockSize = static_cast<uint32_t>(getByte(offset + 1)) + 2;
        if (getRemaining(offset) < blockSize)
            break; // a block that runs past the region ends the walk
        // a view of exactly one block; the blocks are only read
        const GenericAdditionalInfo block(getPointer(offset, blockSize), blockSize, true);
        const std::string key = Poco::NumberFormatter::format(count) + "_info";
        utility::setPropertyDescription(properties, key, Poco::NumberFormatter::format(count + 1) + ". Info");
        ++count;
        utility::PropertyCollection nested;
        block.describe(nested, rfAddressKind);
        offset += blockSize;
        mergeUnder(properties, key, nested);
    }
    if (count > 0)
        properties.setProperty("#_info", count);
}

} // namespace knx
} // namespace frame
} // namespace lumora
