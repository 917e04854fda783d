#ifndef Lumora_Access_RoutingPort_INCLUDED
#define Lumora_Access_RoutingPort_INCLUDED

// The KNX port of type "knx.ip.routing": cEMI frames in KNXnet/IP datagrams on
// a KNX multicast group, optionally protected by secure routing.
//
// open    -> interface chosen -> main channel (the configured group), system
//            channel (224.0.23.12, only when the group differs) -> KNX port open
//            tail -> timer synchronisation when secure (the keyring applied
//            first, a key it lacks failing the open; all-zero key refused)
// send    -> txImpl: inter-frame delay -> sendFrame: auto-adapt (L_Data.ind,
//            repeat bit, own source) -> ROUTING_INDICATION or
//            ROUTING_SYSTEM_BROADCAST -> SECURE_WRAPPER when secure -> channel
//            send, returns on the echo -> local L_Data.con
// receive -> onRcvdPacket: routing indications through the destination filter
//            (dropped unsecured while secure routing is on), system broadcasts,
//            secure wrappers (checked, fresh only), timer notifications
// secure  -> the timer synchronisation calls sendTimerNotify from its timer
//            thread; close stops it before the channels go
//
// Threads: open/close under the connector lock; txImpl on the sender's thread;
// the dispatch on the channels' notification workers; sendTimerNotify on the
// timer synchronisation's timer threads. Channels and the timer
// synchronisation are shared pointers copied under _partsMutex, so no thread
// ever sends on a channel that close has freed.
// Log texts go to "knx.access.RoutingPort".

#include "access/core/KnxPacket.h"
#include "access/core/KnxPort.h"
#include "access/ip/routing/KnxNetIpRoutingChannel.h"

#include <Poco/Timestamp.h>

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lumora {
namespace frame {
namespace knxnetip {
class KnxNetIpFrame;
}
} // namespace frame
namespace knxsecurity {
class TimerSyncStateMachine;
}
namespace access {

class KnxNetIpPacket;

class RoutingPort : public KnxPort
{
public:
    using Ptr = std::shared_ptr<RoutingPort>;
    using Bytes = std::vector<uint8_t>;

    /// The maker's KNX manufacturer code.
    static constexpr uint16_t MANUFACTURER_CODE = 0x00FA;

    RoutingPort();
    /// Closes the port, ends the signal connections, then the parts. Never throws.
    ~RoutingPort() override;

    std::string getDescription() const override;
    /// A new multicast address applies the keyring again; a backbone key the
    /// keyring lacks for it throws, and the previous address and key stay.
    void setPropertyChecked(const std::string& key, const Poco::Dynamic::Var& value) override;
    void getConfigurationKeys(std::set<std::string>& keys) const override;
    void resetProperties() override;
    /// A device search: one routing port description per multicast group and interface.
    void enumerate(std::vector<utility::PropertyCollection>& interfaces) override;

    Bytes getBackboneKey() const;
    void setBackboneKey(const Bytes& key);
    void clearKeyringId() override;
    /// A keyring id that names no registered keyring leaves the backbone key
    /// as it was, with a warning that names the id.
    void applyKeyring(const std::string& keyringId) override;

    void writeIndividualAddress(unsigned address) override;
    void writeSerialNumber(const Poco::Dynamic::Var& serialNumber) override;
    void readSerialNumber(std::vector<unsigned char>& serialNumber) override;
    void writeManufacturerId(unsigned id) override;
    uint16_t readManufacturerId() override;
    unsigned readMaxApduLength() override;

protected:
    void openImpl() override;
    void closeImpl() override;
    bool isOpenImpl() override;
    void txImpl(connector::Packet::Ptr packet) override;

    uint32_t readSupportedProtocolsImpl() override;
    void writeProtocolImpl(uint32_t protocol) override;
    uint32_t readProtocolImpl() override;
    uint32_t readSupportedLayersImpl() override;
    uint32_t writeLayerImpl(uint32_t layer) override;
    uint32_t readLayerImpl() override;

private:
    void initRoutingProperties();
    std::string chooseInterfaceAddress();
    std::shared_ptr<KnxNetIpRoutingChannel> openChannel(const std::string& group, const std::string& interfaceAddress,
        int timeToLive, bool systemChannel, boost::signals2::scoped_connection& rx,
        boost::signals2::scoped_connection& event);
    void releaseParts();
    bool isSecure() const;
    void checkBackboneKey() const;
    std::shared_ptr<knxsecurity::TimerSyncStateMachine> timerSync() const;

    // Transmit.
    void sendFrame(const KnxPacket::Ptr& packet);
    KnxPacket::Ptr autoAdapt(const KnxPacket::Ptr& packet);
    std::shared_ptr<KnxNetIpPacket> createRoutingFrame(const KnxPacket::Ptr& packet);
    void sendDatagram(const Bytes& datagram, bool systemBroadcast);
    void sendLocalConfirmation(const KnxPacket::Ptr& packet);
    void sendTimerNotify(uint64_t timerValue, bool own, const std::vector<uint8_t>& serialNumber, uint16_t messageTag);

    // Receive.
    void onRcvdPacket(connector::Packet::Ptr packet);
    void onRoutingIndication(const frame::knxnetip::KnxNetIpFrame& frame);
    bool filterDestination(const KnxPacket::Ptr& packet);
    void onSecureWrapper(const frame::knxnetip::KnxNetIpFrame& frame);
    void onTimerNotify(const frame::knxnetip::KnxNetIpFrame& frame);

    std::atomic<bool> _open{false};
    Poco::Timestamp _lastTransmit;
    mutable std::mutex _partsMutex;
    std::shared_ptr<KnxNetIpRoutingChannel> _mainChannel;
    std::shared_ptr<KnxNetIpRoutingChannel> _systemChannel;
    std::shared_ptr<knxsecurity::TimerSyncStateMachine> _timerSync;
    boost::signals2::scoped_connection _mainRxConnection;
    boost::signals2::scoped_connection _mainEventConnection;
    boost::signals2::scoped_connection _systemRxConnection;
    boost::signals2::scoped_connection _systemEventConnection;
};

} // namespace access
} // namespace lumora

#endif
