#ifndef Lumora_Utility_PropertyStore_INCLUDED
#define Lumora_Utility_PropertyStore_INCLUDED

#include <Poco/Dynamic/Var.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lumora {
namespace utility {

/// The values of a PropertyCollection, kept for a description's pattern of
/// use (some tens of keys written once, in a fresh collection, read later):
///  - entries in the order they were first written, each with its key's
///    place in one shared key text, a 32-bit key hash and its value;
///  - integer, floating-point and bool values inline in the entry, text and
///    byte-vector values in one shared byte buffer, any other type as a
///    dynamic value of its own;
///  - an open-addressing index from key hash to entry;
///  - the key order (for ordered reads) built when first asked for after a
///    change of the key set.
/// A value reads back as a dynamic value of exactly the type it was stored
/// with. Buffers that overwrites and removals leave unused are compacted once
/// they outweigh the used part. Not thread-safe: the owning collection locks.
class PropertyStore
{
public:
    static constexpr std::size_t NPOS = static_cast<std::size_t>(-1);

    PropertyStore();
    PropertyStore(const PropertyStore& other);
    PropertyStore& operator=(const PropertyStore& other);
    ~PropertyStore();

    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }

    /// The 32-bit hash of a key, as find and append take it.
    static uint32_t hashOf(std::string_view key);

    /// The index of the entry with key, or NPOS.
    std::size_t find(std::string_view key) const { return find(key, hashOf(key)); }
    std::size_t find(std::string_view key, uint32_t hash) const;
    /// Adds an entry (the key must not exist yet); returns its index.
    std::size_t append(std::string_view key, const Poco::Dynamic::Var& value) { return append(key, hashOf(key), value); }
    std::size_t append(std::string_view key, uint32_t hash, const Poco::Dynamic::Var& value);
    /// Replaces the value of entry index.
    void assign(std::size_t index, const Poco::Dynamic::Var& value);
    /// Replace the value of entry index without a dynamic value in between;
    /// it reads back as std::string, std::vector<uint8_t> or T.
    void assignText(std::size_t index, std::string_view text);
    void assignBytes(std::size_t index, const uint8_t* bytes, std::size_t size);
    template <typename T>
    void assignNumber(std::size_t index, T value);
    /// Adds or replaces (per overwrite) key with the value of other's entry
    /// otherIndex, without a dynamic value in between.
    void copyFrom(std::string_view key, const PropertyStore& other, std::size_t otherIndex, bool overwrite);

    std::string_view key(std::size_t index) const;
    Poco::Dynamic::Var value(std::size_t index) const;
    bool isEmptyValue(std::size_t index) const;

    /// Removes entry index; later entries move down by one.
    void erase(std::size_t index);
    /// Removes the entries from index count on.
    void truncate(std::size_t count);
    void clear();

    /// The entry indices in ascending key order.
    const std::vector<uint32_t>& ordered() const;
    /// The first position in ordered() whose key is not less than prefix.
    std::size_t lowerBound(std::string_view prefix) const;

private:
    enum Kind : uint8_t
    {
        EMPTY, BOOL, INT8, UINT8, INT16, UINT16, INT32, UINT32, LONG, ULONG, LONG_LONG, ULONG_LONG, FLOAT, DOUBLE,
        TEXT, BYTES, OTHER
    };

    /// 24 bytes: scalars live in the two data words, text and bytes name
    /// their place in _data, OTHER its index in _others.
    struct Entry
    {
        uint32_t keyOffset;
        uint32_t keyLength;
        uint32_t hash;
        uint8_t kind;
        uint32_t data0;
        uint32_t data1;
    };

    template <typename T>
    static constexpr uint8_t kindOf();
    void setScalar(Entry& entry, uint8_t kind, uint64_t bits);
    void encode(Entry& entry, const Poco::Dynamic::Var& value);
    void storeBytes(Entry& entry, uint8_t kind, const char* bytes, std::size_t length);
    void release(Entry& entry);
    void index(uint32_t entryIndex);
    void rebuildIndex();
    void compactIfWasteful();

    std::vector<Entry> _entries;
    std::string _keys;
    std::string _data;
    std::vector<Poco::Dynamic::Var> _others;
    std::vector<uint32_t> _freeOthers;
    /// Slot value: entry index + 1; 0 marks a free slot. Size a power of two.
    std::vector<uint32_t> _slots;
    std::size_t _unusedKeyBytes = 0;
    std::size_t _unusedDataBytes = 0;
    mutable std::vector<uint32_t> _order;
    mutable bool _orderValid = true;
};

// inlines

template <typename T>
constexpr uint8_t PropertyStore::kindOf()
{
    // The same types a dynamic value tells apart (typeid), so that the value
    // reads back as the type it was given as.
    return std::is_same<T, bool>::value ? BOOL
        : std::is_same<T, signed char>::value ? INT8
        : std::is_same<T, unsigned char>::value ? UINT8
        : std::is_same<T, short>::value ? INT16
        : std::is_same<T, unsigned short>::value ? UINT16
        : std::is_same<T, int>::value ? INT32
        : std::is_same<T, unsigned int>::value ? UINT32
        : std::is_same<T, long>::value ? LONG
        : std::is_same<T, unsigned long>::value ? ULONG
        : std::is_same<T, long long>::value ? LONG_LONG
        : std::is_same<T, unsigned long long>::value ? ULONG_LONG
        : std::is_same<T, float>::value ? FLOAT
        : std::is_same<T, double>::value ? DOUBLE
        : OTHER;
}

template <typename T>
void PropertyStore::assignNumber(std::size_t index, T value)
{
    constexpr uint8_t kind = kindOf<T>();
    static_assert(kind != OTHER, "assignNumber takes bool, integer and floating-point types");
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    setScalar(_entries[index], kind, bits);
}

} // namespace utility
} // namespace lumora

#endif
