/*
 * Manages the interface through a local transport connection: inConnection() connects, runs an
 * exchange of application PDUs and disconnects, whether the exchange succeeds or throws. Each PDU
 * is first confirmed, and a response then arrives as a separate indication, so the queue for it
 * must be open before the request goes out. Memory writes are framed by load state changes and
 * later verified by a read in a connection of its own, while property writes are judged by their
 * response. Switching the layer uses PEI telegrams without a connection, and restart() connects
 * but handles the rest of its sequence itself.
 */
#include "access/ldm/LocalDeviceManagementEmi2.h"

#include "access/core/AccessException.h"
#include "access/core/KnxPort.h"
#include "access/ldm/TelegramMatcher.h"
#include "knx/GenericTelegram.h"
#include "knx/MaskVersion.h"
#include "knx/emi2/Abstract_A_PDU.h"
#include "knx/emi2/GenericTControlFrame.h"
#include "knx/emi2/GenericTDataFrame.h"
#include "knx/emi2/PeiTelegrams.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

namespace lumora {
namespace access {

namespace {

using namespace knx::emi2;
using Queue = connector::ScopedQueueConnectorRxQueue;

Poco::Logger& logger()
{
    return Poco::Logger::get("knx.access.LocalDeviceManagementEmi2");
}

// Object indexes and property ids used as a pair by readProperty(), writeProperty() and
// setLoadState().
const uint8_t DEVICE_OBJECT = 0;
const uint8_t ADDRESS_TABLE_OBJECT = 1;
const uint8_t PID_LOAD_STATE_CONTROL = 5;
const uint8_t PID_SERIAL_NUMBER = 11;
const uint8_t PID_MANUFACTURER_ID = 12;
// Events and states are numbered differently, and the values cross: event START (1) must lead to
// state LOADING (2), event COMPLETE (2) to state LOADED (1). Mixing up the two groups compiles
// without complaint, since all are plain bytes.
const uint8_t LOAD_EVENT_START = 1;
const uint8_t LOAD_EVENT_COMPLETE = 2;
const uint8_t LOAD_STATE_LOADED = 1;
const uint8_t LOAD_STATE_LOADING = 2;
const std::size_t LOAD_CONTROL_SIZE = 10; // the event byte and 9 zero bytes
// Added to each restart of an interface that does not send this telegram, so it is kept short.
const long RESET_IND_WAIT_MS = 50;

/// Message code 0xC0 ("Reset_Ind"), awaited briefly after a restart.
using ResetInd0xC0 = knx::GenericTelegram<knx::BaseTelegramFormatter, 0xC0, 1, 1>;
/// The cEMI reset indication, converted by the port from EMI2 0xA0.
using ResetIndication = knx::GenericTelegram<knx::BaseTelegramFormatter, 0xF0, 1, 1>;

// High byte first, as in 0x1103 to {0x11, 0x03}. Used both for memory contents and for the
// manufacturer id property.
std::vector<uint8_t> word(uint16_t value)
{
    return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

} // namespace

LocalDeviceManagementEmi2::LocalDeviceManagementEmi2(KnxPort* port) :
    LocalDeviceManagement(port)
{
}

LocalDeviceManagementEmi2::~LocalDeviceManagementEmi2() = default;

// Does not wait for anything. A caller that expects an answer has to open its queue before calling
// this.
void LocalDeviceManagementEmi2::sendTelegram(knx::BaseTelegramFormatter& telegram)
{
    KnxPacket::Ptr packet = makeKnxPacket(telegram.size());
    telegram.write(packet->getBuffer());
    getPort()->send(packet);
}

// telegram serves as the pattern to match and also receives the content of the match, which
// callers read afterwards. name appears in the exception for a missing telegram. Turning the
// general Poco timeout into TelegramTimeoutException lets restart() recognise a missing
// confirmation by type; other exceptions pass unchanged.
KnxPacket::Ptr LocalDeviceManagementEmi2::waitTelegram(knx::BaseTelegramFormatter& telegram, const std::string& name,
                                                       Queue& queue, long timeoutMs)
{
    try
    {
        return waitForKnxPacket(TelegramMatcher(queue, {&telegram}), timeoutMs);
    }
    catch (Poco::TimeoutException&)
    {
        throw TelegramTimeoutException(name);
    }
}

// Returns after the confirmation has arrived, so data can be sent right away. Without it
// TelegramTimeoutException is thrown, and inConnection() then still sends a disconnect.
void LocalDeviceManagementEmi2::connect()
{
    Queue queue(*getPort());
    T_Connect_Req request;
    sendTelegram(request);
    T_Connect_Con confirmation;
    waitTelegram(confirmation, "T_Connect.con", queue, ANSWER_TIMEOUT_MS);
}

// Waits for the confirmation of the sending, not for the device's response. That response may come
// in while this method is still waiting on its own queue, which is why callers expecting one open
// a second queue beforehand and pass it to waitDataConnectedInd().
void LocalDeviceManagementEmi2::sendDataConnected(const Pdu& pdu)
{
    Queue queue(*getPort());
    T_Data_Connected_Req request;
    request.setApdu(pdu);
    sendTelegram(request);
    // The confirmation carries the request's APCI; the sent PDU serves as its template.
    T_Data_Connected_Con confirmation;
    confirmation.setApdu(pdu);
    waitTelegram(confirmation, "T_Data_Connected.con", queue, ANSWER_TIMEOUT_MS);
}

// queue must have been opened before the request was sent. response is a shared pointer to an
// empty PDU of the expected kind; the caller keeps its copy of the pointer and reads the received
// values through it after the return.
void LocalDeviceManagementEmi2::waitDataConnectedInd(Queue& queue, const Pdu& response)
{
    T_Data_Connected_Ind indication;
    indication.setApdu(response);
    waitTelegram(indication, "T_Data_Connected.ind", queue, ANSWER_TIMEOUT_MS);
}

// Failures are logged and dropped. inConnection() calls this while another exception is being
// handled, and a new one thrown from here would replace the original cause. After a successful
// exchange, a missing confirmation likewise does not spoil the result.
void LocalDeviceManagementEmi2::disconnect()
{
    try
    {
        Queue queue(*getPort());
        T_Disconnect_Req request;
        sendTelegram(request);
        T_Disconnect_Con confirmation;
        waitTelegram(confirmation, "T_Disconnect.con", queue, ANSWER_TIMEOUT_MS);
    }
    catch (Poco::Exception& e)
    {
        logger().warning("Ignored: " + e.displayText());
    }
}

// Runs connect, body and disconnect in this order. connect() stands inside the try because a
// missing confirmation does not prove that no connection was opened. The final disconnect stands
// outside it, so that one pass does not disconnect twice. Calls are not nested: a write finishes
// its connection before its verifying read opens the next.
void LocalDeviceManagementEmi2::inConnection(const std::function<void()>& body)
{
    try
    {
        connect();
        body();
    }
    catch (...)
    {
        // Without the disconnect the interface would keep the connection
        // open and, after a failed write, its address table loading.
        disconnect();
        throw;
    }
    disconnect();
}

void LocalDeviceManagementEmi2::readMemory(uint16_t address, uint8_t size, std::vector<uint8_t>& out)
{
    // Opened before the connection and outlives it, so the response is caught even if it arrives
    // before sendDataConnected() has seen its confirmation.
    Queue queue(*getPort());
    inConnection([&] {
        auto request = std::make_shared<A_Memory_Read_PDU>();
        // For memory services this field holds the number of bytes: 2 for the individual address,
        // 1 for the address table length.
        request->apciData = size;
        request->getDataFormatter().setAddress(address);
        sendDataConnected(request);
        auto response = std::make_shared<A_Memory_Response_PDU>();
        waitDataConnectedInd(queue, response);
        out = response->getDataFormatter().getData();
        // The response repeats the byte count, and a count of 0 is how the device refuses the
        // read.
        if (response->apciData == 0)
            throw InvalidTelegramException(Poco::format(
                "Read local device memory failed (address=%u, size=%u): Negative response (e.g. Memory access denied)",
                static_cast<unsigned>(address), static_cast<unsigned>(size)));
    });
}

// The order is fixed: the object is set to loading, the bytes are written, and then the load is
// completed. For the individual address this means event 1 with state 2, the two address bytes,
// then event 2 with state 1. If a step throws, the remaining ones are skipped and inConnection()
// disconnects.
void LocalDeviceManagementEmi2::writeMemory(uint16_t address, const std::vector<uint8_t>& bytes, uint8_t objectIndex)
{
    inConnection([&] {
        setLoadState(objectIndex, LOAD_EVENT_START, LOAD_STATE_LOADING);
        auto request = std::make_shared<A_Memory_Write_PDU>();
        request->apciData = static_cast<uint8_t>(bytes.size());
        request->getDataFormatter().setAddress(address);
        request->getDataFormatter().setData(bytes);
        // Just the confirmation is awaited here, so this shows that the telegram was sent, not
        // that the memory changed. The callers read the value back for that reason.
        sendDataConnected(request);
        setLoadState(objectIndex, LOAD_EVENT_COMPLETE, LOAD_STATE_LOADED);
    });
}

// Needs an open connection and does not open one itself, so that both load events and the write
// between them share the connection of writeMemory(). It succeeds when the device reports the
// expected state in its response.
void LocalDeviceManagementEmi2::setLoadState(uint8_t objectIndex, uint8_t loadEvent, uint8_t expectedState)
{
    Queue queue(*getPort());
    auto request = std::make_shared<A_PropertyValue_Write_PDU>();
    request->getDataFormatter().setObjectIndex(objectIndex);
    request->getDataFormatter().setPropertyId(PID_LOAD_STATE_CONTROL);
    request->getDataFormatter().setNumberOfElements(1);
    request->getDataFormatter().setStartIndex(1);
    // The event goes first and the rest stays zero, so a start is sent as 1 followed by nine
    // zeros.
    std::vector<uint8_t> control(LOAD_CONTROL_SIZE, 0);
    control[0] = loadEvent;
    request->getDataFormatter().setData(control);
    sendDataConnected(request);

    auto response = std::make_shared<A_PropertyValue_Response_PDU>();
    waitDataConnectedInd(queue, response);
    // Zero elements mark a negative response. It is tested before the state, so that a refusal
    // gets its own message instead of being reported as a wrong state.
    if (response->getDataFormatter().getNumberOfElements() == 0)
        throw InvalidTelegramException(
            Poco::format("Set local load state failed (objectIndex=%u, loadEvent=%u): Negative response",
                         static_cast<unsigned>(objectIndex), static_cast<unsigned>(loadEvent)));
    const std::vector<uint8_t>& state = response->getDataFormatter().getData();
    // The size is tested first, which keeps state[0] from being evaluated on an empty response.
    // The message makes the same distinction and prints 0 if no state came.
    if (state.size() != 1 || state[0] != expectedState)
        throw InvalidTelegramException(Poco::format(
            "Set local load state failed (objectIndex=%u, loadEvent=%u): Not expected load state (expected=%u, get=%u)",
            static_cast<unsigned>(objectIndex), static_cast<unsigned>(loadEvent), static_cast<unsigned>(expectedState),
            state.empty() ? 0u : static_cast<unsigned>(state[0])));
}

// Reads one element starting at index 1, in a connection of its own. The queue is opened before
// the connection for the same reason as in readMemory().
void LocalDeviceManagementEmi2::readProperty(uint8_t objectIndex, uint8_t propertyId, std::vector<uint8_t>& out)
{
    Queue queue(*getPort());
    inConnection([&] {
        auto request = std::make_shared<A_PropertyValue_Read_PDU>();
        request->getDataFormatter().setObjectIndex(objectIndex);
        request->getDataFormatter().setPropertyId(propertyId);
        request->getDataFormatter().setNumberOfElements(1);
        request->getDataFormatter().setStartIndex(1);
        sendDataConnected(request);
        auto response = std::make_shared<A_PropertyValue_Response_PDU>();
        waitDataConnectedInd(queue, response);
        if (response->getDataFormatter().getNumberOfElements() == 0)
            throw InvalidTelegramException(
                Poco::format("Read local device property failed (objectIndex=%u, propertyId=%u): Negative response",
                             static_cast<unsigned>(objectIndex), static_cast<unsigned>(propertyId)));
        // Assigned after the check, so a negative response leaves the caller's vector unchanged.
        out = response->getDataFormatter().getData();
    });
}

// The device answers a property write with a property response, and its element count tells the
// outcome: 0 means refused and throws, anything else counts as written. The callers therefore do
// no separate verifying read.
void LocalDeviceManagementEmi2::writeProperty(uint8_t objectIndex, uint8_t propertyId,
                                              const std::vector<uint8_t>& bytes)
{
    Queue queue(*getPort());
    inConnection([&] {
        auto request = std::make_shared<A_PropertyValue_Write_PDU>();
        request->getDataFormatter().setObjectIndex(objectIndex);
        request->getDataFormatter().setPropertyId(propertyId);
        request->getDataFormatter().setNumberOfElements(1);
        request->getDataFormatter().setStartIndex(1);
        request->getDataFormatter().setData(bytes);
        sendDataConnected(request);
        auto response = std::make_shared<A_PropertyValue_Response_PDU>();
        waitDataConnectedInd(queue, response);
        if (response->getDataFormatter().getNumberOfElements() == 0)
            throw WriteLocalDeviceMgmtException(
                Poco::format("Property (objectIndex=%u, propertyId=%u) was not written",
                             static_cast<unsigned>(objectIndex), static_cast<unsigned>(propertyId)));
    });
}

void LocalDeviceManagementEmi2::restart()
{
    // Both queues exist before the restart is sent, so neither wait can miss
    // its telegram nor drop the other's.
    Queue resetQueue(*getPort());
    // Each wait below reads from its own queue, so the 50 ms wait cannot use up the indication
    // that the later, longer wait needs.
    Queue resetInd0xC0Queue(*getPort());
    logger().information("restart ...");
    // Called outside any try: if no connection can be made, the exception reaches the caller and
    // no restart is sent. Unlike the other exchanges, this one does not use inConnection() and
    // sends no disconnect afterwards.
    connect();
    // Turns false if the confirmation times out. The method then goes on without an error but
    // leaves out the long wait for the reset indication. Exceptions of other types from the send
    // are passed to the caller.
    bool confirmed = true;
    try
    {
        sendDataConnected(std::make_shared<A_Restart_PDU>());
    }
    catch (TelegramTimeoutException&)
    {
        confirmed = false;
    }
    try
    {
        ResetInd0xC0 resetInd;
        waitTelegram(resetInd, "Reset_Ind", resetInd0xC0Queue, RESET_IND_WAIT_MS);
    }
    catch (Poco::Exception&)
    {
        // optional
    }
    if (confirmed)
    {
        try
        {
            // The interface's EMI2 reset indication (0xA0) reaches the queue
            // converted to the cEMI M_Reset.ind (0xF0).
            ResetIndication indication;
            waitTelegram(indication, "M_Reset.ind", resetQueue, _resetTimeoutMs);
        }
        catch (Poco::Exception&)
        {
            // the restart went out; a missing indication is no failure
        }
    }
    // Marks the end of the sequence; it is logged as well if neither indication was seen.
    logger().information("... restart DONE");
}

// Supports link layer and busmonitor; another layer throws before anything is sent. The result is
// the requested value, not one read back: readLayer() is unsupported here, so verifyLayer() would
// throw 0x1007.
uint32_t LocalDeviceManagementEmi2::writeLayer(uint32_t layer)
{
    logger().information("write Layer ...");
    PEI_Switch_Req request;
    if (layer == KnxPort::LAYER_LINK)
        request.setLinkLayer();
    else if (layer == KnxPort::LAYER_BUSMONITOR)
        request.setBusmonitor();
    else
        throw UnsupportedLayerException();
    sendTelegram(request);

    // No confirmation is awaited for the switch itself. The identify request is sent after it, and
    // its answer shows that the interface responds again; the content of the answer is not
    // evaluated. The queue is opened before this request, as its answer is the one waited for.
    Queue queue(*getPort());
    PEI_Identify_Req identify;
    sendTelegram(identify);
    PEI_Identify_Con identity;
    waitTelegram(identity, "PEI_Identify.Con", queue, ANSWER_TIMEOUT_MS);
    logger().information("... write Layer DONE");
    return layer;
}

uint16_t LocalDeviceManagementEmi2::readMaskVersion()
{
    Queue queue(*getPort());
    // Declared outside the lambda, which fills it by reference, because the body passed to
    // inConnection() returns nothing. If the exchange throws, the initial 0 is not returned.
    uint16_t maskVersion = 0;
    inConnection([&] {
        auto request = std::make_shared<A_DeviceDescriptor_Read_PDU>();
        request->apciData = 0; // descriptor type 0
        sendDataConnected(request);
        auto response = std::make_shared<A_DeviceDescriptor_Response_PDU>();
        waitDataConnectedInd(queue, response);
        maskVersion = response->getDataFormatter().value;
    });
    return maskVersion;
}

void LocalDeviceManagementEmi2::writeIndividualAddress(uint16_t address)
{
    // The location depends on the mask version held by the port, not on a fresh readMaskVersion().
    // readIndividualAddress() derives it in the same way, so writing and verifying address the
    // same bytes.
    const uint16_t location = knx::getIndividualAddressAddress(static_cast<uint16_t>(getPort()->getMaskVersion()));
    // The individual address is written under the load state of the address table object, the same
    // object as for the table length. The connection used here is closed before the verification
    // opens another.
    writeMemory(location, word(address), ADDRESS_TABLE_OBJECT);
    verifyIndividualAddress(address, "Individual address was not written");
}

uint16_t LocalDeviceManagementEmi2::readIndividualAddress()
{
    std::vector<uint8_t> bytes;
    readMemory(knx::getIndividualAddressAddress(static_cast<uint16_t>(getPort()->getMaskVersion())), 2, bytes);
    return getWordAt(bytes, 0);
}

// Works like writeIndividualAddress(), with one byte and the location of the table length for the
// port's mask version.
void LocalDeviceManagementEmi2::writeAddressTableLength(uint8_t length)
{
    const uint16_t location = knx::getAddressTableLengthAddress(static_cast<uint16_t>(getPort()->getMaskVersion()));
    writeMemory(location, {length}, ADDRESS_TABLE_OBJECT);
    verifyAddressTableLength(length, "Address table length was not written");
}

uint8_t LocalDeviceManagementEmi2::readAddressTableLength()
{
    std::vector<uint8_t> bytes;
    readMemory(knx::getAddressTableLengthAddress(static_cast<uint16_t>(getPort()->getMaskVersion())), 1, bytes);
    return getByteAt(bytes, 0);
}

// A refusal surfaces as WriteLocalDeviceMgmtException from writeProperty(), without a second
// exchange to read the number back.
void LocalDeviceManagementEmi2::writeSerialNumber(const std::vector<uint8_t>& serialNumber)
{
    writeProperty(DEVICE_OBJECT, PID_SERIAL_NUMBER, serialNumber);
}

void LocalDeviceManagementEmi2::readSerialNumber(std::vector<uint8_t>& serialNumber)
{
    readProperty(DEVICE_OBJECT, PID_SERIAL_NUMBER, serialNumber);
}

// Sends both bytes, for example {0x01, 0x02} for 0x0102, so ids above 255 are possible here,
// unlike in EMI1.
void LocalDeviceManagementEmi2::writeManufacturerId(uint16_t id)
{
    writeProperty(DEVICE_OBJECT, PID_MANUFACTURER_ID, word(id));
}

uint16_t LocalDeviceManagementEmi2::readManufacturerId()
{
    std::vector<uint8_t> bytes;
    readProperty(DEVICE_OBJECT, PID_MANUFACTURER_ID, bytes);
    return getWordAt(bytes, 0);
}

// What an EMI2 interface cannot tell or take over its local connection.
uint32_t LocalDeviceManagementEmi2::readLayer() { unsupported("Read layer is not supported in EMI2"); }
// As in EMI1, these overrides differ from the inherited defaults just in their text. They throw
// before a connection is opened.
uint32_t LocalDeviceManagementEmi2::readSupportedLayers() { unsupported("Read supported layers is not supported in EMI2"); }
uint16_t LocalDeviceManagementEmi2::readMediaTypes() { unsupported("Media types is not supported in EMI2"); }
// PL domain address and error flags are memory locations in the EMI1 implementation; callers that
// handle both protocols must expect 0x1007 for them here.
void LocalDeviceManagementEmi2::writePlDomainAddress(uint16_t) { unsupported("PL domain address is not supported in EMI2"); }
uint16_t LocalDeviceManagementEmi2::readPlDomainAddress() { unsupported("PL domain address is not supported in EMI2"); }
void LocalDeviceManagementEmi2::writeRfDomainAddress(const std::vector<uint8_t>&)
{
    unsupported("RF domain address is not supported in EMI2");
}
void LocalDeviceManagementEmi2::readRfDomainAddress(std::vector<uint8_t>&)
{
    unsupported("RF domain address is not supported in EMI2");
}
void LocalDeviceManagementEmi2::writeErrorFlags(uint8_t) { unsupported("Error Flags are not supported in EMI2"); }
uint8_t LocalDeviceManagementEmi2::readErrorFlags() { unsupported("Error Flags are not supported in EMI2"); }
void LocalDeviceManagementEmi2::writeIndividualAddressKnxNetIp(uint16_t)
{
    unsupported("KNXNet/IP individual address is not supported in EMI2");
}
uint16_t LocalDeviceManagementEmi2::readIndividualAddressKnxNetIp()
{
    unsupported("KNXNet/IP individual address is not supported in EMI2");
}
void LocalDeviceManagementEmi2::writeAdditionalIndividualAddresses(const std::vector<uint16_t>&)
{
    unsupported("KNXNet/IP additional individual addresses is not supported in EMI2");
}
void LocalDeviceManagementEmi2::readAdditionalIndividualAddresses(std::vector<uint16_t>&)
{
    unsupported("KNXNet/IP additional individual addresses is not supported in EMI2");
}
void LocalDeviceManagementEmi2::writeAdditionalIndividualAddress(unsigned, uint16_t)
{
    unsupported("KNXNet/IP additional individual addresses is not supported in EMI2");
}
void LocalDeviceManagementEmi2::readMacAddress(std::vector<uint8_t>&) { unsupported("MAC address is not supported in EMI2"); }
void LocalDeviceManagementEmi2::writeDeviceName(const std::string&) { unsupported("Device name is not supported in EMI2"); }
void LocalDeviceManagementEmi2::readDeviceName(std::string&) { unsupported("Device name is not supported in EMI2"); }
void LocalDeviceManagementEmi2::writeProgrammingMode(bool) { unsupported("Programming mode is not supported in EMI2"); }
bool LocalDeviceManagementEmi2::readProgrammingMode() { unsupported("Programming mode is not supported in EMI2"); }

} // namespace access
} // namespace lumora
