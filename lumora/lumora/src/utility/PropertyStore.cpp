/*
 * Packs keyed dynamic values into a few shared buffers and finds them again through a hash index.
 * A write comes in through append, an assign method or copyFrom; encode picks a kind from the
 * value's exact type, and storeBytes or the two data words of the entry take the content. Entries
 * refer to buffers by offset and index, so the buffers may grow or be rewritten, but views from
 * key() do not survive that. Whatever gives up bytes adds them to the unused counters, which
 * compactIfWasteful relies on. Changes to the set of entries must also update the slots and mark
 * the key order stale.
 */
#include "utility/PropertyStore.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <typeinfo>

namespace lumora {
namespace utility {

namespace {

// A description holds some tens of keys of about 20 characters: the first
// sizes hold most of one, and growth by half keeps a kept one close to it.
// The key text stays below 1 KiB at first: glibc serves larger requests from
// its large bins, which first consolidates every freed small block.
const std::size_t FIRST_ENTRIES = 32;
const std::size_t FIRST_KEY_BYTES = 1000;
const std::size_t FIRST_DATA_BYTES = 384;
// Must be a power of two, because probing masks with size - 1 and rebuildIndex only doubles it.
// 128 slots serve up to 96 entries.
const std::size_t FIRST_SLOTS = 128;
// Unused buffer bytes are reclaimed once they pass this and the used part.
const std::size_t COMPACT_THRESHOLD = 1024;

// Grows ahead of an append by asking for the largest of first size, exact need and one and a half
// times the capacity. With capacity 1000, size 990 and 20 more bytes, 1010 are needed and 1500 are
// requested.
template <typename Buffer>
void reserveForAppend(Buffer& buffer, std::size_t extra, std::size_t first)
{
    const std::size_t needed = buffer.size() + extra;
    if (needed <= buffer.capacity())
        return;
    buffer.reserve(std::max({first, needed, buffer.capacity() + buffer.capacity() / 2}));
}

} // namespace

constexpr std::size_t PropertyStore::NPOS;

PropertyStore::PropertyStore() = default;
// Memberwise copying yields a valid store because entries hold offsets and indices, not pointers.
// Declaring the copy operations also means that moving a store copies it.
PropertyStore::PropertyStore(const PropertyStore& other) = default;
PropertyStore& PropertyStore::operator=(const PropertyStore& other) = default;
PropertyStore::~PropertyStore() = default;

uint32_t PropertyStore::hashOf(std::string_view key)
{
    // Eight bytes a step, one multiply each: keys are short texts that mostly
    // differ at the end, so every byte counts. The upper half of the last
    // product depends on every bit before it and is the result.
    const uint64_t MULTIPLIER = 0x9E3779B97F4A7C15ull;
    // Starting from the length separates keys whose last word is equal after zero padding, such as
    // "a" and "a" followed by a NUL byte.
    uint64_t hash = key.size() * MULTIPLIER;
    const char* bytes = key.data();
    std::size_t left = key.size();
    while (left >= 8)
    {
        uint64_t word;
        // memcpy, because the key text may start at any address and a direct 64-bit read could be
        // misaligned.
        std::memcpy(&word, bytes, 8);
        hash = (hash ^ word) * MULTIPLIER;
        bytes += 8;
        left -= 8;
    }
    if (left > 0)
    {
        // byte by byte: a copy of a variable length would be a library call
        uint64_t word = 0;
        // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the
        // higher bytes of the word.
        for (std::size_t i = 0; i < left; ++i)
            word |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
        hash = (hash ^ word) * MULTIPLIER;
    }
    // Multiplication carries differences only towards higher bits, so the upper half is folded
    // down before the last product.
    hash = (hash ^ (hash >> 32)) * MULTIPLIER;
    return static_cast<uint32_t>(hash >> 32);
}

std::size_t PropertyStore::find(std::string_view key, uint32_t hash) const
{
    // A store that was never written has no slots, and the mask below would wrap around.
    if (_slots.empty())
        return NPOS;
    const std::size_t mask = _slots.size() - 1;
    // Linear probing ends because append and rebuildIndex keep at least a quarter of the slots
    // free.
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask)
    {
        const uint32_t mark = _slots[slot];
        if (mark == 0)
            return NPOS;
        const Entry& entry = _entries[mark - 1];
        // Hash and length reject nearly all other keys cheaply; the byte comparison is still
        // needed since different keys can share a hash.
        if (entry.hash == hash && entry.keyLength == key.size()
            && std::memcmp(_keys.data() + entry.keyOffset, key.data(), key.size()) == 0)
            return mark - 1;
    }
}

std::size_t PropertyStore::append(std::string_view key, uint32_t hash, const Poco::Dynamic::Var& value)
{
    // The key offset is taken here and the text appended further down, so nothing in between may
    // change _keys. The entry stays a local until it is complete.
    Entry entry{static_cast<uint32_t>(_keys.size()), static_cast<uint32_t>(key.size()), hash, EMPTY, 0, 0};
    encode(entry, value);
    reserveForAppend(_keys, key.size(), FIRST_KEY_BYTES);
    _keys.append(key.data(), key.size());
    reserveForAppend(_entries, 1, FIRST_ENTRIES);
    _entries.push_back(entry);
    _orderValid = false;
    const uint32_t entryIndex = static_cast<uint32_t>(_entries.size() - 1);
    // The new entry is already counted and stored, so rebuildIndex covers it too. The first append
    // always gets here with no slots; with 128 slots the 97th entry does (388 > 384).
    if (_entries.size() * 4 > _slots.size() * 3)
        rebuildIndex();
    else
        index(entryIndex);
    return entryIndex;
}

void PropertyStore::assign(std::size_t index, const Poco::Dynamic::Var& value)
{
    encode(_entries[index], value);
    // Compaction comes last, once the entry describes its new value, as it copies exactly the
    // bytes that entries name.
    compactIfWasteful();
}

void PropertyStore::assignText(std::size_t index, std::string_view text)
{
    storeBytes(_entries[index], TEXT, text.data(), text.size());
    compactIfWasteful();
}

void PropertyStore::assignBytes(std::size_t index, const uint8_t* bytes, std::size_t size)
{
    storeBytes(_entries[index], BYTES, reinterpret_cast<const char*>(bytes), size);
    compactIfWasteful();
}

// Releases the old value first so that its text bytes are counted as unused. They are not
// compacted here but by a later call that checks for waste.
void PropertyStore::setScalar(Entry& entry, uint8_t kind, uint64_t bits)
{
    release(entry);
    entry.kind = kind;
    entry.data0 = static_cast<uint32_t>(bits);
    entry.data1 = static_cast<uint32_t>(bits >> 32);
}

void PropertyStore::copyFrom(std::string_view key, const PropertyStore& other, std::size_t otherIndex, bool overwrite)
{
    std::size_t index = find(key);
    if (index != NPOS && !overwrite)
        return;
    if (&other == this)
    {
        // the value's bytes may move while they are copied
        const Poco::Dynamic::Var value = other.value(otherIndex);
        if (index == NPOS)
            append(key, value);
        else
            assign(index, value);
        return;
    }
    if (index == NPOS)
        index = append(key, Poco::Dynamic::Var());
    const Entry& source = other._entries[otherIndex];
    // Taken only after the append above, which may reallocate _entries.
    Entry& target = _entries[index];
    switch (source.kind)
    {
    case TEXT:
    case BYTES:
        storeBytes(target, source.kind, other._data.data() + source.data0, source.data1);
        break;
    // An index into the other store's _others means nothing here, so the dynamic value itself is
    // copied into this store.
    case OTHER:
        encode(target, other._others[source.data0]);
        break;
    // Scalars and EMPTY are complete in their two data words.
    default:
        release(target);
        target.kind = source.kind;
        target.data0 = source.data0;
        target.data1 = source.data1;
        break;
    }
    compactIfWasteful();
}

std::string_view PropertyStore::key(std::size_t index) const
{
    const Entry& entry = _entries[index];
    return std::string_view(_keys.data() + entry.keyOffset, entry.keyLength);
}

namespace {

// Inverse of storeScalar and assignNumber. The double 1.0 has the bits 0x3FF0000000000000, kept as
// data0 = 0 and data1 = 0x3FF00000 and joined again here. T must not exceed eight bytes.
template <typename T>
T scalarOf(uint32_t data0, uint32_t data1)
{
    const uint64_t bits = data0 | (static_cast<uint64_t>(data1) << 32);
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}

template <typename T>
void storeScalar(uint32_t& data0, uint32_t& data1, const T& value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    data0 = static_cast<uint32_t>(bits);
    data1 = static_cast<uint32_t>(bits >> 32);
}

} // namespace

// Each case returns the exact C++ type, which becomes the type of the dynamic value. That is why
// long and long long have separate kinds even where they are equally wide.
Poco::Dynamic::Var PropertyStore::value(std::size_t index) const
{
    const Entry& entry = _entries[index];
    const uint32_t a = entry.data0;
    const uint32_t b = entry.data1;
    switch (entry.kind)
    {
    case BOOL: return scalarOf<bool>(a, b);
    case INT8: return scalarOf<int8_t>(a, b);
    case UINT8: return scalarOf<uint8_t>(a, b);
    case INT16: return scalarOf<int16_t>(a, b);
    case UINT16: return scalarOf<uint16_t>(a, b);
    case INT32: return scalarOf<int32_t>(a, b);
    case UINT32: return scalarOf<uint32_t>(a, b);
    case LONG: return scalarOf<long>(a, b);
    case ULONG: return scalarOf<unsigned long>(a, b);
    case LONG_LONG: return scalarOf<long long>(a, b);
    case ULONG_LONG: return scalarOf<unsigned long long>(a, b);
    case FLOAT: return scalarOf<float>(a, b);
    case DOUBLE: return scalarOf<double>(a, b);
    case TEXT: return std::string(_data.data() + a, b);
    case BYTES:
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(_data.data() + a);
        return std::vector<uint8_t>(bytes, bytes + b);
    }
    case OTHER: return _others[a];
    default: return Poco::Dynamic::Var();
    }
}

