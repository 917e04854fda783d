// The box that answers a value the person typed comes where the person is.
// The program as main builds it, a telegram list with its filter view: Add ▾
// > Link Layer > Destination Address, Group, Add; the person double-clicks
// the new address's "Dec (Group)" cell and types an address the list cannot
// take, without Enter. The editor's value is taken when the editor loses the
// keyboard, and its error ("Exception: Invalid Address Bytes") is told in a
// box:
//
//   TypedValueBox        the person clicks into another application and
//                        types there: the value is taken as the program's
//                        window loses the keyboard. The box waits until the
//                        person is back, the window marked meanwhile; every
//                        key goes to the other application.
//   TypedValueBehindABox a box the program shows by itself comes while the
//                        person types (a loss told, say): the value is taken
//                        as that box takes the keyboard. Its error comes once
//                        that box is answered, never two boxes at once, and
//                        is not dropped.
//
// Only a real display with a window manager shows it: the test runs under
// Xvfb with openbox (src/tests/e2e/UnderWindowManager.sh), the person's keys
// and clicks are real X input (XTest), and the active window is the X
// server's. Elsewhere it is skipped.

#include "MainWindow.h"

#include "support/KnxdPortBar.h"
#include "support/NetworkNamespace.h"
#include "support/OtherApplication.h"
#include "support/Person.h"
#include "support/WindowSystemInput.h"

#include "core/BoxQueue.h"
#include "core/MdiArea.h"
#include "filter/AddressesModel.h"
#include "filter/DetailFilterView.h"
#include "filter/FilterView.h"
#include "filter/KnxAddressFilterView.h"
#include "lumora/access/busmonitor/BusMonitorPage.h"
#include "lumora/access/connection/MultiAccessPortManager.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>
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
using solvane::test::OtherApplication;
using solvane::test::Person;
using solvane::test::xActiveWindow;
using solvane::test::xClick;
using solvane::test::xClickAt;
using solvane::test::xKey;

const QString INVALID = "Exception: Invalid Address Bytes";
const QString OWN_BOX = "A box the program shows by itself";

/// The "Dec (Group)" column of the filter's address list.
constexpr int GROUP_COLUMN = 2;

/// How long the person, back in the program, waits for a box to come in
/// front before closing what shows.
constexpr qint64 GIVE_UP_MS = 15000;

QAction* menuAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

/// The program's message boxes that show.
QList<QMessageBox*> shownBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes << box;
    return boxes;
}

class TypedValueFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!OtherApplication::isAvailable())
            GTEST_SKIP() << "needs an X display with a window manager, xdotool and xev (UnderWindowManager.sh)";
        LUMORA_REQUIRE_OWN_NETWORK();  // the main window's port tool bar searches
        person = std::make_unique<Person>();
        // The boxes the person answers by hand, through the X server.
        person->held << INVALID << OWN_BOX;
        window = solvane::test::startMainWindow(solvane::test::TEST_KEEP_ALIVE_INTERVAL_MS);
        ASSERT_TRUE(window);
        ASSERT_TRUE(other.start()) << "the other application did not come";
        ASSERT_NO_FATAL_FAILURE(backToProgram());
        QObject::connect(&look, &QTimer::timeout, [this] { lookAway(); });
        QObject::connect(&answering, &QTimer::timeout, [this] { answerInFront(); });
    }

    void TearDown() override
    {
        look.stop();
        answering.stop();
        other.stop();
        solvane::test::endProgramWindow(window, nullptr);
        person.reset();
        mek::MultiAccessPortManager::instance()->close();
    }

    /// A telegram list, its filter view, a destination address filter for
    /// group addresses with one address; the person double-clicks the
    /// address's "Dec (Group)" cell and types text there, no Enter.
    void typeIntoTheGroupCell(const QString& text)
    {
        auto* page = qobject_cast<mek::BusMonitorPage*>(window->newTelegramFile());
        ASSERT_TRUE(page);
        window->mdiArea()->subWindowList().last()->showMaximized();
        ASSERT_TRUE(xClick(page->findChild<QToolButton*>("buttonFilter")));
        mek::FilterView* filters = page->filterView();
        ASSERT_TRUE(QTest::qWaitFor([&] { return filters->isVisible(); }, 5000));
        QMenu* linkLayer = nullptr;
        if (QAction* sub = menuAction(filters->addFilterMenu(), "Link Layer"))
            linkLayer = sub->menu();
        ASSERT_TRUE(linkLayer);
        QAction* destination = menuAction(linkLayer, "Destination Address");
        ASSERT_TRUE(destination);
        destination->trigger();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return qobject_cast<mek::KnxDestinationAddressFilterView*>(filters->detailView()->currentView()); },
            5000));
        auto* detail = qobject_cast<mek::KnxDestinationAddressFilterView*>(filters->detailView()->currentView());
        model = detail->addressesModel();
        table = detail->findChild<QTableView*>("addressesView");
        ASSERT_TRUE(table);
        ASSERT_TRUE(QTest::qWaitFor([&] { return detail->isVisible(); }, 5000));
        // Group and Add lie under the other application's window, and below
        // the filter view's visible part: chosen as their own click does.
        detail->findChild<QRadioButton*>("radioGroup")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !table->isColumnHidden(GROUP_COLUMN); }, 5000));
        detail->findChild<QToolButton*>("buttonAdd")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == 1; }, 5000));
        before = model->addresses().front();

        const QModelIndex cell = model->index(0, GROUP_COLUMN);
        // Once the list has laid the new row out.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return table->viewport()->rect().contains(table->visualRect(cell).center()); }, 5000));
        const QPoint point = table->viewport()->mapToGlobal(table->visualRect(cell).center());
        ASSERT_TRUE(solvane::test::xdotoolWhileRunning({"mousemove", QString::number(point.x()), QString::number(point.y()), "click",
            "--repeat", "2", "--delay", "80", "1"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor(); }, 5000)) << "the double-click opened no editor";
        ASSERT_TRUE(solvane::test::xdotoolWhileRunning({"type", "--delay", "20", text}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor() && editor()->text() == text; }, 5000))
            << "the cell's editor holds " << (editor() ? editor()->text().toStdString() : "nothing");
    }

    /// The cell's editor while it has the keyboard focus.
    QLineEdit* editor() const
    {
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return line && table && line->parentWidget() == table->viewport() ? line : nullptr;
    }

    /// True while a cell editor is open in the address list.
    bool editorOpen() const
    {
        const QList<QLineEdit*> lines = table->viewport()->findChildren<QLineEdit*>();
        return std::any_of(lines.begin(), lines.end(), [](QLineEdit* line) { return line->isVisible(); });
    }

    /// The person clicks on the main window's title bar, as one goes back to
    /// a window, and it becomes active.
    void backToProgram()
    {
        const QPoint point = solvane::test::titleBarPoint(window);
        ASSERT_TRUE(xClickAt(point));
        ASSERT_TRUE(QTest::qWaitFor([] { return isProgramActiveOnX(); }, 5000))
            << "the program did not become active on the person's click; active: 0x" << std::hex << xActiveWindow()
            << ", the other application's: 0x" << other.window();
    }

    /// Once the person is in the other application: a window of the program
    /// that the X server has active took the keyboard; a box that showed
    /// showed unseen. A box runs an event loop of its own, in which the
    /// test's waits stand still: once it is noted, the person answers it and
    /// the test fails, but goes on.
    void lookAway()
    {
        away = away || other.isActive();
        if (!away)
            return;
        const QString what = solvane::test::activeProgramWindowName();
        if (!what.isEmpty() && !taken.contains(what))
            taken << what;
        shownAway = shownAway || !shownBoxes().isEmpty();
        if (!taken.isEmpty() || shownAway)
            person->held.clear();
    }

    /// The person, back in the program, answers the box in front with
    /// Return once the X server has it active, and notes each box answered
    /// and the most that showed at once.
    void answerInFront()
    {
        const QList<QMessageBox*> boxes = shownBoxes();
        mostAtOnce = std::max(mostAtOnce, static_cast<int>(boxes.size()));
        // A box that never comes in front would hold the test in its event
        // loop: past a generous bound the person closes every box, and the
        // test fails on what it noted.
        if (!answeringSince.isValid())
            answeringSince.start();
        if (answeringSince.elapsed() > GIVE_UP_MS)
        {
            for (QMessageBox* box : boxes)
            {
                answered << "not in front: " + box->windowTitle() + "|" + box->text();
                box->done(QMessageBox::Cancel);
            }
            return;
        }
        auto* front = qobject_cast<QMessageBox*>(QApplication::activeWindow());
        if (!front || !boxes.contains(front) || answeredBoxes.contains(front) || !isProgramActiveOnX())
            return;
        answeredBoxes << front;
        answered << front->windowTitle() + "|" + front->text();
        EXPECT_TRUE(xKey("Return"));
    }

    std::unique_ptr<Person> person;
    QPointer<MainWindow> window;
    OtherApplication other;
    QPointer<mek::AddressesModel> model;
    QPointer<QTableView> table;
    quint16 before = 0;
    QTimer look;
    bool away = false;
    QStringList taken;
    bool shownAway = false;
    QTimer answering;
    QElapsedTimer answeringSince;
    QList<QPointer<QMessageBox>> answeredBoxes;
    QStringList answered;
    int mostAtOnce = 0;
};

