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
///  - reads through the target see only what the scope wrote (unprefixed;
///    a write to a key the caller had is dropped, so it stays unreadable),
///    no change signal is emitted, and attributes given to it go to the
///    map the scope was given (where the fresh collection kept them) or,
///    without one, nowhere (a merge copies no attributes);
///  - unless commit() was called, the destructor removes everything the
///    scope wrote (a nested description that throws leaves nothing).
/// Scopes nest: an inner prefix adds to the outer one. The scope holds the
/// target's lock for its lifetime, so other threads see the nested keys
/// only once it ends. Scoped on one thread; never throws beyond the
/// allocation of the prefix.
class NestedDescriptionScope
{
public:
    /// attributes, when given, receives the attributes the scope is given
    /// (the caller owns it; it must outlive the scope).
    NestedDescriptionScope(PropertyCollection& target, const std::string& prefix,
        PropertyCollection::ValueMap* attributes = nullptr);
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
    PropertyCollection::ValueMap* _outerAttributes;
    bool _committed = false;
};

} // namespace utility
} // namespace lumora

#endif
