/*
 * Holds property values in a PropertyStore and their attributes in a separate map, under a
 * recursive mutex that lets methods call each other while holding it. Single reads and writes find
 * an entry by its key, while listing, merging and text output walk the store in key order through
 * forEachWithPrefix. An open nested scope changes what the calls mean: keys gain _scopePrefix, and
 * entries with an index below _scopeStart belong to the caller. This relies on new entries being
 * appended behind the existing ones.
 */
#include "utility/PropertyCollection.h"

#include "utility/ValueText.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>

namespace lumora {
namespace utility {

PropertyCollection::PropertyCollection() = default;

// Signal connections and an open scope are not copied. A copy made during a nested scope therefore
// also holds the caller's entries, all under their full keys.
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
    // The store is replaced directly, so no change signal is emitted, and slots connected to this
    // collection stay connected.
    _values = other._values;
    _attributes = other._attributes;
    return *this;
}

PropertyCollection::~PropertyCollection() = default;

// With the scope prefix "apdu." the key "length" becomes "apdu.length". The result is a view of
// either the argument or _keyScratch, so it must be used before the argument goes away or the
// scratch text is written again.
std::string_view PropertyCollection::fullKey(const std::string& key) const
{
    if (!_scoped)
        return key;
    _keyScratch.assign(_scopePrefix);
    _keyScratch.append(key);
    return _keyScratch;
}

std::size_t PropertyCollection::locate(const std::string& key) const
{
    const std::size_t index = _values.find(fullKey(key));
    // What the caller wrote before a nested scope is not the scope's.
    if (_scoped && index != PropertyStore::NPOS && index < _scopeStart)
        return PropertyStore::NPOS;
    return index;
}

// Finds the entry to write to, appending an empty one for a new key; NPOS means that the write
// must be dropped. With _scopeStart at 3, a key found at index 1 is the caller's and gives NPOS,
// while one at index 4 was written by the scope and may be overwritten. Takes the full key.
std::size_t PropertyCollection::claim(std::string_view key)
{
    const uint32_t hash = PropertyStore::hashOf(key);
    const std::size_t index = _values.find(key, hash);
    if (index == PropertyStore::NPOS)
        return _values.append(key, hash, Poco::Dynamic::Var());
    // A nested scope writes as a merge without overwriting would.
    if (_scoped && index < _scopeStart)
        return PropertyStore::NPOS;
    return index;
}

// True only if going around setPropertyImpl would go unnoticed: a derived class may override it,
// and a connected slot expects the signal. An open scope is not considered.
bool PropertyCollection::writesDirectlyUnscoped() const
{
    return typeid(*this) == typeid(PropertyCollection) && propertyChangedSignal.empty();
}

// setProperty and copyTo call this with the lock held, so slots run under it too; the mutex being
// recursive, a slot may call back into the collection on the same thread. The signal is emitted
// even if the value is the same as before.
void PropertyCollection::setPropertyImpl(const std::string& key, const Poco::Dynamic::Var& value)
{
    const uint32_t hash = PropertyStore::hashOf(key);
    const std::size_t index = _values.find(key, hash);
    if (index == PropertyStore::NPOS)
        _values.append(key, hash, value);
    else
        _values.assign(index, value);
    // Frame descriptions set every field of every telegram on collections that
    // nobody observes: skip the emission machinery when no slot is connected.
    if (!propertyChangedSignal.empty())
        propertyChangedSignal(key, value);
}

Poco::Dynamic::Var PropertyCollection::findProperty(const std::string& key, const Poco::Dynamic::Var& defaultValue) const
{
    const std::size_t index = locate(key);
    return index == PropertyStore::NPOS ? defaultValue : _values.value(index);
}

Poco::Dynamic::Var PropertyCollection::getPropertyImpl(const std::string& key) const
{
    const std::size_t index = locate(key);
    if (index == PropertyStore::NPOS)
        throw Poco::NotFoundException(key);
    return _values.value(index);
}

void PropertyCollection::setProperty(const std::string& key, const Poco::Dynamic::Var& value)
{
    Lock lock(_mutex);
    // A nested description's values reach the collection as a merge would
    // put them: no signal, and no override of setPropertyImpl.
    if (!_scoped)
    {
        setPropertyImpl(key, value);
        return;
    }
    const std::size_t index = claim(fullKey(key));
    if (index != PropertyStore::NPOS)
        _values.assign(index, value);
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

// No conversion takes place: a stored number 5 throws instead of giving "5". An absent key throws
// Poco::NotFoundException from getProperty.
std::string PropertyCollection::getPropertyString(const std::string& key) const
{
    Poco::Dynamic::Var value = getProperty(key);
    // Tested before the type, because an empty Var would otherwise be reported as a failed cast.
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
    return locate(key) != PropertyStore::NPOS;
}

// An absent key counts as empty, so unlike getProperty this does not throw for it.
bool PropertyCollection::isPropertyEmpty(const std::string& key) const
{
    Lock lock(_mutex);
    const std::size_t index = locate(key);
    return index == PropertyStore::NPOS || _values.isEmptyValue(index);
}

bool PropertyCollection::isEmpty() const
{
    Lock lock(_mutex);
    // If the caller had 5 entries when the scope opened, a size of 5 means that the scope has
    // written nothing yet.
    return _values.size() == (_scoped ? _scopeStart : 0);
}

void PropertyCollection::removeProperty(const std::string& key)
{
    Lock lock(_mutex);
    // Within a scope locate hides the caller's entries, so they cannot be removed here and
    // _scopeStart stays the right boundary.
    const std::size_t index = locate(key);
    if (index != PropertyStore::NPOS)
        _values.erase(index);
}

void PropertyCollection::clear()
{
    Lock lock(_mutex);
    // A nested scope may drop only its own entries. Attributes are kept in both cases.
    if (_scoped)
        _values.truncate(_scopeStart);
    else
        _values.clear();
}

// Visits the matching entries in key order, giving each key without the scope prefix but with the
// requested one: in the scope "a." with prefix "b", the entry "a.bc" is visited as "bc". visit
// must not add or remove entries of this store while the walk goes on.
template <typename Visit>
void PropertyCollection::forEachWithPrefix(const std::string& prefix, Visit visit) const
{
    const std::string_view scope = _scoped ? std::string_view(_scopePrefix) : std::string_view();
    std::string full(scope);
    full += prefix;
    const std::vector<uint32_t>& order = _values.ordered();
    // Keys that share a prefix are contiguous in key order.
    for (std::size_t position = _values.lowerBound(full); position < order.size(); ++position)
    {
        // position counts in key order; the scope test and visit need the index in the store.
        const std::size_t index = order[position];
        const std::string_view key = _values.key(index);
        if (key.compare(0, full.size(), full) != 0)
            break;
        if (_scoped && index < _scopeStart)
            continue;
        visit(key.substr(scope.size()), index);
    }
}

void PropertyCollection::getKeys(std::vector<std::string>& keys) const
{
    Lock lock(_mutex);
    keys.reserve(keys.size() + _values.size());
    forEachWithPrefix(std::string(), [&](std::string_view key, std::size_t) { keys.emplace_back(key); });
}

// Adds to keys without clearing it. The prefix is compared as plain text, so "ap" also matches
// "apdu.length".
void PropertyCollection::getKeysWithPrefix(const std::string& prefix, std::vector<std::string>& keys) const
{
    Lock lock(_mutex);
    forEachWithPrefix(prefix, [&](std::string_view key, std::size_t) { keys.emplace_back(key); });
}

void PropertyCollection::merge(const PropertyCollection& other, bool overwrite)
{
    mergeFiltered(std::string(), std::string(), other, overwrite);
}

void PropertyCollection::mergeOverwrite(const PropertyCollection& other)
{
    merge(other, true);
}

// Without a scope, copyFrom applies the overwrite rule. Within one the decision is made here,
// since the caller's entries must stay even when overwrite is set; copyFrom is then told to
// overwrite because the write is already allowed. No change signal is emitted either way.
void PropertyCollection::mergeEntry(std::string_view key, const PropertyCollection& other, std::size_t index,
    bool overwrite)
{
    if (!_scoped)
    {
        _values.copyFrom(key, other._values, index, overwrite);
        return;
    }
    _keyScratch.assign(_scopePrefix);
    _keyScratch.append(key);
    const std::size_t existing = _values.find(_keyScratch);
    if (existing == PropertyStore::NPOS || (overwrite && existing >= _scopeStart))
        _values.copyFrom(_keyScratch, other._values, index, true);
}

void PropertyCollection::mergeFiltered(const std::string& filterPrefix, const std::string& keyPrefix,
    const PropertyCollection& other, bool overwrite)
{
    Lock lock(_mutex);
    if (&other == this)
    {
        // Merging a collection into itself would add entries to the store being walked, so the
        // walk runs over a copy.
        const PropertyCollection copy(other);
        mergeFiltered(filterPrefix, keyPrefix, copy, overwrite);
        return;
    }
    std::string key = keyPrefix.empty() ? std::string() : keyPrefix + ".";
    const std::size_t keyStart = key.size();
    other.forEachWithPrefix(filterPrefix, [&](std::string_view otherKey, std::size_t index) {
        // Cuts the buffer back to the prefix and its dot, to be reused for each entry. With
        // keyPrefix "outer", the entry "x.y" arrives as "outer.x.y"; filterPrefix only selects and
        // is not removed from the key.
        key.resize(keyStart);
        key.append(otherKey);
        mergeEntry(key, other, index, overwrite);
    });
}

void PropertyCollection::copyTo(const std::string& prefix, PropertyCollection& target) const
{
    Lock lock(_mutex);
    // Collected before anything is written, because the target may be this very collection, or a
    // slot may change it during the walk.
    std::vector<std::pair<std::string, Poco::Dynamic::Var>> entries;
    forEachWithPrefix(prefix, [&](std::string_view key, std::size_t index) {
        entries.emplace_back(std::string(key), _values.value(index));
    });
    for (const auto& entry : entries)
    {
        Lock targetLock(target._mutex);
        // Unlike a merge, this overwrites existing values and lets the target's slots hear of each
        // entry.
        target.setPropertyImpl(entry.first, entry.second);
    }
}

// Writes one line per entry in key order, as "key::value".
std::string PropertyCollection::toString() const
{
    Lock lock(_mutex);
    std::string text;
    forEachWithPrefix(std::string(), [&](std::string_view key, std::size_t index) {
        text.append(key);
        text += "::";
        text += formatValue(_values.value(index), true, true);
        text += "\n";
    });
    return text;
}

// A nested description's attributes never reached its target (the merge
// copies values only): within a nested scope they go to the scope's own map,
// or nowhere when it has none.

void PropertyCollection::setAttribute(const std::string& attributeKey, const Poco::Dynamic::Var& value)
{
    Lock lock(_mutex);
    if (!_scoped)
        _attributes[attributeKey] = value;
    else if (_scopeAttributes)
        (*_scopeAttributes)[attributeKey] = value;
}

Poco::Dynamic::Var PropertyCollection::getAttribute(const std::string& attributeKey, const Poco::Dynamic::Var& defaultValue) const
{
    Lock lock(_mutex);
    // Within a scope this is the scope's map, so the caller's attributes are not found and give
    // the default.
    const ValueMap& attributes = getAttributes();
    auto it = attributes.find(attributeKey);
    return it == attributes.end() ? defaultValue : it->second;
}

const PropertyCollection::ValueMap& PropertyCollection::getAttributes() const
{
    // Static, so that the reference returned for a scope without a map stays valid after the call.
    static const ValueMap none;
    if (!_scoped)
        return _attributes;
    return _scopeAttributes ? *_scopeAttributes : none;
}

void PropertyCollection::setAttributes(const ValueMap& attributes)
{
    if (!_scoped)
    {
        // Replaces the whole map instead of adding to it. The caller may pass the reference that
        // getAttributes returned, and then there is nothing to copy.
        if (&attributes != &_attributes)
            _attributes = attributes;
    }
    else if (_scopeAttributes && &attributes != _scopeAttributes)
        *_scopeAttributes = attributes;
}

} // namespace utility
} // namespace lumora
