/*
 * Reads and writes a KNX interface's own settings through cEMI property telegrams, one request and
 * one awaited answer at a time. The public getters and setters reduce to readPropertyElements and
 * writePropertyElements, with byte, word and chunk helpers in between that deal with sizes, byte
 * order and the limit on data per telegram. Most setters then pass the value to a verify method,
 * so a write that was acknowledged but did not take effect still ends in an exception. A request
 * opens its receive queue before it is sent and blocks the calling thread until an answer or the
 * timeout.
 */
#include "access/ldm/LocalDeviceManagementEmiC.h"

#include "access/core/AccessException.h"
#include "access/core/KnxPort.h"
#include "access/ldm/TelegramMatcher.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "frame/knx/MessageCode.h"
#include "knx/KnxTexts.h"
#include "knx/cemi/M_Prop.h"
#include "utility/ExceptionText.h"

#include <Poco/Format.h>
#include <Poco/Latin1Encoding.h>
#include <Poco/Logger.h>
#include <Poco/TextConverter.h>
#include <Poco/TextIterator.h>
#include <Poco/UTF8Encoding.h>

#include <algorithm>

namespace lumora {
namespace access {

namespace {

// The logger is looked up on the first call and the reference kept, so nothing depends on the
// order of static initialization.
Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("knx.access.LocalDeviceManagementEmiC");
    return instance;
}

// Milliseconds for a single answer, not for a whole operation: a device name travels in three
// requests and may therefore wait up to three times this long.
const long ANSWER_TIMEOUT_MS = 1000;
const uint8_t OBJECT_INSTANCE = 1;

// Interface object types.
const uint16_t DEVICE_OBJECT = 0;
// A property id has a meaning only together with its object type: 52 is the communication mode
// under object 8 but the individual address under object 11. Pass the matching pair of constants.
const uint16_t CEMI_SERVER_OBJECT = 8;
const uint16_t KNXNETIP_PARAMETER_OBJECT = 11;

// Property ids of the device object.
const uint8_t PID_SERIAL_NUMBER = 11;
const uint8_t PID_MANUFACTURER_ID = 12;
const uint8_t PID_ERROR_FLAGS = 53;
const uint8_t PID_PROGMODE = 54;
const uint8_t PID_MAX_APDULENGTH = 56;
const uint8_t PID_SUBNET_ADDR = 57;
const uint8_t PID_DEVICE_ADDR = 58;
const uint8_t PID_DOMAIN_ADDRESS = 70;
const uint8_t PID_RF_DOMAIN_ADDRESS = 82;
const uint8_t PID_DEVICE_DESCRIPTOR = 83;
// Property ids of the cEMI server object.
const uint8_t PID_MEDIUM_TYPE = 51;
const uint8_t PID_COMM_MODE = 52;
const uint8_t PID_COMM_MODES_SUPPORTED = 64;
// Property ids of the KNXnet/IP parameter object.
const uint8_t PID_KNX_INDIVIDUAL_ADDRESS = 52;
const uint8_t PID_ADDITIONAL_INDIVIDUAL_ADDRESSES = 53;
const uint8_t PID_MAC_ADDRESS = 64;
const uint8_t PID_FRIENDLY_NAME = 76;

// Serves both as the element count of the name property, whose elements are one byte each, and as
// the size to which a name is padded.
const uint8_t DEVICE_NAME_LENGTH = 30;
// At most 10 data bytes travel in one M_PropRead.con or M_PropWrite.req.
const unsigned CHUNK_BYTES = 10;
// The one mask version for which the RF domain address may fall back to PID_DOMAIN_ADDRESS.
const uint16_t RF_WORKAROUND_MASK_VERSION = 0x20F0;

// Layer value and communication mode byte, both directions.
struct LayerMode
{
    uint32_t layer;
    uint8_t mode;
};

// writeLayer searches this table by layer and readLayer by mode, and both take the first match, so
// each column must stay free of duplicates. Layer 0x20 is written as mode 0x06, and a mode of 0x06
// read back gives layer 0x20.
const LayerMode LAYER_MODES[] = {
    {0x01, 0x00},
    {0x02, 0x01},
    {0x04, 0x02},
    {0x20, 0x06},
    {0x1000000, 0xF0},
    {0x8000, 0xFF},
};
const uint8_t MODE_NONE = 0xFF;

namespace mc = frame::knx::mc;

// Write answers with their data (a negative one carries the error code).
using M_PropWrite_Con = knx::GenericTelegram<knx::cemi::M_Prop, mc::M_PROP_WRITE_CON, 1, 1>;
using M_Prop_Code0 = knx::GenericTelegram<knx::cemi::M_Prop, 0x00, 1, 1>;

// A write answer that names another object or property belongs to another
// request on the same port and is skipped.
template <typename T>
class WriteAnswer : public T
{
public:
    WriteAnswer(uint16_t objectType, uint8_t propertyId) :
        _objectType(objectType),
        _propertyId(propertyId)
    {
    }

