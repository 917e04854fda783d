// The scan, the tool bar and the custom tunnelling port against a real
// KNXnet/IP server: knxd inside a network namespace the test made. The
// search multicast and every datagram stay inside that namespace.

#include "core/MekConstants.h"
#include "lumora/access/connection/AccessPortToolBar.h"
#include "lumora/access/connection/MultiAccessPortManager.h"
#include "support/ModalDriver.h"

#include "access/core/PortKeys.h"
#include "access/ip/tunneling/TunnelingPort.h"
#include "support/KnxdServer.h"

#include <Poco/Exception.h>

#include <QSettings>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace mek {
namespace {

namespace keys = lumora::keys;

const int SCAN_TIMEOUT_MS = 30000;

/// knxd in a fresh namespace. The scan runs on Qt's global thread pool: its
/// threads are ended before and after the test, so that the pool starts new
/// ones from the test's thread, which is inside the namespace (a thread
/// inherits the namespace of the thread that starts it).
class KnxdScanTest : public lumora::test::KnxdTest
{
protected:
    void SetUp() override
    {
        QThreadPool::globalInstance()->waitForDone();
        KnxdTest::SetUp();
        QSettings().remove("AccessPortManager");
    }

    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        KnxdTest::TearDown();
    }

    static std::vector<std::string> typesInIdOrder(const MultiAccessPortManager::PortMap& ports)
    {
        std::vector<std::string> types;
        for (const auto& entry : ports)
            types.push_back(entry.second->getPortType());
        return types;
    }

    static std::vector<ConnectorPtr> portsOfType(const MultiAccessPortManager::PortMap& ports, const std::string& type)
    {
        std::vector<ConnectorPtr> found;
        for (const auto& entry : ports)
            if (entry.second->getPortType() == type)
                found.push_back(entry.second);
        return found;
    }
};

/// A manager of its own with the real scan jobs; failAfterJobs adds a last
/// job that throws, as a search or enumeration failure does.
class KnxdScanManager : public MultiAccessPortManager
{
public:
    ~KnxdScanManager() override { shutdown(); }

    bool scan()
    {
        QSignalSpy finished(this, &MultiAccessPortManager::scanFinished);
        startScan();
        return finished.wait(SCAN_TIMEOUT_MS);
    }

    std::string failAfterJobs;

protected:
    std::vector<ScanJob> scanJobs() override
    {
        std::vector<ScanJob> jobs = MultiAccessPortManager::scanJobs();
        if (!failAfterJobs.empty())
            jobs.push_back([this] { throw Poco::IOException(failAfterJobs); });
        return jobs;
    }
};

TEST_F(KnxdScanTest, scanFindsKnxdAsTunnelingPortWithProgressAndSorting)
{
    KnxdScanManager manager;
    QList<int> progress;
    QObject::connect(&manager, &MultiAccessPortManager::scanProgress, &manager, [&](int p) { progress << p; });
    QStringList errors;
    QObject::connect(&manager, &MultiAccessPortManager::scanError, &manager, [&](QString e) { errors << e; });
    ASSERT_TRUE(manager.scan());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    // The KNXnet/IP search and the USB enumeration.
    EXPECT_EQ(progress, (QList<int>{0, 50, 100}));
    const auto tunnels = portsOfType(manager.scannedPorts(), keys::TUNNELING_PORT_TYPE);
    ASSERT_FALSE(tunnels.empty()) << "knxd was not found";
    for (const ConnectorPtr& tunnel : tunnels)
    {
        EXPECT_TRUE(std::dynamic_pointer_cast<lumora::access::TunnelingPort>(tunnel));
        EXPECT_EQ(tunnel->getPropertyString(keys::TUNNELING_IP_ADDRESS), knxd().serverAddress());
        EXPECT_EQ(tunnel->getProperty(keys::TUNNELING_SERVER_PORT).convert<int>(), knxd().port());
        EXPECT_EQ(tunnel->getPropertyString(PORT_TYPE_DESCRIPTION_KEY), "KNXnet/IP Tunneling");
        EXPECT_FALSE(tunnel->hasProperty(PORT_BLACKLIST_KEY));
    }
    // knxd routes too: its routing ports sort before the tunnelling ports
    // (type keys in byte order), and the ids follow the sorted order.
    const std::vector<std::string> types = typesInIdOrder(manager.scannedPorts());
    EXPECT_EQ(types.front(), keys::ROUTING_PORT_TYPE);
    EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));
    std::vector<std::string> texts;
    for (const ConnectorPtr& tunnel : tunnels)
        texts.push_back(tunnel->getDescription());
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));

    // Without routing the search still runs and the routing list is emptied.
    manager.setExcludedPortTypes({keys::ROUTING_PORT_TYPE});
    ASSERT_TRUE(manager.scan());
    EXPECT_TRUE(portsOfType(manager.scannedPorts(), keys::ROUTING_PORT_TYPE).empty());
    EXPECT_EQ(portsOfType(manager.scannedPorts(), keys::TUNNELING_PORT_TYPE).size(), tunnels.size());
}