struct TypedCase
{
    const char* name;
    QString text;
};

void PrintTo(const TypedCase& c, std::ostream* out)
{
    *out << c.name;
}

class TypedValueBox : public TypedValueFixture, public ::testing::WithParamInterface<TypedCase>
{
};

TEST_P(TypedValueBox, waitsForThePersonWhoLeftAndTakesNoKeyboardMeanwhile)
{
    ASSERT_NO_FATAL_FAILURE(typeIntoTheGroupCell(GetParam().text));

    // The person clicks into the other application and types there; the
    // program takes the typed value as its window loses the keyboard.
    look.start(20);
    ASSERT_TRUE(other.activate()) << "the other application did not become active";
    ASSERT_TRUE(other.type("meanwhile"));
    EXPECT_TRUE(other.waitForTyped("meanwhile")) << "typed: " << other.typed().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editorOpen() || !taken.isEmpty() || shownAway; }, 5000))
        << "the cell's editor stayed open";
    // The box came within a second of that; the person types on for longer.
    const QString more = "and on, well after the cell lost its editor";
    EXPECT_TRUE(other.type(more));
    EXPECT_TRUE(other.waitForTyped(more))
        << "keys typed for the other application went elsewhere; it received: " << other.typed().toStdString();
    lookAway();
    look.stop();
    ASSERT_TRUE(taken.isEmpty()) << "the program took the keyboard: " << taken.join(", ").toStdString();
    EXPECT_TRUE(other.isActive()) << "the other application is no longer active";
    ASSERT_FALSE(shownAway) << "a box showed while the person was in the other application: "
                            << person->boxes.join("; ").toStdString();
    EXPECT_TRUE(isMarkedForAttentionOnX(window->winId())) << "the program does not ask for the person's attention";

    // The person comes back: the box shows in front and takes the answer.
    answering.start(20);
    ASSERT_NO_FATAL_FAILURE(backToProgram());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answered.isEmpty() && shownBoxes().isEmpty(); }, 2 * GIVE_UP_MS))
        << "the box did not come in front once the person was back, or did not take the answer";
    answering.stop();
    EXPECT_EQ(QStringList{"Exception|" + INVALID}, answered);
    EXPECT_EQ(before, model->addresses().front()) << "the address took a value it cannot be";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isMarkedForAttentionOnX(window->winId()); }, 5000))
        << "the program still asks for attention";
}

INSTANTIATE_TEST_SUITE_P(Typed, TypedValueBox,
    ::testing::Values(TypedCase{"MainGroupTooHigh", "32/0/0"}, TypedCase{"EveryPartTooHigh", "99/99/9999"},
        TypedCase{"MiddleAndSubTooHigh", "0/8/300"}, TypedCase{"HexNumberTooHigh", "70000"},
        TypedCase{"MiddleGroupTooHigh", "5/9/9"}),
    [](const ::testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

class TypedValueBehindABox : public TypedValueFixture
{
};

TEST_F(TypedValueBehindABox, toldOnceTheBoxInFrontIsAnswered)
{
    ASSERT_NO_FATAL_FAILURE(typeIntoTheGroupCell("32/0/0"));

    // A box of the program's own comes (posted from the event loop, as a
    // late box is) while the editor is open; the person answers each box
    // with Return as it comes in front.
    answering.start(20);
    QTimer::singleShot(0, window.data(), [this] {
        mek::BoxQueue::post(window, [this] { QMessageBox::information(window, "Notice", OWN_BOX); });
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.size() >= 2 && shownBoxes().isEmpty(); }, 2 * GIVE_UP_MS))
        << "answered: " << answered.join("; ").toStdString();
    answering.stop();
    EXPECT_EQ((QStringList{"Notice|" + OWN_BOX, "Exception|" + INVALID}), answered);
    EXPECT_EQ(1, mostAtOnce) << "two boxes showed at once";
    EXPECT_EQ(before, model->addresses().front()) << "the address took a value it cannot be";
}

} // namespace
