#include "lumora/access/connection/AccessPortToolBar.h"

#include "lumora/access/connection/TranslateMessage.h"
#include "support/FakeAccessPort.h"
#include "support/ModalDriver.h"
#include "support/WindowClicks.h"

#include "access/core/PortKeys.h"
#include "support/LogCapture.h"
#include "support/NetworkNamespace.h"

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace mek {
namespace {

using test::FakeAccessPort;
namespace keys = lumora::keys;

/// The tool bar over the process-wide manager, with a user-defined
/// tunnelling port as the custom port (the way one comes back from the settings).
/// Inside a network namespace of its own: the bar's first scan searches the
/// network, and a finished address edit asks the server for its description;
/// neither may leave the machine. The global thread pool's threads are ended
/// first, so that a scan runs on a thread started inside the namespace.
class AccessPortToolBarTest : public lumora::test::NetnsTest
{
protected:
    void SetUp() override
    {
        QThreadPool::globalInstance()->waitForDone();
        NetnsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MultiAccessPortManager::instance()->removeUserPorts();
        custom = std::make_shared<FakeAccessPort>("Custom");
        custom->setProperty(keys::PORT_TYPE, keys::TUNNELING_PORT_TYPE);
        custom->setProperty(keys::TUNNELING_IP_ADDRESS, std::string("10.1.2.3"));
        custom->setProperty(keys::TUNNELING_SERVER_PORT, static_cast<unsigned short>(3700));
        customId = MultiAccessPortManager::instance()->addUserPort(custom);
    }

    void TearDown() override
    {
        if (_namespace)
        {
            MultiAccessPortManager::instance()->close();
            MultiAccessPortManager::instance()->removeUserPorts();
        }
        QThreadPool::globalInstance()->waitForDone();
        NetnsTest::TearDown();
    }

    std::unique_ptr<AccessPortToolBar> makeBar(bool customEnabled, const std::vector<std::string>& excluded = {"knx.ip.routing"})
    {
        auto bar = std::make_unique<AccessPortToolBar>(nullptr, excluded);
        bar->setCustomPortEnabled(customEnabled);
        bar->setAdvancedSettingsVisible(false);
        bar->updatePorts();
        return bar;
    }

    FakeAccessPort::Ptr custom;
    int customId = -1;
};

// The bar shows the wait cursor for its own scan only: it ends it when it
// goes while the scan runs, and a scan that another bar started and
// finished leaves the cursor alone.
TEST_F(AccessPortToolBarTest, waitCursorIsTheBarsOwnAndEndsWithIt)
{
    QSignalSpy finished(MultiAccessPortManager::instance(), &MultiAccessPortManager::scanFinished);
    {
        auto bar = makeBar(true);
        bar->scanAction()->trigger();
        ASSERT_TRUE(QApplication::overrideCursor());
    }
    EXPECT_FALSE(QApplication::overrideCursor()) << "the bar ended its scan's wait cursor when it went";
    QApplication::setOverrideCursor(Qt::BusyCursor);  // someone else's
    auto bar = makeBar(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() >= 1; }, 30000)) << "the first bar's scan ends";
    EXPECT_TRUE(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor);
    QApplication::restoreOverrideCursor();
}

TEST_F(AccessPortToolBarTest, typesWithoutExcludedAndNoneWhenEmpty)
{
    auto bar = makeBar(false);
    ASSERT_EQ(bar->portTypeCombo()->count(), 2);
    EXPECT_EQ(bar->portTypeCombo()->itemText(0), "knx.ip.tunneling");
    EXPECT_EQ(bar->portTypeCombo()->itemData(1).toString(), "knx.usb");
    EXPECT_EQ(bar->portCombo()->count(), 1);
    EXPECT_EQ(bar->portCombo()->itemText(0), "-none-");
    EXPECT_EQ(bar->currentPortId(), -1);
    EXPECT_FALSE(bar->connectAction()->isEnabled());
    EXPECT_FALSE(bar->setupAction()->isEnabled());
    EXPECT_EQ(bar->customPortId(), customId);
}

TEST_F(AccessPortToolBarTest, oneOfferedTypeHidesTheTypeCombo)
{
    auto bar = makeBar(false, {"knx.ip.routing", "knx.usb"});
    bar->show();
    EXPECT_EQ(bar->portTypeCombo()->count(), 1);
    EXPECT_FALSE(bar->portTypeCombo()->isVisible());
}

