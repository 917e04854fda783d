// The main window's close and the documents that close themselves after
// ending what they run.

#include "core/AbstractDocument.h"
#include "core/BoxQueue.h"
#include "core/KeyboardHolder.h"
#include "core/MdiMainWindow.h"
#include "support/XTestClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QEventLoop>
#include <QTimer>
#include <QCloseEvent>
#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenuBar>

#include <algorithm>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>

namespace {

/// Accepts its first close as a close it carries out later (isClosing),
/// then either closes itself or gives that close up.
class SelfClosingDocument : public mek::AbstractDocument
{
public:
    bool isClosing() const override { return _closing; }

    void finish()
    {
        _closing = false;
        _closeNow = true;
        parentWidget()->close();
    }

    void giveUp()
    {
        _closing = false;
        emit closeAbandoned();
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (_closeNow)
            return event->accept();
        event->ignore();
        _closing = true;
    }

private:
    bool _closing = false;
    bool _closeNow = false;
};

class MdiMainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = new mek::MdiMainWindow;
        document = new SelfClosingDocument;
        window->addSubWindow(document)->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    void TearDown() override { delete window.data(); }

    QPointer<mek::MdiMainWindow> window;
    QPointer<SelfClosingDocument> document;
};

// The window's close waits for a document that closes itself, and goes on
// once it has gone.
TEST_F(MdiMainWindowTest, closesOnceTheDocumentThatClosesItselfHasGone)
{
    EXPECT_FALSE(window->close());
    ASSERT_TRUE(document->isClosing());
    document->finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000)) << "the window stayed";
}

// A document that gave up its close stays; closing it later is its own
// close, and the window stays open.
TEST_F(MdiMainWindowTest, staysWhenTheDocumentGaveUpItsCloseAndIsClosedLater)
{
    EXPECT_FALSE(window->close());
    document->giveUp();
    document->finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !document; }, 5000)) << "the document was not closed";
    QTest::qWait(50);
    EXPECT_TRUE(window->isVisible()) << "the window closed with the document";
}

// A window destroyed while its close waits for a document (its owner ends
// it) takes the document with it, and the going of the document and of its
// sub-window, which the wait listens for, runs nothing of the half-destroyed
// window. What it would run shows as it goes: a connection from its
// destroyed signal to the window. The probe, connected before the wait and
// so called first, cuts such a connection and notes it: the fault is a
// failure here, not a call into the window's destroyed members.
TEST_F(MdiMainWindowTest, isDestroyedWhileItWaitsForADocument)
{
    QObject* const halfDestroyed = window.data();
    QStringList reachingTheWindow;
    const auto probe = [&](QObject* going, const QString& name) {
        QObject::connect(going, &QObject::destroyed, [&reachingTheWindow, halfDestroyed, going, name] {
            if (QObject::disconnect(going, &QObject::destroyed, halfDestroyed, nullptr))
                reachingTheWindow << name;
        });
    };
    probe(document->parentWidget(), "the sub-window");
    probe(document, "the document");
    EXPECT_FALSE(window->close());
    ASSERT_TRUE(document->isClosing());
    delete window.data();
    EXPECT_FALSE(document) << "the document outlived its window";
    EXPECT_TRUE(reachingTheWindow.isEmpty())
        << "the going of " << reachingTheWindow.join(" and ").toStdString() << " reached the destroyed window";
}

/// What each document of a program's end saw, in order, in one log.
using Log = QStringList;

/// A document that asks its save question (a nested event loop, as a modal
/// box runs) and answers it as answer says; or, when it ends something
/// first (endsFirst), accepts the close for later and, once finish() is
/// called, closes itself, or, while the program ends, waits for its turn.
/// As it asks, it notes each document of its window that does not see the
/// program's end.
class AskingDocument : public mek::AbstractDocument
{
public:
    enum Answer
    {
        CLOSE,
        STAY
    };

    AskingDocument(QString name, Log& log, Answer answer = CLOSE, bool endsFirst = false)
        : _name(std::move(name)), _log(log), _answer(answer), _ending(endsFirst)
    {
    }

    bool isClosing() const override { return _closing; }

    /// What the document ended runs out: it closes, or it is ready.
    void finish()
    {
        _ending = false;
        if (!_closing)
            return;
        _closing = false;
        if (isProgramEnding())
            emit closeReady();
        else
            parentWidget()->close();
    }

