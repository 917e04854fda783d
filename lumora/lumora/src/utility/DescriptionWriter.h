#ifndef Lumora_Utility_DescriptionWriter_INCLUDED
#define Lumora_Utility_DescriptionWriter_INCLUDED

#include "utility/PropertyCollection.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lumora {
namespace utility {

/// The frame descriptions' way of writing a field: the same result as
/// properties.setProperty(key, value) with the value as std::string,
/// std::vector<uint8_t> or the number type T, but without building the key
/// text and a dynamic value when the collection takes the value straight
/// (a plain collection without connected slots, or a nested scope).
/// Otherwise it goes the setProperty road. Takes the collection's lock;
/// throws only what setProperty throws.
class DescriptionWriter
{
public:
    static void setText(PropertyCollection& properties, std::string_view key, std::string_view text);
    static void setBytes(PropertyCollection& properties, std::string_view key, const uint8_t* bytes, std::size_t size);
    template <typename T>
    static void setNumber(PropertyCollection& properties, std::string_view key, T value);
    /// One of the above by the type of value; any other type through
    /// setProperty with a dynamic value.
    template <typename T>
    static void setValue(PropertyCollection& properties, std::string_view key, const T& value);

private:
    /// The entry for key when the write goes straight to the store, else
    /// NPOS with direct false; NPOS with direct true: nothing to write.
    static std::size_t claim(PropertyCollection& properties, std::string_view key, bool& direct);
};

// inlines

template <typename T>
void DescriptionWriter::setNumber(PropertyCollection& properties, std::string_view key, T value)
{
    PropertyCollection::Lock lock(properties._mutex);
    bool direct = false;
    const std::size_t index = claim(properties, key, direct);
    if (!direct)
        properties.setPropertyImpl(std::string(key), value);
    else if (index != PropertyStore::NPOS)
        properties._values.assignNumber(index, value);
}

template <typename T>
void DescriptionWriter::setValue(PropertyCollection& properties, std::string_view key, const T& value)
{
    if constexpr (std::is_same<T, std::string>::value)
        setText(properties, key, value);
    else if constexpr (std::is_same<T, std::vector<uint8_t>>::value)
        setBytes(properties, key, value.data(), value.size());
    else if constexpr (std::is_arithmetic<T>::value && !std::is_same<T, char>::value
        && !std::is_same<T, wchar_t>::value && !std::is_same<T, char16_t>::value
        && !std::is_same<T, char32_t>::value && !std::is_same<T, long double>::value)
        setNumber(properties, key, value);
    else
        properties.setProperty(std::string(key), value);
}

} // namespace utility
} // namespace lumora

#endif
