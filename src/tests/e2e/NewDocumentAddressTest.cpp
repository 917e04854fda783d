// The gateway's address typed into a new link document straight after the
// tool bar's New, without a click into the field: the program as main builds
// it, connected through its port bar to knxd in a network namespace of the
// test's own, with the simulated gateway another tunnel client of the same
// knxd (its first, at 1.1.240). The click on New, the keys (among them
// keys the field refuses, and the Backspaces that mend them) and the click on
// Start reach the program as a window system delivers them (posted into its
// event queue), and so do a double-click beside a part's digits to retype
// it, and another window's coming to the front and closing between the keys,
// after which the focus comes back by itself to the part as the person left
// it; the checks read the widgets, the session and the gateway.

#include "MainWindow.h"

#include "gateway/RemoteControl.h"
#include "link/LinkDialog.h"
#include "link/LinkDialogForm.h"
#include "support/ClippedText.h"
#include "support/KnxdPortBar.h"
#include "support/KnxdServer.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"
#include "support/TunnelGateway.h"
#include "support/WindowSystemInput.h"

#include "core/MdiArea.h"
#include "lumora/access/connection/MultiAccessPortManager.h"
#include "widgets/KnxAddressSmallWidget.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using solvane::test::postClick;
using solvane::test::postKey;

struct TypedAddressCase
{
    std::string name;
    std::vector<Qt::Key> keys;
    int awayAfter = -1; ///< the keys typed before another window comes to the front and closes; -1: none
    int doubleClickAfter = -1; ///< the keys typed before a double-click just left of the device's digits; -1: none
};

void PrintTo(const TypedAddressCase& c, std::ostream* os) { *os << c.name; }

class NewDocumentAddress : public lumora::test::KnxdTest, public ::testing::WithParamInterface<TypedAddressCase>
{
protected:
    void SetUp() override
    {
        KnxdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The gateway connects first, so knxd gives it the first client address.
        gateway = std::make_unique<ravo2::test::TunnelGateway>(knxd().serverAddress(), knxd().port());
        window = solvane::test::startMainWindow(RemoteControl::KEEP_ALIVE_INTERVAL_MS);
        ASSERT_TRUE(window);
        solvane::test::connectPortBarToKnxd(*window, knxd(), netns());
        auto* first = qobject_cast<LinkDialog*>(window->mdiArea()->subWindowList().front()->widget());
        ASSERT_TRUE(first);
        ASSERT_TRUE(QTest::qWaitFor([&] { return first->remoteControl()->isOpen(); }, 10000));
    }

    void TearDown() override
    {
        solvane::test::endProgramWindow(window, document);
        ports()->close();
        gateway.reset();
        KnxdTest::TearDown();
    }

    static mek::MultiAccessPortManager* ports() { return mek::MultiAccessPortManager::instance(); }

    /// Delivers what was posted: true once the window system's queue is empty.
    static bool delivered() { return QTest::qWaitFor([] { return !solvane::test::windowSystemInputPending(); }, 5000); }

    /// Another window comes to the front and is closed, as the window
    /// system tells it; the window system then gives the front back to the
    /// program's window, whose focus comes back by itself.
    void leaveAndComeBack()
    {
        QWidget other;
        other.resize(300, 200);
        other.show();
        solvane::test::postActivation(&other);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }, 5000))
            << "the other window did not come to the front";
        solvane::test::postClose(&other);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !other.isVisible(); }, 5000)) << "the other window did not close";
        solvane::test::postActivation(window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 5000))
            << "the program's window did not come back to the front";
    }

    QString currentTabText() const
    {
        auto* tabs = window->mdiArea()->findChild<QTabBar*>();
        return tabs ? tabs->tabText(tabs->currentIndex()) : QString("(no tabs)");
    }

    std::unique_ptr<ravo2::test::TunnelGateway> gateway;
    QPointer<MainWindow> window;
    QPointer<LinkDialog> document;
};