// A text or byte vector of length zero is not empty in this sense: it still has a type.
bool PropertyStore::isEmptyValue(std::size_t index) const
{
    const Entry& entry = _entries[index];
    return entry.kind == EMPTY || (entry.kind == OTHER && _others[entry.data0].isEmpty());
}

// Works for a fresh entry as well as for one that holds a value: each path either reuses the old
// storage or releases it before the kind changes. Types are compared by typeid, without
// conversion.
void PropertyStore::encode(Entry& entry, const Poco::Dynamic::Var& value)
{
    if (value.isEmpty())
    {
        release(entry);
        return;
    }
    // The types a description writes most come first.
    const std::type_info& type = value.type();
#define LUMORA_STORE_SCALAR(T, KIND) \
    if (type == typeid(T)) \
    { \
        release(entry); \
        entry.kind = KIND; \
        storeScalar(entry.data0, entry.data1, value.extract<T>()); \
        return; \
    }
    LUMORA_STORE_SCALAR(uint8_t, UINT8)
    if (type == typeid(std::string))
    {
        const std::string& text = value.extract<std::string>();
        storeBytes(entry, TEXT, text.data(), text.size());
        return;
    }
    if (type == typeid(std::vector<uint8_t>))
    {
        const std::vector<uint8_t>& bytes = value.extract<std::vector<uint8_t>>();
        storeBytes(entry, BYTES, reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return;
    }
    LUMORA_STORE_SCALAR(uint32_t, UINT32)
    LUMORA_STORE_SCALAR(uint16_t, UINT16)
    LUMORA_STORE_SCALAR(int32_t, INT32)
    LUMORA_STORE_SCALAR(bool, BOOL)
    LUMORA_STORE_SCALAR(int8_t, INT8)
    LUMORA_STORE_SCALAR(int16_t, INT16)
    LUMORA_STORE_SCALAR(long, LONG)
    LUMORA_STORE_SCALAR(unsigned long, ULONG)
    LUMORA_STORE_SCALAR(long long, LONG_LONG)
    LUMORA_STORE_SCALAR(unsigned long long, ULONG_LONG)
    LUMORA_STORE_SCALAR(float, FLOAT)
    LUMORA_STORE_SCALAR(double, DOUBLE)
#undef LUMORA_STORE_SCALAR
    if (entry.kind == OTHER)
    {
        // The entry already owns a place in _others, so the value is replaced there.
        _others[entry.data0] = value;
        return;
    }
    release(entry);
    entry.kind = OTHER;
    if (_freeOthers.empty())
    {
        entry.data0 = static_cast<uint32_t>(_others.size());
        _others.push_back(value);
    }
    else
    {
        // Reuses a place given up by release. Places are not removed singly, as that would shift
        // the indices held by other entries.
        entry.data0 = _freeOthers.back();
        _freeOthers.pop_back();
        _others[entry.data0] = value;
    }
    entry.data1 = 0;
}

void PropertyStore::storeBytes(Entry& entry, uint8_t kind, const char* bytes, std::size_t length)
{
    // A 10-byte text overwritten with 4 bytes stays in place and adds 6 to the unused count.
    // Writing 10 bytes again no longer fits, so the 4 are released as well and the text goes to
    // the end.
    if ((entry.kind == TEXT || entry.kind == BYTES) && entry.data1 >= length)
    {
        // the new value fits where the old one was
        if (length != 0)
            std::memmove(&_data[entry.data0], bytes, length);
        _unusedDataBytes += entry.data1 - length;
        entry.kind = kind;
        entry.data1 = static_cast<uint32_t>(length);
        return;
    }
    release(entry);
    reserveForAppend(_data, length, FIRST_DATA_BYTES);
    entry.kind = kind;
    entry.data0 = static_cast<uint32_t>(_data.size());
    entry.data1 = static_cast<uint32_t>(length);
    _data.append(bytes, length);
}

void PropertyStore::release(Entry& entry)
{
    if (entry.kind == TEXT || entry.kind == BYTES)
        _unusedDataBytes += entry.data1;
    else if (entry.kind == OTHER)
    {
        // Assigning an empty value destroys the held object now rather than when the place is next
        // used.
        _others[entry.data0] = Poco::Dynamic::Var();
        _freeOthers.push_back(entry.data0);
    }
    entry.kind = EMPTY;
    entry.data0 = 0;
    entry.data1 = 0;
}

void PropertyStore::erase(std::size_t index)
{
    release(_entries[index]);
    _unusedKeyBytes += _entries[index].keyLength;
    _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(index));
    _orderValid = false;
    // Later entries have moved down, so their slot marks are wrong. Freeing a single slot would
    // not do either, since it could cut a probe chain that runs through it.
    rebuildIndex();
    compactIfWasteful();
}

