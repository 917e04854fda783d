// The door of every box: what is posted waits while a box is open, a box
// for the person's own action comes at once unless another box stands in
// front of where they acted, the answer to a value the person typed waits
// behind such a box or for the person who left instead of being refused,
// and the main window goes only after the boxes that wait.

#include "core/BoxQueue.h"

#include "core/AbstractDocument.h"
#include "core/MdiMainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

/// What is open when a box asks to come.
enum class Open
{
    Nothing,
    MessageBox,  // a question of the program's
    Dialog,  // a modal dialog that waits for an answer, run through the door
    Progress,  // a modal progress dialog: no box, it goes by itself
    DirectBoxComing,  // a box for the person's action is about to show
    WindowLeft,  // nothing, but the program's window has lost the keyboard
};

/// How the box asks to come.
enum class Entry
{
    Post,  // late: it came after something asynchronous
    PostQuiet,  // late, and it shows nothing itself (a turn of the program's end)
    NowFromOutside,  // the person's action, outside what is open
    NowFromInside,  // the person's action, inside the box in front
    TypedFromOutside,  // the answer to a value typed outside what is open
    TypedFromInside,  // the answer to a value typed inside the box in front
};

/// What became of it.
enum class Outcome
{
    AtOnce,
    AfterTheBox,  // once what was open has been answered
    AfterTheReturn,  // once a window of the program is active again
    Refused,
};

struct DoorCase
{
    Open open;
    Entry entry;
    Outcome outcome;
};

std::string caseName(const DoorCase& c)
{
    static const char* const opens[] = {"Nothing", "MessageBox", "Dialog", "Progress", "DirectBoxComing",
        "WindowLeft"};
    static const char* const entries[] = {"Post", "PostQuiet", "NowFromOutside", "NowFromInside", "TypedFromOutside",
        "TypedFromInside"};
    static const char* const outcomes[] = {"AtOnce", "AfterTheBox", "AfterTheReturn", "Refused"};
    return std::string(opens[static_cast<int>(c.open)]) + "_" + entries[static_cast<int>(c.entry)] + "_"
        + outcomes[static_cast<int>(c.outcome)];
}

void PrintTo(const DoorCase& c, std::ostream* os)
{
    *os << caseName(c);
}

class BoxQueueDoor : public ::testing::TestWithParam<DoorCase>
{
protected:
    /// Asks through the case's entry, from outside or from inside, and notes
    /// in ran when what it asked for runs; "refused" when it was refused.
    void ask(QWidget* inside)
    {
        const auto shown = [this] { ran << "shown"; };
        switch (GetParam().entry)
        {
        case Entry::Post:
            mek::BoxQueue::post(&context, shown);
            return;
        case Entry::PostQuiet:
            mek::BoxQueue::postQuiet(&context, shown);
            return;
        case Entry::NowFromOutside:
            if (!mek::BoxQueue::now(&outside, shown))
                ran << "refused";
            return;
        case Entry::NowFromInside:
            if (!mek::BoxQueue::now(inside, shown))
                ran << "refused";
            return;
        case Entry::TypedFromOutside:
            mek::BoxQueue::answerTyped(&outside, shown);
            return;
        case Entry::TypedFromInside:
            mek::BoxQueue::answerTyped(inside, shown);
            return;
        }
    }

    QObject context;
    QWidget window;
    QLineEdit outside{&window};
    QStringList ran;
};

