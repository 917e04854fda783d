/*
 * Writes a block of device memory and, if asked, proves that it arrived. Evidence comes from one
 * of two sources: the device's own answer in verify mode, or a MemoryRead sub-service started by
 * readBack. Both paths leave their result in the same output properties, so verify can compare
 * outputs with inputs without knowing the source. Outputs must therefore be filled before verify
 * runs.
 */
#include "services/device/MemoryWrite.h"

#include "connector/SdkKeys.h"
#include "knx/ApplicationScaffolds.h"
#include "services/ServicePort.h"
#include "services/ServicesException.h"
#include "services/device/MemoryRead.h"
#include "utility/ValueText.h"

#include <Poco/Format.h>

namespace lumora {
namespace services {

MemoryWrite::MemoryWrite(const Service& parent) : DeviceService(parent.getServicePort())
{
    setProperty(keys::SERVICE_TYPE, keys::MEMORY_WRITE_TYPE_NAME);
    setProperty(keys::INPUT_ADDRESS, Poco::UInt32(0));
    // One byte rather than an empty vector, because validateInputs demands at least one.
    setProperty(keys::INPUT_DATA, std::vector<uint8_t>(1, 0));
    setProperty(keys::INPUT_VERIFY_PRINCIPLE_WRITTING, true);
    setProperty(keys::INPUT_DEVICE_SUPPORTS_VERIFY_MODE, false);
    setProperty(keys::INPUT_VERIFY_RESPONSE_DATA, true);
    setProperty(keys::OUTPUT_ADDRESS, Poco::UInt32(0));
    setProperty(keys::OUTPUT_NUMBER, Poco::UInt8(0));
    setProperty(keys::OUTPUT_DATA, std::vector<uint8_t>());
    copyInputs(parent, *this);
}

MemoryWrite::~MemoryWrite() = default;

bool MemoryWrite::write(uint16_t individualAddress, uint32_t address, const std::vector<uint8_t>& data,
    bool deviceSupportsVerifyMode, bool verifyResponseData)
{
    setProperty(keys::INPUT_INDIVIDUAL_ADDRESS, individualAddress);
    setProperty(keys::INPUT_ADDRESS, address);
    setProperty(keys::INPUT_DATA, data);
    setProperty(keys::INPUT_DEVICE_SUPPORTS_VERIFY_MODE, deviceSupportsVerifyMode);
    // Takes effect only while "input.VerifyPrincipleWritting" is true, since run returns before
    // verify otherwise.
    setProperty(keys::INPUT_VERIFY_RESPONSE_DATA, verifyResponseData);
    return execute();
}

void MemoryWrite::validateInputs()
{
    DeviceService::validateInputs();
    const unsigned int address = getAs<Poco::UInt32>(keys::INPUT_ADDRESS);
    if (address > MemoryRead::MaxStartAddress)
        throw InvalidInputParameterException(Poco::format("MemoryWrite: %s is too large (address=%u, max=%u)",
                                                 keys::INPUT_ADDRESS, address, MemoryRead::MaxStartAddress),
            0x2005);
    // Sharing the limit of MemoryRead guarantees that a block accepted for writing can also be
    // read back in a single request. A usable length of 15 allows 12 bytes for both.
    const unsigned int limit = MemoryRead::getByteLimit(getMaxApduDataLength());
    const std::size_t size = getProperty(keys::INPUT_DATA).extract<std::vector<uint8_t>>().size();
    if (size < 1 || size > limit)
        throw InvalidInputParameterException(
            Poco::format("MemoryWrite: %s (data.size=%z, min=1 max=%u)", keys::INPUT_DATA, size, limit), 0x2005);
}

bool MemoryWrite::run()
{
    const unsigned int address = getAs<Poco::UInt32>(keys::INPUT_ADDRESS);
    const std::vector<uint8_t> data = getProperty(keys::INPUT_DATA).extract<std::vector<uint8_t>>();
    knx::Memory_Write_Scaffold request;
    prepareTelegram(request);
    request.setAddress(static_cast<uint16_t>(address));
    // The count is taken from the data itself, so the two cannot disagree; the size check in
    // validateInputs keeps it within 8 bits.
    request.setApciData(static_cast<uint8_t>(data.size()));
    request.setPayload(data);

    const bool verifyMode = getAs<bool>(keys::INPUT_DEVICE_SUPPORTS_VERIFY_MODE);
    if (verifyMode)
    {
        knx::Memory_Response_Scaffold response;
        sendAndWaitFromDestination(*this, request, response);
        MemoryRead::storeOutputs(*this, response);
    }
    else
    {
        // No answer from the device is awaited on this path, so the outputs are not filled here;
        // readBack does that when checking is on.
        getServicePortChecked().send(request, ServicePort::CONFIRM_TIMEOUT_MS);
    }
    // Without the check, the outputs hold the device's answer in verify mode and are left
    // untouched by this run in the other mode.
    if (!getAs<bool>(keys::INPUT_VERIFY_PRINCIPLE_WRITTING))
        return true;
    if (!verifyMode)
        readBack();
    verify();
    return true;
}

void MemoryWrite::readBack()
{
    const std::vector<uint8_t> data = getProperty(keys::INPUT_DATA).extract<std::vector<uint8_t>>();
    MemoryRead memoryRead(*this);
    // MemoryRead makes its own checks and throws on a refusal, a wrong address or a wrong count.
    // In that case the copies below are skipped and this service's outputs keep their earlier
    // values.
    memoryRead.read(getIndividualAddress(), getAs<Poco::UInt32>(keys::INPUT_ADDRESS), static_cast<uint8_t>(data.size()));
    setProperty(keys::OUTPUT_ADDRESS, memoryRead.getProperty(keys::OUTPUT_ADDRESS));
    setProperty(keys::OUTPUT_NUMBER, memoryRead.getProperty(keys::OUTPUT_NUMBER));
    setProperty(keys::OUTPUT_DATA, memoryRead.getProperty(keys::OUTPUT_DATA));
}

// Compares the stored outputs with the inputs. After a read-back the count and address checks have
// already passed inside MemoryRead; in verify mode this is the first time the answer is examined.
void MemoryWrite::verify()
{
    const MemoryRead_Out out(*this);
    const std::vector<uint8_t> written = getProperty(keys::INPUT_DATA).extract<std::vector<uint8_t>>();
    if (out.getNumber() == 0)
        throw NegativeResponseException(" (e.g. Memory access denied)", 0x200E);
    if (out.getAddress() != getAs<Poco::UInt32>(keys::INPUT_ADDRESS))
        throw DeviceErrorException("Address mismatch", 0x2006);
    // Up to here a nonzero count and the right address are enough; the switch skips the comparison
    // of count and bytes.
    if (!getAs<bool>(keys::INPUT_VERIFY_RESPONSE_DATA))
        return;
    const unsigned int number = out.getNumber();
    if (number != written.size())
        throw DeviceErrorException(
            Poco::format("Number mismatch, get: %u expected: %z", number, written.size()), 0x2006);
    const std::vector<uint8_t> received = out.getData();
    // Vector comparison covers length as well as content: for written bytes 01 02 03, both 01 02
    // 04 and 01 02 fail.
    if (received != written)
        throw DeviceErrorException(Poco::format("Data mismatch, get: %s expected: %s", utility::toHexString(received),
                                       utility::toHexString(written)),
            0x2006);
}

} // namespace services
} // namespace lumora