void PropertyStore::truncate(std::size_t count)
{
    if (count >= _entries.size())
        return;
    // Values and key lengths are accounted for before the entries go; the index is then rebuilt
    // once for all of them.
    for (std::size_t i = count; i < _entries.size(); ++i)
    {
        release(_entries[i]);
        _unusedKeyBytes += _entries[i].keyLength;
    }
    _entries.resize(count);
    _orderValid = false;
    rebuildIndex();
    compactIfWasteful();
}

void PropertyStore::clear()
{
    _entries.clear();
    _keys.clear();
    _data.clear();
    _others.clear();
    _freeOthers.clear();
    // Old marks would point past the emptied _entries. The slots keep their number, so refilling
    // needs no new index at first.
    std::fill(_slots.begin(), _slots.end(), 0u);
    _unusedKeyBytes = 0;
    _unusedDataBytes = 0;
    _order.clear();
    _orderValid = true;
}

// Builds the cached order from a const method, so even readers need the owner's lock. Comparison
// is bytewise: "a.10" sorts before "a.2".
const std::vector<uint32_t>& PropertyStore::ordered() const
{
    if (!_orderValid)
    {
        _order.resize(_entries.size());
        std::iota(_order.begin(), _order.end(), 0u);
        std::sort(_order.begin(), _order.end(), [this](uint32_t a, uint32_t b) { return key(a) < key(b); });
        _orderValid = true;
    }
    return _order;
}

