/*
 * Fetches the ID base and then its remaining write cycles with two property reads, checking the
 * size of each answer before storing it. The results stay in the properties of the service, and
 * IDBaseRead_Out fetches them from there through a plain pointer, so the service must outlive it.
 */
#include "ravo2/IDBaseRead.h"

#include "connector/SdkKeys.h"
#include "ravo2/GatewayProperties.h"
#include "ravo2/Ravo2Keys.h"

namespace ravo2 {

IDBaseRead::IDBaseRead(const lumora::services::Service& parent) : Ravo2Service(parent)
{
    setProperty(lumora::keys::SERVICE_TYPE, std::string("ravo2.IDBaseRead"));
    setProperty(keys::OUTPUT_ID, std::vector<uint8_t>());
    setProperty(keys::OUTPUT_REMAINING_CYCLE, Poco::UInt32(0));
}

IDBaseRead::~IDBaseRead() = default;

bool IDBaseRead::read(uint16_t individualAddress)
{
    setIndividualAddress(individualAddress);
    return execute();
}

bool IDBaseRead::run()
{
    const std::vector<uint8_t> id = readProperty(property::ID_BASE, 1, 1);
    // IDBaseWrite replaces byte 2 of this vector without a size check of its own, so an answer of
    // another length has to stop here.
    if (id.size() != property::ID_BASE_SIZE)
        invalidInput(keys::OUTPUT_ID);
    setProperty(keys::OUTPUT_ID, id);
    const std::vector<uint8_t> cycles = readProperty(property::REMAINING_CYCLES, 1, 1);
    if (cycles.size() != 1)
        invalidInput(keys::OUTPUT_REMAINING_CYCLE);
    setProperty(keys::OUTPUT_REMAINING_CYCLE, Poco::UInt8(cycles[0]));
    return true;
}

IDBaseRead_Out::IDBaseRead_Out(const IDBaseRead& service) : _service(&service)
{
}

std::vector<uint8_t> IDBaseRead_Out::getId() const
{
    return _service->getProperty(keys::OUTPUT_ID).extract<std::vector<uint8_t>>();
}

uint8_t IDBaseRead_Out::getRemainingCycles() const
{
    return _service->getAs<Poco::UInt8>(keys::OUTPUT_REMAINING_CYCLE);
}

} // namespace ravo2
