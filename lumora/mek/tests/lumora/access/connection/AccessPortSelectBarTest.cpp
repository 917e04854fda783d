#include "lumora/access/connection/AccessPortSelectBar.h"

#include "core/MekConstants.h"
#include "lumora/access/connection/AccessPortButtonBar.h"
#include "lumora/access/connection/MultiAccessPortManager.h"
#include "support/FakeAccessPort.h"
#include "support/ModalDriver.h"
#include "support/WindowClicks.h"

#include "support/Eventually.h"
#include "support/LogCapture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <Poco/Exception.h>

#include <boost/signals2/connection.hpp>

#include <functional>
#include <stdexcept>

namespace mek {
namespace {

using test::FakeAccessPort;

/// Selectors over user ports of the process-wide manager.
class AccessPortSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override { manager()->removeUserPorts(); }
    void TearDown() override
    {
        manager()->close();
        manager()->removeUserPorts();
    }

    static MultiAccessPortManager* manager() { return MultiAccessPortManager::instance(); }

    int add(const std::string& description)
    {
        auto port = std::make_shared<FakeAccessPort>(description);
        ports.push_back(port);
        return manager()->addUserPort(port);
    }

    static QStringList checkedTexts(AccessPortSelectHolder& holder)
    {
        QStringList texts;
        for (QAction* action : holder.actionGroup()->actions())
            if (action->isChecked())
                texts << action->text();
        return texts;
    }

    static QStringList texts(AccessPortSelectHolder& holder)
    {
        QStringList result;
        for (QAction* action : holder.actionGroup()->actions())
            result << (action->isSeparator() ? QString("|") : action->text());
        return result;
    }

    std::vector<FakeAccessPort::Ptr> ports;
};

TEST_F(AccessPortSelectorTest, autoSelectChecksEveryListedPort)
{
    AccessPortSelectHolder holder;
    add("A");
    add("B");
    EXPECT_EQ(checkedTexts(holder), (QStringList{"A", "B"}));
    EXPECT_EQ(holder.multiAccessPort()->ports().size(), 2u);
    holder.deselectAll();
    EXPECT_TRUE(checkedTexts(holder).isEmpty());
    EXPECT_TRUE(holder.multiAccessPort()->ports().empty());
    holder.selectAll();
    EXPECT_EQ(holder.multiAccessPort()->ports().size(), 2u);
}

TEST_F(AccessPortSelectorTest, exclusiveModeKeepsTheLastChosenPortAcrossRebuilds)
{
    AccessPortSelectHolder holder;
    add("A");
    const int b = add("B");
    holder.setExclusive(true, false);
    EXPECT_EQ(checkedTexts(holder), QStringList{"A"});
    for (QAction* action : holder.actionGroup()->actions())
        if (action->text() == "B")
            action->setChecked(true);
    EXPECT_EQ(checkedTexts(holder), QStringList{"B"});
    add("C");
    EXPECT_EQ(checkedTexts(holder), QStringList{"B"});
    ASSERT_EQ(holder.multiAccessPort()->ports().size(), 1u);
    EXPECT_EQ(holder.multiAccessPort()->ports().begin()->first, b);
    holder.selectAll();
    EXPECT_EQ(checkedTexts(holder), QStringList{"B"});
    manager()->removeUserPort(b);
    EXPECT_EQ(checkedTexts(holder), QStringList{"A"});
}

TEST_F(AccessPortSelectorTest, blacklistedPortsAreNeverListed)
{
    AccessPortSelectHolder holder;
    add("A");
    ports.back()->setProperty(PORT_BLACKLIST_KEY, true);
    add("B");
    EXPECT_EQ(texts(holder), QStringList{"B"});
}

TEST_F(AccessPortSelectorTest, openPortsOnlyListsOpenPortsAndChangedCarriesLowestOpenPort)
{
    AccessPortSelectHolder holder;
    const int a = add("A");
    const int b = add("B");
    holder.setExclusive(false, true);
    EXPECT_TRUE(texts(holder).isEmpty());
    manager()->open(b);
    holder.onOpened(b, true);
    EXPECT_EQ(texts(holder), QStringList{"B"});
    manager()->open(a);
    QList<ConnectorPtr> changed;
    QObject::connect(&holder, QOverload<ConnectorPtr>::of(&AccessPortSelectHolder::changed),
        [&](ConnectorPtr port) { changed << port; });
    holder.onOpened(a, true);
    EXPECT_EQ(texts(holder), (QStringList{"A", "B"}));
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last(), ports[0]);
}

