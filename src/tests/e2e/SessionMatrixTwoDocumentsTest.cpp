// The session matrix with a second document: the program ended while two
// link documents are open, on the program as main builds it (the main
// window, its port bar connected to knxd in a network namespace of the
// test's own, two simulated gateways as further tunnel clients of the same
// knxd). The second document's gateway goes, the program notices it with the
// session's keep-alive and begins to end the lost session itself; just then
// (the bus shows its first command) the person ends the program.
//
//   the first document     idle and modified (its session stopped by the
//   (rows)                 person, the second then talks to the same
//                          gateway); in a live session with a gateway of its
//                          own; losing its session too (both gateways go)
//   the end (columns)      File > Exit; the window system's close of the main
//                          window; Ctrl+F4 on the second document and at once
//                          the window system's close of the main window
//   the answer             Discard or Save on every save question; Cancel on
//                          the first document's question (the others
//                          Discard), or on the second's
//
// The person reads the first save question until the program has ended the
// second's lost session, as a person who takes a moment does. In every
// cell: no crash; every document has heard that the program ends before any
// is asked (and that it stays, after a Cancel); the save questions come one at a time, in creation order,
// each once, and no box about a loss comes to a person who is leaving; the
// program ends unless the person cancelled; Cancel ends the exit, leaves the
// remaining documents as they were, and the loss of the second document's
// session is told then, once.
//
// Not every combination is a cell: every way of ending meets every row with
// Discard (the crash, the box over the question and the forgotten exit were
// each seen on one of them); Save adds the file dialog's own event loop and
// Cancel the exit given up, each once per row on a way of its own. Cancel on
// the first question is left out where the first document is losing its
// session too (the order of the two losses then told says nothing of the
// exit) and after Ctrl+F4 (the second document's own close then goes on),
// but for one cell: both losses held back when the person cancels at the
// first question are told then, one at a time.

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
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <chrono>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using solvane::test::Person;
using solvane::test::postClick;
using solvane::test::TEST_KEEP_ALIVE_INTERVAL_MS;
using solvane::test::LOSS_NOTICE_WAIT_MS;
using solvane::test::postClose;
using solvane::test::postKey;

enum class FirstDocument
{
    IdleModified,
    LiveSession,
    LosingSession,
};

enum class Ending
{
    FileExit,
    WindowSystemCloseMain,
    CtrlF4ThenWindowSystemCloseMain,
};

enum class Answer
{
    Discard,
    Save,
    CancelFirst,
    CancelSecond,
};

struct TwoDocumentCell
{
    FirstDocument first;
    Ending ending;
    Answer answer;
};

std::string cellName(const TwoDocumentCell& cell)
{
    static const char* const firsts[] = {"IdleModified", "LiveSession", "LosingSession"};
    static const char* const endings[] = {"FileExit", "WindowSystemCloseMain", "CtrlF4ThenWindowSystemCloseMain"};
    static const char* const answers[] = {"Discard", "Save", "CancelFirst", "CancelSecond"};
    return std::string(firsts[static_cast<int>(cell.first)]) + "_" + endings[static_cast<int>(cell.ending)] + "_"
        + answers[static_cast<int>(cell.answer)];
}

void PrintTo(const TwoDocumentCell& cell, std::ostream* out)
{
    *out << cellName(cell);
}

