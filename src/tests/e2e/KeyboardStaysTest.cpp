// The keyboard stays where the person is. The program as main builds it, its
// port bar connected to knxd in a network namespace of the test's own, a
// simulated gateway as a further tunnel client of the same knxd, and another
// application on the same display (support/OtherApplication). The person
// sets the program working, switches to the other application and types
// there; meanwhile the program's work ends by itself:
//
//   WriteEnds       a Write: its "Writing ..." dialog goes when the write
//                   (with the gateway's restart) has ended
//   LossTold        a session: the gateway goes, and "The remote connection
//                   was terminated" is to be told
//   FailedStartBox  a Start with an address no device has: its "did not
//                   respond" box, and the end of the Start
//   FailedReadStop  a Start whose read of the configuration finds the
//                   gateway silent: its "did not respond" box, and the Stop
//                   that follows, which keeps the document busy (its busy
//                   dialog) while the gateway stays silent
//   ConflictEditor  a Start into a document whose links differ from the
//                   gateway's: the conflict editor at the read's end
//   BaseIdOpens     the Base ID dialog, whose preparing step reads the ID
//                   base from the gateway (held a moment): the dialog at
//                   the step's end
//
// What a person expects: the program takes no keyboard from the other
// application by itself. The X server's active window stays the other
// application's, and every key typed there arrives there. A box the program
// has to show (or a dialog it opens by itself) waits until the person comes back, its window marked as
// wanting attention meanwhile; then it shows in front and takes the answer.
// The person comes back with a click on the program's window where they
// left it, on Start: that click brings the box, as a click behind an open
// box would, and starts nothing behind it.
//
// Only a real display with a window manager shows it: the test runs under
// Xvfb with openbox (src/tests/e2e/UnderWindowManager.sh), the person's
// keys and clicks are real X input (XTest), and the active window is the X
// server's. Elsewhere it is skipped.

#include "MainWindow.h"

#include "gateway/RemoteControl.h"
#include "link/ConfigureBaseID.h"
#include "link/ConflictEditorDialog.h"
#include "link/LinkDialog.h"
#include "link/LinkDialogForm.h"
#include "link/LinkModel.h"
#include "ravo2/GatewayProperties.h"
#include "support/KnxdPortBar.h"
#include "support/KnxdServer.h"
#include "support/LinkFixture.h"
#include "support/OtherApplication.h"
#include "support/Person.h"
#include "support/TunnelGateway.h"
#include "support/WindowSystemInput.h"

#include "core/MdiArea.h"
#include "lumora/access/connection/MultiAccessPortManager.h"
#include "widgets/KnxAddressSmallWidget.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRect>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace {

using solvane::test::isMarkedForAttentionOnX;
using solvane::test::isProgramActiveOnX;
using solvane::test::LOSS_NOTICE_WAIT_MS;
using solvane::test::OtherApplication;
using solvane::test::Person;
using solvane::test::TEST_KEEP_ALIVE_INTERVAL_MS;
using solvane::test::xActiveWindow;
using solvane::test::xClick;
using solvane::test::xClickAt;
using solvane::test::xKey;

enum class Work
{
    WriteEnds,
    LossTold,
    FailedStartBox,
    FailedReadStop,
    ConflictEditor,
    BaseIdOpens,
};

std::string workName(Work work)
{
    switch (work)
    {
    case Work::WriteEnds:
        return "WriteEnds";
    case Work::LossTold:
        return "LossTold";
    case Work::FailedStartBox:
        return "FailedStartBox";
    case Work::FailedReadStop:
        return "FailedReadStop";
    case Work::ConflictEditor:
        return "ConflictEditor";
    case Work::BaseIdOpens:
        return "BaseIdOpens";
    }
    return "?";
}

void PrintTo(Work work, std::ostream* out)
{
    *out << workName(work);
}