TEST_F(AccessPortSelectorTest, openPortIsBoldOutsideOpenPortsOnlyMode)
{
    AccessPortSelectHolder holder;
    const int a = add("A");
    manager()->open(a);
    holder.onOpened(a, true);
    EXPECT_TRUE(holder.actionGroup()->actions().first()->font().bold());
    manager()->close(a);
    holder.onOpened(a, false);
    EXPECT_FALSE(holder.actionGroup()->actions().first()->font().bold());
}

TEST_F(AccessPortSelectorTest, buttonMenuAndSharedBar)
{
    add("A");
    add("B");
    AccessPortSelectButton button;
    AccessPortSelectBar bar;
    EXPECT_EQ(button.menu()->actions().size(), 4 + 2);
    EXPECT_EQ(button.menu()->actions().at(0)->text(), "Auto select");
    bar.setHolder(button.holder());
    ASSERT_EQ(bar.toolBar()->actions().size(), 2);
    QWidget* first = bar.toolBar()->widgetForAction(bar.toolBar()->actions().at(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName(), "captureAccessPortButton_");
    EXPECT_EQ(first->property("isOpen").toBool(), false);
    button.setExclusive(true, false);
    EXPECT_EQ(button.menu()->actions().size(), 2);
    EXPECT_EQ(bar.toolBar()->actions().at(0)->isChecked(), true);
    EXPECT_EQ(bar.toolBar()->actions().at(1)->isChecked(), false);
    bar.resize(300, 40);
    test::saveScreenshot(&bar, "AccessPortSelectBar");
    bar.setHolder(nullptr);
}

/// A style that fails the first polish after it was armed, so that showing a
/// port's new state in its button fails once.
class FailingPolishStyle : public QProxyStyle
{
public:
    void polish(QWidget* widget) override
    {
        if (armed)
        {
            armed = false;
            throw std::runtime_error("no polish");
        }
        QProxyStyle::polish(widget);
    }
    using QProxyStyle::polish;

    bool armed = false;
};

// A wait cursor that someone else set (a running port scan's) outlives a
// port's state that the bar cannot show: the bar reports the failure and
// touches no cursor, as it set none.
TEST_F(AccessPortSelectorTest, barFailingToShowAnOpenedPortLeavesTheCursorThatSomeoneElseSet)
{
    const int a = add("A");
    FailingPolishStyle style;
    AccessPortSelectButton button;
    AccessPortSelectBar bar;
    bar.setHolder(button.holder());
    QWidget* portButton = bar.toolBar()->widgetForAction(bar.toolBar()->actions().at(0));
    ASSERT_TRUE(portButton);
    portButton->setStyle(&style);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    style.armed = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    manager()->open(a);
    // Checked, not asserted: the cursors and the style are put back below either way.
    EXPECT_TRUE(QTest::qWaitFor([&driver] { return driver.answered() > 0; }, 5000)) << "no box told of the failure";
    const bool otherCursorKept = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    portButton->setStyle(nullptr);
    bar.setHolder(nullptr);
    EXPECT_EQ(driver.seen(), QStringList{"Exception|no polish"});
    EXPECT_TRUE(otherCursorKept) << "the other cursor was taken away";
}

TEST_F(AccessPortSelectorTest, buttonBarOpensAndClosesByButton)
{
    const int a = add("A");
    add("B");
    ports.back()->setProperty(PORT_BLACKLIST_KEY, true);
    AccessPortButtonBar bar;
    ASSERT_EQ(bar.portActions().size(), 1u);
    QAction* action = bar.portActions().at(a);
    EXPECT_EQ(action->statusTip(), "Interface: A");
    action->trigger();
    EXPECT_TRUE(manager()->isOpen(a));
    action->trigger();
    EXPECT_FALSE(manager()->isOpen(a));
    ports[0]->failOpen("no tunnel");
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    action->trigger();
    EXPECT_EQ(driver.seen(), QStringList{"KNX Interface|I/O error: no tunnel"});
    EXPECT_FALSE(action->isChecked());
    bar.resize(300, 40);
    test::saveScreenshot(&bar, "AccessPortButtonBar");
}

// After a failed open the bar closes the port without a word, as the box
// said enough; a port it cannot close (the list lost it while the box was
// open) still leaves its trace in the log.
TEST_F(AccessPortSelectorTest, buttonBarLogsAPortItCannotCloseAfterAFailedOpen)
{
    const int a = add("A");
    ports[0]->failOpen("no tunnel");
    AccessPortButtonBar bar;
    QAction* action = bar.portActions().at(a);
    lumora::test::LogCapture log("mek.lumora.access.AccessPortToolBar");
    test::ModalDriver driver;
    driver.then([a](QWidget* box) {
        manager()->removeUserPort(a);
        static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    action->trigger();
    EXPECT_EQ(driver.seen(), QStringList{"KNX Interface|I/O error: no tunnel"});
    EXPECT_EQ(1u, log.count("Closing port " + std::to_string(a) + " failed: Exception: Unable to get access port"))
        << ::testing::PrintToString(log.texts());
}

/// A failure of the button bar's close test, of a type of its own: the
/// connector logs each kind once, and this test's kinds stay apart from
/// those of other tests.
struct ButtonBarCloseFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Switching a port off whose close fails: the failure of a kind no port
// reports is told as one a port reports is, in a box; the program goes on,
// the button shows the port closed, and the connector's log has the failure
// once per kind (one a port reports, each time).
struct OffFailureCase
{
    const char* name;
    std::function<void()> raise;
    const char* box;
    std::string logged;
    std::size_t loggedTimes;  // after two failing switches
};

void PrintTo(const OffFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class ButtonBarOffFailureTest : public AccessPortSelectorTest, public ::testing::WithParamInterface<OffFailureCase>
{
};

TEST_P(ButtonBarOffFailureTest, isToldInABoxAndTheProgramGoesOn)
{
    const int a = add("A");
    // The port tells of its events from its notification thread, as ports
    // do in the program: the bar learns of them queued, a moment after the
    // click.
    ports[0]->failClose(GetParam().raise);
    AccessPortButtonBar bar;
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QAction* action = bar.portActions().at(a);
    QWidget* button = bar.widgetForAction(action);
    ASSERT_TRUE(button);
    lumora::test::LogCapture log("lumora.connector.Connector");
    test::ModalDriver driver;
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        test::clickThroughWindow(*button, button->rect().center(), 1);
        test::pauseBetweenClicks(700);
        ASSERT_TRUE(manager()->isOpen(a));
        ASSERT_TRUE(QTest::qWaitFor([&] { return action->isChecked(); }, 5000)) << "the button shows the port open";
        driver.thenPress(QMessageBox::Ok);
        EXPECT_NO_THROW(test::clickThroughWindow(*button, button->rect().center(), 1));
        test::pauseBetweenClicks(700);
        EXPECT_EQ(round, ports[0]->closes());
        EXPECT_FALSE(manager()->isOpen(a));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !action->isChecked(); }, 5000)) << "the button shows the port closed";
    }
    EXPECT_EQ(driver.seen(), (QStringList{GetParam().box, GetParam().box}));
    EXPECT_EQ(GetParam().loggedTimes, log.count(GetParam().logged)) << ::testing::PrintToString(log.texts());
    EXPECT_EQ(Poco::Message::PRIO_ERROR, log.priorityOf(GetParam().logged));
}