    // The base check runs first, so object type and property id are compared only for a telegram
    // that is valid in itself.
    bool isValid() const override
    {
        return T::isValid() && T::getInterfaceObjectType() == _objectType && T::getPropertyId() == _propertyId;
    }

private:
    uint16_t _objectType;
    uint8_t _propertyId;
};

// Takes the high byte first: {0x11, 0x05} gives 0x1105. Fewer than two bytes make at() throw
// std::out_of_range; further bytes are ignored.
uint16_t wordOf(const std::vector<uint8_t>& bytes)
{
    return static_cast<uint16_t>((bytes.at(0) << 8) | bytes.at(1));
}

// The inverse of wordOf: 0x1105 becomes {0x11, 0x05}.
std::vector<uint8_t> bytesOf(uint16_t word)
{
    return {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF)};
}

// The converter's error count is dropped, so a caller that must not lose characters has to check
// the text beforehand, as writeDeviceName does with hasLatin1Form.
std::string convert(const std::string& text, Poco::TextEncoding& from, Poco::TextEncoding& to)
{
    Poco::TextConverter converter(from, to, '?');
    std::string result;
    converter.convert(text, result);
    return result;
}

// True when the text is valid UTF-8 and every character has a Latin-1 form
// (code points 0 to 0xFF): then the conversion replaces nothing with "?".
// The converter itself counts only malformed input as an error.
bool hasLatin1Form(const std::string& utf8)
{
    Poco::UTF8Encoding encoding;
    for (Poco::TextIterator it(utf8, encoding), end(utf8); it != end; ++it)
    {
        // The iterator yields a negative value for a malformed sequence, which the lower bound
        // rejects. U+00E9 passes, U+20AC does not.
        const int character = *it;
        if (character < 0 || character > 0xFF)
            return false;
    }
    return true;
}

} // namespace

// The result has one byte per character, so its size can be held against a byte limit on the
// interface: U+00E9 takes two bytes in UTF-8 but one here.
std::string toLatin1(const std::string& utf8)
{
    Poco::UTF8Encoding from;
    Poco::Latin1Encoding to;
    return convert(utf8, from, to);
}

// Every Latin-1 byte has a code point, so nothing is replaced in this direction, but bytes above
// 0x7F grow to two.
std::string fromLatin1(const std::string& latin1)
{
    Poco::Latin1Encoding from;
    Poco::UTF8Encoding to;
    return convert(latin1, from, to);
}

LocalDeviceManagementEmiC::LocalDeviceManagementEmiC(KnxPort* port) :
    LocalDeviceManagement(port)
{
}

LocalDeviceManagementEmiC::~LocalDeviceManagementEmiC() = default;

