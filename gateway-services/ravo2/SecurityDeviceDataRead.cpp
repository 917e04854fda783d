/*
 * Reads the record of one secure device in three parts and cuts the joined bytes into id, SLF, RLC
 * and key at fixed offsets. run empties the byte outputs before the first request, so a failed run
 * leaves no key from an earlier device. SecurityDeviceDataRead_Out reads the results from the
 * service it points to, which must outlive it.
 */
#include "ravo2/SecurityDeviceDataRead.h"

#include "connector/SdkKeys.h"
#include "ravo2/GatewayProperties.h"
#include "ravo2/Ravo2Keys.h"
#include "services/ServicesException.h"

namespace ravo2 {

namespace {
// Offsets in the joined device record.
constexpr std::size_t SLF_OFFSET = property::ENO_ID_SIZE;
// Each offset builds on the one before: SLF at 4, RLC at 5, key at 9. A changed field size thus
// moves every field behind it.
constexpr std::size_t RLC_OFFSET = SLF_OFFSET + 1;
constexpr std::size_t KEY_OFFSET = RLC_OFFSET + property::RLC_SIZE;
} // namespace

SecurityDeviceDataRead::SecurityDeviceDataRead(ServicePortPtr servicePort) : Ravo2Service(std::move(servicePort))
{
    setProperty(lumora::keys::SERVICE_TYPE, std::string("ravo2.SecurityDeviceDataRead"));
    setProperty(keys::INPUT_DEVICE_INDEX, Poco::UInt8(0));
    setProperty(keys::OUTPUT_SLF, Poco::UInt8(0));
    clearOutputs();
}

SecurityDeviceDataRead::~SecurityDeviceDataRead() = default;

bool SecurityDeviceDataRead::read(uint16_t individualAddress, uint8_t deviceIndex)
{
    setIndividualAddress(individualAddress);
    setProperty(keys::INPUT_DEVICE_INDEX, deviceIndex);
    return execute();
}

// The SLF is not reset here. After a failed run it keeps its earlier value, so it belongs to the
// requested device only when the run succeeded.
void SecurityDeviceDataRead::clearOutputs()
{
    setProperty(keys::OUTPUT_ENO_ID, std::vector<uint8_t>());
    setProperty(keys::OUTPUT_RLC, std::vector<uint8_t>());
    setProperty(keys::OUTPUT_KEY, std::vector<uint8_t>());
}

bool SecurityDeviceDataRead::run()
{
    const uint8_t device = getAs<Poco::UInt8>(keys::INPUT_DEVICE_INDEX);
    clearOutputs();
    std::vector<uint8_t> record;
    try
    {
        record = readRecord(property::SECURE_DEVICES, device, property::DEVICE_RECORD_PARTS);
    }
    catch (lumora::services::NegativeResponseException&)
    {
        clearOutputs();
        throw;
    }
    // Guards the fixed-offset accesses below. The full 25 bytes leave 16 for the key; exactly 9
    // pass as well and give an empty key.
    if (record.size() < KEY_OFFSET)
        deviceError("Datatype size error");
    setProperty(keys::OUTPUT_ENO_ID, std::vector<uint8_t>(record.begin(), record.begin() + SLF_OFFSET));
    setProperty(keys::OUTPUT_SLF, Poco::UInt8(record[SLF_OFFSET]));
    setProperty(keys::OUTPUT_RLC, std::vector<uint8_t>(record.begin() + RLC_OFFSET, record.begin() + KEY_OFFSET));
    setProperty(keys::OUTPUT_KEY, std::vector<uint8_t>(record.begin() + KEY_OFFSET, record.end()));
    return true;
}

SecurityDeviceDataRead_Out::SecurityDeviceDataRead_Out(const SecurityDeviceDataRead& service) : _service(&service)
{
}

// Serves the three byte-vector outputs. The SLF is stored as a single Poco::UInt8, so getSlf
// extracts it by that type instead.
std::vector<uint8_t> SecurityDeviceDataRead_Out::bytes(const std::string& key) const
{
    return _service->getProperty(key).extract<std::vector<uint8_t>>();
}

std::vector<uint8_t> SecurityDeviceDataRead_Out::getEnoId() const
{
    return bytes(keys::OUTPUT_ENO_ID);
}

uint8_t SecurityDeviceDataRead_Out::getSlf() const
{
    return _service->getAs<Poco::UInt8>(keys::OUTPUT_SLF);
}

std::vector<uint8_t> SecurityDeviceDataRead_Out::getRlc() const
{
    return bytes(keys::OUTPUT_RLC);
}

std::vector<uint8_t> SecurityDeviceDataRead_Out::getKey() const
{
    return bytes(keys::OUTPUT_KEY);
}

} // namespace ravo2
