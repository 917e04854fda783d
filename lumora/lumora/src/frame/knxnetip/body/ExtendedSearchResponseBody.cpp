/*
 * Splits an extended search response into DIBs and looks them up by type. A typed getter goes
 * through findTyped and findDIB to getDIBs, which walks the body anew on each call. A DIB length
 * below 2 met on that walk therefore makes every lookup throw, even when the wanted DIB comes
 * earlier.
 */
#include "frame/knxnetip/body/ExtendedSearchResponseBody.h"

#include "frame/knxnetip/structure/Hpai.h"

namespace lumora {
namespace frame {
namespace knxnetip {

ExtendedSearchResponseBody::ExtendedSearchResponseBody(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
}

ExtendedSearchResponseBody::ExtendedSearchResponseBody(const Buffer& body)
{
    Buffer::operator=(body);
}

std::vector<DIB> ExtendedSearchResponseBody::getDIBs() const
{
    std::vector<DIB> dibs;
    const uint8_t hpaiLength = getByte(0);
    const Hpai hpai(getPointer(0, hpaiLength), hpaiLength, true);
    // In a 70-byte body with an 8-byte HPAI, a 54-byte DIB moves the offset to 62. A next length
    // of 8 ends the walk exactly at 70, while 10 exceeds the 8 bytes left and is dropped.
    for (uint32_t offset = hpai.size(); offset < size();)
    {
        const uint8_t length = getByte(offset);
        // Also keeps the loop moving: a length of 0 would leave the offset where it is forever.
        if (length < DIB::MINIMUM_SIZE)
            throw BufferTooSmallException();
        // The length comes from the peer: a DIB cut off by the datagram's end
        // is never read past the body.
        if (length > size() - offset)
            break;
        dibs.emplace_back(getPointer(offset, length), length, false);
        offset += length;
    }
    return dibs;
}

std::optional<DIB> ExtendedSearchResponseBody::findDIB(uint8_t typeCode) const
{
    for (const DIB& dib : getDIBs())
    {
        if (dib.getDescriptionTypeCode() == typeCode)
            return dib;
    }
    return std::nullopt;
}

template <typename Typed>
std::optional<Typed> ExtendedSearchResponseBody::findTyped(uint8_t typeCode) const
{
    const std::optional<DIB> dib = findDIB(typeCode);
    if (!dib)
        return std::nullopt;
    // Must copy, since the found DIB is a local whose bytes go away on return. The typed
    // constructor applies its own minimum size.
    return Typed(dib->getData(), dib->size(), false);
}

std::optional<DeviceInformationDIB> ExtendedSearchResponseBody::getDeviceInformationDIB() const
{
    return findTyped<DeviceInformationDIB>(DIB::DEVICE_INFO);
}

std::optional<SupportedServicesDIB> ExtendedSearchResponseBody::getSupportedServicesDIB() const
{
    return findTyped<SupportedServicesDIB>(DIB::SUPP_SVC_FAMILIES);
}

std::optional<SecureServicesDIB> ExtendedSearchResponseBody::getSecureServicesDIB() const
{
    return findTyped<SecureServicesDIB>(DIB::SECURED_SERVICES);
}

std::optional<TunnellingInformationDIB> ExtendedSearchResponseBody::getTunnellingInformationDIB() const
{
    return findTyped<TunnellingInformationDIB>(DIB::TUNNELLING_INFO);
}

std::optional<ExtendedDeviceInformationDIB> ExtendedSearchResponseBody::getExtendedDeviceInformationDIB() const
{
    return findTyped<ExtendedDeviceInformationDIB>(DIB::EXTENDED_DEVICE_INFO);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