    /// While its question is open: what runs meanwhile (another document
    /// going, say).
    std::function<void()> whileAsking;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (_ending)
        {
            event->ignore();
            _closing = true;
            return;
        }
        ++openQuestions;
        for (AskingDocument* document : window()->findChildren<AskingDocument*>())
            if (!document->isProgramEnding())
                _log << document->_name + " does not see the end";
        _log << _name + " asks" + (openQuestions > 1 ? " over another question" : "");
        QEventLoop question;
        QTimer::singleShot(20, &question, [&] {
            if (whileAsking)
                whileAsking();
            QTimer::singleShot(20, &question, &QEventLoop::quit);
        });
        question.exec();
        --openQuestions;
        _log << _name + (_answer == CLOSE ? " closes" : " stays");
        event->setAccepted(_answer == CLOSE);
    }

private:
    static int openQuestions;
    QString _name;
    Log& _log;
    Answer _answer;
    bool _ending;
    bool _closing = false;
};

int AskingDocument::openQuestions = 0;

class ProgramEndTest : public ::testing::Test
{
protected:
    void TearDown() override { delete window.data(); }

    AskingDocument* add(const QString& name, AskingDocument::Answer answer = AskingDocument::CLOSE,
        bool endsFirst = false)
    {
        auto* document = new AskingDocument(name, log, answer, endsFirst);
        window->addSubWindow(document)->setAttribute(Qt::WA_DeleteOnClose);
        document->show();
        return document;
    }

    void show()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    Log log;
    QPointer<mek::MdiMainWindow> window = new mek::MdiMainWindow;
};

// Every document sees the end before any is asked; they are asked one at
// a time, in the order they were made.
TEST_F(ProgramEndTest, everyDocumentSeesTheEndBeforeAnyIsAskedInTurn)
{
    QPointer<AskingDocument> first = add("first");
    QPointer<AskingDocument> second = add("second");
    show();
    EXPECT_FALSE(first->isProgramEnding());
    EXPECT_FALSE(second->isProgramEnding());
    EXPECT_TRUE(window->close());
    EXPECT_EQ((Log{"first asks", "first closes", "second asks", "second closes"}), log);
}

// A document that closes itself while another's question is open (its own
// close, accepted before the program's end) is gone when the end reaches
// it: the end goes on with the rest.
TEST_F(ProgramEndTest, goesOnPastADocumentThatWentWhileAnotherAsked)
{
    AskingDocument* first = add("first");
    QPointer<AskingDocument> second = add("second");
    add("third");
    show();
    first->whileAsking = [&] { delete second->parentWidget(); };
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(second);
    EXPECT_EQ((Log{"first asks", "first closes", "third asks", "third closes"}), log);
}

// A document that ends something first, and is ready while another's
// question is open, waits for its turn: its question comes after.
TEST_F(ProgramEndTest, aDocumentReadyWhileAnotherAsksWaitsForItsTurn)
{
    AskingDocument* first = add("first");
    QPointer<AskingDocument> second = add("second", AskingDocument::CLOSE, true);
    show();
    // The person closed the second document before ending the program: it
    // accepted, and ends what it runs first.
    second->parentWidget()->close();
    ASSERT_TRUE(second->isClosing());
    first->whileAsking = [&] { second->finish(); };
    const bool closedAtOnce = window->close();
    EXPECT_TRUE(closedAtOnce || QTest::qWaitFor([&] { return !window->isVisible(); }, 2000)) << "the window stayed";
    EXPECT_EQ((Log{"first asks", "first closes", "second asks", "second closes"}), log);
}

// The end waits for a document that ends something first, and its turn
// comes once it is ready.
TEST_F(ProgramEndTest, waitsForADocumentThatEndsSomethingFirst)
{
    AskingDocument* first = add("first", AskingDocument::CLOSE, true);
    AskingDocument* second = add("second");
    show();
    EXPECT_FALSE(window->close());
    ASSERT_TRUE(first->isClosing());
    EXPECT_TRUE(first->isProgramEnding());
    EXPECT_TRUE(second->isProgramEnding());
    EXPECT_EQ(Log{}, log);
    first->finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 2000)) << "the window stayed";
    EXPECT_EQ((Log{"first asks", "first closes", "second asks", "second closes"}), log);
}