// All reads end up here. Elements count from 1; index 0 holds the number of elements, which
// readAdditionalIndividualAddresses relies on. On success the data replaces the content of out; on
// a timeout (0x1017) or an unusable answer (0x1016) out keeps its old content.
void LocalDeviceManagementEmiC::readPropertyElements(uint16_t objectType, uint8_t propertyId, uint8_t count,
    uint8_t elementSize, uint16_t startIndex, Bytes& out)
{
    // The queue must exist before the request is sent, or a quick answer could arrive with nobody
    // listening.
    connector::ScopedQueueConnectorRxQueue queue(*getPort());
    knx::cemi::M_PropRead_Req request;
    request.setInterfaceObjectType(objectType);
    request.setObjectInstance(OBJECT_INSTANCE);
    request.setPropertyId(propertyId);
    request.setNumberOfElements(count);
    request.setStartIndex(startIndex);
    getPort()->send(std::make_shared<KnxPacket>(request));

    knx::cemi::M_PropRead_Con answer;
    try
    {
        waitForKnxPacket(TelegramMatcher(queue, {&answer}), ANSWER_TIMEOUT_MS);
    }
    catch (Poco::TimeoutException&)
    {
        throw TelegramTimeoutException("M_PropRead.Con", 0x1017);
    }
    // Checked before the comparison below so that the interface's own error text gets into the
    // message; the comparison would report just a general failure.
    if (answer.isNegativeResponse())
    {
        throw InvalidTelegramException(Poco::format("Read local device mgmt failed (ot=%u, pid=%u): Negative response: %s",
            static_cast<unsigned>(objectType), static_cast<unsigned>(propertyId), answer.getErrorText()), 0x1016);
    }
    // The answer has to mirror the request in every field and carry the expected amount of data: 5
    // elements of 2 bytes need exactly 10. Callers such as readWord can therefore index the bytes
    // without a length check of their own. An answer for another property fails here, whereas the
    // write path skips it.
    const bool fits = answer.getInterfaceObjectType() == objectType && answer.getObjectInstance() == OBJECT_INSTANCE
        && answer.getPropertyId() == propertyId && answer.getNumberOfElements() == count
        && answer.getStartIndex() == startIndex
        && answer.getData().size() == static_cast<std::size_t>((count * elementSize) % 256);
    if (!fits)
    {
        throw InvalidTelegramException(Poco::format("Read local device mgmt failed (ot=%u, pid=%u)",
            static_cast<unsigned>(objectType), static_cast<unsigned>(propertyId)), 0x1016);
    }
    out = answer.getData();
}

// For properties with a single value. elementSize is the length of the whole value: a serial
// number is one element of 6 bytes, not six elements.
void LocalDeviceManagementEmiC::readProperty(uint16_t objectType, uint8_t propertyId, uint8_t elementSize, Bytes& out)
{
    readPropertyElements(objectType, propertyId, 1, elementSize, 1, out);
}

// Splits a long property into several reads and appends the parts to out, so the caller passes an
// empty vector to get just this property. A count of 0 sends nothing. With 7 elements of 2 bytes,
// 5 fit in a request: the first read takes elements 1 to 5, the second elements 6 and 7.
void LocalDeviceManagementEmiC::readPropertyChunked(uint16_t objectType, uint8_t propertyId, uint8_t count,
    uint8_t elementSize, Bytes& out)
{
    // elementSize must lie between 1 and 10; a larger one would give 0 elements per request and
    // the loop would not advance.
    const unsigned perRequest = CHUNK_BYTES / elementSize;
    for (unsigned start = 1; start <= count; start += perRequest)
    {
        const unsigned chunk = std::min(perRequest, count - start + 1);
        // A fresh vector per round, because readPropertyElements overwrites its output.
        Bytes part;
        readPropertyElements(objectType, propertyId, static_cast<uint8_t>(chunk), elementSize,
            static_cast<uint16_t>(start), part);
        out.insert(out.end(), part.begin(), part.end());
    }
}

uint16_t LocalDeviceManagementEmiC::readWord(uint16_t objectType, uint8_t propertyId)
{
    Bytes bytes;
    readProperty(objectType, propertyId, 2, bytes);
    return wordOf(bytes);
}

uint8_t LocalDeviceManagementEmiC::readByte(uint16_t objectType, uint8_t propertyId)
{
    Bytes bytes;
    readProperty(objectType, propertyId, 1, bytes);
    return bytes.at(0);
}

// Waits for whatever this code accepts as the end of a write: the regular confirmation, a read
// confirmation for the same property, or a telegram with message code 0. The last two are
// tolerated with a warning. A negative write confirmation throws with 0x1008, a timeout with
// 0x1017.
KnxPacket::Ptr LocalDeviceManagementEmiC::waitPropWriteCon(connector::ScopedQueueConnectorRxQueue& queue,
    uint16_t objectType, uint8_t propertyId, long timeoutMs)
{
    WriteAnswer<M_PropWrite_Con> writeCon(objectType, propertyId);
    WriteAnswer<knx::cemi::M_PropRead_Con> readCon(objectType, propertyId);
    // Matched without comparing object type and property id, unlike the other two.
    M_Prop_Code0 codeZero;
    KnxPacket::Ptr packet;
    try
    {
        packet = waitForAnyKnxPacket(TelegramMatcher(queue, {&writeCon, &readCon, &codeZero}), timeoutMs);
    }
    catch (Poco::TimeoutException&)
    {
        throw TelegramTimeoutException("M_PropWrite.Con", 0x1017);
    }
    // The three candidates share one wait, so the message code in the first byte tells which of
    // them arrived.
    const uint8_t code = packet->getBuffer().at(0);
    if (code == mc::M_PROP_READ_CON)
    {
        logger().warning("LocalDeviceManagementEmiC::wait_PropWrite_Con(.): Workaround accept a M_PropRead_Con.");
    }
    else if (code == mc::M_PROP_WRITE_CON)
    {
        if (writeCon.isNegativeResponse())
            throw WriteLocalDeviceMgmtException("Negative response: " + writeCon.getErrorText(), 0x1008);
    }
    else
    {
        logger().warning(
            "LocalDeviceManagementEmiC::wait_PropWrite_Con(.): Workaround accept a telegram with message code = 0.");
    }
    return packet;
}

