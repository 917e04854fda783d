#include "frame/ft12/Ft12FieldCatalogue.h"

#include "frame/ft12/FrameNameRegistry.h"

#include <iterator>

namespace lumora {
namespace frame {
namespace ft12 {

namespace {

// The control byte from its most significant bit down: dir (bit 7), prm,
// fcb, fcv, then the 4-bit function code.
const FieldSpec ACK_FRAME[] = {{"ack", "8"}};
const FieldSpec FIXED_LENGTH_FRAME[] = {
    {"start", "8"}, {"dir", "1"}, {"prm", "1"}, {"fcb", "1"}, {"fcv", "1"}, {"function_code", "4"},
    {"checksum", "8"}, {"end", "8"},
};
const FieldSpec VARIABLE_LENGTH_FRAME[] = {
    {"start1", "8"}, {"length1", "8"}, {"length2", "8"}, {"start2", "8"},
    {"dir", "1"}, {"prm", "1"}, {"fcb", "1"}, {"fcv", "1"}, {"function_code", "4"},
    {"data", "-1"}, {"checksum", "8"}, {"end", "8"},
};

// Index: ft12 registry id; row 0 stands for names outside the registry.
const FieldLayout LAYOUT_BY_ID[] = {
    {nullptr, 0},
    layoutOf(ACK_FRAME),             // 1 AckFrame
    layoutOf(FIXED_LENGTH_FRAME),    // 2 FixedLengthFrame
    layoutOf(VARIABLE_LENGTH_FRAME), // 3 VariableLengthFrame
};
static_assert(std::size(LAYOUT_BY_ID) == 4, "one layout per ft12 registry id");

} // namespace

std::vector<std::string> getFieldNames(const std::string& frameName)
{
    return fieldNames(layoutByRegistryId<FrameNameRegistry>(LAYOUT_BY_ID, frameName));
}

void getFieldAttributes(const std::string& frameName, FieldAttributeMap& attributes)
{
    storeFieldAttributes(layoutByRegistryId<FrameNameRegistry>(LAYOUT_BY_ID, frameName), attributes);
}

} // namespace ft12
} // namespace frame
} // namespace lumora