/// The box the program has to show at the end of the work (a part of its
/// text, or the title of the dialog it opens); empty for none.
QString boxOf(Work work)
{
    switch (work)
    {
    case Work::LossTold:
        return "The remote connection was terminated";
    case Work::FailedStartBox:
    case Work::FailedReadStop:
        return "did not respond";
    case Work::ConflictEditor:
        return "Conflict Editor Dialog";
    case Work::BaseIdOpens:
        return "Base ID";
    case Work::WriteEnds:
        break;
    }
    return QString();
}

/// The dialog the program opens by itself at the end of the work (not a
/// message box), shown; else null.
QDialog* dialogShown(Work work)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        if (!widget->isVisible())
            continue;
        if (auto* editor = qobject_cast<ConflictEditorDialog*>(widget); editor && work == Work::ConflictEditor)
            return editor;
        if (auto* baseId = qobject_cast<ConfigureBaseID*>(widget); baseId && work == Work::BaseIdOpens)
            return baseId;
    }
    return nullptr;
}

/// The button that answers or closes it: the editor's OK, the dialog's Close.
QPushButton* closeButtonOf(QDialog* dialog)
{
    return dialog->findChild<QPushButton*>(qobject_cast<ConflictEditorDialog*>(dialog) ? "buttonClose" : "close");
}

class KeyboardStays : public lumora::test::KnxdTest, public ::testing::WithParamInterface<Work>
{
protected:
    void SetUp() override
    {
        if (!OtherApplication::isAvailable())
            GTEST_SKIP() << "needs an X display with a window manager, xdotool and xev (UnderWindowManager.sh)";
        KnxdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gateway = std::make_unique<ravo2::test::TunnelGateway>(knxd().serverAddress(), knxd().port());
        person = std::make_unique<Person>();
        // The boxes the person answers by hand, through the X server.
        person->held << "The remote connection was terminated" << "did not respond";
        window = solvane::test::startMainWindow(TEST_KEEP_ALIVE_INTERVAL_MS);
        ASSERT_TRUE(window);
        document = solvane::test::firstDocumentOnKnxd(*window, knxd(), netns());
        ASSERT_TRUE(document);
        ASSERT_TRUE(other.start()) << "the other application did not come";
        // The person works in the program.
        ASSERT_NO_FATAL_FAILURE(backToProgram());
        QObject::connect(&look, &QTimer::timeout, [this] { lookAway(); });
    }

    void TearDown() override
    {
        look.stop();
        other.stop();
        solvane::test::endProgramWindow(window, document);
        person.reset();
        mek::MultiAccessPortManager::instance()->close();
        gateway.reset();
        KnxdTest::TearDown();
    }

    /// The person clicks on the main window's title bar, as one goes back to
    /// a window, and it becomes active.
    void backToProgram()
    {
        const QPoint point = solvane::test::titleBarPoint(window);
        ASSERT_TRUE(xClickAt(point));
        ASSERT_NO_FATAL_FAILURE(waitUntilBack(point));
    }

