/*
 * Keeps a parameter block whose length byte decides how much type data is read. The setters do not
 * adjust each other's bytes, so code that adds data must also set the length, as RequestSRP does.
 */
#include "frame/knxnetip/structure/SRP.h"

#include "frame/FieldDescription.h"
#include "frame/StructureData.h"

namespace lumora {
namespace frame {
namespace knxnetip {

SRP::SRP() :
    AbstractProtocolFrame(MINIMUM_SIZE)
{
    setByte(0, MINIMUM_SIZE);
}

uint8_t SRP::getStructureLength() const
{
    return getByte(0);
}

uint8_t SRP::getTypeCode() const
{
    return getByte(1);
}

std::vector<uint8_t> SRP::getTypeData() const
{
    // A length of 4 yields bytes 2 and 3; a length of 2 yields no data.
    return readStructureData(*this, MINIMUM_SIZE);
}

void SRP::setStructureLength(uint8_t length)
{
    setByte(0, length);
}

void SRP::setTypeCode(uint8_t typeCode)
{
    // Takes flag and type together: 0x84 is a mandatory block of type 4.
    setByte(1, typeCode);
}

void SRP::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "knxnetip", "SRP");
    describeField(properties, "structure_length", [this] { return getStructureLength(); });
    describeField(properties, "type_code", [this] { return getTypeCode(); });
    describeField(properties, "type_data", [this] { return getTypeData(); });
}

void SRP::initialize()
{
    setByte(0, MINIMUM_SIZE);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