// Cancel at one document's question ends the exit: the documents after it
// are not asked, and every document left sees that the program stays.
TEST_F(ProgramEndTest, aDocumentThatStaysEndsTheExit)
{
    add("first");
    QPointer<AskingDocument> second = add("second", AskingDocument::STAY);
    QPointer<AskingDocument> third = add("third");
    show();
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ((Log{"first asks", "first closes", "second asks", "second stays"}), log);
    EXPECT_EQ(mek::MdiMainWindow::ProgramEnd::Running, window->programEnd());
    ASSERT_TRUE(second && third);
    EXPECT_FALSE(second->isProgramEnding());
    EXPECT_FALSE(third->isProgramEnding());
}

/// The message boxes open now.
QList<QMessageBox*> openBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes << box;
    return boxes;
}

/// Clicks button on the box in front once it shows (at most 5 s).
void answerSoon(QMessageBox::StandardButton button, QStringList& seen, int* mostAtOnce = nullptr)
{
    auto* timer = new QTimer;
    auto* waited = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, button, &seen, mostAtOnce] {
        const QList<QMessageBox*> boxes = openBoxes();
        if (mostAtOnce)
            *mostAtOnce = std::max(*mostAtOnce, static_cast<int>(boxes.size()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible() && box->button(button))
        {
            seen << box->text();
            timer->stop();
            timer->deleteLater();
            delete waited;
            box->button(button)->click();
        }
        else if (++*waited > 500)
        {
            timer->stop();
            timer->deleteLater();
            delete waited;
        }
    });
    timer->start(10);
}

/// A document with changes, asked by the base's own save question.
class ModifiedDocument : public mek::AbstractDocument
{
public:
    bool isModified() const override { return true; }
};

// A document whose own close is under way (its question open) when the
// program's end reaches it is not counted as closed: the end waits for the
// answer, opens no second question, and the window closes only after it.
TEST(ProgramEndWaitTest, neverCountsADocumentWhoseQuestionIsOpenAsClosed)
{
    QPointer<mek::MdiMainWindow> window = new mek::MdiMainWindow;
    auto* first = new SelfClosingDocument;
    window->addSubWindow(first)->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ModifiedDocument> second = new ModifiedDocument;
    window->addSubWindow(second)->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The end waits for the first, which ends something first.
    EXPECT_FALSE(window->close());
    ASSERT_TRUE(first->isClosing());
    // The second's own close got going meanwhile: its question opens, and
    // while it is open the first is done.
    bool closedUnderTheQuestion = false;
    QTimer::singleShot(0, second, [&] {
        QTimer::singleShot(50, first, [&] { first->finish(); });
        QTimer::singleShot(400, second, [&] {
            closedUnderTheQuestion = !window || !window->isVisible();
            answerSoon(QMessageBox::Discard, *new QStringList);
        });
        second->parentWidget()->close();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window || !window->isVisible(); }, 5000)) << "the window stayed";
    EXPECT_FALSE(closedUnderTheQuestion) << "the window closed while the second's question was open";
    EXPECT_FALSE(second) << "the second document was not closed";
    delete window.data();
}

// While the end waits for a document, the window says so and takes no
// input: a Ctrl+F4 then closes nothing; once the document is done, the
// others are asked in turn.
TEST(ProgramEndWaitTest, showsThatItWaitsAndTakesNoInputMeanwhile)
{
    QPointer<mek::MdiMainWindow> window = new mek::MdiMainWindow;
    window->menuBar()->addMenu(window->windowMenu());
    auto* first = new SelfClosingDocument;
    window->addSubWindow(first)->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ModifiedDocument> second = new ModifiedDocument;
    QMdiSubWindow* secondFrame = window->addSubWindow(second);
    secondFrame->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->mdiArea()->setActiveSubWindow(secondFrame);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(mek::MdiMainWindow::ProgramEnd::Awaiting, window->programEnd());
    ASSERT_TRUE(window->waitDialog());
    EXPECT_TRUE(window->waitDialog()->isVisible());
    EXPECT_EQ(Qt::WindowModal, window->waitDialog()->windowModality());
    // Ctrl+F4, as the window system delivers it to the main window.
    QTest::keyClick(window->windowHandle(), Qt::Key_F4, Qt::ControlModifier);
    QTest::qWait(100);
    EXPECT_TRUE(openBoxes().isEmpty()) << "Ctrl+F4 reached the documents while the end waited";
    EXPECT_TRUE(second && !second->isClosing());
    QStringList seen;
    int mostAtOnce = 0;
    answerSoon(QMessageBox::Discard, seen, &mostAtOnce);
    first->finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window || !window->isVisible(); }, 5000)) << "the window stayed";
    EXPECT_EQ(1, seen.size());
    EXPECT_EQ(1, mostAtOnce);
    EXPECT_FALSE(window && window->waitDialog());
    delete window.data();
}

