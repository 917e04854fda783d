/*
 * Maps each supported datum to a fixed memory address of the interface and moves it in one or two
 * bytes. A read opens a receive queue, sends the request, waits for the answer and checks that it
 * belongs to the request. A write is sent without waiting for an answer, so its success shows in
 * the verifying read that follows it. The layer goes the same way, but is translated through a
 * table of system state bytes and tried again after a failure.
 */
#include "access/ldm/LocalDeviceManagementEmi1.h"

#include "access/core/AccessException.h"
#include "access/core/KnxPort.h"
#include "access/ldm/TelegramMatcher.h"
#include "knx/GenericTelegram.h"
#include "knx/cemi/PC_Value.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>
#include <Poco/Thread.h>

namespace lumora {
namespace access {

namespace {

// Poco creates the logger at the first lookup and returns the same one for this name afterwards,
// so no reference has to be kept.
Poco::Logger& logger()
{
    return Poco::Logger::get("knx.access.LocalDeviceManagementEmi1");
}

using PC_GetValue_Req = knx::GenericTelegram<knx::cemi::PC_Value, 0xAC, 1, 1>;
using PC_GetValue_Con = knx::GenericTelegram<knx::cemi::PC_Value, 0xAB, 1, 1>;
using PC_SetValue_Req = knx::GenericTelegram<knx::cemi::PC_Value, 0xA6, 1, 1>;

// Memory locations of a system 1 device.
const uint16_t SYSTEM_STATE = 0x0060;
// The table does not show the widths: mask version, individual address and PL domain address are
// words, the others single bytes. Some locations adjoin, so a wrong width damages a neighbour. The
// address table length at 0x0116 is directly followed by the individual address at 0x0117 and
// 0x0118, and the PL domain address at 0x0102 and 0x0103 by the manufacturer id at 0x0104.
const uint16_t MASK_VERSION = 0x004E;
const uint16_t INDIVIDUAL_ADDRESS = 0x0117;
const uint16_t PL_DOMAIN_ADDRESS = 0x0102;
const uint16_t ERROR_FLAGS = 0x010D;
const uint16_t ADDRESS_TABLE_LENGTH = 0x0116;
const uint16_t MANUFACTURER_ID = 0x0104;

/// Layer <-> system state byte.
const struct
{
    // writeLayer() searches this column and readLayer() the other one, so both must stay free of
    // duplicates. If two layers shared a state byte, readLayer() would return the first of them,
    // and verifying the second would fail.
    uint32_t layer;
    uint8_t systemState;
} LAYER_STATES[] = {
    {KnxPort::LAYER_LINK, 0x12},
    {KnxPort::LAYER_BUSMONITOR, 0x90},
    {KnxPort::LAYER_TRANSPORT, 0x96},
    {KnxPort::LAYER_APPLICATION, 0x1E},
};

// Counts the first attempt too, so 2 means one repetition.
const unsigned MAX_LAYER_ATTEMPTS = 2;

// High byte first: 0x1103 becomes {0x11, 0x03}.
std::vector<uint8_t> word(uint16_t value)
{
    return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

} // namespace

LocalDeviceManagementEmi1::LocalDeviceManagementEmi1(KnxPort* port) :
    LocalDeviceManagement(port)
{
}

LocalDeviceManagementEmi1::~LocalDeviceManagementEmi1() = default;

// Carries just the count and the address, no data. The fields are filled in before the packet is
// allocated from request.size().
KnxPacket::Ptr LocalDeviceManagementEmi1::createGetValueReq(uint16_t address, uint8_t length)
{
    PC_GetValue_Req request;
    request.setCount(length);
    request.setAddress(address);
    KnxPacket::Ptr packet = makeKnxPacket(request.size());
    request.write(packet->getBuffer());
    return packet;
}

void LocalDeviceManagementEmi1::readMemory(uint16_t address, uint8_t length, std::vector<uint8_t>& out)
{
    // Registered before the send, so that an answer arriving at once is not lost. The queue lives
    // until the method is left, also when an exception ends it.
    connector::ScopedQueueConnectorRxQueue queue(*getPort());
    getPort()->send(createGetValueReq(address, length));
    PC_GetValue_Con answer;
    waitForKnxPacket(TelegramMatcher(queue, {&answer}), ANSWER_TIMEOUT_MS);
    // An answer for another location or of another length is rejected, not skipped to wait for a
    // better one. With this check, readWord() and readByte() can rely on getting exactly 2 bytes
    // or 1 byte. out is assigned after it, so a failed read leaves the caller's vector as it was.
    if (answer.getMessageCode() != PC_GetValue_Con::MESSAGE_CODE || !answer.isValid() ||
        answer.getAddress() != address || answer.getData().size() != length)
        throw InvalidTelegramException();
    out = answer.getData();
}

// Returns as soon as the telegram is handed to the port, so the caller has to read back to learn
// whether the value arrived. The count is narrowed to one byte, which limits a write to 255 bytes;
// the callers here pass one or two.
void LocalDeviceManagementEmi1::writeMemory(uint16_t address, const std::vector<uint8_t>& bytes)
{
    PC_SetValue_Req request;
    request.setCount(static_cast<uint8_t>(bytes.size()));
    request.setAddress(address);
    request.setData(bytes);
    KnxPacket::Ptr packet = makeKnxPacket(request.size());
    request.write(packet->getBuffer());
    getPort()->send(packet);
}

uint16_t LocalDeviceManagementEmi1::readWord(uint16_t address)
{
    std::vector<uint8_t> bytes;
    readMemory(address, 2, bytes);
    return getWordAt(bytes, 0);
}

uint8_t LocalDeviceManagementEmi1::readByte(uint16_t address)
{
    std::vector<uint8_t> bytes;
    readMemory(address, 1, bytes);
    return getByteAt(bytes, 0);
}

uint32_t LocalDeviceManagementEmi1::writeLayer(uint32_t layer)
{
    // Points into the static table and stays null if no row matches. An unknown layer is thus
    // refused before anything is sent, and outside the retry loop.
    const uint8_t* systemState = nullptr;
    for (const auto& row : LAYER_STATES)
    {
        if (row.layer == layer)
            systemState = &row.systemState;
    }
    if (!systemState)
        throw UnsupportedLayerException();

    // Has no end condition: it is left by the return or by the rethrow. If attempt 1 fails, 1 >= 2
    // is false, so it pauses 50 ms and repeats both the write and the verification. If attempt 2
    // fails too, 2 >= 2 holds and that second exception reaches the caller.
    for (unsigned attempt = 1;; ++attempt)
    {
        try
        {
            writeMemory(SYSTEM_STATE, {*systemState});
            verifyLayer(layer, "Layer was not written");
            return layer;
        }
        catch (Poco::Exception& e)
        {
            logger().warning(Poco::format("writeLayer, %s", e.displayText()));
            if (attempt >= MAX_LAYER_ATTEMPTS)
            {
                logger().error("MaxLinkLayerRetries reached");
                throw;
            }
            logger().warning("Retry writeLayer");
            Poco::Thread::sleep(LAYER_RETRY_PAUSE_MS);
        }
    }
}

// The whole byte must match a row: 0x90 gives LAYER_BUSMONITOR, while a value outside the table
// throws instead of being mapped to the nearest layer.
uint32_t LocalDeviceManagementEmi1::readLayer()
{
    const uint8_t systemState = readByte(SYSTEM_STATE);
    for (const auto& row : LAYER_STATES)
    {
        if (row.systemState == systemState)
            return row.layer;
    }
    throw UnsupportedLayerException();
}

uint16_t LocalDeviceManagementEmi1::readMaskVersion()
{
    return readWord(MASK_VERSION);
}

// For 0x1103 this sends the bytes 0x11 and 0x03 to 0x0117, then reads the word back and compares
// it.
void LocalDeviceManagementEmi1::writeIndividualAddress(uint16_t address)
{
    writeMemory(INDIVIDUAL_ADDRESS, word(address));
    verifyIndividualAddress(address, "Individual address was not written");
}

uint16_t LocalDeviceManagementEmi1::readIndividualAddress()
{
    return readWord(INDIVIDUAL_ADDRESS);
}

void LocalDeviceManagementEmi1::writePlDomainAddress(uint16_t address)
{
    writeMemory(PL_DOMAIN_ADDRESS, word(address));
    verifyPlDomainAddress(address, "Domain address was not written");
}

uint16_t LocalDeviceManagementEmi1::readPlDomainAddress()
{
    return readWord(PL_DOMAIN_ADDRESS);
}

void LocalDeviceManagementEmi1::writeErrorFlags(uint8_t flags)
{
    writeMemory(ERROR_FLAGS, {flags});
    verifyErrorFlags(flags, "Error flags was not written");
}

uint8_t LocalDeviceManagementEmi1::readErrorFlags()
{
    return readByte(ERROR_FLAGS);
}

// Exactly one byte is written, because the next location already belongs to the individual
// address.
void LocalDeviceManagementEmi1::writeAddressTableLength(uint8_t length)
{
    writeMemory(ADDRESS_TABLE_LENGTH, {length});
    verifyAddressTableLength(length, "Address table length was not written");
}

uint8_t LocalDeviceManagementEmi1::readAddressTableLength()
{
    return readByte(ADDRESS_TABLE_LENGTH);
}

void LocalDeviceManagementEmi1::writeManufacturerId(uint16_t id)
{
    // Checked before the send, so a refused id leaves the device unchanged. Without it the cast
    // would cut 0x0100 to 0x00 and a wrong id would be stored before the verification noticed.
    if (id > 0xFF)
        throw WriteLocalDeviceMgmtException("System 1 supports only one byte manufacturer id");
    writeMemory(MANUFACTURER_ID, {static_cast<uint8_t>(id)});
    verifyManufacturerId(id, "Manufacturer id was not written");
}

// Widens the single byte, so the result lies in 0 to 255 and can be compared directly with the
// 16-bit id in verifyManufacturerId().
uint16_t LocalDeviceManagementEmi1::readManufacturerId()
{
    return readByte(MANUFACTURER_ID);
}

// What a system 1 device does not have.
uint32_t LocalDeviceManagementEmi1::readSupportedLayers() { unsupported("Read supported layers is not supported in EMI1"); }
// These overrides behave like the inherited defaults: same exception, no telegram, output
// parameters untouched. Just the text differs, as it names EMI1.
uint16_t LocalDeviceManagementEmi1::readMediaTypes() { unsupported("Media types is not supported in EMI1"); }
void LocalDeviceManagementEmi1::writeRfDomainAddress(const std::vector<uint8_t>&)
{
    unsupported("RF domain address is not supported in EMI1");
}
void LocalDeviceManagementEmi1::readRfDomainAddress(std::vector<uint8_t>&)
{
    unsupported("RF domain address is not supported in EMI1");
}
void LocalDeviceManagementEmi1::writeSerialNumber(const std::vector<uint8_t>&)
{
    unsupported("Serial Number is not supported in EMI1");
}
void LocalDeviceManagementEmi1::readSerialNumber(std::vector<uint8_t>&) { unsupported("Serial Number is not supported in EMI1"); }
void LocalDeviceManagementEmi1::writeIndividualAddressKnxNetIp(uint16_t)
{
    unsupported("KNXNet/IP individual address is not supported in EMI1");
}
uint16_t LocalDeviceManagementEmi1::readIndividualAddressKnxNetIp()
{
    unsupported("KNXNet/IP individual address is not supported in EMI1");
}
void LocalDeviceManagementEmi1::writeAdditionalIndividualAddresses(const std::vector<uint16_t>&)
{
    unsupported("KNXNet/IP additional individual addresses is not supported in EMI1");
}
void LocalDeviceManagementEmi1::readAdditionalIndividualAddresses(std::vector<uint16_t>&)
{
    unsupported("KNXNet/IP additional individual addresses is not supported in EMI1");
}
void LocalDeviceManagementEmi1::writeAdditionalIndividualAddress(unsigned, uint16_t)
{
    unsupported("KNXNet/IP additional individual addresses is not supported in EMI1");
}
void LocalDeviceManagementEmi1::readMacAddress(std::vector<uint8_t>&) { unsupported("MAC address is not supported in EMI1"); }
void LocalDeviceManagementEmi1::writeDeviceName(const std::string&) { unsupported("Device name  is not supported in EMI1"); }
void LocalDeviceManagementEmi1::readDeviceName(std::string&) { unsupported("Device name is not supported in EMI1"); }
void LocalDeviceManagementEmi1::writeProgrammingMode(bool) { unsupported("Programming mode is not supported in EMI1"); }
bool LocalDeviceManagementEmi1::readProgrammingMode() { unsupported("Programming mode is not supported in EMI1"); }

} // namespace access
} // namespace lumora
