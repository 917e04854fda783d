/*
 * Reads a block of device memory with one request and one answer, and supplies the limit and
 * output helpers that MemoryWrite shares. Inputs and outputs live as named properties of the
 * service; MemoryRead_Out reads the outputs back with their types. run builds the telegram from
 * the inputs, waits for the answer, stores it and only then judges it.
 */
#include "services/device/MemoryRead.h"

#include "connector/SdkKeys.h"
#include "knx/ApplicationScaffolds.h"
#include "services/ServicesException.h"

#include <Poco/Format.h>

#include <algorithm>

namespace lumora {
namespace services {

MemoryRead_Out::MemoryRead_Out(const utility::PropertyCollection& service) : _service(service)
{
}

uint32_t MemoryRead_Out::getAddress() const
{
    return _service.getAs<Poco::UInt32>(keys::OUTPUT_ADDRESS);
}

uint8_t MemoryRead_Out::getNumber() const
{
    return _service.getAs<Poco::UInt8>(keys::OUTPUT_NUMBER);
}

std::vector<uint8_t> MemoryRead_Out::getData() const
{
    // extract needs the property to hold exactly this vector type, which is why the constructor
    // and storeOutputs both store a byte vector.
    return _service.getProperty(keys::OUTPUT_DATA).extract<std::vector<uint8_t>>();
}

MemoryRead::MemoryRead(const Service& parent) : DeviceService(parent.getServicePort())
{
    setProperty(keys::SERVICE_TYPE, keys::MEMORY_READ_TYPE_NAME);
    setProperty(keys::INPUT_ADDRESS, Poco::UInt32(0));
    setProperty(keys::INPUT_NUMBER, Poco::UInt8(1));
    setProperty(keys::OUTPUT_ADDRESS, Poco::UInt32(0));
    setProperty(keys::OUTPUT_NUMBER, Poco::UInt8(0));
    setProperty(keys::OUTPUT_DATA, std::vector<uint8_t>());
    // Has to stay last: a default set after it would overwrite the input taken from the parent.
    copyInputs(parent, *this);
}

MemoryRead::~MemoryRead() = default;

bool MemoryRead::read(uint16_t individualAddress, uint32_t address, uint8_t number)
{
    setProperty(keys::INPUT_INDIVIDUAL_ADDRESS, individualAddress);
    setProperty(keys::INPUT_ADDRESS, address);
    setProperty(keys::INPUT_NUMBER, number);
    return execute();
}

// The guard also keeps the unsigned subtraction from wrapping: a length of 2 would otherwise
// become a huge number and yield 63. A length of 15 gives 12 bytes, and from 66 upwards the result
// stays at 63.
unsigned int MemoryRead::getByteLimit(unsigned int usableLength)
{
    // Below four usable bytes not even one data byte fits.
    if (usableLength <= APDU_OVERHEAD)
        return 0;
    return std::min(usableLength - APDU_OVERHEAD, MAX_BYTES);
}

void MemoryRead::validateInputs()
{
    DeviceService::validateInputs();
    const unsigned int address = getAs<Poco::UInt32>(keys::INPUT_ADDRESS);
    if (address > MaxStartAddress)
        throw InvalidInputParameterException(
            Poco::format("MemoryRead: %s is too large (address=%u, max=%u)", keys::INPUT_ADDRESS, address, MaxStartAddress),
            0x2005);
    // With a limit of 0 no count can pass, so the read is refused here when the APDU has no room
    // for data.
    const unsigned int limit = getByteLimit(getMaxApduDataLength());
    const unsigned int number = getAs<Poco::UInt8>(keys::INPUT_NUMBER);
    if (number < 1 || number > limit)
        throw InvalidInputParameterException(
            Poco::format("MemoryRead: %s (number=%u, min=1 max=%u)", keys::INPUT_NUMBER, number, limit), 0x2005);
}

// Static and working on any Service, so that MemoryWrite can store a device's answer under the
// same three keys.
void MemoryRead::storeOutputs(Service& service, const knx::Memory_Response_Scaffold& response)
{
    service.setProperty(keys::OUTPUT_ADDRESS, Poco::UInt32(response.getAddress()));
    service.setProperty(keys::OUTPUT_NUMBER, Poco::UInt8(response.getApciData()));
    service.setProperty(keys::OUTPUT_DATA, response.getPayload());
}

bool MemoryRead::run()
{
    const unsigned int address = getAs<Poco::UInt32>(keys::INPUT_ADDRESS);
    const unsigned int number = getAs<Poco::UInt8>(keys::INPUT_NUMBER);
    knx::Memory_Read_Scaffold request;
    prepareTelegram(request);
    // The cast loses nothing as long as validateInputs has held the address to 0xFFFF.
    request.setAddress(static_cast<uint16_t>(address));
    request.setApciData(static_cast<uint8_t>(number));

    knx::Memory_Response_Scaffold response;
    sendAndWaitFromDestination(*this, request, response);
    // Storing before the checks leaves the device's actual answer in the outputs even when one of
    // the exceptions below is thrown.
    storeOutputs(*this, response);
    const unsigned int count = response.getApciData();
    // Tested first because a refusal would otherwise surface as a number mismatch: the requested
    // count is at least 1, so 0 never equals it.
    if (count == 0)
        throw NegativeResponseException(" (e.g. Memory access denied)", 0x200E);
    if (response.getAddress() != address)
        throw DeviceErrorException("Address mismatch", 0x2006);
    if (count != number)
        throw DeviceErrorException("Number mismatch", 0x2006);
    // A truncated answer would hand the caller fewer bytes than it asked for
    // as if the read had succeeded.
    if (response.getPayload().size() < number)
        throw DeviceErrorException(
            Poco::format("Data size mismatch, get: %z expected: %u", response.getPayload().size(), number), 0x2006);
    return true;
}

} // namespace services
} // namespace lumora
