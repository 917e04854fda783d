// The session matrix's boxes at a step's end, with a second document whose
// box is open, on the program as main builds it (the main window, its port
// bar connected to knxd in a network namespace of the test's own, two
// simulated gateways as further tunnel clients of the same knxd). The
// second document is in a session with its gateway; the gateway refuses a
// keep-alive, and the program tells the loss: "The remote connection was
// terminated", which the person reads. While that box is open, the first
// document's step (with its own gateway) ends with a box:
//
//   ReadLearn_FoundDevice_Yes          Read Learn finds the gateway in
//                                      programming mode: switch its LED off?
//   Start_NewerDeviceType_No           the file was made for an older device
//                                      type: stop the read? No, read on
//   Start_IncompatibleDeviceType_Ok    the file does not fit the device: Error
//   Start_DifferingLinks_EditorOk      the file's links differ: the conflict
//                                      editor, OK (take the device's)
//   Start_DifferingSecureDevices_Overwrite
//                                      the file's secure devices differ:
//                                      Overwrite with the device's
//   Display_Opens_Close                the learn-mode display opens at its
//                                      preparing step's end: Close
//   BaseId_Opens_Close                 the Base ID dialog likewise: Close
//
// The person starts Start before the box comes: its gateway holds its first
// answer until the loss has been told (the keep-alive refused at once), and
// the step ends under the box. Read Learn and the session's dialogs ask
// nothing of the gateway that it could hold: they are started from the
// program's side while the box is open (a click past the box), and end
// under it too.
//
// What a person expects: one box at a time. The step's box waits until the
// loss has been answered, then comes, and its answer acts as it would have.
// The session's dialogs are no boxes, but open no more over one: they too
// wait until the loss has been answered.

#include "MainWindow.h"

#include "gateway/RemoteControl.h"
#include "link/ConfigureBaseID.h"
#include "link/ConflictEditorDialog.h"
#include "link/Display.h"
#include "link/LinkDialog.h"
#include "link/LinkDialogForm.h"
#include "ravo2/GatewayFamily.h"
#include "ravo2/GatewayProperties.h"
#include "support/KnxdPortBar.h"
#include "support/KnxdServer.h"
#include "support/LinkFixture.h"
#include "support/TunnelGateway.h"
#include "support/WindowSystemInput.h"

#include "core/BoxQueue.h"
#include "core/MdiArea.h"
#include "lumora/access/connection/MultiAccessPortManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <Poco/Timer.h>

#include <gtest/gtest.h>

namespace {

using solvane::test::TEST_KEEP_ALIVE_INTERVAL_MS;

enum class Step
{
    ReadLearn,
    Start,
    Display,  // the learn-mode display
    BaseId,  // the Base ID dialog
};

/// How the first document differs from its gateway before the step.
enum class Differs
{
    Nothing,
    OlderTypesFile,  // made for an older device type
    NewerTypesFile,  // made for a newer device type
    Links,
    SecureDevices,
};

struct StepEndBoxCase
{
    const char* name;
    Step step;
    Differs differs;
    const char* box;  // a part of the box's text, or the dialog: "Conflict Editor", "Display", "Base ID"
    const char* answer;  // the text of the button the person clicks
};

void PrintTo(const StepEndBoxCase& c, std::ostream* out)
{
    *out << c.name;
}

const char* const LOSS = "The remote connection was terminated";
/// The longest the first's gateway holds an answer (below the services' time-out).
constexpr int HOLD_MS = 900;

class SessionMatrixStepEndBox : public lumora::test::KnxdTest, public ::testing::WithParamInterface<StepEndBoxCase>
{
protected:
    void SetUp() override
    {
        KnxdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (auto& gateway : gateways)
        {
            gateway = std::make_unique<ravo2::test::TunnelGateway>(knxd().serverAddress(), knxd().port());
            gateway->gateway().setRestartTime(std::chrono::milliseconds(100));
        }
        window = solvane::test::startMainWindow(TEST_KEEP_ALIVE_INTERVAL_MS);
        ASSERT_TRUE(window);
        first = solvane::test::firstDocumentOnKnxd(*window, knxd(), netns());
        ASSERT_TRUE(first);
        ASSERT_NO_FATAL_FAILURE(prepareTheFirst());
        // The second document from the tool bar's New, in a session with a
        // gateway of its own.
        solvane::test::postClick(solvane::test::toolButtonOf(window->newAction()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->mdiArea()->subWindowList().size() == 2; }, 5000));
        second = qobject_cast<LinkDialog*>(window->mdiArea()->subWindowList(QMdiArea::CreationOrder).back()->widget());
        ASSERT_TRUE(second);
        ASSERT_TRUE(QTest::qWaitFor([&] { return second->remoteControl()->isOpen(); }, 10000));
        ASSERT_NO_FATAL_FAILURE(solvane::test::startSession(*second, gateways[1]->address(), seen));
        seen.clear();
        watchTheBoxes();
    }