// The table: every entry against what may be open, and where the box ends up.
TEST_P(BoxQueueDoor, letsABoxInOnlyWhenNoOtherStandsInItsWay)
{
    const DoorCase c = GetParam();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMessageBox box(QMessageBox::Question, "open", "open", QMessageBox::Ok, &window);
    QDialog dialog(&window);
    QLineEdit field(&dialog);
    QProgressDialog progress("busy", QString(), 0, 0, &window);
    progress.setWindowModality(Qt::ApplicationModal);
    // Asked from inside what is open, once it shows; then what is open is
    // answered.
    const auto askInside = [&](QWidget* inside, const std::function<void()>& answer) {
        QTimer::singleShot(50, &context, [&, inside, answer] {
            ask(inside);
            ran << "answered";
            answer();
        });
    };
    switch (c.open)
    {
    case Open::Nothing:
        ask(&outside);
        ran << "answered";
        break;
    case Open::MessageBox:
        askInside(box.button(QMessageBox::Ok), [&] { box.button(QMessageBox::Ok)->click(); });
        mek::BoxQueue::exec(box, &outside);
        break;
    case Open::Dialog:
        askInside(&field, [&] { dialog.accept(); });
        mek::BoxQueue::exec(dialog, &outside);
        break;
    case Open::Progress:
        progress.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
        ask(&field);
        ran << "answered";
        progress.hide();
        break;
    case Open::DirectBoxComing:
        // Its show asks before the box is up (no event loop between).
        mek::BoxQueue::now(&outside, [&] {
            ask(&outside);
            ran << "answered";
        });
        break;
    case Open::WindowLeft:
        // As the window system takes the keyboard from the program's window
        // (an editor's value is taken then); the person's return gives it
        // back.
        QWindowSystemInterface::handleWindowActivated(window.windowHandle());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QWindowSystemInterface::handleWindowActivated(nullptr);
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeWindow(); }, 5000));
        ask(&outside);
        QTest::qWait(100);
        ran << "answered";
        QWindowSystemInterface::handleWindowActivated(window.windowHandle());
        break;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() >= 2; }, 5000)) << ran.join(", ").toStdString();
    QTest::qWait(100);
    const QStringList expected = c.outcome == Outcome::AtOnce ? QStringList{"shown", "answered"}
        : c.outcome == Outcome::Refused                       ? QStringList{"refused", "answered"}
                                                              : QStringList{"answered", "shown"};
    EXPECT_EQ(expected, ran);
    EXPECT_FALSE(mek::BoxQueue::isWaiting());
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxQueueDoor,
    ::testing::Values(DoorCase{Open::Nothing, Entry::Post, Outcome::AtOnce},
        DoorCase{Open::Nothing, Entry::NowFromOutside, Outcome::AtOnce},
        DoorCase{Open::MessageBox, Entry::Post, Outcome::AfterTheBox},
        DoorCase{Open::MessageBox, Entry::NowFromOutside, Outcome::Refused},
        DoorCase{Open::MessageBox, Entry::NowFromInside, Outcome::AtOnce},
        DoorCase{Open::Dialog, Entry::Post, Outcome::AfterTheBox},
        DoorCase{Open::Dialog, Entry::NowFromOutside, Outcome::Refused},
        DoorCase{Open::Dialog, Entry::NowFromInside, Outcome::AtOnce},
        DoorCase{Open::Progress, Entry::Post, Outcome::AtOnce},
        DoorCase{Open::Progress, Entry::NowFromOutside, Outcome::AtOnce},
        DoorCase{Open::DirectBoxComing, Entry::Post, Outcome::AfterTheBox},
        DoorCase{Open::Nothing, Entry::TypedFromOutside, Outcome::AtOnce},
        DoorCase{Open::MessageBox, Entry::TypedFromOutside, Outcome::AfterTheBox},
        DoorCase{Open::MessageBox, Entry::TypedFromInside, Outcome::AtOnce},
        DoorCase{Open::Dialog, Entry::TypedFromOutside, Outcome::AfterTheBox},
        DoorCase{Open::Dialog, Entry::TypedFromInside, Outcome::AtOnce},
        DoorCase{Open::Progress, Entry::TypedFromOutside, Outcome::AtOnce},
        DoorCase{Open::DirectBoxComing, Entry::TypedFromOutside, Outcome::AfterTheBox},
        DoorCase{Open::WindowLeft, Entry::Post, Outcome::AtOnce},
        DoorCase{Open::WindowLeft, Entry::NowFromOutside, Outcome::AtOnce},
        DoorCase{Open::WindowLeft, Entry::TypedFromOutside, Outcome::AfterTheReturn},
        DoorCase{Open::Nothing, Entry::PostQuiet, Outcome::AtOnce},
        DoorCase{Open::MessageBox, Entry::PostQuiet, Outcome::AfterTheBox},
        DoorCase{Open::Dialog, Entry::PostQuiet, Outcome::AfterTheBox},
        DoorCase{Open::Progress, Entry::PostQuiet, Outcome::AtOnce},
        DoorCase{Open::DirectBoxComing, Entry::PostQuiet, Outcome::AfterTheBox}),
    [](const ::testing::TestParamInfo<DoorCase>& info) { return caseName(info.param); });

