/*
 * Redirects a collection's writes under a prefix by changing the collection's own scope fields
 * while a guard object lives, and puts the saved outer fields back at its end.
 */
#include "utility/NestedDescriptionScope.h"

namespace lumora {
namespace utility {

NestedDescriptionScope::NestedDescriptionScope(PropertyCollection& target, const std::string& prefix,
    PropertyCollection::ValueMap* attributes) :
    _target(target),
    _lock(target._mutex),
    _outerPrefixLength(target._scopePrefix.size()),
    _outerStart(target._scopeStart),
    _outerScoped(target._scoped),
    _outerAttributes(target._scopeAttributes)
{
    _target._scopeAttributes = attributes;
    _target._scopePrefix.append(prefix).append(1, '.');
    _target._scopeStart = _target._values.size();
    _target._scoped = true;
}

NestedDescriptionScope::~NestedDescriptionScope()
{
    // Truncating needs this scope's start, so it comes before the restore. Entries of a committed
    // inner scope lie above that start and go too.
    if (!_committed)
        _target._values.truncate(_target._scopeStart);
    _target._scopePrefix.resize(_outerPrefixLength);
    _target._scopeStart = _outerStart;
    _target._scoped = _outerScoped;
    _target._scopeAttributes = _outerAttributes;
}

void NestedDescriptionScope::commit()
{
    _committed = true;
}

} // namespace utility
} // namespace lumora
