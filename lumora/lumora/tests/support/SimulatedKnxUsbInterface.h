#ifndef Lumora_Tests_Support_SimulatedKnxUsbInterface_INCLUDED
#define Lumora_Tests_Support_SimulatedKnxUsbInterface_INCLUDED

#include "access/usb/UsbReportAssembler.h"
#include "support/SimulatedHidLayer.h"
#include "support/SimulatedKnxInterface.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace lumora {
namespace test {

/// A KNX USB interface behind a simulated HID endpoint. It joins the host's
/// reports into transfers and answers them as an interface of the KNX USB
/// standard does:
///   feature service (protocol 0x0F): Device Feature Get -> Response with
///     the stored value; Device Feature Set of the active EMI type (0x05)
///     switches the device's protocol; Info is sent with sendFeatureInfo
///   KNX tunnel (protocol 0x01): the EMI frame goes to the device
///     (SimulatedKnxInterface); its answers travel back in the active EMI
///
/// Defaults: a cEMI interface (supported EMI types 0x0005: EMI1 and cEMI,
/// active cEMI), mask version 0x07B0, bus connected, manufacturer 0x00C5;
/// its cEMI objects hold link layer mode (modes 0x0007), medium TP1 and
/// address 1.1.255; its system 1 memory mask version 0x0012, address
/// 1.1.254 and system state link layer.
/// Answers are queued for the host's reads on the writing thread.
class SimulatedKnxUsbInterface
{
public:
    using Bytes = std::vector<uint8_t>;

    SimulatedKnxUsbInterface();

    /// Put this into a SimulatedHidLayer.
    SimulatedHidEndpoint::Ptr endpoint() const { return _endpoint; }
    SimulatedKnxInterface& device() { return _device; }

    void setFeature(uint8_t featureId, const Bytes& value);
    /// Get requests for the feature get no answer.
    void silenceFeature(uint8_t featureId);
    /// Get requests for the feature are answered as if for another one.
    void answerFeatureAs(uint8_t featureId, uint8_t answeredId);
    /// A sequence of answers to Get of the feature, used up one per request
    /// before the stored value applies.
    void queueFeatureAnswers(uint8_t featureId, const std::vector<Bytes>& values);
    /// Sends Device Feature Info (feature id, value) to the host.
    void sendFeatureInfo(uint8_t featureId, const Bytes& value);
    /// Sends an EMI frame to the host in the active EMI.
    void sendFrame(const Bytes& emiFrame);
    /// The EMI id last set by Device Feature Set (0x03 at start).
    uint8_t activeEmiId() const;
    /// Every feature transfer the host sent: (service identifier, body).
    std::vector<std::pair<uint8_t, Bytes>> featureRequests() const;
    /// Number of Get requests for a feature.
    std::size_t featureGetCount(uint8_t featureId) const;
    void unplug() { _endpoint->unplug(); }

private:
    void onReport(const Bytes& report);
    void onFeature(uint8_t service, const Bytes& body);
    void toHost(uint8_t protocolId, uint8_t emiId, const Bytes& body);

    SimulatedHidEndpoint::Ptr _endpoint;
    SimulatedKnxInterface _device;
    mutable std::mutex _mutex;
    access::UsbReportAssembler _assembler;
    std::map<uint8_t, Bytes> _features;
    std::map<uint8_t, std::vector<Bytes>> _queuedAnswers;
    std::set<uint8_t> _silenced;
    std::map<uint8_t, uint8_t> _answerAs;
    uint8_t _activeEmiId{0x03};
    std::vector<std::pair<uint8_t, Bytes>> _featureRequests;
};

} // namespace test
} // namespace lumora

#endif