TEST_F(AccessPortToolBarTest, customEntryShowsItsAddressAndConnects)
{
    auto bar = makeBar(true);
    bar->show();
    ASSERT_EQ(bar->portCombo()->count(), 1);
    EXPECT_EQ(bar->portCombo()->itemText(0), "Custom tunneling port");
    EXPECT_EQ(bar->currentPortId(), customId);
    EXPECT_TRUE(bar->customAddressAction()->isVisible());
    EXPECT_EQ(bar->addressEdit()->text(), "10.1.2.3");
    EXPECT_EQ(bar->portSpinBox()->value(), 3700);
    bar->addressEdit()->setText("10.9.9.9");
    bar->connectAction()->trigger();
    EXPECT_TRUE(custom->isOpen());
    EXPECT_EQ(custom->getPropertyString(keys::TUNNELING_IP_ADDRESS), "10.9.9.9");
    bar->portOpened(customId);
    EXPECT_FALSE(bar->scanAction()->isEnabled());
    EXPECT_FALSE(bar->portCombo()->isEnabled());
    EXPECT_FALSE(bar->addressEdit()->isEnabled());
    EXPECT_TRUE(bar->disconnectAction()->isEnabled());
    test::saveScreenshot(bar.get(), "AccessPortToolBar");
    bar->disconnectAction()->trigger();
    EXPECT_FALSE(custom->isOpen());
}

TEST_F(AccessPortToolBarTest, failedConnectClosesEveryPort)
{
    auto other = std::make_shared<FakeAccessPort>("Other");
    const int otherId = MultiAccessPortManager::instance()->addUserPort(other);
    MultiAccessPortManager::instance()->open(otherId);
    auto bar = makeBar(true);
    custom->failOpen("Tunnel 12 refused");
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    bar->onOpen();
    EXPECT_EQ(driver.seen(), QStringList{"info|I/O error: Tunnel 12 refused"});
    EXPECT_FALSE(other->isOpen());
}

TEST_F(AccessPortToolBarTest, editedAddressClearsDeviceDataAndClosesThePort)
{
    custom->setProperty(keys::KNX_SERIAL_NUMBER, std::vector<unsigned char>{1, 2, 3, 4, 5, 6});
    custom->setProperty(keys::KNX_MASK_VERSION, 0x091A);
    auto bar = makeBar(true);
    MultiAccessPortManager::instance()->open(customId);
    bar->addressEdit()->setText("192.168.7.8");
    bar->portSpinBox()->setValue(3671);
    bar->onCustomPortChanged();
    EXPECT_FALSE(custom->isOpen());
    EXPECT_FALSE(custom->hasProperty(keys::KNX_SERIAL_NUMBER));
    EXPECT_FALSE(custom->hasProperty(keys::KNX_MASK_VERSION));
    EXPECT_EQ(custom->getPropertyString(keys::TUNNELING_IP_ADDRESS), "192.168.7.8");
    EXPECT_EQ(custom->getProperty(keys::TUNNELING_SERVER_PORT).convert<int>(), 3671);
}

/// A failure of the tool bar's close test, of a type of its own: the
/// connector logs each kind once, and this test's kinds stay apart from
/// those of other tests.
struct ToolBarCloseFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The custom port is closed for a new address (the address edit finished;
// the bar disables the edit while a port is open, so only a caller of the
// slot itself finds the port open). A close that fails in a way no port
// reports is told as one that a port reports is (a warning), once per
// kind, as the connector's own log has it, and the program goes on: the
// port still takes the address.
TEST_F(AccessPortToolBarTest, customPortCloseFailingInAnyWayIsLoggedOncePerKindAndTheProgramGoesOn)
{
    custom->failClose([] { throw ToolBarCloseFailure("socket table corrupt"); });
    auto bar = makeBar(true);
    lumora::test::LogCapture barLog("mek.lumora.access.AccessPortToolBar");
    lumora::test::LogCapture connectorLog("lumora.connector.Connector");
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        custom->setProperty(keys::KNX_SERIAL_NUMBER, std::vector<unsigned char>{1, 2, 3, 4, 5, 6});
        MultiAccessPortManager::instance()->open(customId);
        ASSERT_TRUE(custom->isOpen());
        bar->addressEdit()->setText(QString("10.1.2.%1").arg(round));
        EXPECT_NO_THROW(bar->onCustomPortChanged());
        EXPECT_EQ(round, custom->closes());
        EXPECT_FALSE(custom->isOpen());
        EXPECT_FALSE(custom->hasProperty(keys::KNX_SERIAL_NUMBER)) << "the bar went on after the failure";
        EXPECT_EQ(custom->getPropertyString(keys::TUNNELING_IP_ADDRESS), QString("10.1.2.%1").arg(round).toStdString());
    }
    EXPECT_EQ(1u, barLog.count("Error in close of the custom port socket table corrupt"))
        << ::testing::PrintToString(barLog.texts());
    EXPECT_EQ(Poco::Message::PRIO_WARNING, barLog.priorityOf("Error in close of the custom port"));
    EXPECT_EQ(1u, connectorLog.count("error close socket table corrupt"))
        << ::testing::PrintToString(connectorLog.texts());
}