// A typed value's answer taken as the program's window lost the keyboard
// waits for a window of the program to become active again. Where none
// becomes active (no window manager is left to activate one), the person's
// press in the program is what says they are back: the box comes, and the
// press itself reaches nothing behind it.
TEST(BoxQueueTest, aPressInTheProgramBringsATypedValuesAnswerThatWaitsForAnActiveWindow)
{
    QWidget window;
    QLineEdit outside(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QApplication::setActiveWindow(nullptr);
    bool shown = false;
    mek::BoxQueue::answerTyped(&outside, [&] { shown = true; });
    QTest::qWait(100);
    ASSERT_FALSE(shown);
    ASSERT_EQ(nullptr, QApplication::activeWindow());
    int pressesReached = 0;
    struct PressCount : QObject
    {
        int* count;
        explicit PressCount(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseButtonPress)
                ++*count;
            return false;
        }
    } counter(&pressesReached);
    outside.installEventFilter(&counter);
    QTest::mousePress(&outside, Qt::LeftButton);
    QTest::mouseRelease(&outside, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }, 2000));
    EXPECT_EQ(0, pressesReached);
    EXPECT_FALSE(mek::BoxQueue::isWaiting());
}

// A dialog refused at the door never shows, and answers as Escape would:
// a message box then has no clicked button.
TEST(BoxQueueTest, aRefusedDialogNeverShowsAndIsNotAnswered)
{
    QWidget window;
    QLineEdit outside(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMessageBox open(QMessageBox::Question, "open", "open", QMessageBox::Ok, &window);
    QMessageBox refused(QMessageBox::Question, "refused", "refused", QMessageBox::Yes | QMessageBox::No, &window);
    bool everShown = false;
    int answer = -1;
    // Should it show after all, it is seen and sent away.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!refused.isVisible())
            return;
        everShown = true;
        refused.reject();
    });
    look.start(10);
    QTimer::singleShot(50, &window, [&] {
        answer = mek::BoxQueue::exec(refused, &outside);
        open.button(QMessageBox::Ok)->click();
    });
    mek::BoxQueue::exec(open, &outside);
    EXPECT_EQ(QDialog::Rejected, answer);
    EXPECT_FALSE(everShown);
    EXPECT_EQ(nullptr, refused.clickedButton());
}

// What is posted runs in the order posted, one box at a time, and not at
// all once its context has gone.
TEST(BoxQueueTest, whatWaitsRunsInOrderWhileItsContextLives)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMessageBox open(QMessageBox::Question, "open", "open", QMessageBox::Ok, &window);
    QStringList ran;
    auto gone = std::make_unique<QObject>();
    QObject kept;
    QTimer::singleShot(50, &window, [&] {
        mek::BoxQueue::post(&kept, [&] { ran << "first"; });
        mek::BoxQueue::post(gone.get(), [&] { ran << "gone"; });
        mek::BoxQueue::post(&kept, [&] { ran << "last"; });
        EXPECT_TRUE(mek::BoxQueue::isWaiting());
        gone.reset();
        open.button(QMessageBox::Ok)->click();
    });
    mek::BoxQueue::exec(open);
    ran << "answered";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mek::BoxQueue::isWaiting(); }, 5000));
    EXPECT_EQ((QStringList{"answered", "first", "last"}), ran);
}