/// Shows a box when the program stays, as a document that tells a loss
/// held back for a person who was leaving.
class TellingDocument : public mek::AbstractDocument
{
public:
    explicit TellingDocument(bool stays) : _stays(stays) {}
    bool isModified() const override { return _stays; }

    void onProgramStays() override
    {
        QMessageBox box(QMessageBox::Information, "Warning", windowTitle(), QMessageBox::Ok, this);
        box.exec();
    }

private:
    bool _stays;
};

// After Cancel the documents go on one at a time: what each held back for
// a person who was leaving comes as one box after the other, never two at
// once.
TEST(ProgramEndWaitTest, whatTheDocumentsHeldBackComesOneBoxAtATime)
{
    QPointer<mek::MdiMainWindow> window = new mek::MdiMainWindow;
    for (const QString name : {"first", "second", "third"})
    {
        auto* document = new TellingDocument(name == "first");
        document->setWindowTitle(name);
        window->addSubWindow(document)->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QStringList seen;
    int mostAtOnce = 0;
    answerSoon(QMessageBox::Cancel, seen, &mostAtOnce);
    EXPECT_FALSE(window->close());
    // The person answers each box as it comes, Ok.
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        mostAtOnce = std::max(mostAtOnce, static_cast<int>(openBoxes().size()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible() && box->button(QMessageBox::Ok))
        {
            seen << box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    person.start(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() == 4; }, 5000)) << seen.join("; ").toStdString();
    QTest::qWait(100);
    EXPECT_EQ((QStringList{"The document has been modified.\nDo you want to save your changes?", "first", "second",
                  "third"}),
        seen);
    EXPECT_EQ(1, mostAtOnce);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(mek::MdiMainWindow::ProgramEnd::Running, window->programEnd());
    delete window.data();
}

// The queue runs what is posted at once when no box is open, else once the
// open box is answered, in the order posted, one box at a time.
TEST(BoxQueueTest, runsWhatWaitsOnceNoBoxIsOpenInOrder)
{
    QStringList ran;
    QObject context;
    mek::BoxQueue::post(&context, [&] { ran << "at once"; });
    EXPECT_EQ(QStringList{"at once"}, ran);
    int mostAtOnce = 0;
    QStringList seen;
    QTimer::singleShot(0, &context, [&] {
        // Posted while a box is open: they wait for it.
        QTimer::singleShot(30, &context, [&] {
            EXPECT_TRUE(mek::BoxQueue::isBoxOpen());
            mek::BoxQueue::post(&context, [&] {
                ran << "one";
                answerSoon(QMessageBox::Ok, seen, &mostAtOnce);
                QMessageBox box(QMessageBox::Information, "one", "one", QMessageBox::Ok);
                box.exec();
            });
            mek::BoxQueue::post(&context, [&] { ran << "two"; });
            answerSoon(QMessageBox::Ok, seen, &mostAtOnce);
        });
        QMessageBox box(QMessageBox::Information, "open", "open", QMessageBox::Ok);
        box.exec();
        ran << "answered";
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 4; }, 5000)) << ran.join(", ").toStdString();
    EXPECT_EQ((QStringList{"at once", "answered", "one", "two"}), ran);
    EXPECT_EQ(1, mostAtOnce);
    EXPECT_FALSE(mek::BoxQueue::isBoxOpen());
}