    /// The person clicks on the document's Start button, where they left the
    /// program. Their click does not stop the program: it goes on taking
    /// events while the X server takes the click, as it does for a person's.
    void backToProgramOnStart()
    {
        QWidget* start = document->form().startSession;
        const QPoint point = start->mapToGlobal(start->rect().center());
        QProcess click;
        click.start("xdotool", {"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return click.state() == QProcess::NotRunning; }, 10000));
        ASSERT_EQ(click.exitCode(), 0);
        ASSERT_NO_FATAL_FAILURE(waitUntilBack(point));
    }

    void waitUntilBack(const QPoint& point)
    {
        ASSERT_TRUE(QTest::qWaitFor([] { return isProgramActiveOnX(); }, 5000))
            << "the program did not become active on the person's click at " << point.x() << "," << point.y()
            << "; active: 0x" << std::hex << xActiveWindow() << ", the other application's: 0x" << other.window();
    }

    /// Once the person is in the other application: a window of the program
    /// that the X server has active took the keyboard; a box that showed
    /// showed unseen. A box runs an event loop of its own, in which the
    /// test's waits stand still: once it is noted (or came before the person
    /// had left), the person answers it and the test fails, but goes on.
    void lookAway()
    {
        away = away || other.isActive();
        const QString what = away ? solvane::test::activeProgramWindowName() : QString();
        if (!what.isEmpty() && !taken.contains(what))
            taken << what;
        if (boxShown())
            (away ? shownAway : early) = true;
        if (!taken.isEmpty() || shownAway || early)
        {
            person->held.clear();
            // A dialog that came unseen runs an event loop the test waits
            // in: it is sent away (the test has failed).
            if (QDialog* dialog = dialogShown(GetParam()))
                dialog->reject();
        }
    }

    /// The case's box (or dialog) while it shows; for a case without one, any box.
    QWidget* boxShown() const
    {
        if (QDialog* dialog = dialogShown(GetParam()))
            return dialog;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()
                && box->text().contains(boxOf(GetParam())))
                return box;
        return nullptr;
    }

    /// The step's progress dialog with label is in front: the X server has
    /// it active (the person's click opened it; it takes the keyboard).
    bool progressInFront(const QString& label) const
    {
        QProgressDialog* dialog = document->progressDialog();
        return dialog && dialog->isVisible() && dialog->labelText() == label
            && QApplication::activeWindow() == dialog && isProgramActiveOnX();
    }

    /// Sets the program working as the case says, up to the moment the
    /// person leaves it.
    void beginWork()
    {
        switch (GetParam())
        {
        case Work::WriteEnds:
        {
            ASSERT_NO_FATAL_FAILURE(solvane::test::startSession(*document, gateway->address(), person->boxes));
            LinkModel* model = document->linkModel();
            ASSERT_TRUE(model->setData(model->index(0, 8), QVariantList{0x05, 0x11, 0x22, 0x33}, Qt::EditRole));
            ASSERT_TRUE(QTest::qWaitFor([&] { return document->form().write->isEnabled(); }, 5000));
            // Write, and Yes to its question (the person's usual answer).
            ASSERT_TRUE(xClick(document->form().write));
            ASSERT_TRUE(QTest::qWaitFor([&] { return progressInFront("Writing ..."); }, 10000))
                << person->timeline.join("; ").toStdString();
            break;
        }
        case Work::LossTold:
            ASSERT_NO_FATAL_FAILURE(solvane::test::startSession(*document, gateway->address(), person->boxes));
            break;
        case Work::FailedStartBox:
            // A device nobody has: 1.1.241.
            document->form().address->setAddress(0x11F1);
            ASSERT_TRUE(xClick(document->form().startSession));
            ASSERT_TRUE(QTest::qWaitFor([&] { return progressInFront("Starting Session"); }, 10000))
                << person->timeline.join("; ").toStdString();
            break;
        case Work::FailedReadStop:
        {
            // The gateway answers the check of the device, then neither the
            // read of its name nor the end of the remote mode.
            using namespace ravo2;
            ravo2::test::GatewayFault silent;
            silent.times = -1;
            silent.propertyId = property::DEVICE_NAME;
            gateway->gateway().injectFault(silent);
            silent.propertyId = property::REMOTE_COMMAND;
            silent.data = {command::REMOTE_MODE, command::LEAVE};
            gateway->gateway().injectFault(silent);
            document->form().address->setAddress(gateway->address());
            ASSERT_TRUE(xClick(document->form().startSession));
            ASSERT_TRUE(QTest::qWaitFor([&] { return progressInFront("Reading Configuration..."); }, 10000))
                << person->timeline.join("; ").toStdString();
            break;
        }
        case Work::ConflictEditor:
        {
            // Read and stopped; then the document's links differ from the
            // gateway's, as a file of another day's would.
            ASSERT_NO_FATAL_FAILURE(solvane::test::startSession(*document, gateway->address(), person->boxes));
            ASSERT_TRUE(xClick(document->form().stopSession));
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !document->remoteControl()->isRemoteMode() && !document->isStepRunning(); }, 20000));
            document->remoteControl()->model(1)->channel(0)->setLink(2, {0x05, 0x11, 0x22, 0x33});
            // The gateway holds its first answer a moment: the person sees
            // the Start's dialog and leaves while it reads.
            ravo2::test::GatewayFault hold;
            hold.kind = ravo2::test::GatewayFault::HOLD;
            hold.objectIndex = ravo2::property::DEVICE_OBJECT_INDEX;
            hold.propertyId = ravo2::property::PID_SERIAL_NUMBER;
            hold.holdMs = 900;
            gateway->gateway().injectFault(hold);
            ASSERT_TRUE(xClick(document->form().startSession));
            ASSERT_TRUE(QTest::qWaitFor([&] { return progressInFront("Starting Session"); }, 10000))
                << person->timeline.join("; ").toStdString();
            break;
        }
        case Work::BaseIdOpens:
        {
            // The ID base is read as the dialog opens (not known yet): the
            // gateway holds its answer a moment, while the person leaves.
            ASSERT_NO_FATAL_FAILURE(solvane::test::startSession(*document, gateway->address(), person->boxes));
            document->remoteControl()->model(0)->setIdBase({});
            ravo2::test::GatewayFault hold;
            hold.kind = ravo2::test::GatewayFault::HOLD;
            hold.propertyId = ravo2::property::ID_BASE;
            hold.holdMs = 900;
            gateway->gateway().injectFault(hold);
            ASSERT_TRUE(xClick(document->form().configureBaseID));
            break;
        }
        }
    }

    /// Waits until the program's work has ended by itself, while the person is
    /// away; false when it did not.
    bool workEnded()
    {
        switch (GetParam())
        {
        case Work::WriteEnds:
            return QTest::qWaitFor(
                [&] { return !taken.isEmpty() || (!document->isStepRunning() && !document->progressDialog()); },
                30000);
        case Work::LossTold:
            gateway.reset();
            return QTest::qWaitFor(
                [&] { return !taken.isEmpty() || shownAway || isMarkedForAttentionOnX(window->winId()); },
                LOSS_NOTICE_WAIT_MS);
        case Work::FailedStartBox:
        case Work::ConflictEditor:
        case Work::BaseIdOpens:
            return QTest::qWaitFor(
                [&] { return !taken.isEmpty() || shownAway || isMarkedForAttentionOnX(window->winId()); }, 30000);
        case Work::FailedReadStop:
        {
            // The box waits, and the Stop that follows waits for the silent
            // gateway (longer than the busy dialog's delay) while the person
            // types on.
            if (!QTest::qWaitFor(
                    [&] { return !taken.isEmpty() || shownAway || isMarkedForAttentionOnX(window->winId()); }, 30000))
                return false;
            QElapsedTimer stop;
            stop.start();
            while (taken.isEmpty() && document->isStepRunning() && stop.elapsed() < 20000)
                if (!other.type("."))
                    return false;
            return !taken.isEmpty() || !document->isStepRunning();
        }
        }
        return false;
    }

    std::unique_ptr<ravo2::test::TunnelGateway> gateway;
    std::unique_ptr<Person> person;
    QPointer<MainWindow> window;
    QPointer<LinkDialog> document;
    OtherApplication other;
    QTimer look;
    bool away = false;
    QStringList taken;
    bool shownAway = false;
    bool early = false;
};

