/*
 * Places one frame's description inside another's, gathering it in a temporary collection first so
 * that the keys can be prefixed on merging.
 */
#include "frame/ip/NestedProperties.h"

namespace lumora {
namespace frame {
namespace ip {

void addNestedProperties(utility::PropertyCollection& properties, const std::string& prefix, const Buffer& frame)
{
    utility::PropertyCollection nested;
    frame.toProperties(nested);
    properties.mergeFiltered(std::string(), prefix, nested, false);
}

} // namespace ip
} // namespace frame
} // namespace lumora