// Ctrl+F4 is the Window menu's Close. Qt gives every sub-window a Close of
// its own on the same key; while the sub-window is active (the person works
// in its document) two closes on one key would close nothing.
TEST(MdiMainWindowKeysTest, ctrlF4ClosesTheDocumentThePersonWorksIn)
{
    mek::MdiMainWindow window;
    // The Window menu in the menu bar, as the program has it.
    window.menuBar()->addMenu(window.windowMenu());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QPointer<mek::AbstractDocument> document = new mek::AbstractDocument;
    auto* field = new QLineEdit(document);
    (new QVBoxLayout(document))->addWidget(field);
    QMdiSubWindow* frame = window.addSubWindow(document);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->showMaximized();
    // A click into the document's field: its sub-window is the active one.
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));
    ASSERT_EQ(frame, window.mdiArea()->activeSubWindow());

    QTest::keyClick(window.windowHandle(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !document; }, 2000)) << "Ctrl+F4 did not close the document";
}

// The end waits for a document while the person works in another
// application (a window manager played over the test's own connection to
// the X server): its "Waiting for ..." dialog waits for their return, and
// the main window takes no input meanwhile. A box the program shows by
// itself meanwhile comes on their return (a press into the window, through
// the X server): it is the person's to answer, at once (before the waiting
// shows) or after a while; the waiting shows then.
struct ReturnCase
{
    const char* name;
    int answerAfterMs;
};

void PrintTo(const ReturnCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProgramEndOnX : public ::testing::TestWithParam<ReturnCase>
{
};

TEST_P(ProgramEndOnX, aBoxOnThePersonsReturnWhileTheEndWaitsTakesTheirAnswer)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X display with no window manager (xvfb-run)";
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "needs xdotool for a press through the X server";
    mek::test::XTestClient manager;
    ASSERT_TRUE(manager.isOpen());
    QPointer<mek::MdiMainWindow> window = new mek::MdiMainWindow;
    auto* first = new SelfClosingDocument;
    window->addSubWindow(first)->setAttribute(Qt::WA_DeleteOnClose);
    window->setGeometry(40, 40, 500, 400);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const xcb_window_t check = manager.newWindow();
    manager.name(check, "_NET_SUPPORTING_WM_CHECK", check);
    manager.name(manager.root(), "_NET_SUPPORTING_WM_CHECK", check);
    manager.name(manager.root(), "_NET_ACTIVE_WINDOW", manager.newWindow());
    ASSERT_TRUE(QTest::qWaitFor([] { return mek::KeyboardHolder::isOtherApplication(); }, 2000));

    // The person answered as they left: the end waits for the document.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(mek::MdiMainWindow::ProgramEnd::Awaiting, window->programEnd());
    bool answered = false;
    mek::BoxQueue::post(window, [&] {
        QMessageBox box(QMessageBox::Warning, "Warning", "The manual could not be opened", QMessageBox::Ok, window);
        QElapsedTimer shown;
        bool clicked = false;
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            if (!box.isVisible())
                return;
            if (!shown.isValid())
                shown.start();
            // An answer refused is lost: the box is ended after a while
            // (its exec would hold the test).
            if (clicked && shown.elapsed() >= GetParam().answerAfterMs + 2000)
                box.done(QMessageBox::Cancel);
            // One click.
            if (!clicked && shown.elapsed() >= GetParam().answerAfterMs)
            {
                clicked = true;
                QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
            }
        });
        person.start(1);
        answered = mek::BoxQueue::exec(box) == QMessageBox::Ok && box.clickedButton();
    });
    QTest::qWait(200);
    EXPECT_FALSE(answered) << "the box did not wait for the person's return";

    // The person is back with a press into the window (the window manager
    // had no word of it yet).
    const QPoint point = window->mapToGlobal(QPoint(window->width() / 2, window->height() - 20));
    QProcess click;
    click.start("xdotool", {"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
    ASSERT_TRUE(click.waitForFinished(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000)) << "the person's answer to the box was not taken";
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->waitDialog() && window->waitDialog()->isVisible(); }, 2000))
        << "the waiting did not show";
    first->finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window || !window->isVisible(); }, 5000)) << "the window stayed";
    delete window.data();
}

INSTANTIATE_TEST_SUITE_P(Answers, ProgramEndOnX,
    ::testing::Values(ReturnCase{"AtOnce", 0}, ReturnCase{"AfterAWhile", 400}),
    [](const ::testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });

} // namespace
