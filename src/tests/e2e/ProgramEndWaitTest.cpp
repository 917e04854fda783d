// The program's end waiting for a document, on the program as main builds it
// (the main window, its port bar connected to knxd in a network namespace
// of the test's own, simulated gateways as further tunnel clients of the
// same knxd). The first document is in a session, the second was read from
// a gateway and stopped (modified, no session), and is the one shown. The
// first's gateway goes; as the program begins to end that lost session (the
// bus shows its first command), the person presses Alt+F4, and 0.3 s later,
// while the end waits for the first document, goes on in the program:
//
//   CtrlF4     closes the document shown (the second) with Ctrl+F4
//   FileOpen   opens File > Open with the keyboard (Alt+F, O)
//
// The keys are real X key events (xdotool) on a display with a window
// manager, which reach the window the window system has active, and Alt+F4
// is the window manager's close: the test runs under Xvfb with openbox
// (src/tests/e2e/UnderWindowManager.sh) and is skipped elsewhere.
//
// What a person expects: the program shows that it waits, and what the
// person starts meanwhile does not run into the end (nothing opens); once
// the first document's session has ended, each document is asked once, in
// turn, one question at a time, each shown when it is asked; the answer is
// carried out (the second is saved), and only then does the program end.

#include "MainWindow.h"

#include "gateway/RemoteControl.h"
#include "link/LinkDialog.h"
#include "link/LinkDialogForm.h"
#include "ravo2/GatewayProperties.h"
#include "support/KnxdBusWatch.h"
#include "support/KnxdPortBar.h"
#include "support/KnxdServer.h"
#include "support/LinkFixture.h"
#include "support/Person.h"
#include "support/TunnelGateway.h"
#include "support/WindowSystemInput.h"

#include "core/MdiArea.h"
#include "lumora/access/connection/MultiAccessPortManager.h"
#include "widgets/KnxAddressSmallWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace {

using solvane::test::Person;
using solvane::test::postClick;
using solvane::test::TEST_KEEP_ALIVE_INTERVAL_MS;
using solvane::test::LOSS_NOTICE_WAIT_MS;
using solvane::test::xKey;

enum class Meanwhile
{
    CtrlF4,
    FileOpen,
};

std::string meanwhileName(Meanwhile meanwhile)
{
    return meanwhile == Meanwhile::CtrlF4 ? "CtrlF4" : "FileOpen";
}

void PrintTo(Meanwhile meanwhile, std::ostream* out)
{
    *out << meanwhileName(meanwhile);
}


class ProgramEndWait : public lumora::test::KnxdTest, public ::testing::WithParamInterface<Meanwhile>
{
protected:
    void SetUp() override
    {
        if (!solvane::test::underWindowManager())
            GTEST_SKIP() << "needs an X display with a window manager and xdotool (UnderWindowManager.sh)";
        KnxdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(files.isValid());
        busWatch = std::make_unique<lumora::test::KnxdBusWatch>(knxd().directory() + "/knx.sock");
        for (auto& gateway : gateways)
        {
            gateway = std::make_unique<ravo2::test::TunnelGateway>(knxd().serverAddress(), knxd().port());
            gateway->gateway().setRestartTime(std::chrono::milliseconds(100));
        }
        person = std::make_unique<Person>();
        window = solvane::test::startMainWindow(TEST_KEEP_ALIVE_INTERVAL_MS);
        ASSERT_TRUE(window);
        first = solvane::test::firstDocumentOnKnxd(*window, knxd(), netns());
        ASSERT_TRUE(first);
        ASSERT_NO_FATAL_FAILURE(solvane::test::startSession(*first, gateways[0]->address(), person->boxes));
        // The second document from the tool bar's New: read from its gateway,
        // then stopped by the person.
        postClick(solvane::test::toolButtonOf(window->newAction()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->mdiArea()->subWindowList().size() == 2; }, 5000));
        second = qobject_cast<LinkDialog*>(window->mdiArea()->subWindowList(QMdiArea::CreationOrder).back()->widget());
        ASSERT_TRUE(second);
        ASSERT_TRUE(QTest::qWaitFor([&] { return second->remoteControl()->isOpen(); }, 10000));
        ASSERT_NO_FATAL_FAILURE(solvane::test::startSession(*second, gateways[1]->address(), person->boxes));
        postClick(second->form().stopSession);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !second->remoteControl()->isRemoteMode() && !second->isStepRunning(); }, 20000));
        ASSERT_TRUE(first->isModified());
        ASSERT_TRUE(second->isModified());
        ASSERT_EQ(second.data(), window->activeSubWindowWidget()) << "the second document is not the one shown";

        person->owns = [this](QMessageBox* box) {
            const QString owner = ownerOf(box);
            // The document asked about is the one shown.
            if (box->text().startsWith("The document has been modified.")
                && shownDocument() != (owner == "first" ? first.data() : second.data()))
                notShown << owner;
            return owner;
        };
        // Discard for the first, Save for the second.
        person->chooses = [this](QMessageBox* box) -> QAbstractButton* {
            if (!box->text().startsWith("The document has been modified."))
                return nullptr;
            return box->button(ownerOf(box) == "second" ? QMessageBox::Save : QMessageBox::Discard);
        };
        person->savesAs = [this](QFileDialog* dialog) {
            savedAs << ownerOf(dialog);
            return files.filePath(ownerOf(dialog) + ".dvsolvane2");
        };
    }

    void TearDown() override
    {
        solvane::test::endProgramWindow(window, second ? second : first);
        person.reset();
        mek::MultiAccessPortManager::instance()->close();
        for (auto& gateway : gateways)
            gateway.reset();
        busWatch.reset();
        KnxdTest::TearDown();
    }


    /// The document shown: the current tab.
    QWidget* shownDocument() const
    {
        return window ? solvane::test::shownDocument(*window->mdiArea()) : nullptr;
    }


    QString ownerOf(QWidget* widget) const
    {
        for (QWidget* parent = widget; parent; parent = parent->parentWidget())
        {
            if (parent == first.data())
                return "first";
            if (parent == second.data())
                return "second";
            if (parent == window.data())
                return "window";
        }
        return QString();
    }

    int busMonitorOffTo(uint16_t address) const
    {
        return solvane::test::remoteCommandsTo(*busWatch, address, ravo2::command::BUS_MONITOR, ravo2::command::OFF);
    }


    QTemporaryDir files;
    std::unique_ptr<lumora::test::KnxdBusWatch> busWatch;
    std::unique_ptr<ravo2::test::TunnelGateway> gateways[2];
    std::unique_ptr<Person> person;
    QPointer<MainWindow> window;
    QPointer<LinkDialog> first;
    QPointer<LinkDialog> second;
    QStringList savedAs;
    QStringList notShown;
};

