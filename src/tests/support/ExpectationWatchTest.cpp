// Each check of the expectation watch fires: for every invariant, a
// sequence of real windows that breaks it is reported as that fault, and a
// sequence beside it that keeps it is not. The windows are a stand-in for
// the program (a main window with a tabbed area, documents with a Start
// button and a modified mark, boxes shown and answered, documents closed):
// the watch reads only what is on screen and the person's record, so the
// program itself need not run.
//
// The checks that read the X server (NoActiveWindow, KeyboardTaken,
// BoxNeverCame, PressWentBehind) run on an X display with a window manager and another application
// (src/tests/e2e/UnderWindowManager.sh under xvfb-run, CTest
// ExpectationWatchUnderXvfb) and are skipped elsewhere; the rest run
// offscreen.

#include "support/ExpectationWatch.h"

#include "support/OtherApplication.h"
#include "support/WindowSystemInput.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using solvane::test::ExpectationWatch;
using solvane::test::OtherApplication;

const QString SAVE_QUESTION = "The document has been modified.\nDo you want to save your changes?";
const QString LOSS = "The remote connection was terminated";

/// The program as a person sees it: a main window with a tabbed area of
/// documents, each with its Start and a modified mark.
class StandIn : public QMainWindow
{
public:
    StandIn() : _area(new QMdiArea)
    {
        _area->setViewMode(QMdiArea::TabbedView);
        setCentralWidget(_area);
        move(0, 0);
        resize(800, 600);
    }

    /// What the window does with a close (default: it closes).
    std::function<void(QCloseEvent*)> onClose;

    QWidget* addDocument(bool modified)
    {
        auto* document = new QWidget;
        document->setWindowTitle(QString("Link %1[*]").arg(_area->subWindowList().size() + 1));
        auto* start = new QPushButton("Start", document);
        start->setObjectName("startSession");
        document->setWindowModified(modified);
        _area->addSubWindow(document)->show();
        return document;
    }

    QList<QMdiSubWindow*> subWindows() const { return _area->subWindowList(QMdiArea::CreationOrder); }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (onClose)
            onClose(event);
        else
            event->accept();
    }

private:
    QMdiArea* _area;  // owned by the window
};

/// A stage: the stand-in, the watch on it, and the windows a case opens.
struct Stage
{
    explicit Stage(bool underWindowManager) : watch(&window, underWindowManager) {}

    StandIn window;
    ExpectationWatch watch;
    QTemporaryDir files;
    OtherApplication* other = nullptr;  // not owned