// All writes end up here. The data must hold count elements and fit in one telegram; longer values
// go through writePropertyChunked. Returning normally means the write was acknowledged, not that
// the value was read back.
void LocalDeviceManagementEmiC::writePropertyElements(uint16_t objectType, uint8_t propertyId, uint8_t count,
    uint16_t startIndex, const Bytes& bytes)
{
    connector::ScopedQueueConnectorRxQueue queue(*getPort());
    knx::cemi::M_PropWrite_Req request;
    request.setInterfaceObjectType(objectType);
    request.setObjectInstance(OBJECT_INSTANCE);
    request.setPropertyId(propertyId);
    request.setNumberOfElements(count);
    request.setStartIndex(startIndex);
    request.setData(bytes);
    getPort()->send(std::make_shared<KnxPacket>(request));
    waitPropWriteCon(queue, objectType, propertyId, ANSWER_TIMEOUT_MS);
}

// Writes one element at index 1, whatever its length, so bytes is the complete value.
void LocalDeviceManagementEmiC::writeProperty(uint16_t objectType, uint8_t propertyId, const Bytes& bytes)
{
    writePropertyElements(objectType, propertyId, 1, 1, bytes);
}

// The counterpart of readPropertyChunked; bytes must hold count * elementSize bytes, since the
// slices are cut by offset. The requests are independent: if a later one fails, the earlier
// elements are already changed on the interface.
void LocalDeviceManagementEmiC::writePropertyChunked(uint16_t objectType, uint8_t propertyId, uint8_t count,
    uint8_t elementSize, const Bytes& bytes)
{
    const unsigned perRequest = CHUNK_BYTES / elementSize;
    for (unsigned start = 1; start <= count; start += perRequest)
    {
        const unsigned chunk = std::min(perRequest, count - start + 1);
        // Start indexes count from 1 and vector offsets from 0: start 6 with 2-byte elements gives
        // offset 10.
        const std::size_t offset = (start - 1) * elementSize;
        const Bytes part(bytes.begin() + offset, bytes.begin() + offset + chunk * elementSize);
        writePropertyElements(objectType, propertyId, static_cast<uint8_t>(chunk), static_cast<uint16_t>(start), part);
    }
}

// A layer missing from the table is refused before anything is sent. The return value is the layer
// in effect, which for one table row can differ from the requested one.
uint32_t LocalDeviceManagementEmiC::writeLayer(uint32_t layer)
{
    const LayerMode* found = std::find_if(std::begin(LAYER_MODES), std::end(LAYER_MODES),
        [layer](const LayerMode& row) { return row.layer == layer; });
    if (found == std::end(LAYER_MODES))
        throw UnsupportedLayerException(0x1005);
    writeProperty(CEMI_SERVER_OBJECT, PID_COMM_MODE, {found->mode});
    // For this mode the requested layer is not insisted on; the caller learns what the interface
    // reports instead.
    if (found->mode == MODE_NONE)
        return readLayer();
    verifyLayer(layer, "Layer was not written");
    return layer;
}

// A mode byte missing from the table throws, so an unknown state is not passed off as some layer.
uint32_t LocalDeviceManagementEmiC::readLayer()
{
    const uint8_t mode = readByte(CEMI_SERVER_OBJECT, PID_COMM_MODE);
    for (const LayerMode& row : LAYER_MODES)
    {
        if (row.mode == mode)
            return row.layer;
    }
    throw UnsupportedLayerException(0x1005);
}