    void TearDown() override
    {
        look.stop();
        solvane::test::endProgramWindow(window, first);
        mek::MultiAccessPortManager::instance()->close();
        for (auto& gateway : gateways)
            gateway.reset();
        KnxdTest::TearDown();
    }

    ravo2::test::GatewaySimulator& firstGateway() { return gateways[0]->gateway(); }

    /// The first document, read from its gateway and stopped, then made to
    /// differ from it as the case says (a file of another gateway, say).
    void prepareTheFirst()
    {
        const StepEndBoxCase c = GetParam();
        if (c.step == Step::ReadLearn)
        {
            firstGateway().configure([](ravo2::test::GatewayState& state) { state.programmingMode = true; });
            return;
        }
        ASSERT_NO_FATAL_FAILURE(solvane::test::startSession(*first, gateways[0]->address(), seen));
        if (c.step != Step::Start)
            return;
        solvane::test::postClick(first->form().stopSession);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !first->remoteControl()->isRemoteMode() && !first->isStepRunning(); }, 20000));
        const DeviceModel::Ptr reference = first->remoteControl()->model(1);
        ASSERT_TRUE(reference);
        const auto& ids = ravo2::family::APPLICATION_IDS;
        const std::size_t own = ravo2::family::FIRST_SECURITY_CAPABLE_APPLICATION;
        switch (c.differs)
        {
        case Differs::Nothing:
            break;
        case Differs::OlderTypesFile:
        case Differs::NewerTypesFile:
            // Made for another device: another serial number and type.
            reference->setSerialNumber({0x01, 0xB4, 0x99, 0x99, 0x99, 0x99});
            reference->setAppId(ids[c.differs == Differs::OlderTypesFile ? own - 1 : own + 1]);
            break;
        case Differs::Links:
            reference->channel(0)->setLink(2, CHANGED_LINK);
            break;
        case Differs::SecureDevices:
        {
            std::vector<SecureDeviceData::Ptr> devices = reference->secureDevices();
            ASSERT_FALSE(devices.empty());
            devices.pop_back();
            reference->setSecureDevices(devices);
            break;
        }
        }
    }

    /// The button that starts the case's step past the loss's box; null for
    /// a Start (started before the box comes).
    QAbstractButton* startedPastTheBox() const
    {
        switch (GetParam().step)
        {
        case Step::ReadLearn:
            return first->form().addressRead;
        case Step::Display:
            return first->form().remoteControl;
        case Step::BaseId:
            return first->form().configureBaseID;
        case Step::Start:
            break;
        }
        return nullptr;
    }

    /// The person in front of the program, looking every 10 ms (also inside
    /// the boxes' own event loops): notes every box and the conflict editor
    /// once and the most open at once, and answers each, the loss once the
    /// first document's step has ended. Meanwhile the second's session is
    /// lost once the first's step runs (Read Learn: at once), and the
    /// gateway's held answer goes once the loss is open. A box may be open
    /// behind the first's window-modal progress dialog, which then is the
    /// modal window in front: every open box is looked at.
    void watchTheBoxes()
    {
        QObject::connect(&look, &QTimer::timeout, [this] {
            QList<QWidget*> open;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if ((qobject_cast<QMessageBox*>(widget) || qobject_cast<ConflictEditorDialog*>(widget)
                        || qobject_cast<Display*>(widget) || qobject_cast<ConfigureBaseID*>(widget))
                    && widget->isVisible())
                    open << widget;
            mostAtOnce = std::max(mostAtOnce, static_cast<int>(open.size()));
            if (!lost && (GetParam().step != Step::Start || firstGateway().holding()))
                loseTheSecond();
            for (QWidget* widget : open)
                answer(widget);
        });
        look.start(10);
    }

    void answer(QWidget* widget)
    {
        if (answered.contains(widget))
            return;
        auto* box = qobject_cast<QMessageBox*>(widget);
        auto* editor = qobject_cast<ConflictEditorDialog*>(widget);
        const QString text = box ? box->text()
            : editor             ? QString("Conflict Editor")
            : qobject_cast<Display*>(widget) ? QString("Display")
                                             : QString("Base ID");
        if (!seenBoxes.contains(widget))
        {
            seenBoxes << widget;
            seen << text;
        }
        if (text == LOSS)
        {
            if (startedPastTheBox() && !readLearnStarted)
            {
                readLearnStarted = true;
                startedPastTheBox()->click();
                return;
            }
            if (firstGateway().holding())
            {
                heldUntilTheLoss = true;
                firstGateway().releaseHeld();
            }
            if (first->isStepRunning())
                return;
            stepEndedUnderTheLoss = true;
            waitedForTheLoss = mek::BoxQueue::isWaiting();
        }
        QAbstractButton* button = editor ? editor->findChild<QPushButton*>("buttonClose")
            : box                        ? nullptr
            : widget->findChild<QPushButton*>(qobject_cast<Display*>(widget) ? "pushClose" : "close");
        for (QAbstractButton* candidate : box ? box->buttons() : QList<QAbstractButton*>())
            if (candidate->text().remove('&') == (text == LOSS ? "OK" : GetParam().answer))
                button = candidate;
        if (!button)
            return;
        // The session's dialogs read the gateway as they open, busy: a
        // click then is refused, as for a person, who clicks once the read
        // has ended.
        auto* display = qobject_cast<Display*>(widget);
        auto* baseId = qobject_cast<ConfigureBaseID*>(widget);
        if ((display && display->isStepRunning()) || (baseId && baseId->isStepRunning()))
            return;
        answered << widget;
        solvane::test::postClick(button);
    }

    /// The second's gateway refuses its next keep-alive, which goes at once:
    /// the session is lost, and the program tells it after its teardown.
    void loseTheSecond()
    {
        lost = true;
        ravo2::test::GatewayFault refusal;
        refusal.kind = ravo2::test::GatewayFault::REFUSE;
        refusal.propertyId = ravo2::property::REMOTE_COMMAND;
        refusal.data = {ravo2::command::REMOTE_MODE, ravo2::command::KEEP_ALIVE};
        gateways[1]->gateway().injectFault(refusal);
        const std::shared_ptr<RemoteControl> session = second->remoteControl();
        std::thread keepAlive([session] {
            Poco::Timer timer;
            session->keepAlive(timer);
        });
        keepAlive.join();
    }

    /// Whether the step's answer did what it does.
    bool answerActed()
    {
        const DeviceModel::Ptr reference = first->remoteControl()->model(1);
        if (GetParam().step == Step::Display || GetParam().step == Step::BaseId)
            return seen.size() >= 2 && answered.size() >= 2;
        switch (GetParam().differs)
        {
        case Differs::Nothing:
            return !firstGateway().state().programmingMode;
        case Differs::OlderTypesFile:
            return first->remoteControl()->isRemoteMode();
        case Differs::NewerTypesFile:
            return !first->remoteControl()->isRemoteMode() && !first->progressDialog();
        case Differs::Links:
            return reference && reference->channel(0)->link(2) != CHANGED_LINK;
        case Differs::SecureDevices:
            return first->remoteControl()->isRemoteMode() && !first->remoteControl()->secureDevicesDiffer();
        }
        return false;
    }

    const solvane::test::Bytes CHANGED_LINK = {0x05, 0x11, 0x22, 0x33};
    std::unique_ptr<ravo2::test::TunnelGateway> gateways[2];
    QPointer<MainWindow> window;
    QPointer<LinkDialog> first;
    QPointer<LinkDialog> second;
    QTimer look;
    bool lost = false;
    bool readLearnStarted = false;
    bool heldUntilTheLoss = false;
    bool stepEndedUnderTheLoss = false;
    bool waitedForTheLoss = false;
    int mostAtOnce = 0;
    QStringList seen;
    QList<QPointer<QWidget>> seenBoxes;
    QList<QPointer<QWidget>> answered;
};