INSTANTIATE_TEST_SUITE_P(Failures, ButtonBarOffFailureTest,
    ::testing::Values(
        OffFailureCase{"AsPortsReport", [] { throw Poco::IOException("tunnel refused"); },
            "KNX Interface|I/O error: tunnel refused", "error close I/O error: tunnel refused", 2},
        OffFailureCase{"StandardException", [] { throw ButtonBarCloseFailure("socket table corrupt"); },
            "KNX Interface|socket table corrupt", "error close socket table corrupt", 1},
        OffFailureCase{"AnythingElse", [] { throw 7; }, "KNX Interface|Unknown Exception",
            "error close unknown exception", 1}),
    [](const ::testing::TestParamInfo<OffFailureCase>& info) { return std::string(info.param.name); });

// The port tells of its open from its notification thread: that word may
// reach the bar after the person has switched the port off again, with a
// close that failed and so told nothing more. The button shows the port as
// it is then: closed.
TEST_F(AccessPortSelectorTest, buttonBarShowsThePortAsItIsWhenItsOpenIsToldLate)
{
    const int a = add("A");
    ports[0]->failClose([] { throw Poco::IOException("tunnel refused"); });
    // The word of the open waits on the port's notification thread, before
    // the manager hears it, until the close has been handled.
    lumora::test::Gate toldLate;
    const boost::signals2::scoped_connection holdsTheOpen = ports[0]->getEventSignal().connect(
        [&toldLate](unsigned long event) {
            if (event == lumora::connector::Connector::EVENT_OPENED)
                toldLate.wait();
        },
        boost::signals2::at_front);
    AccessPortButtonBar bar;
    QAction* action = bar.portActions().at(a);
    // Heard on the GUI thread (queued to the bar's thread), after the bar's
    // own slot, which was connected first.
    bool opened = false;
    QObject::connect(manager(), QOverload<int>::of(&MultiAccessPortManager::opened), &bar, [&opened] { opened = true; });
    action->trigger();
    ASSERT_TRUE(manager()->isOpen(a));
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    action->trigger();
    ASSERT_EQ(driver.seen(), QStringList{"KNX Interface|I/O error: tunnel refused"});
    ASSERT_FALSE(manager()->isOpen(a));
    EXPECT_FALSE(action->isChecked());
    toldLate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened; }, 5000)) << "the open was never told";
    QCoreApplication::processEvents();
    EXPECT_FALSE(action->isChecked()) << "the button shows the port open";
}

TEST_F(AccessPortSelectorTest, buttonBarReportsAScanRequestWhileOneRuns)
{
    // The pool's only thread is held: the scan stays queued, so it is still
    // running when the button is pressed again.
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->waitForDone();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    lumora::test::Gate gate;
    QtConcurrent::run(pool, [&gate] { gate.wait(); });
    const std::shared_ptr<void> release(nullptr, [&](void*) {
        gate.open();
        pool->waitForDone();
        pool->setMaxThreadCount(threads);
    });
    AccessPortButtonBar bar;
    bar.leadingAction()->trigger();
    ASSERT_TRUE(manager()->isScanning());
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    EXPECT_NO_THROW(bar.leadingAction()->trigger());
    EXPECT_EQ(driver.seen(), QStringList{"KNX Interface Scan|Illegal state: A scan is already running"});
    gate.open();
    EXPECT_TRUE(QTest::qWaitFor([] { return !manager()->isScanning(); }, 30000));
    QCoreApplication::processEvents();  // the scan's take-over
}

} // namespace
} // namespace mek