uint32_t LocalDeviceManagementEmiC::readSupportedLayers()
{
    // Bit 3 has to move to the layer value 0x20, while bits 0 to 2 already match theirs: 0x000B
    // gives 0x03 | 0x20 = 0x23. Higher bits are dropped.
    const uint16_t word = readWord(CEMI_SERVER_OBJECT, PID_COMM_MODES_SUPPORTED);
    // Bits 0-2: link layer, bus monitor, raw; bit 3: transport layer local (0x20).
    return (word & 0x07u) | ((word & 0x08u) ? 0x20u : 0u);
}

uint16_t LocalDeviceManagementEmiC::readMaskVersion()
{
    return readWord(DEVICE_OBJECT, PID_DEVICE_DESCRIPTOR);
}

// The word is handed on as received, without the mapping that readSupportedLayers does.
uint16_t LocalDeviceManagementEmiC::readMediaTypes()
{
    return readWord(CEMI_SERVER_OBJECT, PID_MEDIUM_TYPE);
}

// The address is spread over two one-byte properties: 0x1105 goes out as 0x11 and then 0x05.
// Between the two writes the interface holds a mix of old and new, so verification has to wait for
// both, and a failed second write leaves the high byte changed.
void LocalDeviceManagementEmiC::writeIndividualAddress(uint16_t address)
{
    writeProperty(DEVICE_OBJECT, PID_SUBNET_ADDR, {static_cast<uint8_t>(address >> 8)});
    writeProperty(DEVICE_OBJECT, PID_DEVICE_ADDR, {static_cast<uint8_t>(address & 0xFF)});
    verifyIndividualAddress(address, "Individual address was not written");
}

// Joins the two properties again, 0x11 * 256 + 0x05 = 0x1105, at the cost of two requests.
uint16_t LocalDeviceManagementEmiC::readIndividualAddress()
{
    const uint8_t high = readByte(DEVICE_OBJECT, PID_SUBNET_ADDR);
    const uint8_t low = readByte(DEVICE_OBJECT, PID_DEVICE_ADDR);
    return static_cast<uint16_t>(high * 256 + low);
}

void LocalDeviceManagementEmiC::writePlDomainAddress(uint16_t address)
{
    writeProperty(DEVICE_OBJECT, PID_DOMAIN_ADDRESS, bytesOf(address));
    verifyPlDomainAddress(address, "PL domain address was not written");
}

uint16_t LocalDeviceManagementEmiC::readPlDomainAddress()
{
    return readWord(DEVICE_OBJECT, PID_DOMAIN_ADDRESS);
}

// A failure of either the write or its verification leads to the fallback property.
void LocalDeviceManagementEmiC::writeRfDomainAddress(const std::vector<uint8_t>& address)
{
    try
    {
        writeProperty(DEVICE_OBJECT, PID_RF_DOMAIN_ADDRESS, address);
        verifyRfDomainAddress(address, "Rf domain address was not written");
    }
    catch (Poco::Exception&)
    {
        // The workaround handles its own exceptions and returns false, so the bare throw still
        // passes on the first failure, the one that concerns the regular property.
        if (!writeRfDomainAddressWorkaround(address))
            throw;
    }
}

void LocalDeviceManagementEmiC::readRfDomainAddress(std::vector<uint8_t>& address)
{
    try
    {
        readProperty(DEVICE_OBJECT, PID_RF_DOMAIN_ADDRESS, 6, address);
    }
    catch (Poco::Exception&)
    {
        // Same pattern as in writeRfDomainAddress: if the fallback does not help, the caller gets
        // the original failure.
        if (!readRfDomainAddressWorkaround(address))
            throw;
    }
}

bool LocalDeviceManagementEmiC::readRfDomainAddressWorkaround(Bytes& out)
{
    try
    {
        // Stands inside the try block so that a failure to get the mask version also counts as "no
        // workaround" and does not hide the first error.
        if (getPort()->getMaskVersion() != RF_WORKAROUND_MASK_VERSION)
            return false;
        logger().warning("Use workaround read RF domain address via PID_DOMAIN_ADDRESS.");
        readProperty(DEVICE_OBJECT, PID_DOMAIN_ADDRESS, 6, out);
        return true;
    }
    catch (...)
    {
        // The caller throws the first failure again; this one is only told here.
        logger().warning(
            "Reading the RF domain address via PID_DOMAIN_ADDRESS failed: " + utility::currentExceptionText());
        return false;
    }
}

