/*
 * Reads a channel's key and rolling code as one joined record and splits it by position. read
 * stores address and channel, and execute leads to run, which empties the outputs before the first
 * request so that a failed run leaves no key from an earlier one. SecurityChannelDataRead_Out only
 * points to the service, which must therefore outlive it.
 */
#include "ravo2/SecurityChannelDataRead.h"

#include "connector/SdkKeys.h"
#include "ravo2/GatewayProperties.h"
#include "ravo2/Ravo2Keys.h"
#include "services/ServicesException.h"

namespace ravo2 {

SecurityChannelDataRead::SecurityChannelDataRead(ServicePortPtr servicePort) : Ravo2Service(std::move(servicePort))
{
    setProperty(lumora::keys::SERVICE_TYPE, std::string("ravo2.SecurityChannelDataRead"));
    setProperty(keys::INPUT_CHANNEL_INDEX, Poco::UInt8(0));
    clearOutputs();
}

SecurityChannelDataRead::~SecurityChannelDataRead() = default;

bool SecurityChannelDataRead::read(uint16_t individualAddress, uint8_t channelIndex)
{
    setIndividualAddress(individualAddress);
    setProperty(keys::INPUT_CHANNEL_INDEX, channelIndex);
    return execute();
}

void SecurityChannelDataRead::clearOutputs()
{
    setProperty(keys::OUTPUT_KEY, std::vector<uint8_t>());
    setProperty(keys::OUTPUT_RLC, std::vector<uint8_t>());
}

bool SecurityChannelDataRead::run()
{
    const uint8_t channel = getAs<Poco::UInt8>(keys::INPUT_CHANNEL_INDEX);
    clearOutputs();
    std::vector<uint8_t> record;
    try
    {
        record = readRecord(property::CHANNEL_SECURITY, channel, property::CHANNEL_RECORD_PARTS);
    }
    catch (lumora::services::NegativeResponseException&)
    {
        clearOutputs();
        throw;
    }
    // Only the key's length is required, which also keeps the slice below inside the record. The
    // full 20 bytes give a 16-byte key and a 4-byte RLC; exactly 16 bytes pass as well and leave
    // the RLC empty.
    if (record.size() < property::KEY_SIZE)
        deviceError("Datatype size error");
    setProperty(keys::OUTPUT_KEY, std::vector<uint8_t>(record.begin(), record.begin() + property::KEY_SIZE));
    setProperty(keys::OUTPUT_RLC, std::vector<uint8_t>(record.begin() + property::KEY_SIZE, record.end()));
    return true;
}

SecurityChannelDataRead_Out::SecurityChannelDataRead_Out(const SecurityChannelDataRead& service) : _service(&service)
{
}

std::vector<uint8_t> SecurityChannelDataRead_Out::getKey() const
{
    return _service->getProperty(keys::OUTPUT_KEY).extract<std::vector<uint8_t>>();
}

std::vector<uint8_t> SecurityChannelDataRead_Out::getRlc() const
{
    return _service->getProperty(keys::OUTPUT_RLC).extract<std::vector<uint8_t>>();
}

} // namespace ravo2