// The custom port's address is taken when its edit loses the keyboard, also
// when the person goes to another application. A custom port that cannot be
// made is told then, once the person is back: no window of the program has
// the keyboard meanwhile.
TEST_F(AccessPortToolBarTest, customPortErrorTakenAsTheWindowLosesTheKeyboardWaitsForTheReturn)
{
    MultiAccessPortManager::instance()->removeUserPorts();
    QSignalSpy scanned(MultiAccessPortManager::instance(), &MultiAccessPortManager::scanFinished);
    auto bar = makeBar(false);
    ASSERT_LT(bar->customPortId(), 0);
    bar->customAddressAction()->setVisible(true);
    bar->show();
    QApplication::setActiveWindow(bar.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get()));
    bar->addressEdit()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->addressEdit()->hasFocus(); }, 2000));
    QStringList seen;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            {
                seen << box->windowTitle() + "|" + box->text();
                box->done(QMessageBox::Ok);
            }
    });
    person.start(10);
    // The window system takes the keyboard from the bar's window.
    QWindowSystemInterface::handleWindowActivated(nullptr);
    QTest::qWait(200);
    EXPECT_EQ(QStringList(), seen) << "the box came while no window of the program had the keyboard";
    QWindowSystemInterface::handleWindowActivated(bar->windowHandle());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 5000)) << "the error was never told";
    EXPECT_EQ(QStringList{"Error|Was not able to create custom interface"}, seen);
    // The bar's first scan ends here, not in the next test.
    EXPECT_TRUE(QTest::qWaitFor([&] { return scanned.count() > 0; }, 30000));
}

// A person chooses the custom port, types its server's address and clicks
// Connect while the address still has the keyboard (a tool button takes no
// focus): the port opens with the typed address and stays open. The open
// port disables the address widgets; that takes the keyboard from the edit
// but finishes no edit of the person's, which would close the port again to
// take a new address.
TEST_F(AccessPortToolBarTest, connectRightAfterTypingTheAddressKeepsThePortOpen)
{
    QSignalSpy scanned(MultiAccessPortManager::instance(), &MultiAccessPortManager::scanFinished);
    auto bar = makeBar(true);
    bar->resize(1200, bar->sizeHint().height());
    bar->show();
    bar->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanned.count() > 0; }, 30000)) << "the first scan ends";
    ASSERT_EQ(bar->currentPortId(), customId);
    QWidget* connect = bar->widgetForAction(bar->connectAction());
    ASSERT_TRUE(connect);
    const int closesBefore = custom->closes();

    test::clickThroughWindow(*bar->addressEdit(), bar->addressEdit()->rect().center(), 1);
    test::pauseBetweenClicks(700);
    ASSERT_TRUE(bar->addressEdit()->hasFocus());
    QTest::keyClick(bar->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar character : QString("10.9.8.7"))
        QTest::keyClick(bar->windowHandle(), character.toLatin1());
    ASSERT_EQ("10.9.8.7", bar->addressEdit()->text());
    // Counted by the port itself: the manager tells of the open from the
    // port's notification thread, which a signal spy may not listen on.
    const int opensBefore = custom->opens();
    test::clickThroughWindow(*connect, connect->rect().center(), 1);
    test::pauseBetweenClicks(700);

    ASSERT_TRUE(QTest::qWaitFor([&] { return custom->opens() > opensBefore; }, 5000)) << "Connect did not open the port";
    QTest::qWait(300);  // a close that follows the open comes here
    EXPECT_TRUE(custom->isOpen()) << "the port closed again after Connect";
    EXPECT_EQ(closesBefore, custom->closes());
    EXPECT_EQ("10.9.8.7", custom->getPropertyString(keys::TUNNELING_IP_ADDRESS));
    EXPECT_FALSE(bar->addressEdit()->isEnabled());
}

/// A translator that knows one template and records what it was asked.
class TemplateTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        asked << QString("%1|%2").arg(context, source);
        if (QString(source) == "Tunnel %1 refused after %2 tries")
            return "Tunnel %1 nach %2 Versuchen abgelehnt";
        return QString();
    }

    mutable QStringList asked;
};

TEST(TranslateMessageTest, numbersSurviveTranslation)
{
    TemplateTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QString text = "Tunnel 12 refused after 7 tries";
    translateMessage(text, "LanguageTranslation");
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(text, "Tunnel 12 nach 7 Versuchen abgelehnt");
    EXPECT_TRUE(translator.asked.contains("LanguageTranslation|Tunnel %1 refused after %2 tries"));
    QString many = "1 2 3 4 5 6 7 8 9 10 11";
    translateMessage(many, "LanguageTranslation");
    EXPECT_EQ(many, "1 2 3 4 5 6 7 8 9 10 11");
}

} // namespace
} // namespace mek