bool LocalDeviceManagementEmiC::writeRfDomainAddressWorkaround(const Bytes& bytes)
{
    try
    {
        if (getPort()->getMaskVersion() != RF_WORKAROUND_MASK_VERSION)
            return false;
        logger().warning("Use workaround write RF domain address via PID_DOMAIN_ADDRESS.");
        writeProperty(DEVICE_OBJECT, PID_DOMAIN_ADDRESS, bytes);
        // True is returned only after the fallback write has passed the same verification as the
        // regular one.
        verifyRfDomainAddress(bytes, "Rf domain address was not written");
        return true;
    }
    catch (...)
    {
        // The caller throws the first failure again; this one is only told here.
        logger().warning(
            "Writing the RF domain address via PID_DOMAIN_ADDRESS failed: " + utility::currentExceptionText());
        return false;
    }
}

void LocalDeviceManagementEmiC::writeSerialNumber(const std::vector<uint8_t>& serialNumber)
{
    writeProperty(DEVICE_OBJECT, PID_SERIAL_NUMBER, serialNumber);
    verifySerialNumber(serialNumber, "Serial number was not written");
}

void LocalDeviceManagementEmiC::readSerialNumber(std::vector<uint8_t>& serialNumber)
{
    readProperty(DEVICE_OBJECT, PID_SERIAL_NUMBER, 6, serialNumber);
}

void LocalDeviceManagementEmiC::writeErrorFlags(uint8_t flags)
{
    writeProperty(DEVICE_OBJECT, PID_ERROR_FLAGS, {flags});
    verifyErrorFlags(flags, "Error flags was not written");
}

uint8_t LocalDeviceManagementEmiC::readErrorFlags()
{
    return readByte(DEVICE_OBJECT, PID_ERROR_FLAGS);
}

void LocalDeviceManagementEmiC::writeAddressTableLength(uint8_t)
{
    unsupported("Address table length is not supported in cEMI");
}

uint8_t LocalDeviceManagementEmiC::readAddressTableLength()
{
    // No return statement follows, so unsupported() has to leave by an exception.
    unsupported("Address table length is not supported in cEMI");
}

// This address belongs to the KNXnet/IP parameter object and is one 2-byte property, so a single
// request writes it, unlike writeIndividualAddress.
void LocalDeviceManagementEmiC::writeIndividualAddressKnxNetIp(uint16_t address)
{
    writeProperty(KNXNETIP_PARAMETER_OBJECT, PID_KNX_INDIVIDUAL_ADDRESS, bytesOf(address));
    verifyIndividualAddressKnxNetIp(address, "Individual address was not written");
}

uint16_t LocalDeviceManagementEmiC::readIndividualAddressKnxNetIp()
{
    return readWord(KNXNETIP_PARAMETER_OBJECT, PID_KNX_INDIVIDUAL_ADDRESS);
}

// Flattens the list to high and low bytes and sends up to 5 addresses per request. The element
// count is passed as one byte, so the list may hold at most 255 addresses. An empty list sends no
// write and goes straight to the verification.
void LocalDeviceManagementEmiC::writeAdditionalIndividualAddresses(const std::vector<uint16_t>& addresses)
{
    Bytes bytes;
    for (uint16_t address : addresses)
    {
        const Bytes pair = bytesOf(address);
        bytes.insert(bytes.end(), pair.begin(), pair.end());
    }
    writePropertyChunked(KNXNETIP_PARAMETER_OBJECT, PID_ADDITIONAL_INDIVIDUAL_ADDRESSES,
        static_cast<uint8_t>(addresses.size()), 2, bytes);
    verifyAdditionalIndividualAddresses(addresses, "Additional individual addresses was not written");
}

// Asks for the number of entries first, then reads that many. The addresses are appended, so the
// caller passes an empty vector to get just the interface's list.
void LocalDeviceManagementEmiC::readAdditionalIndividualAddresses(std::vector<uint16_t>& addresses)
{
    Bytes countBytes;
    // Start index 0 returns the current element count as a 2-byte value: {0x00, 0x03} means three
    // addresses follow from index 1.
    readPropertyElements(KNXNETIP_PARAMETER_OBJECT, PID_ADDITIONAL_INDIVIDUAL_ADDRESSES, 1, 2, 0, countBytes);
    const uint8_t count = static_cast<uint8_t>(wordOf(countBytes) & 0xFF);
    Bytes bytes;
    readPropertyChunked(KNXNETIP_PARAMETER_OBJECT, PID_ADDITIONAL_INDIVIDUAL_ADDRESSES, count, 2, bytes);
    // Writing the bound as i + 1 < size avoids the unsigned underflow that size - 1 would give for
    // an empty list.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        addresses.push_back(static_cast<uint16_t>((bytes[i] << 8) | bytes[i + 1]));
}

