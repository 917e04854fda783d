/*
 * Switches a device's programming mode by reading the current byte, changing it for the requested
 * state and writing it back by the same route, either property or memory. The
 * "input.RealisationType" property is the state shared by these steps: run or readProgModeAuto
 * narrows it to a concrete route, and writeProgMode reads it afterwards, so the read must come
 * before the write. The bus traffic itself is done by sub-services built on this service.
 */
#include "services/device/SwitchProgMode.h"

#include "connector/SdkKeys.h"
#include "knx/KnxTexts.h"
#include "knx/MaskVersion.h"
#include "services/ServicesException.h"
#include "services/device/DeviceDescriptorType0Read.h"
#include "services/device/MemoryRead.h"
#include "services/device/MemoryWrite.h"
#include "services/device/PropertyValueRead.h"
#include "services/device/PropertyValueWrite.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

namespace lumora {
namespace services {

SwitchProgMode::SwitchProgMode(ServicePortPtr servicePort) : DeviceService(std::move(servicePort))
{
    setProperty(keys::SERVICE_TYPE, keys::SWITCH_PROG_MODE_TYPE_NAME);
    setProperty(keys::INPUT_ENABLE_PROG_MODE, false);
    setProperty(keys::INPUT_REALISATION_TYPE, 0u);
}

SwitchProgMode::~SwitchProgMode() = default;

bool SwitchProgMode::write(uint16_t individualAddress, bool enable, unsigned int realisationType)
{
    setProperty(keys::INPUT_INDIVIDUAL_ADDRESS, individualAddress);
    setProperty(keys::INPUT_ENABLE_PROG_MODE, enable);
    setProperty(keys::INPUT_REALISATION_TYPE, realisationType);
    return execute();
}

void SwitchProgMode::validateInputs()
{
    DeviceService::validateInputs();
    // The value is unsigned, so this one upper bound covers the whole range 0 to 3.
    if (getRealisationType() > REALISATION_BY_MASK_VERSION)
        throw InvalidInputParameterException(keys::INPUT_REALISATION_TYPE, 0x2005);
}

uint8_t SwitchProgMode::withParity(uint8_t value)
{
    // XOR over bits 0 to 6 gives 1 for an odd number of set bits. 0x01 has one, so bit 7 is set
    // and the result is 0x81; 0x03 has two and stays 0x03. A bit 7 already present in value is
    // masked off and does not count.
    uint8_t parity = 0;
    for (int bit = 0; bit < 7; ++bit)
        parity ^= static_cast<uint8_t>((value >> bit) & 1);
    return static_cast<uint8_t>((value & 0x7F) | (parity << 7));
}

unsigned int SwitchProgMode::getRealisationType() const
{
    return getAs<unsigned int>(keys::INPUT_REALISATION_TYPE);
}

void SwitchProgMode::setRealisationType(unsigned int type)
{
    setProperty(keys::INPUT_REALISATION_TYPE, type);
}

bool SwitchProgMode::run()
{
    const bool enable = getAs<bool>(keys::INPUT_ENABLE_PROG_MODE);
    if (getRealisationType() == REALISATION_BY_MASK_VERSION)
    {
        DeviceDescriptorType0Read descriptorRead(*this);
        descriptorRead.read(getIndividualAddress());
        const uint16_t maskVersion = DeviceDescriptorType0Read_Out(descriptorRead).getMaskVersion();
        // Overwrites the input, so the switch below and writeProgMode see the decision instead of
        // 3. A result other than property or memory ends in the default branch, which tries both.
        setRealisationType(static_cast<unsigned int>(knx::getProgModeRealisationType(maskVersion)));
    }
    uint8_t value = 0;
    switch (getRealisationType())
    {
    case REALISATION_PROPERTY:
        value = readProgModeProperty();
        break;
    case REALISATION_MEMORY:
        value = readProgModeMemory();
        break;
    default:
        value = readProgModeAuto();
        break;
    }
    writeProgMode(knx::setProgMode(value, enable));
    return true;
}

uint8_t SwitchProgMode::readProgModeProperty()
{
    PropertyValueRead propertyRead(*this);
    propertyRead.read(getIndividualAddress(), PROG_MODE_OBJECT_INDEX, PROG_MODE_PROPERTY_ID, 1, 1);
    const std::vector<uint8_t> data = PropertyValueRead_Out(propertyRead).getData();
    // Checked before front(), which is undefined on an empty vector.
    if (data.size() != 1)
        throw DeviceErrorException("Expected data size is 1 (PDT_BITSET8)", 0x2006);
    return data.front();
}

uint8_t SwitchProgMode::readProgModeMemory()
{
    MemoryRead memoryRead(*this);
    memoryRead.read(getIndividualAddress(), PROG_MODE_MEMORY_ADDRESS, 1);
    return MemoryRead_Out(memoryRead).getData().front();
}

uint8_t SwitchProgMode::readProgModeAuto()
{
    try
    {
        const uint8_t value = readProgModeProperty();
        // Recorded only once the read has succeeded, so that writeProgMode takes the route that
        // worked. If the memory read below fails too, its exception leaves the method and the type
        // stays as it was.
        setRealisationType(REALISATION_PROPERTY);
        return value;
    }
    catch (Poco::Exception& exception)
    {
        Poco::Logger::get("lumora.service.SwitchProgMode")
            .information(Poco::format(
                "Service ReadProgMode propertyBased failed, now try it MemoryMapped. (Error: %s)", exception.displayText()));
    }
    const uint8_t value = readProgModeMemory();
    setRealisationType(REALISATION_MEMORY);
    return value;
}

void SwitchProgMode::writeProgMode(uint8_t value)
{
    if (getRealisationType() == REALISATION_MEMORY)
    {
        MemoryWrite memoryWrite(*this);
        memoryWrite.setProperty(keys::INPUT_VERIFY_PRINCIPLE_WRITTING, true);
        // Changing bit 0 also changes the parity, so bit 7 is computed anew: switching off 0x81
        // must write 0x00, not 0x80. The property route below writes the value without parity.
        memoryWrite.write(getIndividualAddress(), PROG_MODE_MEMORY_ADDRESS, std::vector<uint8_t>(1, withParity(value)),
            false, true);
        return;
    }
    PropertyValueWrite propertyWrite(*this);
    propertyWrite.write(getIndividualAddress(), PROG_MODE_OBJECT_INDEX, PROG_MODE_PROPERTY_ID, 1, 1, value, true);
}

} // namespace services
} // namespace lumora