// Keys sharing a prefix are adjacent in key order, so a caller can walk on from here until one no
// longer matches. For a.x, b.x, b.y, c and the prefix "b." the result is 1; it is a position in
// ordered(), not an entry index.
std::size_t PropertyStore::lowerBound(std::string_view prefix) const
{
    const std::vector<uint32_t>& order = ordered();
    const auto it = std::lower_bound(order.begin(), order.end(), prefix,
        [this](uint32_t entry, std::string_view wanted) { return key(entry) < wanted; });
    return static_cast<std::size_t>(it - order.begin());
}

// Needs a free slot and an entry that is not indexed yet.
void PropertyStore::index(uint32_t entryIndex)
{
    const std::size_t mask = _slots.size() - 1;
    std::size_t slot = _entries[entryIndex].hash & mask;
    while (_slots[slot] != 0)
        slot = (slot + 1) & mask;
    _slots[slot] = entryIndex + 1;
}

void PropertyStore::rebuildIndex()
{
    // Sized afresh from the entry count, so it can shrink after removals. 200 entries take 512
    // slots, because 256 allow only 192.
    std::size_t slots = FIRST_SLOTS;
    while (_entries.size() * 4 > slots * 3)
        slots *= 2;
    _slots.assign(slots, 0u);
    for (std::size_t i = 0; i < _entries.size(); ++i)
        index(static_cast<uint32_t>(i));
}

