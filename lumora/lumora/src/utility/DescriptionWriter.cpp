/*
 * Writes text and byte fields into a property collection, straight into its store where the
 * collection allows it. Each setter takes the lock, lets claim choose the road, then fills the
 * claimed entry or falls back to setPropertyImpl. A direct write without an entry is dropped.
 */
#include "utility/DescriptionWriter.h"

namespace lumora {
namespace utility {

std::size_t DescriptionWriter::claim(PropertyCollection& properties, std::string_view key, bool& direct)
{
    direct = properties.writesDirectly();
    if (!direct)
        return PropertyStore::NPOS;
    if (!properties._scoped)
        return properties.claim(key);
    // Prefix and key are joined in a buffer the collection owns, so the caller must already hold
    // its lock.
    std::string& full = properties._keyScratch;
    full.assign(properties._scopePrefix);
    full.append(key);
    return properties.claim(full);
}

void DescriptionWriter::setText(PropertyCollection& properties, std::string_view key, std::string_view text)
{
    // Held from claim to the assignment, because the index refers to the store as claim left it.
    PropertyCollection::Lock lock(properties._mutex);
    bool direct = false;
    const std::size_t index = claim(properties, key, direct);
    if (!direct)
        properties.setPropertyImpl(std::string(key), std::string(text));
    else if (index != PropertyStore::NPOS)
        properties._values.assignText(index, text);
}

void DescriptionWriter::setBytes(PropertyCollection& properties, std::string_view key, const uint8_t* bytes,
    std::size_t size)
{
    PropertyCollection::Lock lock(properties._mutex);
    bool direct = false;
    const std::size_t index = claim(properties, key, direct);
    if (!direct)
        properties.setPropertyImpl(std::string(key), size == 0 ? std::vector<uint8_t>() : std::vector<uint8_t>(bytes, bytes + size));
    else if (index != PropertyStore::NPOS)
        properties._values.assignBytes(index, bytes, size);
}

} // namespace utility
} // namespace lumora
