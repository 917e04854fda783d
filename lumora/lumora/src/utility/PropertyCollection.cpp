#include "utility/PropertyCollection.h"

#include "utility/ValueText.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>

namespace lumora {
namespace utility {

PropertyCollection::PropertyCollection() = default;

PropertyCollection::PropertyCollection(const PropertyCollection& other)
{
    Lock lock(other._mutex);
    _values = other._values;
    _attributes = other._attributes;
}

PropertyCollection& PropertyCollection::operator=(const PropertyCollection& other)
{
    if (this == &other)
        return *this;
    Lock sourceLock(other._mutex);
    Lock ownLock(_mutex);
    _values = other._values;
    _attributes = other._attributes;
    return *this;
}

PropertyCollection::~PropertyCollection() = default;

void PropertyCollection::setPropertyImpl(const std::string& key, const Poco::Dynamic::Var& value)
{
    auto it = _values.find(key);
    if (it == _values.end())
        _values.emplace(key, value);
    else
        it->second = value;
    // Frame descriptions set every field of every telegram on collections that
    // nobody observes: skip the emission machinery when no slot is connected.
    if (!propertyChangedSignal.empty())
        propertyChangedSignal(key, value);
}

Poco::Dynamic::Var PropertyCollection::findProperty(const std::string& key, const Poco::Dynamic::Var& defaultValue) const
{
    auto it = _values.find(key);
    return it == _values.end() ? defaultValue : it->second;
}

Poco::Dynamic::Var PropertyCollection::getPropertyImpl(const std::string& key) const
{
    auto it = _values.find(key);
    if (it == _values.end())
        throw Poco::NotFoundException(key);
    return it->second;
}

void PropertyCollection::setProperty(const std::string& key, const Poco::Dynamic::Var& value)
{
    Lock lock(_mutex);
    setPropertyImpl(key, value);
}

Poco::Dynamic::Var PropertyCollection::getProperty(const std::string& key) const
{
    Lock lock(_mutex);
    return getPropertyImpl(key);
}

Poco::Dynamic::Var PropertyCollection::getPropertyOrDefault(const std::string& key, const Poco::Dynamic::Var& defaultValue) const
{
    Lock lock(_mutex);
    return findProperty(key, defaultValue);
}

std::string PropertyCollection::getPropertyString(const std::string& key) const
{
    Poco::Dynamic::Var value = getProperty(key);
    if (value.isEmpty())
        throw Poco::InvalidAccessException("Can not extract empty value.");
    if (value.type() != typeid(std::string))
        throw Poco::BadCastException(Poco::format("Can not convert %s to %s.",
            std::string(value.type().name()), std::string(typeid(std::string).name())));
    return value.extract<std::string>();
}

bool PropertyCollection::hasProperty(const std::string& key) const
{
    Lock lock(_mutex);
    return _values.count(key) != 0;
}

bool PropertyCollection::isPropertyEmpty(const std::string& key) const
{
    Lock lock(_mutex);
    auto it = _values.find(key);
    return it == _values.end() || it->second.isEmpty();
}

bool PropertyCollection::isEmpty() const
{
    Lock lock(_mutex);
    return _values.empty();
}

void PropertyCollection::removeProperty(const std::string& key)
{
    Lock lock(_mutex);
    _values.erase(key);
}

void PropertyCollection::clear()
{
    Lock lock(_mutex);
    _values.clear();
}

void PropertyCollection::getKeys(std::vector<std::string>& keys) const
{
    Lock lock(_mutex);
    keys.reserve(keys.size() + _values.size());
    for (const auto& entry : _values)
        keys.push_back(entry.first);
}

void PropertyCollection::getKeysWithPrefix(const std::string& prefix, std::vector<std::string>& keys) const
{
    Lock lock(_mutex);
    // Keys that share a prefix are contiguous in the ordered map.
    for (auto it = _values.lower_bound(prefix); it != _values.end(); ++it)
    {
        if (it->first.compare(0, prefix.size(), prefix) != 0)
            break;
        keys.push_back(it->first);
    }
}

void PropertyCollection::merge(const PropertyCollection& other, bool overwrite)
{
    mergeFiltered(std::string(), std::string(), other, overwrite);
}

void PropertyCollection::mergeOverwrite(const PropertyCollection& other)
{
    merge(other, true);
}

void PropertyCollection::mergeFiltered(const std::string& filterPrefix, const std::string& keyPrefix,
    const PropertyCollection& other, bool overwrite)
{
    Lock lock(_mutex);
    for (auto it = other._values.lower_bound(filterPrefix); it != other._values.end(); ++it)
    {
        if (it->first.compare(0, filterPrefix.size(), filterPrefix) != 0)
            break;
        std::string key = keyPrefix.empty() ? it->first : keyPrefix + "." + it->first;
        if (overwrite)
            _values[key] = it->second;
        else
            _values.emplace(std::move(key), it->second);
    }
}

void PropertyCollection::copyTo(const std::string& prefix, PropertyCollection& target) const
{
    Lock lock(_mutex);
    for (auto it = _values.lower_bound(prefix); it != _values.end(); ++it)
    {
        if (it->first.compare(0, prefix.size(), prefix) != 0)
            break;
        Lock targetLock(target._mutex);
        target.setPropertyImpl(it->first, it->second);
    }
}

std::string PropertyCollection::toString() const
{
    Lock lock(_mutex);
    std::string text;
    for (const auto& entry : _values)
    {
        text += entry.first;
        text += "::";
        text += formatValue(entry.second, true, true);
        text += "\n";
    }
    return text;
}

void PropertyCollection::setAttribute(const std::string& attributeKey, const Poco::Dynamic::Var& value)
{
    Lock lock(_mutex);
    _attributes[attributeKey] = value;
}

Poco::Dynamic::Var PropertyCollection::getAttribute(const std::string& attributeKey, const Poco::Dynamic::Var& defaultValue) const
{
    Lock lock(_mutex);
    auto it = _attributes.find(attributeKey);
    return it == _attributes.end() ? defaultValue : it->second;
}

const PropertyCollection::ValueMap& PropertyCollection::getAttributes() const
{
    return _attributes;
}

void PropertyCollection::setAttributes(const ValueMap& attributes)
{
    if (&attributes == &_attributes)
        return;
    _attributes = attributes;
}

} // namespace utility
} // namespace lumora
