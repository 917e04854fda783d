#ifndef Lumora_Access_KnxPort_INCLUDED
#define Lumora_Access_KnxPort_INCLUDED

// KNX access ports.
//
// AccessPacket / KnxPacket   bytes a port sends or receives; KnxPacket holds one cEMI telegram
// AccessPort                 queue connector owning the port's layered stack (stack::KnxStack)
// KnxPort                    base of the KNX ports (USB, KNXnet/IP tunnelling and routing):
//                            open tail (protocol/layer negotiation), confirmation wait,
//                            receive path, KNX bus state, events 6-14, re-initialisation
// AccessException.h          the access exception family and the KNXnet/IP status check
// RfDomainAddressFilter      drops RF L_Data.ind of other RF domains (details/)
// EmiConversion.h            EMI1/EMI2 <-> cEMI messages (details/)
// LocalDeviceManager         the port's road to its interface's own data (ldm/), with
//                            LocalDeviceManagementEmiC/Emi1/Emi2 and the telegram waits
//
// Calling sequence:
//   open  -> subclass openImpl (opens its transport) -> KnxPort::openImpl: protocol, layer,
//            EMI1 preparation, RF domain address, max APDU length, TLL support
//   users send on the port's stack -> stack layers -> KnxPort::send -> subclass txImpl:
//         scoped queue registered, cEMI (converted by convertFromCemi) to the interface,
//         then waitConfirm: the L_Data.con of that telegram -> event 10; none -> event 11
//         and LDataConfirmTimeoutException unless lazy confirm; negative -> AccessPortException
//   subclass receives -> convertToCemi -> notifyRx (KnxPort): RF filter, then AccessPort:
//         the port's own scoped queues and signals, then the stack; event 9; Reset.ind -> event 8
//         -> onEvent starts the re-initialisation thread (writes the layer again)
//
// Threads: txImpl and waitConfirm run on the sender's thread (the stack's transmit
// path); notifyRx on the thread the subclass receives on (the USB transport's receive
// thread; the notification worker of a KNXnet/IP connection or routing channel), which
// must not block on a send;
// onEvent on the notification handler's thread; the re-initialisation on the port's
// own thread, one run at a time, under the connector mutex, and none once the
// port's destructor has begun. Local device management
// blocks its caller until the interface's answer arrives on the receive thread.
// Ownership: the port owns its stack (shared) and its local device manager (by value);
// both reach the port through a pointer they do not own.