    /// A box with text over parent (the main window when null), shown as
    /// the program shows one, and looked at.
    QMessageBox* box(const QString& text, QWidget* parent = nullptr,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok)
    {
        auto* box = new QMessageBox(QMessageBox::Warning, "Warning", text, buttons, parent ? parent : &window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
        turn();
        return box;
    }

    /// The person clicks button on box.
    void answer(QMessageBox* box, QMessageBox::StandardButton button)
    {
        box->button(button)->click();
        turn();
    }

    /// The program's end waiting for a document: a label and a busy bar.
    QDialog* waitDialog()
    {
        auto* dialog = new QDialog(&window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::WindowModal);
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(new QLabel("Waiting for Link 1 ...", dialog));
        auto* bar = new QProgressBar(dialog);
        bar->setRange(0, 0);
        layout->addWidget(bar);
        dialog->show();
        turn();
        return dialog;
    }

    /// A file dialog of document to save, shown.
    QFileDialog* saveDialog(QWidget* document)
    {
        auto* dialog = new QFileDialog(document, "Save As");
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDirectory(files.path());
        dialog->setModal(true);
        dialog->show();
        turn();
        return dialog;
    }

    /// The person types path and clicks Save.
    void accept(QFileDialog* dialog, const QString& path)
    {
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
        turn();
    }

    /// The person asks to leave, and the main window gets the close.
    void leave()
    {
        watch.personLeaves("the window system's close of the main window");
        window.close();
        turn();
    }

    /// A turn of the event loop or two, and a look.
    void turn()
    {
        for (int i = 0; i < 3; ++i)
        {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        watch.look();
    }

    QWidget* document(int number) const { return window.subWindows().at(number - 1)->widget(); }

    /// The person's close of the main window (Alt+F4) shows the end's
    /// "Waiting for ..." dialog and leaves the window there.
    void closeWaits()
    {
        window.onClose = [this](QCloseEvent* event) {
            event->ignore();
            waitDialog();
        };
    }

    /// The person's close of the main window asks whether to save the first
    /// document, and leaves the window there.
    void closeAsksToSave()
    {
        window.onClose = [this](QCloseEvent* event) {
            event->ignore();
            box(SAVE_QUESTION, document(1), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        };
    }

    /// Looks every 10 ms for ms.
    void lookFor(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
        {
            QTest::qWait(10);
            watch.look();
        }
    }
};

/// How long the program's end may take in the watch's tests (EndNeverCame),
/// and how long they look past it.
constexpr int SHORT_END_WAIT_MS = 300;
constexpr int PAST_THE_END_WAIT_MS = 800;

/// One sequence fed to the watch, and the fault it must (or must not) report.
struct Case
{
    std::string name;
    /// The fault kind expected; empty: none.
    QString fault;
    std::function<void(Stage&)> play;
};

void PrintTo(const Case& one, std::ostream* out)
{
    *out << one.name;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

std::string faultsOf(const ExpectationWatch& watch)
{
    std::string text;
    for (const ExpectationWatch::Fault& fault : watch.faults())
        text += "\n  " + fault.kind.toStdString() + ": " + fault.text.toStdString();
    return text + "\n" + watch.timeline().join("\n").toStdString();
}

void expectFault(const ExpectationWatch& watch, const QString& kind)
{
    bool found = false;
    for (const ExpectationWatch::Fault& fault : watch.faults())
    {
        if (fault.kind == kind)
            found = true;
        else
            ADD_FAILURE() << "another fault reported: " << fault.kind.toStdString() << ": " << fault.text.toStdString();
    }
    if (kind.isEmpty())
        EXPECT_TRUE(watch.faults().empty()) << faultsOf(watch);
    else
        EXPECT_TRUE(found) << kind.toStdString() << " not reported:" << faultsOf(watch);
}

// ----- the checks on what is on screen and the person's record

const std::vector<Case> ON_SCREEN{
    {"TwoMessageBoxesAreTwoBoxes", "TwoBoxes",
        [](Stage& stage) {
            stage.box("The manual could not be opened");
            stage.box(SAVE_QUESTION, stage.document(1), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        }},
    {"BoxOverAModalDialogWithButtonsIsTwoBoxes", "TwoBoxes",
        [](Stage& stage) {
            auto* editor = new QDialog(stage.document(1));
            editor->setAttribute(Qt::WA_DeleteOnClose);
            new QPushButton("Close", editor);
            editor->setModal(true);
            editor->show();
            stage.box("Exception");
        }},
    {"BoxOverAFileDialogIsTwoBoxes", "TwoBoxes",
        [](Stage& stage) {
            stage.saveDialog(stage.document(1));
            stage.box(LOSS, stage.document(1));
        }},
    {"BoxOverProgressAndTheEndsWaitIsOneBox", "",
        [](Stage& stage) {
            auto* progress = new QProgressDialog("Writing ...", "Cancel", 0, 0, stage.document(1));
            progress->setAttribute(Qt::WA_DeleteOnClose);
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(0);
            progress->show();
            stage.waitDialog();
            stage.box("Exception");
        }},
    {"BoxesOneAfterTheOtherAreOneBox", "",
        [](Stage& stage) {
            stage.answer(stage.box("The manual could not be opened"), QMessageBox::Ok);
            stage.box(SAVE_QUESTION, stage.document(1), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        }},

    {"LossWhileTheEndWaitsIsToldToALeavingPerson", "LossToLeaving",
        [](Stage& stage) {
            stage.closeWaits();
            stage.leave();
            stage.box(LOSS, stage.document(1));
        }},
    {"LossAfterADiscardWhileLeavingIsToldToALeavingPerson", "LossToLeaving",
        [](Stage& stage) {
            stage.closeAsksToSave();
            stage.leave();
            stage.answer(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()), QMessageBox::Discard);
            stage.box(LOSS, stage.document(2));
        }},
    {"LossAfterEscapeAndThenSaveAtTheQuestionIsToldToALeavingPerson", "LossToLeaving",
        [](Stage& stage) {
            stage.closeAsksToSave();
            stage.leave();
            // A click that comes after the Escape, while the box goes: the
            // program acts on it.
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QTest::keyClick(question, Qt::Key_Escape);
            question->button(QMessageBox::Save)->click();
            stage.turn();
            stage.box(LOSS, stage.document(2));
        }},
    {"LossAfterTheSaveQuestionCancelledIsToldToAPersonWhoStays", "",
        [](Stage& stage) {
            stage.closeAsksToSave();
            stage.leave();
            stage.answer(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()), QMessageBox::Cancel);
            stage.box(LOSS, stage.document(2));
        }},
    {"LossAfterTheFileDialogCancelledIsToldToAPersonWhoStays", "",
        [](Stage& stage) {
            stage.closeAsksToSave();
            stage.leave();
            stage.answer(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()), QMessageBox::Save);
            stage.saveDialog(stage.document(1))->reject();
            stage.turn();
            stage.box(LOSS, stage.document(2));
        }},
    {"LossAfterTheProgramVisiblyStayedIsToldToAPersonWhoStays", "",
        [](Stage& stage) {
            stage.window.onClose = [](QCloseEvent* event) { event->ignore(); };
            stage.leave();
            stage.box(LOSS, stage.document(1));
        }},
    {"LossAfterALeaveThatReachedNoWindowIsToldToAPersonWhoStays", "",
        [](Stage& stage) {
            stage.watch.personLeaves("Alt+F4");
            stage.box(LOSS, stage.document(1));
        }},

    {"TwoLossesOfOneSessionAreTheLossTwice", "LossTwice",
        [](Stage& stage) {
            stage.answer(stage.box(LOSS, stage.document(1)), QMessageBox::Ok);
            stage.box(LOSS, stage.document(1));
        }},
    {"LossesOfTwoSessionsStartedByThePersonAreOneEach", "",
        [](Stage& stage) {
            stage.answer(stage.box(LOSS, stage.document(1)), QMessageBox::Ok);
            stage.document(1)->findChild<QPushButton*>("startSession")->click();
            stage.box(LOSS, stage.document(1));
        }},
    {"LossesOfTwoDocumentsAreOneEach", "",
        [](Stage& stage) {
            stage.answer(stage.box(LOSS, stage.document(1)), QMessageBox::Ok);
            stage.box(LOSS, stage.document(2));
        }},

    {"ADocumentWithChangesClosedUnaskedEndedUnanswered", "EndedUnanswered",
        [](Stage& stage) {
            stage.document(1)->setWindowModified(true);
            stage.turn();
            delete stage.window.subWindows().at(0);
            stage.turn();
        }},
    {"ADocumentWithChangesClosedAfterCancelEndedUnanswered", "EndedUnanswered",
        [](Stage& stage) {
            stage.document(1)->setWindowModified(true);
            stage.answer(stage.box(SAVE_QUESTION, stage.document(1),
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel),
                QMessageBox::Cancel);
            delete stage.window.subWindows().at(0);
            stage.turn();
        }},
    {"TheProgramEndingWithADocumentWithChangesEndedUnanswered", "EndedUnanswered",
        [](Stage& stage) {
            stage.document(2)->setWindowModified(true);
            stage.turn();
            stage.window.hide();
            stage.turn();
        }},
    {"ADocumentWithChangesClosedAfterDiscardWasAnswered", "",
        [](Stage& stage) {
            stage.document(1)->setWindowModified(true);
            stage.answer(stage.box(SAVE_QUESTION, stage.document(1),
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel),
                QMessageBox::Discard);
            delete stage.window.subWindows().at(0);
            stage.turn();
            stage.window.hide();
            stage.turn();
        }},

    {"ADocumentWithChangesClosedAfterEscapeAndThenSaveWasAnswered", "",
        [](Stage& stage) {
            stage.document(1)->setWindowModified(true);
            QMessageBox* question = stage.box(SAVE_QUESTION, stage.document(1),
                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
            QTest::keyClick(question, Qt::Key_Escape);
            question->button(QMessageBox::Save)->click();
            stage.turn();
            const QString path = stage.files.filePath("links.dvsolvane2");
            stage.accept(stage.saveDialog(stage.document(1)), path);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("links");
            file.close();
            delete stage.window.subWindows().at(0);
            stage.turn();
        }},

    {"TheProgramEndingUnderABoxEndedWithBoxOpen", "EndedWithBoxOpen",
        [](Stage& stage) {
            stage.box("The manual could not be opened");
            stage.window.hide();
            stage.turn();
        }},
    {"TheProgramEndingAfterItsBoxesEndedWithNoneOpen", "",
        [](Stage& stage) {
            stage.answer(stage.box("The manual could not be opened"), QMessageBox::Ok);
            stage.window.hide();
            stage.turn();
        }},

    {"SaveAnsweredAndNothingWrittenIsNotSaved", "NotSaved",
        [](Stage& stage) {
            stage.document(1)->setWindowModified(true);
            stage.answer(stage.box(SAVE_QUESTION, stage.document(1),
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel),
                QMessageBox::Save);
            stage.accept(stage.saveDialog(stage.document(1)), stage.files.filePath("links.dvsolvane2"));
            delete stage.window.subWindows().at(0);
            stage.turn();
            stage.watch.checkSavedFiles();
        }},
    {"SaveThenCancelWhileTheFileDialogGoesIsNoSave", "",
        [](Stage& stage) {
            stage.document(1)->setWindowModified(true);
            stage.answer(stage.box(SAVE_QUESTION, stage.document(1),
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel),
                QMessageBox::Save);
            QFileDialog* dialog = stage.saveDialog(stage.document(1));
            // Both clicks reach the dialog before it is gone: the later one
            // decides, and nothing is saved.
            dialog->setAttribute(Qt::WA_DeleteOnClose, false);
            stage.accept(dialog, stage.files.filePath("links.dvsolvane2"));
            dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
            stage.turn();
            delete dialog;
            stage.turn();
            stage.watch.checkSavedFiles();
        }},
    {"SaveAnsweredAndTheFileWrittenIsSaved", "",
        [](Stage& stage) {
            stage.document(1)->setWindowModified(true);
            stage.answer(stage.box(SAVE_QUESTION, stage.document(1),
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel),
                QMessageBox::Save);
            const QString path = stage.files.filePath("links.dvsolvane2");
            stage.accept(stage.saveDialog(stage.document(1)), path);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("links");
            file.close();
            delete stage.window.subWindows().at(0);
            stage.turn();
            stage.watch.checkSavedFiles();
        }},

    {"TheEndStillWaitingWithNothingAskedIsEndNeverCame", "EndNeverCame",
        [](Stage& stage) {
            stage.watch.setEndWait(SHORT_END_WAIT_MS);
            stage.closeWaits();
            stage.leave();
            stage.lookFor(PAST_THE_END_WAIT_MS);
        }},
    {"TheEndStillWaitingAfterDiscardIsEndNeverCame", "EndNeverCame",
        [](Stage& stage) {
            stage.watch.setEndWait(SHORT_END_WAIT_MS);
            stage.document(1)->setWindowModified(true);
            stage.closeAsksToSave();
            stage.leave();
            stage.answer(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()), QMessageBox::Discard);
            // The document's session stops, and its end is never taken up.
            stage.waitDialog();
            stage.lookFor(PAST_THE_END_WAIT_MS);
        }},
    {"TheEndComingWithinItsTimeIsNoFault", "",
        [](Stage& stage) {
            stage.watch.setEndWait(SHORT_END_WAIT_MS);
            QPointer<QDialog> wait;
            stage.window.onClose = [&stage, &wait](QCloseEvent* event) {
                event->ignore();
                wait = stage.waitDialog();
            };
            stage.leave();
            stage.lookFor(SHORT_END_WAIT_MS / 2);
            delete wait.data();
            stage.window.hide();
            stage.lookFor(PAST_THE_END_WAIT_MS);
        }},
    {"TheEndWaitingForAQuestionStillToComeIsNoFault", "",
        [](Stage& stage) {
            stage.watch.setEndWait(SHORT_END_WAIT_MS);
            // The second document's question waits for the person's return.
            stage.document(2)->setWindowModified(true);
            stage.closeWaits();
            stage.leave();
            stage.lookFor(PAST_THE_END_WAIT_MS);
        }},
    {"TheEndCancelledAtTheQuestionIsNoFault", "",
        [](Stage& stage) {
            stage.watch.setEndWait(SHORT_END_WAIT_MS);
            stage.document(1)->setWindowModified(true);
            stage.closeAsksToSave();
            stage.leave();
            stage.answer(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()), QMessageBox::Cancel);
            stage.lookFor(PAST_THE_END_WAIT_MS);
        }},
    {"TheProgramStayingAfterItsWaitIsNoFault", "",
        [](Stage& stage) {
            // Longer than the time nothing of the end shows before the
            // person takes it that the program stayed (1 s).
            stage.watch.setEndWait(1500);
            QPointer<QDialog> wait;
            stage.window.onClose = [&stage, &wait](QCloseEvent* event) {
                event->ignore();
                wait = stage.waitDialog();
            };
            stage.leave();
            stage.lookFor(200);
            // A document refused its close in its turn: the wait goes.
            delete wait.data();
            stage.lookFor(2000);
        }},
};

class ExpectationWatchFires : public ::testing::TestWithParam<Case>
{
};

TEST_P(ExpectationWatchFires, onWhatIsOnScreen)
{
    Stage stage(false);
    stage.window.addDocument(false);
    stage.window.addDocument(false);
    stage.window.show();
    stage.turn();
    GetParam().play(stage);
    if (HasFatalFailure())
        return;
    stage.turn();
    expectFault(stage.watch, GetParam().fault);
    stage.watch.stop();
}

INSTANTIATE_TEST_SUITE_P(Checks, ExpectationWatchFires, ::testing::ValuesIn(ON_SCREEN), caseName);

// ----- the checks of the X server's active window

/// What the window manager does on its own request (a task bar's, a
/// person's switch): activates window.
bool activateThroughWindowManager(WId window)
{
    return QProcess::execute("xdotool", {"windowactivate", "--sync", QString::number(window)}) == 0;
}

/// The watch's wait for a window of the program (1.5 s) and for typed keys
/// (5 s), with a margin: a fault expected is reported within it.
constexpr int FAULT_WAIT_MS = 10000;

/// Looks until the watch reported a fault (at most FAULT_WAIT_MS); true
/// when it did.
bool lookUntilFault(Stage& stage)
{
    return QTest::qWaitFor(
        [&] {
            stage.watch.look();
            return !stage.watch.faults().empty();
        },
        FAULT_WAIT_MS);
}

/// Looks until the watch reported a fault, or the main window is the X
/// server's active one and the other application got typed, and once more
/// (at most FAULT_WAIT_MS); true when one of them came.
bool lookUntilSettled(Stage& stage, const QString& typed)
{
    const bool settled = QTest::qWaitFor(
        [&] {
            stage.watch.look();
            return !stage.watch.faults().empty()
                || (solvane::test::xActiveWindow() == stage.window.winId()
                    && (typed.isEmpty() || stage.other->typed().endsWith(typed)));
        },
        FAULT_WAIT_MS);
    stage.watch.look();
    return settled;
}

/// The program's answer to the person's first press into it while a box
/// waits for their return: the box comes in front, and the press is
/// refused (BoxInFront), or refused with no box coming (NoBox), or given to
/// what it landed on before the box comes (BoxAfterThePress).
class PressStandIn : public QObject
{
public:
    enum class Reply
    {
        BoxInFront,
        NoBox,
        BoxAfterThePress,
    };

    PressStandIn(Stage& stage, Reply reply) : _stage(stage), _reply(reply) { qApp->installEventFilter(this); }
    ~PressStandIn() override { qApp->removeEventFilter(this); }

    /// True once a press reached a widget of the program.
    bool pressed() const { return _pressed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A click at the place of one shortly before (the row before
        // clicked the same Start) comes as a double click, whose default
        // handling is the widget's press: a press all the same.
        if ((event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            || !watched->isWidgetType())
            return false;
        // Like the program, a stand-in that brings its box refuses every
        // press until the box is shown: under load the person's second
        // click (on a first one that seemed to do nothing) may come before.
        if (_pressed)
            return _reply == Reply::BoxInFront && !_boxShown;
        _pressed = true;
        if (_reply != Reply::NoBox)
            QTimer::singleShot(0, &_stage.window, [this] {
                auto* box = new QMessageBox(QMessageBox::Warning, "Warning", LOSS, QMessageBox::Ok, &_stage.window);
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->setWindowModality(Qt::ApplicationModal);
                box->show();
                _boxShown = true;
            });
        return _reply != Reply::BoxAfterThePress;
    }

private:
    Stage& _stage;
    const Reply _reply;
    bool _pressed = false;
    bool _boxShown = false;
};

/// The person is in the other application, and the stand-in asks for
/// their attention (a box waits for their return); then the person comes
/// back with a press on the first document's Start, which the stand-in
/// answers with reply.
void pressWhileABoxWaits(Stage& stage, PressStandIn::Reply reply)
{
    // The document fills the tabbed area and its Start the document: the
    // press lands on it.
    stage.window.subWindows().at(0)->showMaximized();
    stage.turn();
    auto* start = stage.document(1)->findChild<QPushButton*>("startSession");
    start->setGeometry(stage.document(1)->rect());
    stage.turn();
    ASSERT_FALSE(start->visibleRegion().isEmpty()) << "the stand-in's Start is not on the screen";
    ASSERT_TRUE(stage.other->activate());
    stage.watch.personAway(stage.other);
    // Qt asks for attention only for a window it no longer has active: it
    // may hear of the switch after the X server.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            stage.watch.look();
            QApplication::alert(&stage.window, 0);
            return solvane::test::isMarkedForAttentionOnX(stage.window.winId());
        },
        5000))
        << "the window manager did not mark the stand-in for attention";
    PressStandIn standIn(stage, reply);
    stage.watch.personBack();
    stage.watch.personPressesInto(start);
    ASSERT_TRUE(solvane::test::xClick(start));
    if (reply == PressStandIn::Reply::BoxInFront)
    {
        // A loaded X server and window manager may lose a click on its way
        // (the stand-in's answer is then not asked at all): the person
        // clicks again, as a person would on a click that did nothing.
        for (int again = 0; again < 2 && !QTest::qWaitFor([&] { return standIn.pressed(); }, 1500); ++again)
        {
            stage.watch.personPressesInto(start);
            ASSERT_TRUE(solvane::test::xClick(start));
        }
        ASSERT_TRUE(standIn.pressed()) << "no press of the person reached the program";
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                stage.watch.look();
                return QApplication::activeModalWidget() != nullptr;
            },
            FAULT_WAIT_MS))
            << "the stand-in showed no box";
        // Past the watch's wait for the box (2 s).
        stage.lookFor(3000);
    }
    else
        EXPECT_TRUE(lookUntilFault(stage)) << "no fault within " << FAULT_WAIT_MS << " ms";
}