TEST_P(NewDocumentAddress, typedWithoutAClickIsTheAddressStartReaches)
{
    ASSERT_EQ(0x11F0, gateway->address()) << "the gateway is not at 1.1.240";
    postClick(window->fileToolBar()->widgetForAction(window->newAction()));
    ASSERT_TRUE(delivered());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->mdiArea()->subWindowList().size() == 2; }, 5000))
        << "New made no document";
    document = qobject_cast<LinkDialog*>(window->mdiArea()->subWindowList(QMdiArea::CreationOrder).back()->widget());
    ASSERT_TRUE(document);
    mek::KnxAddressEdit* address = document->form().address->addressEdit();
    ASSERT_TRUE(address->isEnabled()) << "the new document is not on the open interface";
    ASSERT_EQ(0xFFFF, address->address()) << "a new document shows 15.15.255";
    ASSERT_TRUE(QTest::qWaitFor([&] { return address->part(1)->hasFocus(); }, 5000))
        << "the new document opens with the focus in the address";

    const TypedAddressCase& c = GetParam();
    for (std::size_t i = 0; i < c.keys.size(); ++i)
    {
        if (static_cast<int>(i) == c.awayAfter)
        {
            ASSERT_TRUE(delivered());
            leaveAndComeBack();
            if (HasFatalFailure())
                return;
        }
        if (static_cast<int>(i) == c.doubleClickAfter)
        {
            // Beside the digits: on the separator or the margin before the part.
            QLineEdit* device = address->part(3)->editor();
            const QPoint beside(-2, device->height() / 2);
            postClick(device, beside);
            postClick(device, beside);
        }
        postKey(window, c.keys[i]);
    }
    ASSERT_TRUE(delivered());
    const QStringList shown{address->part(1)->text(), address->part(2)->text(), address->part(3)->text()};
    EXPECT_EQ(QStringList({"1", "1", "240"}), shown);
    for (int n = 1; n <= 3; ++n)
    {
        EXPECT_FALSE(mek::test::showsRed(*address->part(n))) << "part " << n << " is marked as refused";
        EXPECT_EQ("", address->part(n)->toolTip().toStdString()) << "part " << n;
    }
    EXPECT_EQ(QString("Solvane_1-1-240"), currentTabText());
    EXPECT_EQ(0x11F0, document->remoteControl()->individualAddress())
        << std::hex << "0x" << document->remoteControl()->individualAddress();

    // Start reaches the gateway at the address typed, and the session enters remote mode.
    mek::test::ModalDriver boxes;
    postClick(document->form().startSession);
    EXPECT_TRUE(QTest::qWaitFor([&] { return document->remoteControl()->isRemoteMode(); }, 20000))
        << boxes.seen().join("; ").toStdString();
    EXPECT_TRUE(gateway->gateway().status().remoteMode);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !document->isStepRunning() && !document->progressDialog(); }, 20000));
    EXPECT_EQ(QStringList(), boxes.seen());
}

INSTANTIATE_TEST_SUITE_P(Keys, NewDocumentAddress,
    ::testing::Values(TypedAddressCase{"PartByPartWithTab",
                          {Qt::Key_1, Qt::Key_Tab, Qt::Key_1, Qt::Key_Tab, Qt::Key_2, Qt::Key_4, Qt::Key_0}},
        TypedAddressCase{"InOneGoWithFullStops",
            {Qt::Key_1, Qt::Key_Period, Qt::Key_1, Qt::Key_Period, Qt::Key_2, Qt::Key_4, Qt::Key_0}},
        // The device's 2 typed, another window in front and gone, then 40.
        TypedAddressCase{"AnotherWindowBeforeTheLastDigits",
            {Qt::Key_1, Qt::Key_Tab, Qt::Key_1, Qt::Key_Tab, Qt::Key_2, Qt::Key_4, Qt::Key_0}, 5},
        // Away before the first key: the first part still shows 15 selected.
        TypedAddressCase{"AnotherWindowBeforeTheFirstKey",
            {Qt::Key_1, Qt::Key_Tab, Qt::Key_1, Qt::Key_Tab, Qt::Key_2, Qt::Key_4, Qt::Key_0}, 0},
        // The last 0 of 300 is refused and two Backspaces take the 30 away
        // digit by digit; 250 typed, then a double-click beside it selects it
        // for the 241 that is mended to 240.
        TypedAddressCase{"MendedWithBackspacesAndADoubleClickBesideTheDevice",
            {Qt::Key_1, Qt::Key_Tab, Qt::Key_1, Qt::Key_Tab, Qt::Key_3, Qt::Key_0, Qt::Key_0, Qt::Key_Backspace,
                Qt::Key_Backspace, Qt::Key_2, Qt::Key_5, Qt::Key_0, Qt::Key_2, Qt::Key_4, Qt::Key_1, Qt::Key_Backspace,
                Qt::Key_0},
            -1, 12}),
    [](const ::testing::TestParamInfo<TypedAddressCase>& info) { return info.param.name; });

} // namespace
