/*
 * Drives the program's main window in a test against a knxd server. startMainWindow gives a window
 * with one document, firstDocumentOnKnxd connects it through the port bar, startSession then
 * brings that document into remote mode, and endProgramWindow takes everything down. Each step
 * waits for its result by running the event loop with a time limit, and the set-up steps report a
 * gtest failure when the limit passes.
 */
#include "support/KnxdPortBar.h"

#include "MainWindow.h"
#include "link/LinkDialog.h"
#include "support/KnxdServer.h"
#include "support/KnxdBusWatch.h"
#include "ravo2/GatewayProperties.h"
#include "support/NetworkNamespace.h"
#include "support/WindowSystemInput.h"
#include "gateway/RemoteControl.h"
#include "link/SessionStepRunner.h"
#include "link/LinkDialogForm.h"
#include "widgets/KnxAddressSmallWidget.h"

#include "lumora/access/connection/AccessPortToolBar.h"
#include "lumora/access/connection/MultiAccessPortManager.h"
#include "core/MdiArea.h"
#include "widgets/IPv4Edit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QProgressDialog>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolButton>
#include <QTest>
#include <QComboBox>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace solvane {
namespace test {

MainWindow* startMainWindow(int keepAliveIntervalMs)
{
    mek::MultiAccessPortManager* ports = mek::MultiAccessPortManager::instance();
    // The spy exists before the window does, so a scan that ends while the window is still
    // starting is counted too.
    QSignalSpy scanned(ports, &mek::MultiAccessPortManager::scanFinished);
    auto* window = new MainWindow(nullptr, keepAliveIntervalMs);
    window->move(0, 0);
    window->resize(1100, 700);
    window->show();
    // The chain stops at the first wait that fails. The comma expression asks for activation only
    // once the window is exposed, then yields the result of the wait for it.
    const bool started = QTest::qWaitForWindowExposed(window)
        && (QApplication::setActiveWindow(window), QTest::qWaitForWindowActive(window))
        && QTest::qWaitFor([&] { return window->mdiArea()->subWindowList().size() == 1; }, 5000)
        // The port bar scans once after start.
        && QTest::qWaitFor([&] { return scanned.count() > 0 && !ports->isScanning(); }, 20000);
    EXPECT_TRUE(started) << "the main window did not come up active with one document and its scan ended";
    if (started)
        return window;
    // A window that did not start is deleted here; one that is returned belongs to the caller.
    delete window;
    return nullptr;
}

// Only triggers the connect action and does not wait for the port to open; firstDocumentOnKnxd
// does that.
void connectPortBarToKnxd(MainWindow& window, const lumora::test::KnxdServer& knxd,
    const lumora::test::NetworkNamespace& ns)
{
    mek::AccessPortToolBar* bar = window.portToolBar();
    bar->portTypeCombo()->setCurrentIndex(bar->portTypeCombo()->findData("knx.ip.tunneling"));
    bar->portCombo()->setCurrentIndex(bar->portCombo()->findText("Custom tunneling port"));
    bar->addressEdit()->setText(QString::fromStdString(knxd.serverAddress()));
    bar->portSpinBox()->setValue(knxd.port());
    ns.keepOnlyServerAddress();
    bar->onCustomPortChanged();
    bar->connectAction()->trigger();
}

LinkDialog* firstDocumentOnKnxd(MainWindow& window, const lumora::test::KnxdServer& knxd,
    const lumora::test::NetworkNamespace& ns)
{
    const QList<QMdiSubWindow*> documents = window.mdiArea()->subWindowList();
    auto* document = documents.isEmpty() ? nullptr : qobject_cast<LinkDialog*>(documents.front()->widget());
    if (!document)
    {
        ADD_FAILURE() << "the window has no link document";
        return nullptr;
    }
    connectPortBarToKnxd(window, knxd, ns);
    if (!QTest::qWaitFor([&] { return document->remoteControl()->isOpen(); }, 10000))
    {
        ADD_FAILURE() << "the document's remote control did not open on knxd's port";
        return nullptr;
    }
    return document;
}

QWidget* toolButtonOf(QAction* action)
{
    // An action's associated widgets can also be menus and tool bars, so the cast keeps only the
    // buttons, and a hidden one is passed over because it cannot be clicked.
    for (QWidget* widget : action->associatedWidgets())
        if (qobject_cast<QToolButton*>(widget) && widget->isVisible())
            return widget;
    return nullptr;
}

void startSession(LinkDialog& document, uint16_t address, const QStringList& boxesSeen)
{
    document.form().address->setAddress(address);
    // The click is only queued here; the wait below runs the event loop that delivers it.
    postClick(document.form().startSession);
    // A failed ASSERT leaves this function only, so the caller has to check for the failure
    // itself. boxesSeen is read after the wait, so boxes that the caller's list gained meanwhile
    // are in the message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return document.remoteControl()->isRemoteMode(); }, 20000))
        << boxesSeen.join("; ").toStdString();
    // The operation's end too: what the Start's end does after its last
    // step (the document modified by the read) may wait for its turn.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !document.isStepRunning() && !document.progressDialog()
                && !SessionStepRunner::of(*document.remoteControl()).isOperationInProgress();
        },
        20000));
}