// The caller's index counts from 0 and the property's from 1. The shift also keeps index 0 of the
// property, the element count, from being overwritten. The value is not read back here.
void LocalDeviceManagementEmiC::writeAdditionalIndividualAddress(unsigned index, uint16_t address)
{
    writePropertyElements(KNXNETIP_PARAMETER_OBJECT, PID_ADDITIONAL_INDIVIDUAL_ADDRESSES, 1,
        static_cast<uint16_t>(index + 1), bytesOf(address));
}

void LocalDeviceManagementEmiC::readMacAddress(std::vector<uint8_t>& address)
{
    readProperty(KNXNETIP_PARAMETER_OBJECT, PID_MAC_ADDRESS, 6, address);
}

void LocalDeviceManagementEmiC::writeDeviceName(const std::string& name)
{
    // A "?" written in place of a character would change the device's name
    // and then fail the read-back: refuse the name before anything is sent.
    if (!hasLatin1Form(name))
        throw WriteLocalDeviceMgmtException("Device name was not written", 0x1008);
    // The limit below applies to Latin-1 bytes: 30 times U+00E9 is 60 bytes in UTF-8 and still
    // fits.
    std::string latin1 = toLatin1(name);
    // A longer name would be cut on the interface and then fail the read-back:
    // refuse it before anything is written.
    if (latin1.size() > DEVICE_NAME_LENGTH)
    {
        throw WriteLocalDeviceMgmtException(
            Poco::format("Device name longer than %u bytes was not written", static_cast<unsigned>(DEVICE_NAME_LENGTH)),
            0x1008);
    }
    // Padding to the full length overwrites what remains of a longer old name and gives
    // readDeviceName its terminating zero.
    latin1.resize(DEVICE_NAME_LENGTH, '\0');
    writePropertyChunked(KNXNETIP_PARAMETER_OBJECT, PID_FRIENDLY_NAME, DEVICE_NAME_LENGTH, 1,
        Bytes(latin1.begin(), latin1.end()));
    verifyDeviceName(name, "Device name was not written");
}

void LocalDeviceManagementEmiC::readDeviceName(std::string& name)
{
    Bytes bytes;
    readPropertyChunked(KNXNETIP_PARAMETER_OBJECT, PID_FRIENDLY_NAME, DEVICE_NAME_LENGTH, 1, bytes);
    // A name that uses all 30 bytes has no zero; find then returns the end and the whole property
    // is the name.
    const auto end = std::find(bytes.begin(), bytes.end(), 0);
    name = fromLatin1(std::string(bytes.begin(), end));
}

// Gives the whole byte rather than the flag, because writeProgrammingMode builds on the current
// value and compares all of it.
uint8_t LocalDeviceManagementEmiC::readProgModeByte()
{
    return readByte(DEVICE_OBJECT, PID_PROGMODE);
}

// Read, change, write, read again: the new byte is derived from the current one, and success
// requires the interface to return exactly that byte.
void LocalDeviceManagementEmiC::writeProgrammingMode(bool on)
{
    const uint8_t wanted = knx::setProgMode(readProgModeByte(), on);
    writeProperty(DEVICE_OBJECT, PID_PROGMODE, {wanted});
    if (readProgModeByte() != wanted)
        throw WriteLocalDeviceMgmtException("Device status was not written", 0x1008);
}

bool LocalDeviceManagementEmiC::readProgrammingMode()
{
    // Only bit 0 counts, so a byte of 0x81 reads as on and 0x80 as off.
    return (readProgModeByte() & 0x01) != 0;
}

void LocalDeviceManagementEmiC::writeManufacturerId(uint16_t id)
{
    writeProperty(DEVICE_OBJECT, PID_MANUFACTURER_ID, bytesOf(id));
    verifyManufacturerId(id, "Manufacturer id was not written");
}

uint16_t LocalDeviceManagementEmiC::readManufacturerId()
{
    return readWord(DEVICE_OBJECT, PID_MANUFACTURER_ID);
}

// An interface that answers this read negatively causes an exception; no default length is
// substituted.
uint16_t LocalDeviceManagementEmiC::readMaxApduLength()
{
    return readWord(DEVICE_OBJECT, PID_MAX_APDULENGTH);
}

} // namespace access
} // namespace lumora
