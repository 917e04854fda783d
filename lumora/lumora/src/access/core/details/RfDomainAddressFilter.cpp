#include "access/core/details/RfDomainAddressFilter.h"

#include "frame/knx/MessageCode.h"
#include "knx/cemi/Frame.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

namespace lumora {
namespace access {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("knx.access.RfDomainAddressFilter");
    return instance;
}

using frame::knx::mc::L_DATA_IND;
// Type 2, length 8: RF-Info, six bytes serial number or domain address, LFN.
const std::size_t RF_BLOCK_SIZE = 10;

// The first additional-information block when it is a valid RF block.
bool readRfBlock(std::vector<uint8_t> additionalInfo, knx::cemi::RfAdditionalInfo& block)
{
    if (additionalInfo.size() < RF_BLOCK_SIZE)
        return false;
    try
    {
        block.readBuffer(knx::Buffer(additionalInfo));
        return block.isValid();
    }
    catch (Poco::Exception& e)
    {
        logger().warning(Poco::format("RF additional information not readable: %s", e.displayText()));
        return false;
    }
}

} // namespace

bool RfDomainAddressFilter::accept(const connector::Packet::Ptr& packet, const std::vector<uint8_t>& domainAddress)
{
    knx::cemi::L_Data_Ind telegram;
    try
    {
        knx::BaseTelegramFormatter bare;
        bare.read(packet->getBuffer());
        if (bare.getMessageCode() != L_DATA_IND)
            return true;
        telegram.read(packet->getBuffer());
        if (!telegram.isValid())
            return true;
    }
    catch (Poco::Exception& e)
    {
        logger().warning(Poco::format("RF telegram not readable: %s", e.displayText()));
        return true;
    }
    knx::cemi::RfAdditionalInfo block;
    if (!readRfBlock(telegram.getAdditionalInfo(), block))
        return true;
    // A system broadcast carries a serial number, not a domain address.
    if (telegram.isSystemBroadcast())
        return true;
    return block.getSerialNumber() == domainAddress;
}

} // namespace access
} // namespace lumora
