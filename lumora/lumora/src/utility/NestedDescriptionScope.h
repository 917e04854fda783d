#ifndef Lumora_Utility_NestedDescriptionScope_INCLUDED
#define Lumora_Utility_NestedDescriptionScope_INCLUDED

#include "utility/PropertyCollection.h"

#include <mutex>
#include <string>

namespace lumora {
namespace utility {

/// Lets a nested description write straight into its target collection,
/// with the result of describing it into a fresh collection and merging
/// that under "<prefix>." without overwriting, but without the fresh
/// collection, its copies and its destruction:
///  - while the scope lives, every key the target is given is written as
///    "<prefix>.<key>"; a key that existed before the scope keeps its value,
///    one the scope wrote is overwritten by a later write;
///  - reads through the target see only what the scope wrote (unprefixed),
///    attributes given to it are dropped, and no change signal is emitted;
///  - unless commit() was called, the destructor removes everything the
///    scope wrote (a nested description that throws leaves nothing).
/// Scopes nest: an inner prefix adds to the outer one. The scope holds the
/// target's lock for its lifetime, so other threads see the nested keys
/// only once it ends. Scoped on one thread; never throws beyond the
/// allocation of the prefix.
class NestedDescriptionScope
{
public:
    NestedDescriptionScope(PropertyCollection& target, const std::string& prefix);
    ~NestedDescriptionScope();

    NestedDescriptionScope(const NestedDescriptionScope&) = delete;
    NestedDescriptionScope& operator=(const NestedDescriptionScope&) = delete;

    /// Keeps what the scope wrote when it ends.
    void commit();

private:
    PropertyCollection& _target;
    std::lock_guard<std::recursive_mutex> _lock;
    std::size_t _outerPrefixLength;
    std::size_t _outerStart;
    bool _outerScoped;
    bool _committed = false;
};

} // namespace utility
} // namespace lumora

#endif
