/*
 * Turns the description data into service family entries on request, holding them as views of the
 * DIB's own bytes.
 */
#include "frame/knxnetip/dib/SupportedServicesDIB.h"

namespace lumora {
namespace frame {
namespace knxnetip {

SupportedServicesDIB::SupportedServicesDIB(const uint8_t* data, uint32_t size, bool attach) :
    DIB(data, size, attach)
{
}

SupportedServicesDIB::SupportedServicesDIB(const SupportedServicesDIB& other) :
    DIB(other)
{
}

SupportedServicesDIB& SupportedServicesDIB::operator=(const SupportedServicesDIB& other)
{
    // Cleared before the bytes are replaced, since the old entries view them; the next
    // getServiceFamilies call rebuilds the list.
    _families.clear();
    DIB::operator=(other);
    return *this;
}

SupportedServicesDIB::~SupportedServicesDIB()
{
    _families.clear();
}

const std::vector<ServiceFamily>& SupportedServicesDIB::getServiceFamilies()
{
    readEntries(_families, MINIMUM_SIZE, ServiceFamily::SIZE);
    return _families;
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
