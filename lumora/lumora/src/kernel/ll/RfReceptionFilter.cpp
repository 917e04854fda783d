/*
 * Decides whether a received packet may be delivered. rfReceptionFilter lets everything outside
 * its scope through first, then applies the domain address check and finally isForThisDevice. Port
 * properties are read again for each packet, so a changed address takes effect with the next one.
 */
#include "kernel/ll/RfReceptionFilter.h"

#include "access/core/KnxPacket.h"
#include "connector/SdkKeys.h"
#include "access/core/details/RfDomainAddressFilter.h"
#include "knx/KnxTexts.h"
#include "knx/cemi/Frame.h"

namespace lumora {
namespace kernel {

namespace {

// A read failure counts as no L_Data.ind.
bool isLDataInd(knx::cemi::L_Data_Ind& frame, const connector::Packet::Bytes& bytes)
{
    try
    {
        frame.read(bytes);
        return frame.isValid();
    }
    catch (Poco::Exception&)
    {
        return false;
    }
}

} // namespace

bool rfReceptionFilter(const connector::Packet::Ptr& packet, connector::Connector* port)
{
    access::KnxPacket::Ptr knxPacket = connector::castPacket<access::KnxPacket>(packet, false);
    if (!knxPacket || port == nullptr)
        return true;
    // A port without this property counts as medium 0, which has no RF bit, so its packets pass
    // unfiltered.
    const int mediaTypes = port->getPropertyOrDefault(keys::KNX_MEDIA_TYPES, 0).convert<int>();
    if (!knx::isMediumRf(static_cast<uint8_t>(mediaTypes)))
        return true;
    if (!access::RfDomainAddressFilter::accept(packet, readRfDomainAddress(*port)))
        return false;
    // Without an own address the value is 0, and individually addressed telegrams then pass only
    // with destination 0.
    const unsigned ownAddress = port->getPropertyOrDefault(keys::KNX_INDIVIDUAL_ADDRESS, 0).convert<unsigned>();
    return isForThisDevice(knxPacket->getBuffer(), ownAddress);
}

std::vector<unsigned char> readRfDomainAddress(connector::Connector& port)
{
    const Poco::Dynamic::Var value = port.getPropertyOrDefault(keys::KNX_RF_DOMAIN_ADDRESS, std::vector<unsigned char>());
    // extract does not convert: the property has to hold exactly this vector type, or the call
    // throws.
    return value.extract<std::vector<unsigned char>>();
}

bool isForThisDevice(const connector::Packet::Bytes& bytes, unsigned ownAddress)
{
    knx::cemi::L_Data_Ind frame;
    if (!isLDataInd(frame, bytes))
        return true;
    if (!frame.isIndividualAddressed())
        return true;
    // With ownAddress 0x1105, destinations 0x1105 and 0 are accepted and 0x1106 is refused.
    const unsigned destination = frame.getDestination();
    return destination == 0 || destination == ownAddress;
}

} // namespace kernel
} // namespace lumora