TEST_P(ProgramEndWait, nothingStartedWhileItWaitsRunsIntoTheEnd)
{
    const uint16_t firstAddress = gateways[0]->address();
    const int before = busMonitorOffTo(firstAddress);
    gateways[0].reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return busMonitorOffTo(firstAddress) > before; }, LOSS_NOTICE_WAIT_MS))
        << "the program did not begin to end the lost session";
    ASSERT_TRUE(first->isStepRunning() && first->isSessionGoing());

    // The main window is active, the second document in front, as the
    // person left it; Alt+F4, and 0.3 s later the key that goes on.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
    ASSERT_EQ(second.data(), shownDocument()) << "the second document is not the one shown";
    bool waitShown = false;
    const auto noteWait = [&] {
        waitShown = waitShown || (window && window->waitDialog() && window->waitDialog()->isVisible());
    };
    ASSERT_TRUE(xKey("alt+F4"));
    QTest::qWaitFor([&] { noteWait(); return false; }, 300);
    ASSERT_TRUE(window && window->isVisible()) << "the program ended under a running session's end";
    ASSERT_TRUE(first && first->isSessionGoing()) << "the first's session had ended before the person went on";
    if (GetParam() == Meanwhile::CtrlF4)
    {
        ASSERT_TRUE(xKey("ctrl+F4"));
    }
    else
    {
        ASSERT_TRUE(xKey("alt+f"));
        QTest::qWaitFor([&] { noteWait(); return false; }, 200);
        ASSERT_TRUE(xKey("o"));
    }

    // The program ends once every document was answered.
    bool fileDialogToOpen = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            noteWait();
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()
                    && dialog->acceptMode() == QFileDialog::AcceptOpen)
                    fileDialogToOpen = true;
            return !window || !window->isVisible();
        },
        60000))
        << "the program did not end: " << person->timeline.join("; ").toStdString();
    EXPECT_TRUE(waitShown) << "the program did not show that it waits";
    QGuiApplication::primaryScreen()->grabWindow(0).save(solvane::test::screenshotPath(
        QString("program-end-wait-%1.png").arg(QString::fromStdString(meanwhileName(GetParam())))));
    std::cout << "seen: " << person->timeline.join("; ").replace('\n', ' ').toStdString() << std::endl;

    EXPECT_EQ(1, person->mostBoxesAtOnce) << "two questions were open at once";
    EXPECT_EQ(QStringList({"first", "second"}), person->owners) << person->boxes.join("; ").toStdString();
    EXPECT_TRUE(notShown.isEmpty()) << "asked about a document not shown: " << notShown.join(", ").toStdString();
    EXPECT_FALSE(fileDialogToOpen) << "File > Open ran into the program's end";
    EXPECT_EQ(QStringList({"second"}), savedAs);
    EXPECT_GT(QFileInfo(files.filePath("second.dvsolvane2")).size(), 0) << "the second was not saved";
    EXPECT_FALSE(first) << "the first document was not closed";
    EXPECT_FALSE(second) << "the second document was not closed";
}

INSTANTIATE_TEST_SUITE_P(Meanwhile, ProgramEndWait, ::testing::Values(Meanwhile::CtrlF4, Meanwhile::FileOpen),
    [](const ::testing::TestParamInfo<Meanwhile>& info) { return meanwhileName(info.param); });

} // namespace