std::vector<TwoDocumentCell> allCells()
{
    std::vector<TwoDocumentCell> cells;
    for (const FirstDocument first :
        {FirstDocument::IdleModified, FirstDocument::LiveSession, FirstDocument::LosingSession})
        for (const Ending ending :
            {Ending::FileExit, Ending::WindowSystemCloseMain, Ending::CtrlF4ThenWindowSystemCloseMain})
            cells.push_back({first, ending, Answer::Discard});
    cells.push_back({FirstDocument::IdleModified, Ending::CtrlF4ThenWindowSystemCloseMain, Answer::Save});
    cells.push_back({FirstDocument::LiveSession, Ending::WindowSystemCloseMain, Answer::Save});
    cells.push_back({FirstDocument::LosingSession, Ending::FileExit, Answer::Save});
    cells.push_back({FirstDocument::IdleModified, Ending::WindowSystemCloseMain, Answer::CancelFirst});
    cells.push_back({FirstDocument::LiveSession, Ending::FileExit, Answer::CancelFirst});
    cells.push_back({FirstDocument::IdleModified, Ending::FileExit, Answer::CancelSecond});
    cells.push_back({FirstDocument::LiveSession, Ending::CtrlF4ThenWindowSystemCloseMain, Answer::CancelSecond});
    cells.push_back({FirstDocument::LosingSession, Ending::WindowSystemCloseMain, Answer::CancelSecond});
    // Both losses held back when the person cancels: told one at a time.
    cells.push_back({FirstDocument::LosingSession, Ending::WindowSystemCloseMain, Answer::CancelFirst});
    return cells;
}

/// The objects of watched that a close reached, in the order the closes
/// came (each once), seen before the object handles the close.
class CloseOrder : public QObject
{
public:
    explicit CloseOrder(std::vector<std::pair<QPointer<QObject>, QString>> watched) : _watched(std::move(watched))
    {
        qApp->installEventFilter(this);
    }

    const QStringList& closed() const { return _closed; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        for (const auto& watched : _watched)
            if (watched.first == receiver && !_closed.contains(watched.second))
                _closed << watched.second;
        return false;
    }

private:
    std::vector<std::pair<QPointer<QObject>, QString>> _watched;
    QStringList _closed;
};


