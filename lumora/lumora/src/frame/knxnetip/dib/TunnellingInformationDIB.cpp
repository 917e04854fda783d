/*
 * Reads the maximal APDU length and expands the remaining bytes into slot views, which are dropped
 * before the bytes they point at are replaced.
 */
#include "frame/knxnetip/dib/TunnellingInformationDIB.h"

#include "frame/FieldDescription.h"

namespace lumora {
namespace frame {
namespace knxnetip {

// MINIMUM_SIZE is this class's 4, which hides DIB's 2.
TunnellingInformationDIB::TunnellingInformationDIB(const uint8_t* data, uint32_t size, bool attach) :
    DIB(data, size, attach, MINIMUM_SIZE)
{
}

TunnellingInformationDIB::TunnellingInformationDIB(const TunnellingInformationDIB& other) :
    DIB(other)
{
}

TunnellingInformationDIB& TunnellingInformationDIB::operator=(const TunnellingInformationDIB& other)
{
    _slots.clear();
    DIB::operator=(other);
    return *this;
}

TunnellingInformationDIB::~TunnellingInformationDIB()
{
    _slots.clear();
}

uint16_t TunnellingInformationDIB::getMaximalApduLength() const
{
    return readUInt16(*this, 2);
}

const std::vector<TunnellingSlot>& TunnellingInformationDIB::getTunnellingSlots()
{
    // A structure length of 14 leaves 14 - 4 = 10 bytes: two slots, with the last 2 bytes ignored.
    // Each call invalidates references to earlier entries.
    readEntries(_slots, MINIMUM_SIZE, TunnellingSlot::SIZE);
    return _slots;
}

void TunnellingInformationDIB::initialize()
{
    setStructureLength(MINIMUM_SIZE);
    setDescriptionTypeCode(TUNNELLING_INFO);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