void PropertyStore::compactIfWasteful()
{
    // Both limits must be passed: of 3000 bytes, 1400 unused ones stay, while 1600 lead to a copy
    // of the 1400 in use.
    if (_unusedDataBytes > COMPACT_THRESHOLD && _unusedDataBytes * 2 > _data.size())
    {
        std::string data;
        data.reserve(_data.size() - _unusedDataBytes);
        for (Entry& entry : _entries)
        {
            // For other kinds data0 is part of a number or an index into _others and must not be
            // changed.
            if (entry.kind != TEXT && entry.kind != BYTES)
                continue;
            const uint32_t offset = static_cast<uint32_t>(data.size());
            data.append(_data, entry.data0, entry.data1);
            entry.data0 = offset;
        }
        _data.swap(data);
        _unusedDataBytes = 0;
    }
    // Only erase and truncate leave key text unused. Moving it changes neither hashes nor entry
    // indices, so slots and key order stay valid.
    if (_unusedKeyBytes > COMPACT_THRESHOLD && _unusedKeyBytes * 2 > _keys.size())
    {
        std::string keys;
        keys.reserve(_keys.size() - _unusedKeyBytes);
        for (Entry& entry : _entries)
        {
            const uint32_t offset = static_cast<uint32_t>(keys.size());
            keys.append(_keys, entry.keyOffset, entry.keyLength);
            entry.keyOffset = offset;
        }
        _keys.swap(keys);
        _unusedKeyBytes = 0;
    }
}

} // namespace utility
} // namespace lumora