TEST_P(SessionMatrixStepEndBox, waitsForTheOtherDocumentsBoxAndItsAnswerActs)
{
    const StepEndBoxCase c = GetParam();
    if (c.step == Step::Start)
    {
        // The gateway holds its answer to the first read until the loss has
        // been told (at most HOLD_MS; the services wait longer).
        ravo2::test::GatewayFault hold;
        hold.kind = ravo2::test::GatewayFault::HOLD;
        hold.objectIndex = ravo2::property::DEVICE_OBJECT_INDEX;
        hold.propertyId = ravo2::property::PID_SERIAL_NUMBER;
        hold.holdMs = HOLD_MS;
        firstGateway().injectFault(hold);
        // The person goes to the first document's tab and clicks Start.
        window->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(first->parentWidget()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return first->form().startSession->isVisible(); }, 5000));
        solvane::test::postClick(first->form().startSession);
    }

    // The loss told, the first's step ended while it was read, then the
    // step's box answered.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return stepEndedUnderTheLoss && seen.size() >= 2 && !mek::BoxQueue::isWaiting()
                && !QApplication::activeModalWidget() && !first->isStepRunning() && answerActed();
        },
        40000))
        << "the step's box did not come or its answer did not act: " << seen.join("; ").toStdString();
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        solvane::test::screenshotPath(QString("session-matrix-step-end-box-%1.png").arg(c.name)));
    std::cout << "seen: " << seen.join("; ").replace('\n', ' ').toStdString() << std::endl;
    EXPECT_TRUE(stepEndedUnderTheLoss) << "the loss was not told, or the step did not end under it";
    if (c.step == Step::Start)
    {
        EXPECT_TRUE(heldUntilTheLoss) << "the loss was not told within the gateway's hold";
    }
    EXPECT_EQ(1, mostAtOnce) << "the step's box came over the loss";
    EXPECT_TRUE(waitedForTheLoss) << "the step's box did not wait for its turn";
    ASSERT_EQ(2, seen.size()) << seen.join("; ").toStdString();
    EXPECT_EQ(LOSS, seen[0]);
    EXPECT_TRUE(seen[1].contains(c.box)) << seen[1].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Boxes, SessionMatrixStepEndBox,
    ::testing::Values(
        StepEndBoxCase{"ReadLearn_FoundDevice_Yes", Step::ReadLearn, Differs::Nothing,
            "Found device in programming mode", "Yes"},
        StepEndBoxCase{"Start_NewerDeviceType_No", Step::Start, Differs::OlderTypesFile,
            "created for another Solvane device type!", "No"},
        StepEndBoxCase{"Start_IncompatibleDeviceType_Ok", Step::Start, Differs::NewerTypesFile,
            "It is not compatible with the remote device!", "OK"},
        StepEndBoxCase{"Start_DifferingLinks_EditorOk", Step::Start, Differs::Links, "Conflict Editor", "OK"},
        StepEndBoxCase{"Start_DifferingSecureDevices_Overwrite", Step::Start, Differs::SecureDevices,
            "Secure Device Data conflict(s)", "Overwrite"},
        StepEndBoxCase{"Display_Opens_Close", Step::Display, Differs::Nothing, "Display", "Close"},
        StepEndBoxCase{"BaseId_Opens_Close", Step::BaseId, Differs::Nothing, "Base ID", "Close"}),
    [](const ::testing::TestParamInfo<StepEndBoxCase>& info) { return std::string(info.param.name); });

} // namespace
