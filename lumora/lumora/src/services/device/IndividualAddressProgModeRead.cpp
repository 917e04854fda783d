/*
 * Broadcasts an individual-address read and gathers the source address of every valid response
 * that arrives within the wait time. The number of answers is not known beforehand, so a slot on
 * the connector's packet signal collects them instead of a wait for one response. The slot runs on
 * the notification thread and shares the address list with run under a mutex. run clears the list,
 * lets collect subscribe, send and wait, and then publishes the list as the output.
 */
#include "services/device/IndividualAddressProgModeRead.h"

#include "connector/QueueConnector.h"
#include "connector/SdkKeys.h"
#include "connector/SlotGuard.h"
#include "knx/ApplicationScaffolds.h"
#include "services/ServicePort.h"
#include "services/ServicesException.h"

#include <functional>

namespace lumora {
namespace services {

namespace {

/// Connects a slot to the connector's received packets with notifications
/// on, and undoes both when it goes out of scope, after a call of the slot
/// that the connector's notification thread is running has returned.
class ResponseSubscription
{
public:
    ResponseSubscription(connector::QueueConnector& connector, std::function<void(connector::Packet::Ptr)> slot)
        : _connector(connector), _wasEnabled(connector.isNotificationEnabled())
    {
        _connector.enableNotification(true);
        _connection = _guard.connect(_connector.getRxPacketSignal(), std::move(slot));
    }

    ~ResponseSubscription()
    {
        // The guard is closed first, so no slot call is still using the service when the rest is
        // undone. The notification setting goes back to its earlier value, not simply to off,
        // because the connector may have other users.
        _guard.close();
        _connection.disconnect();
        _connector.enableNotification(_wasEnabled);
    }

private:
    connector::QueueConnector& _connector;
    // Read in the initialiser list, before the constructor body switches notifications on; read
    // later it would always be true.
    const bool _wasEnabled;
    connector::SlotGuard _guard;
    boost::signals2::connection _connection;
};

} // namespace

IndividualAddressProgModeRead_Out::IndividualAddressProgModeRead_Out(const utility::PropertyCollection& service)
    : _service(service)
{
}

std::vector<uint16_t> IndividualAddressProgModeRead_Out::getIndividualAddresses() const
{
    return _service.getProperty(keys::OUTPUT_INDIVIDUAL_ADDRESSES).extract<std::vector<uint16_t>>();
}

IndividualAddressProgModeRead::IndividualAddressProgModeRead(ServicePortPtr servicePort)
    : BroadcastService(std::move(servicePort))
{
    initProperties();
}

IndividualAddressProgModeRead::IndividualAddressProgModeRead(const Service& parent)
    : BroadcastService(parent.getServicePort())
{
    initProperties();
    copyInputs(parent, *this);
}

IndividualAddressProgModeRead::~IndividualAddressProgModeRead() = default;

void IndividualAddressProgModeRead::initProperties()
{
    setProperty(keys::SERVICE_TYPE, keys::INDIVIDUAL_ADDRESS_PROG_MODE_READ_TYPE_NAME);
    setProperty(keys::INPUT_WAIT_TIME, DEFAULT_WAIT_TIME_MS);
    setProperty(keys::OUTPUT_INDIVIDUAL_ADDRESSES, std::vector<uint16_t>());
}

bool IndividualAddressProgModeRead::read(unsigned int waitTimeMs)
{
    setProperty(keys::INPUT_WAIT_TIME, waitTimeMs);
    return execute();
}

bool IndividualAddressProgModeRead::run()
{
    {
        // The lock ends with this block. Held across collect, it would block onResponse, and the
        // subscription's destructor would then wait for a slot call that could not finish.
        std::lock_guard<std::mutex> lock(_mutex);
        _addresses.clear();
    }
    collect();
    std::lock_guard<std::mutex> lock(_mutex);
    setProperty(keys::OUTPUT_INDIVIDUAL_ADDRESSES, _addresses);
    return true;
}

void IndividualAddressProgModeRead::collect()
{
    ServicePort& servicePort = getServicePortChecked();
    // Subscribed before the send, since devices may answer while send is still waiting for its
    // confirmation. The destructor also unsubscribes when send or the wait throws.
    ResponseSubscription subscription(servicePort.getConnector(),
        [this](connector::Packet::Ptr packet) { onResponse(std::move(packet)); });
    knx::IndividualAddress_Read_Scaffold request;
    prepareTelegram(request);
    try
    {
        servicePort.send(request, ServicePort::CONFIRM_TIMEOUT_MS);
    }
    catch (NegativeConfirmException&)
    {
        // Nobody heard the broadcast: what was collected so far is the answer.
        return;
    }
    // This is the collecting time itself: it lasts the full wait time however many answers come,
    // and a cancel ends it with an exception, so run then stores no addresses.
    servicePort.throwIfCancelled(static_cast<long>(getAs<unsigned int>(keys::INPUT_WAIT_TIME)));
}

void IndividualAddressProgModeRead::onResponse(std::shared_ptr<connector::Packet> packet)
{
    try
    {
        knx::IndividualAddress_Response_Scaffold response;
        response.read(packet->getBuffer());
        if (!response.isValid())
            return;
        std::lock_guard<std::mutex> lock(_mutex);
        // Addresses are kept in order of arrival and not compared with earlier ones, so two
        // responses from one address give two entries.
        _addresses.push_back(response.getSource());
    }
    catch (...)
    {
        // Not an individual-address response: not ours to judge.
    }
}

} // namespace services
} // namespace lumora