const std::vector<Case> ON_THE_X_SERVER{
    {"NoWindowOfTheProgramActiveAfterABoxIsNoActiveWindow", "NoActiveWindow",
        [](Stage& stage) {
            QMessageBox* box = stage.box("The manual could not be opened");
            ASSERT_TRUE(QTest::qWaitFor([&] { return solvane::test::isProgramActiveOnX(); }, 5000));
            box->button(QMessageBox::Ok)->click();
            // The activation goes elsewhere, not by the person's action.
            ASSERT_TRUE(activateThroughWindowManager(stage.other->window()));
            EXPECT_TRUE(lookUntilFault(stage)) << "no fault within " << FAULT_WAIT_MS << " ms";
        }},
    {"TheMainWindowActiveAgainAfterABoxIsAnActiveWindow", "",
        [](Stage& stage) {
            QMessageBox* box = stage.box("The manual could not be opened");
            ASSERT_TRUE(QTest::qWaitFor([&] { return solvane::test::isProgramActiveOnX(); }, 5000));
            box->button(QMessageBox::Ok)->click();
            EXPECT_TRUE(lookUntilSettled(stage, QString())) << "the window manager did not activate the main window";
        }},
    {"TheProgramActiveWhileThePersonIsAwayIsKeyboardTaken", "KeyboardTaken",
        [](Stage& stage) {
            ASSERT_TRUE(stage.other->activate());
            stage.watch.personAway(stage.other);
            stage.watch.look();
            // The program's window becomes active, not by the person's action.
            ASSERT_TRUE(activateThroughWindowManager(stage.window.winId()));
            EXPECT_TRUE(lookUntilFault(stage)) << "no fault within " << FAULT_WAIT_MS << " ms";
        }},
    {"KeysTypedAwayThatDidNotArriveAreKeyboardTaken", "KeyboardTaken",
        [](Stage& stage) {
            ASSERT_TRUE(stage.other->activate());
            stage.watch.personAway(stage.other);
            // The keys went out, and the other application got none.
            stage.watch.personTypesAway("abc");
            EXPECT_TRUE(lookUntilFault(stage)) << "no fault within " << FAULT_WAIT_MS << " ms";
        }},
    {"KeysTypedAwayThatDidNotArriveBeforeThePersonCameBackAreKeyboardTaken", "KeyboardTaken",
        [](Stage& stage) {
            ASSERT_TRUE(stage.other->activate());
            stage.watch.personAway(stage.other);
            stage.watch.personTypesAway("abc");
            stage.watch.personBack();
            ASSERT_TRUE(solvane::test::xClick(&stage.window));
            EXPECT_TRUE(lookUntilFault(stage)) << "no fault within " << FAULT_WAIT_MS << " ms";
        }},
    {"KeysTypedAwayAndThePersonsOwnWayBackKeepTheKeyboard", "",
        [](Stage& stage) {
            ASSERT_TRUE(stage.other->activate());
            stage.watch.personAway(stage.other);
            stage.watch.personTypesAway("abc");
            ASSERT_TRUE(stage.other->type("abc"));
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    stage.watch.look();
                    return stage.other->typed().endsWith("abc");
                },
                FAULT_WAIT_MS))
                << "the other application did not get the keys";
            stage.watch.personBack();
            ASSERT_TRUE(solvane::test::xClick(&stage.window));
            EXPECT_TRUE(lookUntilSettled(stage, "abc")) << "the person's click did not bring the program back";
        }},
    {"APressWhileABoxWaitsThatBringsNoBoxIsBoxNeverCame", "BoxNeverCame",
        [](Stage& stage) { pressWhileABoxWaits(stage, PressStandIn::Reply::NoBox); }},
    {"APressWhileABoxWaitsThatReachesTheButtonIsPressWentBehind", "PressWentBehind",
        [](Stage& stage) { pressWhileABoxWaits(stage, PressStandIn::Reply::BoxAfterThePress); }},
    {"APressWhileABoxWaitsThatBringsTheBoxInFrontKeepsIt", "",
        [](Stage& stage) { pressWhileABoxWaits(stage, PressStandIn::Reply::BoxInFront); }},
};

class ExpectationWatchUnderWindowManager : public ::testing::TestWithParam<Case>
{
};

TEST_P(ExpectationWatchUnderWindowManager, onTheXServersActiveWindow)
{
    if (!OtherApplication::isAvailable())
        GTEST_SKIP() << "needs an X display with a window manager, xdotool and xev (UnderWindowManager.sh)";
    OtherApplication other;
    ASSERT_TRUE(other.start());
    Stage stage(true);
    stage.other = &other;
    stage.window.addDocument(false);
    stage.window.show();
    stage.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return solvane::test::isProgramActiveOnX(); }, 5000))
        << "the stand-in did not become the X server's active window";
    stage.turn();
    GetParam().play(stage);
    if (HasFatalFailure())
        return;
    stage.watch.look();
    expectFault(stage.watch, GetParam().fault);
    stage.watch.stop();
}

INSTANTIATE_TEST_SUITE_P(Checks, ExpectationWatchUnderWindowManager, ::testing::ValuesIn(ON_THE_X_SERVER), caseName);

} // namespace
