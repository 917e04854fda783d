/*
 * Plays the device side of a USB-attached KNX interface for tests. A report the host writes enters
 * onReport, is joined into a transfer and goes either to the feature handling or to the simulated
 * device; both answer through toHost, which cuts the body into reports and pushes them to the
 * endpoint. One mutex guards the assembler, the feature tables, the request log and the active EMI
 * id. It is not recursive, so it is released before a frame reaches the device, whose sink locks
 * it again.
 */
#include "support/SimulatedKnxUsbInterface.h"

#include "access/usb/UsbTransfer.h"

#include <algorithm>

namespace lumora {
namespace test {

using access::UsbTransfer;

namespace {

// An id outside the three known ones gives 0, and onFeature passes that 0 on to the device while
// _activeEmiId keeps the raw byte.
unsigned protocolOfEmiId(uint8_t emiId)
{
    switch (emiId)
    {
    case UsbTransfer::EMI_ID_EMI1:
        return SimulatedKnxInterface::EMI1;
    case UsbTransfer::EMI_ID_EMI2:
        return SimulatedKnxInterface::EMI2;
    case UsbTransfer::EMI_ID_CEMI:
        return SimulatedKnxInterface::CEMI;
    default:
        return 0;
    }
}

/// The body of a feature transfer: the feature id, then the value.
SimulatedKnxUsbInterface::Bytes featureBody(uint8_t featureId, const SimulatedKnxUsbInterface::Bytes& value)
{
    // An empty value gives a body of the id alone; feature 0x05 with value {0x03} gives {0x05,
    // 0x03}.
    SimulatedKnxUsbInterface::Bytes body(1 + value.size());
    body[0] = featureId;
    std::copy(value.begin(), value.end(), body.begin() + 1);
    return body;
}

} // namespace

SimulatedKnxUsbInterface::SimulatedKnxUsbInterface() : _endpoint(std::make_shared<SimulatedHidEndpoint>())
{
    // Values of two bytes are stored high byte first. The active EMI type has no entry here
    // because onFeature answers it from _activeEmiId.
    _features[UsbTransfer::FEATURE_SUPPORTED_EMI_TYPES] = {0x00, 0x05};
    _features[UsbTransfer::FEATURE_MASK_VERSION] = {0x07, 0xB0};
    _features[UsbTransfer::FEATURE_BUS_STATUS] = {0x01};
    _features[UsbTransfer::FEATURE_MANUFACTURER_CODE] = {0x00, 0xC5};
    // Must agree with the initial value of _activeEmiId (0x03), or the device would speak another
    // EMI than the transfers announce.
    _device.setProtocol(SimulatedKnxInterface::CEMI);
    // cEMI interface objects: (object type, property id) -> value
    _device.setProperty(8, 52, {0x00});             // communication mode: link layer
    _device.setProperty(8, 64, {0x00, 0x07});       // modes supported: link layer, bus monitor, raw
    _device.setProperty(8, 51, {0x00, 0x02});       // medium TP1
    _device.setProperty(0, 83, {0x07, 0xB0});       // mask version
    _device.setProperty(0, 57, {0x11});             // individual address 1.1.255
    _device.setProperty(0, 58, {0xFF});
    _device.setProperty(0, 56, {0x00, 0xF8});       // max APDU length
    _device.setProperty(0, 11, {0x00, 0xC5, 0x00, 0x00, 0x12, 0xAB}); // serial number
    _device.setProperty(0, 12, {0x00, 0xC5});       // manufacturer
    // system 1 memory for EMI1
    _device.setMemory(0x004E, {0x00, 0x12});        // mask version BCU 1
    _device.setMemory(0x0117, {0x11, 0xFE});        // individual address 1.1.254
    _device.setMemory(0x0060, {0x12});              // system state: link layer
    // The EMI id is read when the answer leaves, so an answer sent after a switch carries the new
    // id. The lock covers the read alone.
    _device.setSink([this](const Bytes& frame) {
        uint8_t emiId;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            emiId = _activeEmiId;
        }
        toHost(UsbTransfer::PROTOCOL_KNX_TUNNEL, emiId, frame);
    });
    _endpoint->setWriteHandler([this](const Bytes& report) { onReport(report); });
}

void SimulatedKnxUsbInterface::onReport(const Bytes& report)
{
    // Local, so the finished transfer can still be used once the lock on the assembler is gone.
    // Until the last report of a transfer has come, addReport returns false and nothing happens.
    access::UsbReportAssembler::Transfer transfer;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_assembler.addReport(report.data(), report.size(), transfer))
            return;
    }
    // Done without the lock, as onFeature takes it itself. For the feature service the EMI id
    // field of the transfer carries the service identifier; transfers of any other protocol are
    // dropped.
    if (transfer.protocolId == UsbTransfer::PROTOCOL_FEATURE_SERVICE)
        onFeature(transfer.emiId, transfer.body);
    else if (transfer.protocolId == UsbTransfer::PROTOCOL_KNX_TUNNEL)
        _device.receiveFromHost(transfer.body);
}