class SessionMatrixTwoDocuments : public lumora::test::KnxdTest,
                                  public ::testing::WithParamInterface<TwoDocumentCell>
{
protected:
    void SetUp() override
    {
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
        addresses = {gateways[0]->address(), gateways[1]->address()};
        person = std::make_unique<Person>();
        window = solvane::test::startMainWindow(TEST_KEEP_ALIVE_INTERVAL_MS);
        ASSERT_TRUE(window);
        first = solvane::test::firstDocumentOnKnxd(*window, knxd(), netns());
        ASSERT_TRUE(first);
        ASSERT_NO_FATAL_FAILURE(solvane::test::startSession(*first, addresses[0], person->boxes));
        if (GetParam().first == FirstDocument::IdleModified)
        {
            // The person's Stop: the document stays, modified, without a session.
            postClick(first->form().stopSession);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !first->remoteControl()->isRemoteMode() && !first->isStepRunning(); }, 20000));
        }
        ASSERT_TRUE(first->isModified());
        // A second document from the tool bar's New, attached to the open port.
        postClick(solvane::test::toolButtonOf(window->newAction()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->mdiArea()->subWindowList().size() == 2; }, 5000));
        second = qobject_cast<LinkDialog*>(window->mdiArea()->subWindowList(QMdiArea::CreationOrder).back()->widget());
        ASSERT_TRUE(second);
        ASSERT_TRUE(QTest::qWaitFor([&] { return second->remoteControl()->isOpen(); }, 10000));
        ASSERT_NO_FATAL_FAILURE(solvane::test::startSession(*second, addresses[secondGateway()], person->boxes));
        ASSERT_TRUE(second->isModified());
        person->owns = [this](QMessageBox* box) {
            // Every document has heard that the program ends before any is asked.
            if (isSaveQuestion(box))
                for (LinkDialog* document : {first.data(), second.data()})
                    if (document && !document->isProgramEnding())
                        notHeard << ownerOf(document) + " when the " + ownerOf(box) + " was asked";
            // The document a box is about is the one shown: two documents
            // of one gateway bear one name.
            QWidget* shown = window ? solvane::test::shownDocument(*window->mdiArea()) : nullptr;
            if (ownerOf(box) != ownerOf(shown))
                notShown << ownerOf(box) + " asked while " + (shown ? ownerOf(shown) : QString("none")) + " was shown";
            return ownerOf(box);
        };
        // The first question is read until the second's lost session has
        // been ended by the program.
        person->waitsWith = [this](QMessageBox* box) {
            return ownerOf(box) == "first" && isSaveQuestion(box) && second && second->remoteControl()->isRemoteMode();
        };
        person->chooses = [this](QMessageBox* box) { return choose(box); };
        person->savesAs = [this](QFileDialog* dialog) {
            savedAs << ownerOf(dialog);
            return files.filePath(ownerOf(dialog) + ".dvsolvane2");
        };
    }

    void TearDown() override
    {
        solvane::test::endProgramWindow(window, second ? second : first);
        person.reset();
        ports()->close();
        for (auto& gateway : gateways)
            gateway.reset();
        busWatch.reset();
        KnxdTest::TearDown();
    }

    static mek::MultiAccessPortManager* ports() { return mek::MultiAccessPortManager::instance(); }

    /// The gateway of the second document: the first's, once the first is
    /// idle (the setup in which the fault was seen), else one of its own.
    std::size_t secondGateway() const { return GetParam().first == FirstDocument::IdleModified ? 0 : 1; }



    /// "first" or "second": the document the window belongs to.
    QString ownerOf(QWidget* widget) const
    {
        for (QWidget* parent = widget; parent; parent = parent->parentWidget())
        {
            if (parent == first.data())
                return "first";
            if (parent == second.data())
                return "second";
        }
        return QString();
    }

    static bool isSaveQuestion(QMessageBox* box) { return box->text().startsWith("The document has been modified."); }

    QAbstractButton* choose(QMessageBox* box) const
    {
        if (!isSaveQuestion(box))
            return nullptr;
        const Answer answer = GetParam().answer;
        const QString owner = ownerOf(box);
        QMessageBox::StandardButton button = QMessageBox::Discard;
        if (answer == Answer::Save)
            button = QMessageBox::Save;
        else if ((answer == Answer::CancelFirst && owner == "first") || (answer == Answer::CancelSecond && owner == "second"))
            button = QMessageBox::Cancel;
        return box->button(button);
    }

    int remoteCommandsTo(uint16_t address, uint8_t command, uint8_t parameter) const
    {
        return solvane::test::remoteCommandsTo(*busWatch, address, command, parameter);
    }


    /// The gateways of the documents that lose their session go; the
    /// program notices it on its own and begins to end the second's lost
    /// session (and the first's, where it is losing its session too), as
    /// the bus shows.
    void loseTheSessions()
    {
        using namespace ravo2::command;
        const bool both = GetParam().first == FirstDocument::LosingSession;
        const std::vector<std::size_t> going = both ? std::vector<std::size_t>{0, 1} : std::vector<std::size_t>{secondGateway()};
        // The first document's own Stop, where it was stopped, switched its
        // gateway's bus monitor off before.
        std::vector<int> before;
        for (std::size_t index : going)
        {
            before.push_back(remoteCommandsTo(addresses[index], BUS_MONITOR, OFF));
            gateways[index].reset();
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (std::size_t at = 0; at < going.size(); ++at)
                    if (remoteCommandsTo(addresses[going[at]], BUS_MONITOR, OFF) == before[at])
                        return false;
                return true;
            },
            LOSS_NOTICE_WAIT_MS))
            << "the program did not begin to end the lost session";
        EXPECT_TRUE(second->isStepRunning() && second->isSessionGoing()) << "the second's session is not being ended";
    }

    /// The person ends the program, the cell's way.
    void endTheProgram()
    {
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window, 1000));
        switch (GetParam().ending)
        {
        case Ending::FileExit:
            postKey(window, Qt::Key_F, Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([] { return !solvane::test::windowSystemInputPending(); }, 5000));
            EXPECT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 1000))
                << "the File menu did not open";
            postKey(window, Qt::Key_X);
            break;
        case Ending::WindowSystemCloseMain:
            postClose(window);
            break;
        case Ending::CtrlF4ThenWindowSystemCloseMain:
            ASSERT_EQ(second.data(), window->activeSubWindowWidget()) << "the second document is not the active one";
            // Ctrl+F4 closes the second document itself, before the main
            // window's close comes: without it, the main window's close
            // would come first and reach the second only after the first.
            closeOrder = std::make_unique<CloseOrder>(std::vector<std::pair<QPointer<QObject>, QString>>{
                {second.data(), "second"}, {window.data(), "main window"}});
            postKey(window, Qt::Key_F4, Qt::ControlModifier);
            postClose(window);
            break;
        }
        EXPECT_TRUE(QTest::qWaitFor([] { return !solvane::test::windowSystemInputPending(); }, 5000));
    }

    bool cancels() const
    {
        return GetParam().answer == Answer::CancelFirst || GetParam().answer == Answer::CancelSecond;
    }

    /// The boxes the person sees, as patterns of "title|text", with their
    /// owners: the save questions in creation order (the first's alone when
    /// it was cancelled), then, after a Cancel, the second's loss once.
    std::vector<std::pair<QString, QString>> expectedBoxes() const
    {
        const auto save = [](uint16_t address) {
            // A document is named after its gateway's address.
            return QString("^Solvane_%1-%2-%3\\|The document has been modified\\.")
                .arg(address >> 12)
                .arg(address >> 8 & 0x0F)
                .arg(address & 0xFF);
        };
        const QString loss = "^Warning\\|The remote connection was terminated$";
        std::vector<std::pair<QString, QString>> boxes{{save(addresses[0]), "first"}};
        if (GetParam().answer != Answer::CancelFirst)
            boxes.emplace_back(save(addresses[secondGateway()]), "second");
        // The first, losing its session too, stays when it was cancelled:
        // its loss is told first, in creation order.
        if (GetParam().answer == Answer::CancelFirst && GetParam().first == FirstDocument::LosingSession)
            boxes.emplace_back(loss, "first");
        if (cancels())
            boxes.emplace_back(loss, "second");
        return boxes;
    }

    /// Waits until the program has ended, or, after a Cancel, has come to
    /// rest with every box the cell expects seen.
    void waitForTheEnd()
    {
        if (!cancels())
        {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window || !window->isVisible(); }, 60000))
                << "the program did not end: " << person->timeline.join("; ").toStdString();
            return;
        }
        const std::size_t expected = expectedBoxes().size();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (!window || !window->isVisible())
                    return true;
                for (LinkDialog* document : {first.data(), second.data()})
                    if (document && (document->isStepRunning() || document->isClosing()))
                        return false;
                return static_cast<std::size_t>(person->boxes.size()) >= expected
                    && !QApplication::activeModalWidget();
            },
            60000))
            << "the program did not come to rest: " << person->timeline.join("; ").toStdString();
        // Whatever would be done later comes now.
        QTest::qWait(500);
    }

    QTemporaryDir files;
    std::unique_ptr<lumora::test::KnxdBusWatch> busWatch;
    std::unique_ptr<ravo2::test::TunnelGateway> gateways[2];
    std::vector<uint16_t> addresses;
    std::unique_ptr<Person> person;
    QPointer<MainWindow> window;
    QPointer<LinkDialog> first;
    QPointer<LinkDialog> second;
    QStringList savedAs;
    /// Ctrl+F4 first: the closes that reached the second document and the main window.
    std::unique_ptr<CloseOrder> closeOrder;
    /// The documents that had not heard of the program's end when a save question came.
    QStringList notHeard;
    /// The boxes that came about a document while another was shown.
    QStringList notShown;
};

