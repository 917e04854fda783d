/*
 * Looks a frame name up in the map filled at construction, answering 0 when absent.
 */
#include "frame/FrameNameTable.h"

namespace lumora {
namespace frame {

FrameNameTable::~FrameNameTable() = default;

int FrameNameTable::lookup(const std::string& name) const noexcept
{
    const auto it = _ids.find(name);
    return it == _ids.end() ? 0 : it->second;
}

} // namespace frame
} // namespace lumora