void SimulatedKnxUsbInterface::onFeature(uint8_t service, const Bytes& body)
{
    Bytes answer;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Logged before any check, so empty, silenced and unknown requests show up in
        // featureRequests too.
        _featureRequests.emplace_back(service, body);
        if (body.empty())
            return;
        const uint8_t feature = body[0];
        // A Set gets no response. Bytes after the first value byte are ignored, and a Set of
        // another feature changes nothing.
        if (service == UsbTransfer::FEATURE_SET && feature == UsbTransfer::FEATURE_ACTIVE_EMI_TYPE && body.size() > 1)
        {
            _activeEmiId = body[1];
            _device.setProtocol(protocolOfEmiId(body[1]));
            return;
        }
        if (service != UsbTransfer::FEATURE_GET || _silenced.count(feature) != 0)
            return;
        // The value comes from the first source that has one: the queue, then the active EMI id,
        // then the stored features. With {A} and {B} queued, three Gets return A, B and the usual
        // value. A silenced Get has returned already and uses up no queued answer.
        Bytes value;
        auto queued = _queuedAnswers.find(feature);
        if (queued != _queuedAnswers.end() && !queued->second.empty())
        {
            value = queued->second.front();
            queued->second.erase(queued->second.begin());
        }
        else if (feature == UsbTransfer::FEATURE_ACTIVE_EMI_TYPE)
            value = {_activeEmiId};
        else if (_features.count(feature) != 0)
            value = _features[feature];
        else
            return;
        // Only the id in the response is swapped; the value is still that of the feature asked
        // for.
        auto as = _answerAs.find(feature);
        answer = featureBody(as == _answerAs.end() ? feature : as->second, value);
    }
    toHost(UsbTransfer::PROTOCOL_FEATURE_SERVICE, UsbTransfer::FEATURE_RESPONSE, answer);
}

void SimulatedKnxUsbInterface::toHost(uint8_t protocolId, uint8_t emiId, const Bytes& body)
{
    for (const Bytes& report : UsbTransfer::splitIntoReports(body, protocolId, emiId))
        _endpoint->pushReport(report);
}

// Has no effect on Gets of the active EMI type, which are answered before the stored features are
// looked at.
void SimulatedKnxUsbInterface::setFeature(uint8_t featureId, const Bytes& value)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _features[featureId] = value;
}

void SimulatedKnxUsbInterface::silenceFeature(uint8_t featureId)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _silenced.insert(featureId);
}

void SimulatedKnxUsbInterface::answerFeatureAs(uint8_t featureId, uint8_t answeredId)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _answerAs[featureId] = answeredId;
}

// Replaces what is left of an earlier queue for the feature; an empty list ends it.
void SimulatedKnxUsbInterface::queueFeatureAnswers(uint8_t featureId, const std::vector<Bytes>& values)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _queuedAnswers[featureId] = values;
}

void SimulatedKnxUsbInterface::sendFeatureInfo(uint8_t featureId, const Bytes& value)
{
    const Bytes body = featureBody(featureId, value);
    toHost(UsbTransfer::PROTOCOL_FEATURE_SERVICE, UsbTransfer::FEATURE_INFO, body);
}

// Goes past the device straight to the host. The frame is not converted, so it must already have
// the layout of the active EMI.
void SimulatedKnxUsbInterface::sendFrame(const Bytes& emiFrame)
{
    uint8_t emiId;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        emiId = _activeEmiId;
    }
    toHost(UsbTransfer::PROTOCOL_KNX_TUNNEL, emiId, emiFrame);
}

uint8_t SimulatedKnxUsbInterface::activeEmiId() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _activeEmiId;
}

std::vector<std::pair<uint8_t, SimulatedKnxUsbInterface::Bytes>> SimulatedKnxUsbInterface::featureRequests() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _featureRequests;
}

std::size_t SimulatedKnxUsbInterface::featureGetCount(uint8_t featureId) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::size_t count = 0;
    for (const auto& request : _featureRequests)
    {
        // The body may be empty, so its size is tested before the feature id is read.
        if (request.first == UsbTransfer::FEATURE_GET && !request.second.empty() && request.second[0] == featureId)
            ++count;
    }
    return count;
}

} // namespace test
} // namespace lumora
