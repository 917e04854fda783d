/*
 * Flattens the inputs into one 25-byte record and sends it for the given device index. write
 * stores its arguments as properties and calls execute; validateInputs checks the lengths before
 * anything is sent, and run joins the fields and passes them to writeRecord. The properties carry
 * everything between these steps.
 */
#include "ravo2/SecurityDeviceDataWrite.h"

#include "connector/SdkKeys.h"
#include "ravo2/GatewayProperties.h"
#include "ravo2/Ravo2Keys.h"
#include "services/ServicesException.h"

namespace ravo2 {

SecurityDeviceDataWrite::SecurityDeviceDataWrite(ServicePortPtr servicePort) : Ravo2Service(std::move(servicePort))
{
    setProperty(lumora::keys::SERVICE_TYPE, std::string("ravo2.SecurityDeviceDataWrite"));
    setProperty(keys::INPUT_DEVICE_INDEX, Poco::UInt8(0));
    // Empty byte fields fail the length checks, so a service executed before its fields are set
    // sends nothing.
    setProperty(keys::INPUT_ENO_ID, std::vector<uint8_t>());
    setProperty(keys::INPUT_SLF, Poco::UInt8(0));
    setProperty(keys::INPUT_RLC, std::vector<uint8_t>());
    setProperty(keys::INPUT_KEY, std::vector<uint8_t>());
}

SecurityDeviceDataWrite::~SecurityDeviceDataWrite() = default;

bool SecurityDeviceDataWrite::write(uint16_t individualAddress, uint8_t deviceIndex,
    const std::vector<uint8_t>& enoId, uint8_t slf, const std::vector<uint8_t>& rlc, const std::vector<uint8_t>& key)
{
    setIndividualAddress(individualAddress);
    setProperty(keys::INPUT_DEVICE_INDEX, deviceIndex);
    setProperty(keys::INPUT_ENO_ID, enoId);
    setProperty(keys::INPUT_SLF, slf);
    setProperty(keys::INPUT_RLC, rlc);
    setProperty(keys::INPUT_KEY, key);
    return execute();
}

void SecurityDeviceDataWrite::validateInputs()
{
    DeviceService::validateInputs();
    requireSize(keys::INPUT_ENO_ID, property::ENO_ID_SIZE);
    requireSize(keys::INPUT_RLC, property::RLC_SIZE);
    requireSize(keys::INPUT_KEY, property::KEY_SIZE);
}

bool SecurityDeviceDataWrite::run()
{
    const uint8_t device = getAs<Poco::UInt8>(keys::INPUT_DEVICE_INDEX);
    std::vector<uint8_t> record = getBytes(keys::INPUT_ENO_ID);
    // Offsets in the record: id 0 to 3, this byte 4, RLC 5 to 8, key 9 to 24.
    record.push_back(getAs<Poco::UInt8>(keys::INPUT_SLF));
    for (const std::string* key : {&keys::INPUT_RLC, &keys::INPUT_KEY})
    {
        const std::vector<uint8_t> field = getBytes(*key);
        record.insert(record.end(), field.begin(), field.end());
    }
    try
    {
        writeRecord(property::SECURE_DEVICES, device, record);
    }
    catch (lumora::services::NegativeResponseException&)
    {
        // Only a refusal clears the byte fields; other exceptions leave them as they are. Once
        // cleared, the next execute fails validation until they are set again.
        for (const std::string* key : {&keys::INPUT_ENO_ID, &keys::INPUT_RLC, &keys::INPUT_KEY})
            setProperty(*key, std::vector<uint8_t>());
        throw;
    }
    return true;
}

} // namespace ravo2
