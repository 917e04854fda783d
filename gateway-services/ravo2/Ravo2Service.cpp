/*
 * Carries out the gateway requests of the concrete services. Each request is a short-lived
 * sub-service built from this one, which takes its address from this service's properties, so the
 * address must be set before run starts. readRecord and writeRecord split a record over several
 * stateRead or command calls. Failures leave as exceptions, so code after a call can rely on the
 * request having been accepted.
 */
#include "ravo2/Ravo2Service.h"

#include "connector/SdkKeys.h"
#include "ravo2/GatewayProperties.h"
#include "services/ServicesException.h"
#include "services/device/FunctionPropertyCommand.h"
#include "services/device/FunctionPropertyStateRead.h"
#include "services/device/PropertyValueRead.h"
#include "services/device/PropertyValueWrite.h"

#include <algorithm>

namespace ravo2 {

using namespace lumora;

namespace {
const std::string TYPE_NAME = "Ravo2Service";
}

Ravo2Service::Ravo2Service(ServicePortPtr servicePort) : DeviceService(std::move(servicePort))
{
    setProperty(lumora::keys::SERVICE_TYPE, TYPE_NAME);
}

Ravo2Service::Ravo2Service(const services::Service& parent) : DeviceService(parent.getServicePort())
{
    setProperty(lumora::keys::SERVICE_TYPE, TYPE_NAME);
    // Comes last so that the parent's values replace the defaults set by the base constructor. The
    // constructor of a concrete sub-service runs later still, and an input set there would
    // override the copied one.
    copyInputs(parent, *this);
}

Ravo2Service::~Ravo2Service() = default;

uint8_t Ravo2Service::getObjectIndex()
{
    return property::OBJECT_INDEX;
}

std::vector<uint8_t> Ravo2Service::readProperty(uint8_t propertyId, uint8_t elements, uint16_t startIndex)
{
    services::PropertyValueRead read(*this);
    read.read(getIndividualAddress(), getObjectIndex(), propertyId, elements, startIndex);
    return services::PropertyValueRead_Out(read).getData();
}

void Ravo2Service::writeProperty(
    uint8_t propertyId, uint8_t elements, uint16_t startIndex, const std::vector<uint8_t>& data)
{
    services::PropertyValueWrite write(*this);
    write.write(getIndividualAddress(), getObjectIndex(), propertyId, elements, startIndex, data, true);
}

void Ravo2Service::command(uint8_t propertyId, const std::vector<uint8_t>& data)
{
    services::FunctionPropertyCommand command(*this);
    command.command(getIndividualAddress(), getObjectIndex(), propertyId, data);
    if (services::FunctionPropertyCommand_Out(command).getReturnCode() == property::RETURN_CODE_REFUSED)
        refused();
}

std::vector<uint8_t> Ravo2Service::stateRead(uint8_t propertyId, const std::vector<uint8_t>& data)
{
    services::FunctionPropertyStateRead read(*this);
    read.read(getIndividualAddress(), getObjectIndex(), propertyId, data);
    const services::FunctionPropertyStateRead_Out out(read);
    // Checked before the data is handed out, so readRecord never joins bytes from a refused
    // answer.
    if (out.getReturnCode() == property::RETURN_CODE_REFUSED)
        refused();
    return out.getData();
}

// Lengths are not checked here: callers test the joined length before they slice it. A refusal of
// one part throws out of the loop and drops the parts read so far.
std::vector<uint8_t> Ravo2Service::readRecord(uint8_t propertyId, uint8_t index, uint8_t parts)
{
    std::vector<uint8_t> record;
    for (uint8_t part = 0; part < parts; ++part)
    {
        // index counts from 0 and goes out counted from 1, while part stays counted from 0. index
        // may be at most 254, as 255 + 1 becomes 0 in the cast.
        const std::vector<uint8_t> data = stateRead(propertyId, {static_cast<uint8_t>(index + 1), part});
        record.insert(record.end(), data.begin(), data.end());
    }
    return record;
}

void Ravo2Service::writeRecord(uint8_t propertyId, uint8_t index, const std::vector<uint8_t>& record)
{
    // A 25-byte record runs through offsets 0, 10 and 20 and goes out as parts 0, 1 and 2 with 10,
    // 10 and 5 bytes, each behind the two leading bytes. An empty record sends nothing. A refused
    // part throws, so the parts after it are not sent.
    for (std::size_t offset = 0, part = 0; offset < record.size(); offset += property::PART_SIZE, ++part)
    {
        std::vector<uint8_t> data = {static_cast<uint8_t>(index + 1), static_cast<uint8_t>(part)};
        const std::size_t end = std::min<std::size_t>(record.size(), offset + property::PART_SIZE);
        data.insert(data.end(), record.begin() + offset, record.begin() + end);
        command(propertyId, data);
    }
}

std::vector<uint8_t> Ravo2Service::getBytes(const std::string& key) const
{
    return getProperty(key).extract<std::vector<uint8_t>>();
}

void Ravo2Service::requireSize(const std::string& key, std::size_t size) const
{
    if (getBytes(key).size() != size)
        invalidInput(key);
}

void Ravo2Service::invalidInput(const std::string& key)
{
    throw services::InvalidInputParameterException(key, 0x2005);
}

void Ravo2Service::deviceError(const std::string& text)
{
    throw services::DeviceErrorException(text, 0x2006);
}

// The security services catch exactly this exception type to empty their key data, so a refusal
// must keep raising it.
void Ravo2Service::refused()
{
    throw services::NegativeResponseException(0x200E);
}

} // namespace ravo2
