/*
 * Joins a key and a rolling code into one record and sends it in parts. write fills the inputs and
 * calls execute, which validates them before run, so run can join the two without checking their
 * lengths again.
 */
#include "ravo2/SecurityChannelDataWrite.h"

#include "connector/SdkKeys.h"
#include "ravo2/GatewayProperties.h"
#include "ravo2/Ravo2Keys.h"
#include "services/ServicesException.h"

namespace ravo2 {

SecurityChannelDataWrite::SecurityChannelDataWrite(ServicePortPtr servicePort) : Ravo2Service(std::move(servicePort))
{
    setProperty(lumora::keys::SERVICE_TYPE, std::string("ravo2.SecurityChannelDataWrite"));
    setProperty(keys::INPUT_CHANNEL_INDEX, Poco::UInt8(0));
    setProperty(keys::INPUT_KEY, std::vector<uint8_t>());
    setProperty(keys::INPUT_RLC, std::vector<uint8_t>());
}

SecurityChannelDataWrite::~SecurityChannelDataWrite() = default;

bool SecurityChannelDataWrite::write(uint16_t individualAddress, uint8_t channelIndex,
    const std::vector<uint8_t>& key, const std::vector<uint8_t>& rlc)
{
    setIndividualAddress(individualAddress);
    setProperty(keys::INPUT_CHANNEL_INDEX, channelIndex);
    setProperty(keys::INPUT_KEY, key);
    setProperty(keys::INPUT_RLC, rlc);
    return execute();
}

void SecurityChannelDataWrite::validateInputs()
{
    DeviceService::validateInputs();
    requireSize(keys::INPUT_KEY, property::KEY_SIZE);
    requireSize(keys::INPUT_RLC, property::RLC_SIZE);
}

bool SecurityChannelDataWrite::run()
{
    const uint8_t channel = getAs<Poco::UInt8>(keys::INPUT_CHANNEL_INDEX);
    std::vector<uint8_t> record = getBytes(keys::INPUT_KEY);
    const std::vector<uint8_t> rlc = getBytes(keys::INPUT_RLC);
    // The key must come first, because SecurityChannelDataRead splits the record in that order.
    // The 16 + 4 bytes go out as two parts of 10, so the key spans both.
    record.insert(record.end(), rlc.begin(), rlc.end());
    try
    {
        writeRecord(property::CHANNEL_SECURITY, channel, record);
    }
    catch (lumora::services::NegativeResponseException&)
    {
        // A retry has to set both inputs again: with them empty, execute would fail the size
        // check.
        setProperty(keys::INPUT_KEY, std::vector<uint8_t>());
        setProperty(keys::INPUT_RLC, std::vector<uint8_t>());
        throw;
    }
    return true;
}

} // namespace ravo2
