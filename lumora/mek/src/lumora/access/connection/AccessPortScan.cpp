// The port scan of MultiAccessPortManager and the port factory access of the
// component library.

#include "lumora/access/connection/MultiAccessPortManager.h"

#include "core/MekConstants.h"
#include "core/ThreadHandOver.h"
#include "lumora/access/connection/AccessPortManager.h"
#include "lumora/access/connection/AccessPortTypes.h"

#include "access/core/PortFactory.h"
#include "access/core/PortKeys.h"
#include "access/ip/details/KnxNetIpDeviceEnumerator.h"
#include "connector/SdkKeys.h"
#include "connector/AsyncConnectorNotificationHandler.h"
#include "knxsecurity/KeyringManager.h"
#include "utility/PropertyAttributes.h"

#include <Poco/Exception.h>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace mek {

namespace {

const char* const KNX_IP_MANAGEMENT_TYPE = "knx.ip.management";

bool hasEmptyVisibleKeyringId(const lumora::connector::Connector& port)
{
    if (!port.hasProperty(lumora::keys::KNX_KEYRING_ID)
        || !lumora::utility::isPropertyVisible(port, lumora::keys::KNX_KEYRING_ID))
        return false;
    const Poco::Dynamic::Var value = port.getProperty(lumora::keys::KNX_KEYRING_ID);
    return value.isString() && value.extract<std::string>().empty();
}

// One device search serves the tunnelling and the routing list; the search
// makes no management ports, so that list is only ever emptied.
void searchKnxNetIpPorts(AccessPortManager& holder, bool tunneling, bool management, bool routing)
{
    std::vector<lumora::access::KnxNetIpDeviceRecord> records;
    {
        lumora::access::KnxNetIpDeviceEnumerator enumerator;
        records = enumerator.search();
    }
    if (tunneling)
        holder.setTunnelingPorts(records);
    else
        holder.clearTunnelingPorts();
    if (!management)
        holder.clearManagementPorts();
    if (routing)
        holder.setRoutingPorts(records);
    else
        holder.clearRoutingPorts();
}

} // namespace

ConnectorPtr createAccessPort(const std::string& type)
{
    return lumora::access::PortFactory::instance()->create(type);
}

std::vector<std::string> getAccessPortTypes()
{
    return lumora::access::PortFactory::instance()->getPortTypes();
}

ConnectorPtr MultiAccessPortManager::createScannedPort(const std::string& type)
{
    return createAccessPort(type);
}

bool MultiAccessPortManager::isScanning() const
{
    return _scanWatcher.isRunning();
}

// Two scans at once would fill _scanResult together while the watcher follows
// only the newer one: a second request is refused.
void MultiAccessPortManager::startScan()
{
    if (isScanning())
        throw Poco::IllegalStateException("A scan is already running");
    // Created here, on the GUI thread, before the task may ask for it.
    AccessPortManager::instance();
    close();
    for (const auto& entry : getAccessPorts())
        entry.second->disableNotification();
    disconnectAll();
    // The scanned ports stay listed, closed and without notifications, until
    // the new list is complete: a reader sees the old list or the new one.
    _closeHandlers.clear();
    _scanPending = true;
    _scanExcludedPortTypes = _excludedPortTypes;
    // The scan's thread reads what was set here and writes the result that
    // onScanFinished reads (made known to a thread-sanitized build).
    handOver(this);
    _scanWatcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [this] {
        takeOver(this);
        runScan();
        handOver(this);
    }));
}

bool MultiAccessPortManager::isScannedType(const std::string& type) const
{
    return _scanExcludedPortTypes.count(type) == 0;
}

std::vector<MultiAccessPortManager::ScanJob> MultiAccessPortManager::scanJobs()
{
    AccessPortManager* holder = AccessPortManager::instance();
    std::vector<ScanJob> jobs;
    const bool tunneling = isScannedType(lumora::keys::TUNNELING_PORT_TYPE);
    const bool management = isScannedType(KNX_IP_MANAGEMENT_TYPE);
    const bool routing = isScannedType(lumora::keys::ROUTING_PORT_TYPE);
    if (tunneling || management || routing)
        jobs.push_back([holder, tunneling, management, routing] { searchKnxNetIpPorts(*holder, tunneling, management, routing); });
    else
    {
        holder->clearTunnelingPorts();
        holder->clearManagementPorts();
        holder->clearRoutingPorts();
    }
    if (isScannedType(lumora::keys::USB_PORT_TYPE))
        jobs.push_back([holder] { holder->updateUsbPorts(); });
    else
        holder->clearUsbPorts();
    return jobs;
}

void MultiAccessPortManager::runScan()
{
    _scanResult.clear();
    std::vector<ConnectorPtr> found;
    try
    {
        AccessPortManager* holder = AccessPortManager::instance();
        const std::vector<ScanJob> jobs = scanJobs();
        emit scanProgress(0);
        for (std::size_t i = 0; i < jobs.size(); ++i)
        {
            jobs[i]();
            emit scanProgress(static_cast<int>((i + 1) * 100 / jobs.size()));
        }
        for (const auto& description : holder->getPortDescriptions())
        {
            if (!description.hasProperty(lumora::keys::PORT_TYPE))
                continue;
            ConnectorPtr port = createScannedPort(description.getAs<std::string>(lumora::keys::PORT_TYPE));
            port->mergeOverwrite(description);
            // Attributes of the description win over the port's own.
            lumora::utility::PropertyCollection::ValueMap attributes = description.getAttributes();
            for (const auto& attribute : port->getAttributes())
                attributes.insert(attribute);
            port->setAttributes(attributes);
            port->setNotificationHandler(std::make_unique<lumora::connector::AsyncConnectorNotificationHandler>(*port));
            if (isBlacklisted(_blacklist, port))
                port->setProperty(PORT_BLACKLIST_KEY, true);
            found.push_back(port);
        }
    }
    catch (const Poco::Exception& e)
    {
        found.clear();
        emit scanError(QString::fromStdString(e.displayText()));
    }
    std::sort(found.begin(), found.end(), lessAccessPort);
    auto& keyrings = lumora::knxsecurity::KeyringManager::instance();
    for (const ConnectorPtr& port : found)
    {
        lumora::utility::setPropertyVisible(*port, lumora::keys::KNX_ROUTE_TRANSPORT_PACKET, false);
        const int portId = _nextPortId++;
        writePortProperties(*port, portId);
        _scanResult[portId] = port;
        if (keyrings.hasKeyrings() && hasEmptyVisibleKeyringId(*port))
        {
            const auto registry = keyrings.getKeyrings();
            if (!registry.empty())
                port->setPropertyChecked(lumora::keys::KNX_KEYRING_ID, registry.begin()->first);
        }
    }
}

void MultiAccessPortManager::onScanFinished()
{
    takeOver(this);
    {
        std::lock_guard<std::mutex> lock(_portsMutex);
        _scannedPorts.swap(_scanResult);
    }
    _scanResult.clear();
    _scanPending = false;
    const PortMap ports = getAccessPorts();
    for (const auto& entry : ports)
        connectPacket(entry.first, entry.second);
    for (const auto& entry : ports)
        connectEvents(entry.first, entry.second);
    emit updated();
    emit scanFinished();
}

} // namespace mek
