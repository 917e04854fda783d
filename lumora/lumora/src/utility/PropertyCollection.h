#ifndef Lumora_Utility_PropertyCollection_INCLUDED
#define Lumora_Utility_PropertyCollection_INCLUDED

#include "utility/PropertyStore.h"

#include <Poco/Dynamic/Var.h>

#include <boost/signals2/signal.hpp>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace lumora {
namespace utility {

/// Thread-safe map from dotted text keys to dynamic values, with a second
/// map of per-key attributes ("<key>.description", "<key>.enum.0.key", ...)
/// and a change signal.
///
/// The values live in a PropertyStore (compact entries, one shared key text,
/// a hash index), so that describing a frame into a fresh collection costs
/// few allocations. A NestedDescriptionScope lets a nested description write
/// straight into the collection under a prefix.
///
/// Every connector, port, service and packet is or carries one, and every
/// frame describes itself into one. All public operations except
/// getAttributes/setAttributes take the collection's recursive mutex; the
/// change signal is emitted with the mutex held, on the writing thread, so a
/// slot may read the collection again but must not wait for another thread
/// that needs it.
class PropertyCollection
{
public:
    using ValueMap = std::map<std::string, Poco::Dynamic::Var>;
    using ChangedSignal = boost::signals2::signal<void(const std::string&, const Poco::Dynamic::Var&)>;

    PropertyCollection();
    /// Copies both maps under the source's lock; the copy has its own mutex
    /// and no signal connections.
    PropertyCollection(const PropertyCollection& other);
    /// Replaces both maps with copies of other's; keeps this collection's
    /// signal connections.
    PropertyCollection& operator=(const PropertyCollection& other);
    virtual ~PropertyCollection();

    /// The one way to write a property: takes the lock and calls setPropertyImpl.
    void setProperty(const std::string& key, const Poco::Dynamic::Var& value);
    /// Throws Poco::NotFoundException (message = key) when the key is absent.
    Poco::Dynamic::Var getProperty(const std::string& key) const;
    Poco::Dynamic::Var getPropertyOrDefault(const std::string& key, const Poco::Dynamic::Var& defaultValue) const;
    /// The text the value holds; Poco::InvalidAccessException for an empty value,
    /// Poco::BadCastException when it holds no std::string.
    std::string getPropertyString(const std::string& key) const;

    /// The value converted to T by the dynamic value's conversion rules.
    template <typename T>
    T getAs(const std::string& key) const;

    bool hasProperty(const std::string& key) const;
    bool isPropertyEmpty(const std::string& key) const;
    bool isEmpty() const;
    void removeProperty(const std::string& key);
    /// Removes every value; attributes stay.
    void clear();
    void getKeys(std::vector<std::string>& keys) const;
    void getKeysWithPrefix(const std::string& prefix, std::vector<std::string>& keys) const;

    void merge(const PropertyCollection& other, bool overwrite);
    void mergeOverwrite(const PropertyCollection& other);
    /// Copies the values of other whose keys begin with filterPrefix, under
    /// "<keyPrefix>.<key>" (or the key itself for an empty keyPrefix). Values
    /// only: no attributes, no signal. other is read without its lock.
    void mergeFiltered(const std::string& filterPrefix, const std::string& keyPrefix,
        const PropertyCollection& other, bool overwrite);
    /// Writes each entry whose key begins with prefix into target through
    /// target's setPropertyImpl (its signal fires once per key).
    void copyTo(const std::string& prefix, PropertyCollection& target) const;

    /// One "key::value\n" line per entry, values formatted by formatValue.
    std::string toString() const;

    void setAttribute(const std::string& attributeKey, const Poco::Dynamic::Var& value);
    Poco::Dynamic::Var getAttribute(const std::string& attributeKey, const Poco::Dynamic::Var& defaultValue) const;
    /// No lock: only for collections that no other thread changes meanwhile.
    const ValueMap& getAttributes() const;
    /// No lock, no signal; nothing when given the collection's own map.
    void setAttributes(const ValueMap& attributes);

    ChangedSignal propertyChangedSignal;

protected:
    virtual void setPropertyImpl(const std::string& key, const Poco::Dynamic::Var& value);
    virtual Poco::Dynamic::Var findProperty(const std::string& key, const Poco::Dynamic::Var& defaultValue) const;
    virtual Poco::Dynamic::Var getPropertyImpl(const std::string& key) const;

    using Lock = std::lock_guard<std::recursive_mutex>;
    std::recursive_mutex& mutex() const { return _mutex; }

private:
    friend class NestedDescriptionScope;
    friend class DescriptionWriter;

    /// The entry to write key (a full key) to, added empty when absent, or
    /// NPOS where a nested scope must keep the caller's value. Lock held.
    std::size_t claim(std::string_view key);
    /// Whether a write may go straight to the store: a plain collection
    /// (no setPropertyImpl of a subclass) without connected slots.
    bool writesDirectly() const { return _scoped || writesDirectlyUnscoped(); }
    bool writesDirectlyUnscoped() const;

    /// The index of key for reading: within a nested scope only the keys
    /// the scope wrote, under its prefix. Lock held.
    std::size_t locate(const std::string& key) const;
    /// The full key of key: the scope's prefix and key (in the scratch text), or key.
    std::string_view fullKey(const std::string& key) const;
    /// Calls visit(key, index) for the readable entries whose key starts with
    /// prefix, in key order; keys without the scope's prefix.
    template <typename Visit>
    void forEachWithPrefix(const std::string& prefix, Visit visit) const;
    /// Writes other's entry under key per overwrite (scope rules apply).
    void mergeEntry(std::string_view key, const PropertyCollection& other, std::size_t index, bool overwrite);

    mutable std::recursive_mutex _mutex;
    PropertyStore _values;
    ValueMap _attributes;
    /// Nested scope: "<prefix>." of every enclosing scope, and the first
    /// entry the innermost one wrote (entries before it are the caller's).
    std::string _scopePrefix;
    std::size_t _scopeStart = 0;
    bool _scoped = false;
    /// Where a nested scope's attributes go; none: they are dropped.
    ValueMap* _scopeAttributes = nullptr;
    mutable std::string _keyScratch;
};

// inlines

template <typename T>
T PropertyCollection::getAs(const std::string& key) const
{
    Poco::Dynamic::Var value = getProperty(key);
    if (value.isEmpty())
        throw Poco::InvalidAccessException("Can not convert empty value.");
    if (value.type() == typeid(T))
        return value.extract<T>();
    return value.convert<T>();
}

} // namespace utility
} // namespace lumora

#endif