int remoteCommandsTo(const lumora::test::KnxdBusWatch& watch, uint16_t address, uint8_t command, uint8_t parameter)
{
    using namespace ravo2;
    int sent = 0;
    for (const lumora::test::KnxdBusWatch::Telegram& telegram : watch.telegrams())
    {
        const std::vector<uint8_t> data = telegram.data();
        // A group address can have the same 16-bit value as a device's address, hence the test of
        // group. The size is tested before the four bytes are read, so a shorter telegram is
        // skipped. With telegrams for parameters 1, 1 and 2, a call with parameter 1 returns 2.
        if (!telegram.group && telegram.destination == address && telegram.apci() == 0x2C7 && data.size() >= 4
            && data[0] == property::OBJECT_INDEX && data[1] == property::REMOTE_COMMAND && data[2] == command
            && data[3] == parameter)
            ++sent;
    }
    return sent;
}

QWidget* shownDocument(const QMdiArea& area)
{
    auto* tabs = area.findChild<QTabBar*>();
    if (!tabs || tabs->currentIndex() < 0)
        return area.activeSubWindow() ? area.activeSubWindow()->widget() : nullptr;
    // The tabs follow the sub-windows' creation order unless moved.
    const QList<QMdiSubWindow*> windows = area.subWindowList(QMdiArea::CreationOrder);
    // value() gives null for an index past the end of the list, where at() would fail.
    QMdiSubWindow* window = windows.value(tabs->currentIndex());
    return window ? window->widget() : nullptr;
}

void endProgramWindow(const QPointer<MainWindow>& window, const QPointer<LinkDialog>& document)
{
    // Both pointers are guarded because the waits below run the event loop, in which the window or
    // the document may be deleted.
    if (!window)
        return;
    // Open dialogs are rejected before the wait, as a step that waits for an answer could not end
    // otherwise. Progress dialogs are left alone.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            if (dialog->isVisible() && !qobject_cast<QProgressDialog*>(dialog))
                dialog->done(QDialog::Rejected);
    (void)QTest::qWaitFor([&] { return !document || !document->isStepRunning(); }, 20000);
    // As the program ends: the ports close while the window is whole.
    mek::MultiAccessPortManager::instance()->close();
    (void)QTest::qWaitFor([&] { return !document || !document->isStepRunning(); }, 20000);
    // The waits' results are dropped, so the window is deleted even if a step outlasts them. If it
    // is already gone, data() is null and the delete does nothing.
    delete window.data();
}

} // namespace test
} // namespace solvane