TEST_F(KnxdScanTest, excludedKnxNetIpAndUsbTypesRunNoJob)
{
    KnxdScanManager manager;
    ASSERT_TRUE(manager.scan());
    ASSERT_FALSE(manager.scannedPorts().empty());
    QList<int> progress;
    QObject::connect(&manager, &MultiAccessPortManager::scanProgress, &manager, [&](int p) { progress << p; });
    manager.setExcludedPortTypes({"knx.usb", "knx.ip.tunneling", "knx.ip.routing", "knx.ip.management"});
    ASSERT_TRUE(manager.scan());
    EXPECT_EQ(progress, QList<int>{0});
    EXPECT_TRUE(manager.scannedPorts().empty());
}

TEST_F(KnxdScanTest, blacklistedKnxdIsMarkedAndStillListed)
{
    std::string text;
    {
        KnxdScanManager first;
        first.setExcludedPortTypes({keys::ROUTING_PORT_TYPE});
        ASSERT_TRUE(first.scan());
        ASSERT_FALSE(first.scannedPorts().empty());
        text = first.scannedPorts().begin()->second->getDescription();
    }
    QSettings().setValue("AccessPortManager/blacklist", QStringList{QString::fromStdString(text)});
    KnxdScanManager manager;
    manager.setExcludedPortTypes({keys::ROUTING_PORT_TYPE});
    ASSERT_TRUE(manager.scan());
    ASSERT_FALSE(manager.scannedPorts().empty());
    for (const auto& entry : manager.scannedPorts())
        EXPECT_EQ(entry.second->getPropertyOrDefault(PORT_BLACKLIST_KEY, false).convert<bool>(),
            entry.second->getDescription() == text)
            << entry.second->getDescription();
}

TEST_F(KnxdScanTest, failingScanIsReportedAndDropsWhatTheSearchFound)
{
    KnxdScanManager manager;
    manager.failAfterJobs = "enumeration failed";
    QStringList errors;
    QObject::connect(&manager, &MultiAccessPortManager::scanError, &manager, [&](QString e) { errors << e; });
    QSignalSpy updated(&manager, &MultiAccessPortManager::updated);
    ASSERT_TRUE(manager.scan());
    EXPECT_EQ(errors, QStringList{"I/O error: enumeration failed"});
    EXPECT_TRUE(manager.scannedPorts().empty());
    EXPECT_EQ(updated.count(), 1);
}

/// The tool bar over the process-wide manager, as the main window has it.
class KnxdToolBarTest : public KnxdScanTest
{
protected:
    void SetUp() override
    {
        KnxdScanTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        manager()->removeUserPorts();
    }

    void TearDown() override
    {
        if (_namespace)
        {
            manager()->close();
            manager()->removeUserPorts();
            // The next test's scan finds only what its own namespace holds.
            manager()->setExcludedPortTypes({});
        }
        KnxdScanTest::TearDown();
    }

    static MultiAccessPortManager* manager() { return MultiAccessPortManager::instance(); }

    /// A bar whose first scan (started by the bar itself) has finished.
    std::unique_ptr<AccessPortToolBar> scannedBar(bool customEnabled)
    {
        QSignalSpy finished(manager(), &MultiAccessPortManager::scanFinished);
        auto bar = std::make_unique<AccessPortToolBar>(nullptr, std::vector<std::string>{keys::ROUTING_PORT_TYPE});
        bar->setCustomPortEnabled(customEnabled);
        bar->setAdvancedSettingsVisible(false);
        bar->updatePorts();
        bar->show();
        EXPECT_TRUE(finished.wait(SCAN_TIMEOUT_MS));
        return bar;
    }

    static int indexOfText(QComboBox* combo, const QString& prefix)
    {
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).startsWith(prefix))
                return i;
        return -1;
    }
};