// What shows nothing and what shows a box wait in one line: each runs after
// what was posted before it, whichever entry either came by, and what a
// quiet action posts comes after what waited already.
TEST(BoxQueueTest, quietAndBoxEntriesRunInTheOrderPosted)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMessageBox open(QMessageBox::Question, "open", "open", QMessageBox::Ok, &window);
    QStringList ran;
    QObject context;
    QTimer::singleShot(50, &window, [&] {
        mek::BoxQueue::postQuiet(&context, [&] {
            ran << "quiet 1";
            mek::BoxQueue::post(&context, [&] { ran << "posted by quiet 1"; });
        });
        mek::BoxQueue::post(&context, [&] { ran << "box 2"; });
        mek::BoxQueue::postQuiet(&context, [&] { ran << "quiet 3"; });
        EXPECT_TRUE(mek::BoxQueue::isWaiting());
        open.button(QMessageBox::Ok)->click();
    });
    mek::BoxQueue::exec(open);
    ran << "answered";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mek::BoxQueue::isWaiting(); }, 5000));
    EXPECT_EQ((QStringList{"answered", "quiet 1", "box 2", "quiet 3", "posted by quiet 1"}), ran);
}

// A dialog that is no box opens through the door, after the open box; the
// boxes posted while it is open come over it, and what it posts too.
TEST(BoxQueueTest, aDialogThatIsNoBoxOpensAfterTheBoxesAndTheBoxesComeOverIt)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMessageBox open(QMessageBox::Question, "open", "open", QMessageBox::Ok, &window);
    QDialog place(&window);
    QStringList ran;
    QObject context;
    QTimer::singleShot(50, &window, [&] {
        mek::BoxQueue::postDialog(&context, [&] {
            ran << "dialog open";
            QTimer::singleShot(50, &place, [&] {
                mek::BoxQueue::post(&context, [&] { ran << "box over it"; });
                place.accept();
            });
            place.exec();
            ran << "dialog closed";
        });
        EXPECT_TRUE(mek::BoxQueue::isWaiting());
        open.button(QMessageBox::Ok)->click();
    });
    mek::BoxQueue::exec(open);
    ran << "answered";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mek::BoxQueue::isWaiting() && ran.size() == 4; }, 5000));
    EXPECT_EQ((QStringList{"answered", "dialog open", "box over it", "dialog closed"}), ran);
}

/// A document with changes: its close asks the base's save question.
class ChangedDocument : public mek::AbstractDocument
{
public:
    bool isModified() const override { return true; }
};

// The program's end asks its questions; a box posted meanwhile (a
// launcher's end, say) comes once they have been answered, and only then
// does the window go.
TEST(BoxQueueTest, theMainWindowGoesAfterTheBoxesThatWaitedForItsQuestions)
{
    QPointer<mek::MdiMainWindow> window = new mek::MdiMainWindow;
    auto* document = new ChangedDocument;
    window->addSubWindow(document)->setAttribute(Qt::WA_DeleteOnClose);
    document->newDocument();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QStringList seen;
    bool windowGoneBeforeTheBox = false;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || seen.contains(box->text()))
            return;
        seen << box->text();
        if (box->button(QMessageBox::Discard))
        {
            // Asked: something of the program's own comes meanwhile.
            mek::BoxQueue::post(window, [&] {
                windowGoneBeforeTheBox = !window || !window->isVisible();
                QMessageBox::warning(window, "Help", "later");
            });
            box->button(QMessageBox::Discard)->click();
        }
        else
        {
            box->button(QMessageBox::Ok)->click();
        }
    });
    person.start(10);
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window || !window->isVisible(); }, 5000)) << "the window stayed";
    EXPECT_EQ(2, seen.size()) << seen.join("; ").toStdString();
    EXPECT_EQ("later", seen.value(1));
    EXPECT_FALSE(windowGoneBeforeTheBox) << "the window went before the box that waited";
    delete window.data();
}

} // namespace
