#ifndef Lumora_Tests_Support_FrameDescriptionChecks_INCLUDED
#define Lumora_Tests_Support_FrameDescriptionChecks_INCLUDED

// Helpers for tests that build frames from hex text and read back their
// descriptions.

#include "utility/PropertyCollection.h"
#include "utility/ValueText.h"

#include <Poco/Dynamic/Var.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {
namespace test {

/// "F0 01 00" -> {0xF0, 0x01, 0x00}.
inline std::vector<uint8_t> hexBytes(const std::string& text)
{
    return text.empty() ? std::vector<uint8_t>() : utility::hexStringToBytes(text);
}

/// The value under key as its stored type T (Poco::BadCastException when the
/// stored type differs, so the tests also pin the value types).
template <typename T>
T propertyAs(const utility::PropertyCollection& properties, const std::string& key)
{
    return properties.getProperty(key).extract<T>();
}

/// The byte vector under key.
inline std::vector<uint8_t> propertyBytes(const utility::PropertyCollection& properties, const std::string& key)
{
    return propertyAs<std::vector<uint8_t>>(properties, key);
}

/// Whether key holds the unreadable-field text "---".
inline bool isUnreadable(const utility::PropertyCollection& properties, const std::string& key)
{
    const Poco::Dynamic::Var value = properties.getPropertyOrDefault(key, Poco::Dynamic::Var());
    return value.type() == typeid(std::string) && value.extract<std::string>() == "---";
}

/// The keys of the collection, sorted.
inline std::vector<std::string> propertyKeys(const utility::PropertyCollection& properties)
{
    std::vector<std::string> keys;
    properties.getKeys(keys);
    return keys;
}

} // namespace test
} // namespace lumora

#endif