TEST_F(KnxdToolBarTest, scansConnectsToKnxdAndDisconnects)
{
    auto bar = scannedBar(false);
    EXPECT_EQ(bar->portTypeCombo()->currentText(), "knx.ip.tunneling");
    ASSERT_GE(bar->portCombo()->count(), 1);
    const int portId = bar->currentPortId();
    ASSERT_GE(portId, 0) << bar->portCombo()->itemText(0).toStdString();
    const ConnectorPtr port = manager()->getAccessPort(portId, true);
    EXPECT_EQ(port->getPropertyString(keys::TUNNELING_IP_ADDRESS), knxd().serverAddress());
    EXPECT_TRUE(bar->connectAction()->isEnabled());
    EXPECT_FALSE(bar->disconnectAction()->isEnabled());

    QSignalSpy opened(manager(), static_cast<void (MultiAccessPortManager::*)(int)>(&MultiAccessPortManager::opened));
    bar->connectAction()->trigger();
    EXPECT_TRUE(port->isOpen());
    ASSERT_TRUE(opened.count() > 0 || opened.wait(5000));
    EXPECT_EQ(opened.first().first().toInt(), portId);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->scanAction()->isEnabled());
    EXPECT_FALSE(bar->portCombo()->isEnabled());
    EXPECT_TRUE(bar->disconnectAction()->isEnabled());
    // The tunnel carries the bus: knxd gave it a client address of its range.
    EXPECT_EQ(port->getProperty(keys::KNX_INDIVIDUAL_ADDRESS).convert<unsigned>() & 0xFFF0, 0x11F0u);

    QSignalSpy closed(manager(), static_cast<void (MultiAccessPortManager::*)(int)>(&MultiAccessPortManager::closed));
    bar->disconnectAction()->trigger();
    EXPECT_FALSE(port->isOpen());
    ASSERT_TRUE(closed.count() > 0 || closed.wait(5000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->connectAction()->isEnabled());
    EXPECT_TRUE(bar->scanAction()->isEnabled());
    EXPECT_FALSE(bar->disconnectAction()->isEnabled());
}

TEST_F(KnxdToolBarTest, customTunnelingServerIsDescribedAndConnects)
{
    auto bar = scannedBar(true);
    // The custom port is described from the host's first interface.
    netns().keepOnlyServerAddress();
    const int customIndex = indexOfText(bar->portCombo(), "Custom tunneling port");
    ASSERT_EQ(customIndex, bar->portCombo()->count() - 1);
    bar->portCombo()->setCurrentIndex(customIndex);
    EXPECT_TRUE(bar->customAddressAction()->isVisible());
    const ConnectorPtr custom = manager()->getAccessPort(bar->customPortId(), true);
    EXPECT_TRUE(std::dynamic_pointer_cast<lumora::access::TunnelingPort>(custom));

    bar->addressEdit()->setText(QString::fromStdString(knxd().serverAddress()));
    bar->portSpinBox()->setValue(knxd().port());
    emit bar->addressEdit()->editingFinished();
    // The description request filled in the server's own data.
    EXPECT_EQ(custom->getPropertyString(keys::TUNNELING_IP_ADDRESS), knxd().serverAddress());
    EXPECT_EQ(custom->getPropertyString(keys::TUNNELING_DEVICE_NAME), "knxd-testbus");
    EXPECT_EQ(custom->getProperty(keys::KNX_INDIVIDUAL_ADDRESS).convert<unsigned>(), 0x11FAu);

    test::ModalDriver driver;
    bar->connectAction()->trigger();
    EXPECT_TRUE(custom->isOpen()) << driver.seen().join("; ").toStdString();
    bar->disconnectAction()->trigger();
    EXPECT_FALSE(custom->isOpen());
}

TEST_F(KnxdToolBarTest, customServerThatDoesNotAnswerKeepsItsAddressWithoutDeviceData)
{
    auto bar = scannedBar(true);
    // The custom port is described from the host's first interface.
    netns().keepOnlyServerAddress();
    bar->portCombo()->setCurrentIndex(indexOfText(bar->portCombo(), "Custom tunneling port"));
    const ConnectorPtr custom = manager()->getAccessPort(bar->customPortId(), true);
    bar->addressEdit()->setText(QString::fromStdString(knxd().serverAddress()));
    bar->portSpinBox()->setValue(knxd().port());
    emit bar->addressEdit()->editingFinished();
    ASSERT_EQ(custom->getPropertyString(keys::TUNNELING_DEVICE_NAME), "knxd-testbus");
    ASSERT_TRUE(custom->hasProperty(keys::KNX_SERIAL_NUMBER));
    // A server port where nobody listens.
    bar->portSpinBox()->setValue(3999);
    emit bar->portSpinBox()->editingFinished();
    EXPECT_EQ(custom->getPropertyString(keys::TUNNELING_IP_ADDRESS), knxd().serverAddress());
    EXPECT_EQ(custom->getProperty(keys::TUNNELING_SERVER_PORT).convert<int>(), 3999);
    // The device data of the first answer is gone and nothing replaced it.
    for (const std::string* key : {&keys::KNX_SERIAL_NUMBER, &keys::KNX_MEDIA_TYPES, &keys::KNX_INDIVIDUAL_ADDRESS})
        EXPECT_FALSE(custom->hasProperty(*key)) << *key;
    EXPECT_TRUE(!custom->hasProperty(keys::KNX_INDIVIDUAL_ADDRESS) || custom->isPropertyEmpty(keys::KNX_INDIVIDUAL_ADDRESS));
}

} // namespace
} // namespace mek