TEST_P(SessionMatrixTwoDocuments, programEndsAsAPersonExpects)
{
    const TwoDocumentCell cell = GetParam();
    const bool firstLive = cell.first == FirstDocument::LiveSession;
    ASSERT_NO_FATAL_FAILURE(loseTheSessions());
    ASSERT_NO_FATAL_FAILURE(endTheProgram());
    waitForTheEnd();
    QGuiApplication::primaryScreen()->grabWindow(0).save(solvane::test::screenshotPath(
        QString("session-matrix-%1.png").arg(QString::fromStdString(cellName(cell)))));
    std::cout << "seen: " << person->timeline.join("; ").replace('\n', ' ').toStdString() << std::endl;

    // The boxes the person saw are the cell's, in order, each once, each
    // from its document.
    const auto expected = expectedBoxes();
    bool asExpected = static_cast<std::size_t>(person->boxes.size()) == expected.size();
    for (std::size_t index = 0; asExpected && index < expected.size(); ++index)
        asExpected = QRegularExpression(expected[index].first).match(person->boxes[static_cast<int>(index)]).hasMatch()
            && person->owners[static_cast<int>(index)] == expected[index].second;
    QStringList expectedText;
    for (const auto& box : expected)
        expectedText << box.second + ": " + box.first;
    QStringList seenText;
    for (int index = 0; index < person->boxes.size(); ++index)
        seenText << person->owners[index] + ": " + person->boxes[index];
    EXPECT_TRUE(asExpected) << "boxes seen: " << seenText.join("; ").replace('\n', ' ').toStdString()
                            << "\nexpected: " << expectedText.join("; ").toStdString();
    EXPECT_EQ(1, person->mostBoxesAtOnce) << "two questions were open at once";
    if (cell.ending == Ending::CtrlF4ThenWindowSystemCloseMain)
    {
        ASSERT_TRUE(closeOrder);
        EXPECT_EQ(QStringList({"second", "main window"}), closeOrder->closed().mid(0, 2))
            << "Ctrl+F4 did not close the second document before the main window's close: closes came to "
            << closeOrder->closed().join(", ").toStdString();
    }
    EXPECT_TRUE(notHeard.isEmpty()) << "not told that the program ends: " << notHeard.join("; ").toStdString();
    EXPECT_TRUE(notShown.isEmpty()) << "a box about a document not shown: " << notShown.join("; ").toStdString();

    if (!cancels())
    {
        EXPECT_TRUE(!window || !window->isVisible()) << "the program did not end";
        EXPECT_FALSE(first) << "the first document was not closed";
        EXPECT_FALSE(second) << "the second document was not closed";
        if (firstLive && gateways[0])
        {
            EXPECT_FALSE(gateways[0]->gateway().status().remoteMode) << "the first's gateway was left in remote mode";
        }
    }
    else
    {
        // The exit was given up: the program stays, and so do the
        // documents not yet closed, as they were.
        ASSERT_TRUE(window && window->isVisible()) << "the program ended";
        ASSERT_TRUE(second) << "the second document was closed";
        EXPECT_FALSE(second->isClosing());
        EXPECT_FALSE(second->isProgramEnding()) << "the second was not told that the program stays";
        EXPECT_TRUE(second->isModified());
        EXPECT_FALSE(second->remoteControl()->isRemoteMode()) << "the lost session was not ended";
        if (cell.answer == Answer::CancelFirst)
        {
            ASSERT_TRUE(first) << "the first document was closed";
            EXPECT_FALSE(first->isClosing());
            EXPECT_FALSE(first->isProgramEnding()) << "the first was not told that the program stays";
            EXPECT_TRUE(first->isModified());
            EXPECT_EQ(firstLive, first->remoteControl()->isRemoteMode()) << "the first's session changed";
            if (firstLive)
            {
                EXPECT_TRUE(gateways[0]->gateway().status().remoteMode) << "the first's gateway left remote mode";
            }
        }
        else
        {
            EXPECT_FALSE(first) << "the first document was not closed";
        }
    }
    if (cell.answer == Answer::Save)
    {
        // Each document asked for its file once, and wrote it.
        EXPECT_EQ(QStringList({"first", "second"}), savedAs);
        for (const QString owner : {"first", "second"})
            EXPECT_GT(QFileInfo(files.filePath(owner + ".dvsolvane2")).size(), 0) << owner.toStdString();
    }
    else
    {
        EXPECT_TRUE(savedAs.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, SessionMatrixTwoDocuments, ::testing::ValuesIn(allCells()),
    [](const ::testing::TestParamInfo<TwoDocumentCell>& info) { return cellName(info.param); });

} // namespace