TEST_P(KeyboardStays, theProgramTakesNoKeyboardFromAnotherApplication)
{
    ASSERT_NO_FATAL_FAILURE(beginWork());

    // The person switches to the other application and types there.
    look.start(20);
    ASSERT_TRUE(other.activate()) << "the other application did not become active";
    ASSERT_TRUE(other.type("meanwhile"));
    ASSERT_TRUE(other.waitForTyped("meanwhile")) << "typed: " << other.typed().toStdString();

    ASSERT_TRUE(workEnded()) << "the program's work did not end: " << person->timeline.join("; ").toStdString();
    ASSERT_FALSE(early) << "the box came before the person had left the program";
    // The person goes on typing there, for a while after the end.
    EXPECT_TRUE(other.type("and after it has ended"));
    EXPECT_TRUE(other.waitForTyped("and after it has ended"))
        << "keys typed for the other application went elsewhere; it received: " << other.typed().toStdString();
    lookAway();
    look.stop();
    ASSERT_TRUE(taken.isEmpty()) << "the program took the keyboard: " << taken.join(", ").toStdString();
    EXPECT_TRUE(other.isActive()) << "the other application is no longer active";
    // The document is still the one in front: what acts on it stays
    // enabled while the person is elsewhere.
    QAction* saveAs = nullptr;
    for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == "Save &As...")
            saveAs = action;
    ASSERT_TRUE(saveAs);
    EXPECT_TRUE(saveAs->isEnabled()) << "Save As is off while the document is open";
    const QString box = boxOf(GetParam());
    if (box.isEmpty())
        return;
    ASSERT_FALSE(shownAway) << "the box showed while the person was in the other application";
    EXPECT_TRUE(isMarkedForAttentionOnX(window->winId())) << "the program does not ask for the person's attention";

    // The person comes back with a click on Start: the box shows in front
    // and takes the answer, and the click started nothing. The box runs an
    // event loop of its own: the person, who looks from a timer, answers it
    // with Return once it has the keyboard, and notes a Start's dialog or
    // another box meanwhile (which they answer too).
    bool answered = false;
    QPointer<QWidget> answeredBox;
    QStringList behind;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QProgressDialog* progress = document->progressDialog();
        if (progress && progress->isVisible() && progress->labelText() == "Starting Session"
            && !behind.contains("a Start"))
            behind << "a Start";
        QWidget* front = dialogShown(GetParam());
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<QMessageBox*>(widget); shown && shown->isVisible())
                front = shown;
        if (!front || front == answeredBox || QApplication::activeWindow() != front || !isProgramActiveOnX())
            return;
        auto* shownBox = qobject_cast<QMessageBox*>(front);
        const QString text = shownBox ? shownBox->text() : front->windowTitle();
        if (answered)
            behind << QString("another box \"%1\"").arg(text);
        else if (shownBox && !text.contains(box))
            return;
        answered = true;
        answeredBox = front;
        if (shownBox)
            EXPECT_TRUE(xKey("Return"));
        else
            EXPECT_TRUE(xClick(closeButtonOf(static_cast<QDialog*>(front))));
    });
    answer.start(20);
    ASSERT_NO_FATAL_FAILURE(backToProgramOnStart());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered && !boxShown(); }, 10000))
        << "the box did not come in front once the person was back, or did not take the answer: "
        << person->timeline.join("; ").toStdString();
    // What the click would have started shows within moments: a Start's
    // dialog at once.
    QTest::qWaitFor([&] { return !behind.isEmpty(); }, 2000);
    EXPECT_TRUE(behind.isEmpty()) << "the click that brought the person back ran behind the box: "
                                  << behind.join(", ").toStdString();
    // Whatever it started ends before the test does, its boxes answered.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            return !document->isStepRunning() && std::none_of(windows.begin(), windows.end(), [](QWidget* w) {
                return qobject_cast<QMessageBox*>(w) && w->isVisible();
            });
        },
        30000));
    answer.stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isMarkedForAttentionOnX(window->winId()); }, 5000))
        << "the program still asks for attention";
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyboardStays,
    ::testing::Values(Work::WriteEnds, Work::LossTold, Work::FailedStartBox, Work::FailedReadStop,
        Work::ConflictEditor, Work::BaseIdOpens),
    [](const ::testing::TestParamInfo<Work>& info) { return workName(info.param); });

} // namespace
