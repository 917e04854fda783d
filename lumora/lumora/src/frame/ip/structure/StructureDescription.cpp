/*
 * Gives the structure classes one shared routine for reporting their fields from a table, and one
 * size check for their constructors.
 */
#include "frame/ip/structure/StructureDescription.h"

#include "frame/FieldDescription.h"
#include "frame/FrameException.h"
#include "frame/StructureData.h"

#include <string>

namespace lumora {
namespace frame {
namespace ip {

void describeStructure(utility::PropertyCollection& properties, const Buffer& structure, const char* name,
    std::initializer_list<StructureField> fields, uint32_t dataOffset)
{
    // The qualified call stays in Buffer; a virtual one would enter the structure's own
    // toProperties, which calls this function again without end.
    structure.Buffer::toProperties(properties);
    utility::DescriptionWriter::setText(properties, "frame.protocol", "ip");
    utility::DescriptionWriter::setText(properties, "frame.name", name);
    for (const StructureField& field : fields)
    {
        // Any width other than 1 is read as 16 bits.
        if (field.width == 1)
            describeField(properties, field.key, [&] { return structure.getByte(field.offset); });
        else
            describeField(properties, field.key, [&] { return readUInt16(structure, field.offset); });
    }
    if (dataOffset != 0)
        describeField(properties, "data", [&] { return readStructureData(structure, dataOffset); });
}

void checkStructureSize(uint32_t size, uint32_t minimum)
{
    if (size < minimum)
        throw BufferTooSmallException();
}

} // namespace ip
} // namespace frame
} // namespace lumora