#include "access/core/AccessPort.h"
#include "access/ldm/LocalDeviceManager.h"
#include "connector/SlotGuard.h"

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace lumora {
namespace connector {
class ScopedQueueConnectorRxQueue;
}
namespace stack {
class KnxStack;
}
namespace access {

/// The common base of every port through which the system reaches a KNX
/// bus. A subclass moves bytes to and from its interface; the base knows
/// what a KNX interface is. A subclass provides the four pure operations,
/// opens its transport in openImpl and then calls KnxPort::openImpl, sends
/// only KnxPackets in txImpl (a ScopedQueueConnectorRxQueue registered
/// before the send, waitConfirm after it), hands every received frame,
/// converted to cEMI, to notifyRx and reports the bus with setKnxBusState.
///
/// Everything the port learns about the interface goes into its "knx.*"
/// properties: read on first use, served from the property afterwards.
/// Log texts go to "knx.access.KnxPort".
class KnxPort : public AccessPort
{
public:
    using Ptr = std::shared_ptr<KnxPort>;

    struct KnxBusStates
    {
        enum State
        {
            Unknown = 0,
            Disconnected = 1,
            Connected = 2
        };
    };

    // Protocols (bit set).
    static constexpr uint32_t PROTOCOL_EMI1 = 1;
    static constexpr uint32_t PROTOCOL_EMI2 = 2;
    static constexpr uint32_t PROTOCOL_CEMI = 4;
    static constexpr uint32_t PROTOCOL_NONE = 16;
    // Layers (bit set).
    static constexpr uint32_t LAYER_LINK = 0x01;
    static constexpr uint32_t LAYER_BUSMONITOR = 0x02;
    static constexpr uint32_t LAYER_RAW = 0x04;
    static constexpr uint32_t LAYER_TRANSPORT = 0x08;
    static constexpr uint32_t LAYER_APPLICATION = 0x10;
    static constexpr uint32_t LAYER_TRANSPORT_LOCAL = 0x20;
    static constexpr uint32_t LAYER_NONE = 0x8000;
    static constexpr uint32_t LAYER_OBJECT_SERVER = 0x1000000;
    // Media types (16-bit set).
    static constexpr uint16_t MEDIUM_TP1 = 0x02;
    static constexpr uint16_t MEDIUM_PL110 = 0x04;
    static constexpr uint16_t MEDIUM_RF = 0x10;
    static constexpr uint16_t MEDIUM_IP = 0x20;
    // Events a KNX port adds to the connector's.
    static constexpr unsigned long EVENT_KNX_BUS_CONNECTED = 6;
    static constexpr unsigned long EVENT_KNX_BUS_DISCONNECTED = 7;
    static constexpr unsigned long EVENT_LOCAL_DEVICE_RESET = 8;
    static constexpr unsigned long EVENT_PACKET_RECEIVED = 9;
    static constexpr unsigned long EVENT_CONFIRMATION_ARRIVED = 10;
    static constexpr unsigned long EVENT_CONFIRMATION_TIMEOUT = 11;
    static constexpr unsigned long EVENT_CONNECT_IND = 13;
    static constexpr unsigned long EVENT_DISCONNECT_IND = 14;

    /// Builds the port, its stack (a KnxStack on this port), its local
    /// device manager (no protocol yet) and its property table.
    KnxPort();
    /// Stops re-initialisation for good (a reset handled from now on starts
    /// no run), disconnects onEvent and joins a running re-initialisation,
    /// unless the destructor runs on that thread itself (then it lets it end
    /// on its own). Never throws.
    ~KnxPort() override;

    /// The port's stack as a KnxStack; empty when it is of another kind.
    std::shared_ptr<stack::KnxStack> getKnxStack() const;
    LocalDeviceManager& getLocalDeviceManager() { return _localDeviceManager; }

    // Cached getters: read the interface while the key is empty, then serve
    // the property. A failing read throws and stores nothing.
    uint32_t getSupportedProtocols();
    uint32_t getSupportedLayers();
    /// Also hands a freshly read protocol to the local device manager.
    uint32_t getProtocol();
    /// Read from the interface only under cEMI; otherwise 0 while empty.
    uint32_t getLayer();
    unsigned getMaskVersion();
    /// Under cEMI from the interface (falling back to the mask version),
    /// otherwise from the mask version's medium nibble.
    uint16_t getMediaTypes();
    unsigned getIndividualAddress();
    unsigned getManufacturerId();
    std::vector<unsigned char> getRfDomainAddress();
    std::vector<unsigned char> getSerialNumber();
    unsigned getMaxApduLength();
    bool getTllSupported();

    // Protocol and layer. Failures are recorded (last error, event 0) and thrown.
    void negotiateProtocolAndLayer() override;
    /// cEMI, else EMI1, else EMI2; NoPreferredProtocolFoundException.
    void selectPreferredProtocol();
    /// UnsupportedProtocolException, ProtocolWriteValidationException.
    void setProtocol(uint32_t protocol);
    /// Link layer, else bus monitor, else raw; NoPreferredLayerFoundException.
    void selectPreferredLayer();
    /// UnsupportedLayerException; a failed write restores "knx.layer".
    void setLayer(uint32_t layer);
    /// Under EMI1 with a BCU mask version: error flags 0xFF; failures are warnings.
    void writeBcuErrorFlags();
    /// Under EMI1 with a BCU mask version: address table length 0; failures are warnings.
    void writeBcuAddressTableLength();

    bool isTllSupported();
    /// On: remembers the layer and switches to transport layer local; off: back.
    virtual void setTllEnabled(bool on);

    /// "knx.keyring_id" to applyKeyring. A missing or empty value is no
    /// keyring: nothing happens. A failure of applyKeyring (a key the keyring
    /// lacks) passes on, so that the open or the setting that applies the
    /// keyring reports it.
    void applyKeyringId();
    virtual void clearKeyringId();
    /// Nothing here; the KNXnet/IP ports apply the keyring's keys.
    virtual void applyKeyring(const std::string& keyringId);

    // Interface data through the local device manager, stored in the properties.
    virtual unsigned readMaskVersion();
    virtual uint16_t readMediaTypes();
    virtual void writeIndividualAddress(unsigned address);
    virtual unsigned readIndividualAddress();
    virtual void writePlDomainAddress(unsigned address);
    virtual unsigned readPlDomainAddress();
    virtual void writeRfDomainAddress(const Poco::Dynamic::Var& address);
    virtual void readRfDomainAddress(std::vector<unsigned char>& address);
    virtual void writeSerialNumber(const Poco::Dynamic::Var& serialNumber);
    virtual void readSerialNumber(std::vector<unsigned char>& serialNumber);
    virtual void writeManufacturerId(unsigned id);
    virtual uint16_t readManufacturerId();
    virtual void writeProgrammingMode(bool on);
    virtual bool readProgrammingMode();
    /// The interface's value when 15 or more, else 15 (warning).
    virtual unsigned readMaxApduLength();

    // Properties (KnxPortProperties.cpp).
    /// Interface keys go to the interface first and are stored when written.
    void setPropertyChecked(const std::string& key, const Poco::Dynamic::Var& value) override;
    void getConfigurationKeys(std::set<std::string>& keys) const override;
    void resetProperties() override;
    void updateProtocolEnum();
    void updateLayerEnum();
    void setIndividualAddress(unsigned address);
    void setManufacturerId(unsigned id);
    void setRfDomainAddress(const std::vector<unsigned char>& address);
    void setSerialNumber(const std::vector<unsigned char>& serialNumber);
    void setFilterRfDomainAddress(bool on);
    void setRouteTransportPacket(bool on);
    bool isFilterRfDomainAddress() const;
    /// "knx.lazy_confirm": true when a missing confirmation is no error.
    bool isLazyConfirm() const;
    bool isRouteTransportPacket() const;
    std::string getMaskVersionText();
    std::string getMediaTypesText();

    // Traffic (KnxPortTraffic.cpp).
    /// After a sent L_Data.req or L_Raw.req: waits up to
    /// "knx.l_data_confirm_timeout" ms for its confirmation on queue
    /// (registered before the send). Event 10 when it came; event 11 and,
    /// unless lazy confirm, LDataConfirmTimeoutException /
    /// LRawConfirmTimeoutException when not; a negative L_Data.con throws
    /// AccessPortException. Errors are recorded (event 0).
    void waitConfirm(connector::ScopedQueueConnectorRxQueue& queue, const connector::Packet::Ptr& packet);
    bool isLDataReq(const connector::Packet::Ptr& packet);
    bool isLRawReq(const connector::Packet::Ptr& packet);
    /// RF domain filter, then AccessPort::notifyRx and event 9; events 8,
    /// 13, 14 for the local indications. Receive thread; takes no port lock.
    void notifyRx(connector::Packet::Ptr packet) override;
    static bool isResetInd(const connector::Packet::Ptr& packet);
    static bool isConnectInd(const connector::Packet::Ptr& packet);
    static bool isDisconnectInd(const connector::Packet::Ptr& packet);
    /// Raw transport frames reach the receivers only while
    /// "knx.route_transport_packet" is true: the port's scoped receive
    /// queues and signals, never its stack.
    void routeTransportPacketRx(const connector::Packet::Ptr& packet);
    void routeTransportPacketTx(const connector::Packet::Ptr& packet);
    /// From the interface's protocol to cEMI; the packet itself under cEMI or on error.
    connector::Packet::Ptr convertToCemi(const connector::Packet::Ptr& packet);
    /// From cEMI to the interface's protocol; the packet itself under cEMI or on error.
    connector::Packet::Ptr convertFromCemi(const connector::Packet::Ptr& packet);
    /// Stores the state; event 6 (Connected) or 7 (Disconnected) on a change.
    void setKnxBusState(KnxBusStates::State state);
    /// Writes the current layer again (after the interface reported a reset).
    void reinitialize() override;

protected:
    /// The common open tail; subclasses open their transport, then call it.
    void openImpl() override;

    virtual uint32_t readSupportedProtocolsImpl() = 0;
    virtual void writeProtocolImpl(uint32_t protocol) = 0;
    virtual uint32_t readProtocolImpl() = 0;
    virtual uint32_t readSupportedLayersImpl() = 0;
    virtual uint32_t writeLayerImpl(uint32_t layer);
    virtual uint32_t readLayerImpl();
    virtual uint16_t readMediaTypesImpl();
    virtual unsigned readMaskVersionImpl();

    /// Event handler on the port's own event signal: event 8 starts a re-initialisation.
    void onEvent(unsigned long event);

private:
    void initProperties();
    uint16_t getMediaTypesFromMaskVersion();
    void runReinitialization(std::shared_ptr<std::atomic<bool>> done);
    void joinReinitThread();
    template <typename E>
    [[noreturn]] void fail(const std::string& message, int code);

    LocalDeviceManager _localDeviceManager;
    std::recursive_mutex _mutex;  // the bus state's compare-and-store
    uint32_t _savedLayer = 0;
    std::mutex _reinitMutex;  // guards _reinitThread, _reinitDone and _reinitClosed between onEvent and the destructor
    std::thread _reinitThread;
    bool _reinitClosed = false;  // set by the destructor: no run starts any more
    // Shared with the run, so a run that outlives the port still has its flag.
    std::shared_ptr<std::atomic<bool>> _reinitDone;
    boost::signals2::connection _eventConnection;
    // The event slot runs on the notification thread; the destructor waits
    // for a running call before any member the slot reads goes.
    connector::SlotGuard _slotGuard;
};

// inlines

/// Records the exception (last error, event 0) and throws it.
template <typename E>
void KnxPort::fail(const std::string& message, int code)
{
    E exception(message, code);
    setLastErrorAndRethrow(exception);
}

/// The big-endian word at byte offset 2 x index; Poco::Exception "Buffer Overrun".
uint16_t getWordAt(const std::vector<unsigned char>& bytes, unsigned index);
/// The byte at index; Poco::Exception "Buffer Overrun".
uint8_t getByteAt(const std::vector<unsigned char>& bytes, unsigned index);
/// True when mask is not 0 and all its bits are set in value.
bool hasAllBits(unsigned value, unsigned mask);

} // namespace access
} // namespace lumora

#endif
