#include "link/Display.h"
#include "link/DisplayPage.h"

#include "SlidingStackedWidget.h"
#include "ravo2/GatewayProperties.h"
#include "support/HeldAnswer.h"
#include "support/LinkFixture.h"
#include "support/ModalDriver.h"
#include "support/RemoteSessionBench.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <utility>

#include <gtest/gtest.h>

namespace {

using namespace solvane::test;
using ravo2::test::GatewayStatus;
using ravo2::test::SimulatedChannel;
using Commands = std::vector<std::pair<uint8_t, uint8_t>>;

SimulatedChannel simulated(uint8_t mode, uint8_t rorg, uint8_t flags, std::vector<Bytes> links, std::string title)
{
    SimulatedChannel channel;
    channel.mode = mode;
    channel.rorg = rorg;
    channel.func = 0x02;
    channel.type = 0x01;
    channel.flags = flags;
    channel.links = std::move(links);
    channel.title = std::move(title);
    channel.icon = 2;
    return channel;
}

//   1 sensor, four free slots
//   2 secure actuator without links, RPS, six slots
//   3 actuator without links, 4BS, two slots
//   4 unused
//   5 actuator with links, two slots (one linked)
ravo2::test::GatewayState displayState(Bytes idBase = {0xFF, 0x80, 0x12, 0x00})
{
    auto state = ravo2::test::GatewayState::standard();
    state.idBase = std::move(idBase);
    state.channels = {
        simulated(1, 0xA5, 0x00, {FREE, FREE, FREE, FREE}, "Window"),
        simulated(2, 0xF6, 0x02, {LINK_A, LINK_A, LINK_B, LINK_B, LINK_A, LINK_B}, "Rocker"),
        simulated(2, 0xA5, 0x00, {LINK_A, LINK_B}, "Dimmer"),
        simulated(0, 0x00, 0x00, {}, ""),
        simulated(2, 0xA5, 0x01, {LINK_A, FREE}, "Light"),
    };
    return state;
}

QStringList buttonTexts(const DisplayPage* page)
{
    QStringList texts;
    for (const QRadioButton* button : page->linkButtons())
        texts << button->text();
    return texts;
}

class DisplayTest : public ::testing::Test
{
protected:
    explicit DisplayTest(Bytes idBase = {0xFF, 0x80, 0x12, 0x00}) : bench(displayState(std::move(idBase))) {}

    void SetUp() override
    {
        bench.startAndRead();
        bench.gateway().clearRequests();
        display = std::make_unique<Display>(nullptr, bench.session());
        display->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(display.get()));
    }

    QToolButton* button(const char* name) const { return display->findChild<QToolButton*>(name); }
    SlidingStackedWidget* stack() const { return display->findChild<SlidingStackedWidget*>("stackedWidget"); }
    DisplayPage* page(int index) const { return qobject_cast<DisplayPage*>(stack()->widget(index)); }
    QString label(int index, const char* name) const { return page(index)->findChild<QLabel*>(name)->text(); }

    // Shows page index at once (no slide) as the page combo would.
    void showPage(int index)
    {
        stack()->setCurrentIndex(index);
        QCoreApplication::processEvents();
    }

    // The names of the enabled controls among the seven the display manages.
    QStringList enabledControls() const
    {
        QStringList names;
        for (const char* name : {"buttonNext", "buttonPrevious", "buttonSendAddLink", "buttonAdd", "buttonDelete",
                 "buttonDeleteAllLinks"})
            if (button(name)->isEnabled())
                names << name;
        if (display->findChild<QComboBox*>("pageCombo")->isEnabled())
            names << "pageCombo";
        return names;
    }

    bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

    void TearDown() override { EXPECT_TRUE(errors.seen().isEmpty()) << errors.seen().join("; ").toStdString(); }

    mek::test::ModalDriver errors;  // closes and records any error box
    RemoteSessionBench bench;
    std::unique_ptr<Display> display;
};

TEST_F(DisplayTest, openingSelectsChannelOneAndBuildsAPagePerChannel)
{
    EXPECT_EQ((Commands{{1, 1}}), bench.gateway().remoteCommands());
    EXPECT_EQ(0, bench.gateway().status().selectedChannel);
    ASSERT_EQ(5, stack()->count());
    EXPECT_EQ(0, stack()->currentIndex());
    auto* combo = display->findChild<QComboBox*>("pageCombo");
    ASSERT_EQ(5, combo->count());
    EXPECT_EQ("Channel 1 Sensor [Window] [A5-02-01]", combo->itemText(0).toStdString());
    EXPECT_EQ("Channel 4 Unused", combo->itemText(3).toStdString());
    EXPECT_EQ("1 Window", label(0, "labelTitle").toStdString());
    EXPECT_EQ("Sensor [A5-02-01]", label(0, "labelType").toStdString());
    EXPECT_EQ("", label(0, "labelChId").toStdString()) << "only actuators show their sender id";
    EXPECT_EQ("4 UNUSED", label(3, "labelTitle").toStdString());
    EXPECT_EQ("", label(3, "labelType").toStdString());
    EXPECT_TRUE(page(1)->findChild<QLabel*>("labelSecureIcon")->isVisibleTo(page(1)));
    EXPECT_FALSE(page(0)->findChild<QLabel*>("labelSecureIcon")->isVisibleTo(page(0)));
    EXPECT_FALSE(display->findChild<QLabel*>("terminatedLabel")->isVisible());
}

TEST_F(DisplayTest, actuatorPagesShowTheSenderIdFromTheIdBase)
{
    EXPECT_EQ("Eno ID [FF 80 12 04 ]", label(4, "labelChId").toStdString());
    EXPECT_EQ("Eno ID [FF 80 12 01 ]", label(1, "labelChId").toStdString());
}

TEST_F(DisplayTest, sensorWithFreeSlotsOffersOnlyLearningToAdd)
{
    EXPECT_EQ((QStringList{"Free", "Free", "Free", "Free"}), buttonTexts(page(0)));
    for (const QRadioButton* radio : page(0)->linkButtons())
        EXPECT_FALSE(radio->isEnabled());
    EXPECT_EQ("radioLink_3", page(0)->linkButtons()[3]->objectName().toStdString());
    EXPECT_EQ((QStringList{"buttonNext", "buttonAdd", "pageCombo"}), enabledControls());
}

TEST_F(DisplayTest, actuatorWithoutLinksOffersItsActionsToSend)
{
    EXPECT_EQ((QStringList{"A 0", "A 1", "B 0", "B 1", "Action 4", "Action 5", "SecTeach-in A", "SecTeach-in B"}),
        buttonTexts(page(1)));
    EXPECT_TRUE(page(1)->linkButtons()[0]->isChecked());
    EXPECT_TRUE(page(1)->linkButtons()[0]->isEnabled());
    EXPECT_EQ((QStringList{"Action 0", "Action 1"}), buttonTexts(page(2))) << "not RPS or VLD, not secure";

    showPage(1);
    EXPECT_EQ(1, bench.gateway().status().selectedChannel);
    EXPECT_EQ((QStringList{"buttonNext", "buttonPrevious", "buttonSendAddLink", "pageCombo"}), enabledControls());
    page(1)->linkButtons()[2]->setChecked(true);
    bench.gateway().clearRequests();
    QTest::mouseClick(button("buttonSendAddLink"), Qt::LeftButton);
    EXPECT_EQ((Commands{{2, 3}}), bench.gateway().remoteCommands());
    EXPECT_TRUE(page(1)->findChild<QFrame*>("linkSendFrame")->isVisible());
    EXPECT_TRUE(waitFor([&] { return !page(1)->findChild<QFrame*>("linkSendFrame")->isVisible(); }));
}

TEST_F(DisplayTest, learningALinkEndsWithTheLinksReadAgain)
{
    QTest::mouseClick(button("buttonAdd"), Qt::LeftButton);
    EXPECT_EQ(1, display->learnMode());
    EXPECT_EQ((QStringList{"buttonAdd"}), enabledControls());
    EXPECT_EQ("Exit Learn Mode", button("buttonAdd")->toolTip().toStdString());
    EXPECT_TRUE(page(0)->findChild<QFrame*>("linkAddModeFrame")->isVisible());
    EXPECT_TRUE(display->findChild<QPushButton*>("pushClose")->isEnabled());
    display->onGesturedNext();
    EXPECT_EQ(0, stack()->currentIndex()) << "a swipe does nothing in learn mode";

    ASSERT_TRUE(bench.gateway().teachIn(LINK_B));
    ASSERT_TRUE(waitFor([&] { return display->learnMode() == 0; }));
    EXPECT_EQ((QStringList{"01 82 3A 11 ", "Free", "Free", "Free"}), buttonTexts(page(0)));
    EXPECT_EQ(LINK_B, bench.session()->model(1)->channel(0)->link(0)) << "the reference model takes the links";
    EXPECT_FALSE(page(0)->findChild<QFrame*>("linkAddModeFrame")->isVisible());
    EXPECT_EQ((QStringList{"buttonNext", "buttonAdd", "buttonDelete", "buttonDeleteAllLinks", "pageCombo"}),
        enabledControls());
    EXPECT_EQ("Enter Learn Mode (Add Link)", button("buttonAdd")->toolTip().toStdString());
}

TEST_F(DisplayTest, aFailedLearnEndsLearnModeTheSameWay)
{
    showPage(4);
    bench.gateway().clearRequests();
    QTest::mouseClick(button("buttonDelete"), Qt::LeftButton);
    EXPECT_EQ(2, display->learnMode());
    EXPECT_EQ((QStringList{"buttonDelete"}), enabledControls());
    ASSERT_TRUE(bench.gateway().teachIn(LINK_B));  // not linked: the gateway refuses
    ASSERT_TRUE(waitFor([&] { return display->learnMode() == 0; }));
    EXPECT_EQ((QStringList{"01 82 3A 10 ", "Free"}), buttonTexts(page(4)));
    EXPECT_EQ((Commands{{3, 0}}), bench.gateway().remoteCommands());
}

TEST_F(DisplayTest, leavingLearnModeByTheButtonAndByClosing)
{
    QTest::mouseClick(button("buttonAdd"), Qt::LeftButton);
    QTest::mouseClick(button("buttonAdd"), Qt::LeftButton);
    EXPECT_EQ(0, display->learnMode());
    QTest::mouseClick(button("buttonAdd"), Qt::LeftButton);
    bench.gateway().clearRequests();
    display->close();
    EXPECT_EQ((Commands{{5, 0}}), bench.gateway().remoteCommands()) << "closing leaves learn mode once";
    EXPECT_EQ(0, display->learnMode());
}

// Every way the display can go away while a learn mode runs: the gateway
// must not be left in learn mode behind a closed display.
struct ClosingWay
{
    const char* name;
    std::function<void(Display&)> close;
};

void PrintTo(const ClosingWay& way, std::ostream* os) { *os << way.name; }

class DisplayClosingTest : public DisplayTest, public ::testing::WithParamInterface<ClosingWay>
{
};

TEST_P(DisplayClosingTest, leavesLearnModeOnTheGateway)
{
    QTest::mouseClick(button("buttonAdd"), Qt::LeftButton);
    ASSERT_EQ(1, display->learnMode());
    ASSERT_EQ(GatewayStatus::LEARN_ADD, bench.gateway().status().learn);
    bench.gateway().clearRequests();
    GetParam().close(*display);
    EXPECT_FALSE(display->isVisible());
    EXPECT_EQ((Commands{{5, 0}}), bench.gateway().remoteCommands()) << "learn mode is left once";
    EXPECT_EQ(GatewayStatus::LEARN_OFF, bench.gateway().status().learn);
    EXPECT_EQ(0, display->learnMode());
}

INSTANTIATE_TEST_SUITE_P(Ways, DisplayClosingTest,
    ::testing::Values(ClosingWay{"EscapeKey", [](Display& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        ClosingWay{"CloseButton",
            [](Display& d) { QTest::mouseClick(d.findChild<QPushButton*>("pushClose"), Qt::LeftButton); }},
        ClosingWay{"WindowClose", [](Display& d) { d.close(); }},
        ClosingWay{"Reject", [](Display& d) { d.reject(); }},
        ClosingWay{"Accept", [](Display& d) { d.accept(); }}),
    [](const ::testing::TestParamInfo<ClosingWay>& info) { return std::string(info.param.name); });

TEST_F(DisplayTest, deletingAllLinksReadsThemAgain)
{
    showPage(4);
    bench.gateway().clearRequests();
    QTest::mouseClick(button("buttonDeleteAllLinks"), Qt::LeftButton);
    EXPECT_EQ((Commands{{4, 1}}), bench.gateway().remoteCommands());
    EXPECT_EQ((QStringList{"Free", "Free"}), buttonTexts(page(4)));
    EXPECT_EQ(FREE, bench.session()->model(1)->channel(4)->link(0));
    EXPECT_TRUE(page(4)->linkButtons()[0]->isEnabled()) << "rebuilt buttons stay enabled";
}

TEST_F(DisplayTest, pagesChangeByButtonsComboAndSwipes)
{
    QTest::mouseClick(button("buttonNext"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return stack()->currentIndex() == 1 && !stack()->isAnimating(); }));
    EXPECT_EQ(1, display->findChild<QComboBox*>("pageCombo")->currentIndex());
    EXPECT_EQ(1, bench.gateway().status().selectedChannel);
    display->onGesturedNext();
    ASSERT_TRUE(waitFor([&] { return stack()->currentIndex() == 2 && !stack()->isAnimating(); }));
    display->onGesturedPrev();
    ASSERT_TRUE(waitFor([&] { return stack()->currentIndex() == 1 && !stack()->isAnimating(); }));
    QTest::mouseClick(button("buttonPrevious"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return stack()->currentIndex() == 0 && !stack()->isAnimating(); }));
    EXPECT_EQ(0, bench.gateway().status().selectedChannel);
}

// Where the display and its buttons are: its size, and each button's
// rectangle in the display.
using Places = std::map<std::string, QRect>;

Places placesOf(Display& display)
{
    // A shown or hidden frame reaches the dialog's layout as posted requests,
    // one level at a time.
    for (int level = 0; level < 8; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    Places places{{"Display", QRect(QPoint(), display.size())}};
    for (const char* name : {"buttonAdd", "buttonDelete", "buttonDeleteAllLinks", "buttonSendAddLink",
             "buttonPrevious", "buttonNext", "pushClose"})
    {
        auto* button = display.findChild<QAbstractButton*>(name);
        places[name] = QRect(button->mapTo(&display, QPoint()), button->size());
    }
    return places;
}

// "name x,y widthxheight; " for each, in name order.
std::string describe(const Places& places)
{
    std::ostringstream text;
    for (const auto& place : places)
        text << place.first << " " << place.second.x() << "," << place.second.y() << " " << place.second.width()
             << "x" << place.second.height() << "; ";
    return text.str();
}

// One user's way through the display's states, click by click (a wait for
// the gateway or the slide belongs to the click before it).
struct StateWalk
{
    const char* name;
    std::vector<std::function<void(Display&, RemoteSessionBench&)>> clicks;
};

void PrintTo(const StateWalk& walk, std::ostream* os) { *os << walk.name; }

class DisplayGeometryTest : public DisplayTest, public ::testing::WithParamInterface<StateWalk>
{
};

TEST_P(DisplayGeometryTest, sizeAndButtonPlacesStayWhileTheStateChanges)
{
    const Places opened = placesOf(*display);
    int step = 0;
    for (const auto& click : GetParam().clicks)
    {
        click(*display, bench);
        ++step;
        EXPECT_EQ(describe(opened), describe(placesOf(*display))) << "after click " << step;
    }
}

std::function<void(Display&, RemoteSessionBench&)> clickOn(const char* name)
{
    return [name](Display& display, RemoteSessionBench&) {
        QTest::mouseClick(display.findChild<QAbstractButton*>(name), Qt::LeftButton);
    };
}

// Next, then the wait until the page has slid in.
std::function<void(Display&, RemoteSessionBench&)> nextPage()
{
    return [](Display& display, RemoteSessionBench&) {
        auto* stack = display.findChild<SlidingStackedWidget*>("stackedWidget");
        const int target = stack->currentIndex() + 1;
        QTest::mouseClick(display.findChild<QAbstractButton*>("buttonNext"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return stack->currentIndex() == target && !stack->isAnimating(); }, 5000));
    };
}

// The gateway learns (or unlearns) the device and ends its learn mode.
std::function<void(Display&, RemoteSessionBench&)> deviceTeaches(const Bytes& id)
{
    return [id](Display& display, RemoteSessionBench& bench) {
        ASSERT_TRUE(bench.gateway().teachIn(id));
        ASSERT_TRUE(QTest::qWaitFor([&] { return display.learnMode() == 0; }, 5000));
    };
}

const StateWalk STATE_WALKS[] = {
    {"LearnALinkOnTheSensor", {clickOn("buttonAdd"), clickOn("buttonAdd"), clickOn("buttonAdd"),
                                  deviceTeaches(LINK_B)}},
    {"SendTheActuatorsTelegram",
        {nextPage(), clickOn("buttonSendAddLink"),
            [](Display& display, RemoteSessionBench&) {
                auto* frame = display.findChild<SlidingStackedWidget*>("stackedWidget")
                                  ->currentWidget()
                                  ->findChild<QFrame*>("linkSendFrame");
                ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isVisible(); }, 5000));
            }}},
    {"UnlearnAndDeleteOnTheActuatorWithLinks",
        {nextPage(), nextPage(), nextPage(), nextPage(), clickOn("buttonDelete"), deviceTeaches(LINK_A),
            clickOn("buttonAdd"), deviceTeaches(LINK_B), clickOn("buttonDeleteAllLinks")}},
};

INSTANTIATE_TEST_SUITE_P(Walks, DisplayGeometryTest, ::testing::ValuesIn(STATE_WALKS),
    [](const ::testing::TestParamInfo<StateWalk>& info) { return std::string(info.param.name); });

TEST_F(DisplayTest, screenshotInLearnMode)
{
    QTest::mouseClick(button("buttonAdd"), Qt::LeftButton);
    ASSERT_EQ(1, display->learnMode());
    QCoreApplication::processEvents();  // the layout of the learn-mode frame
    EXPECT_TRUE(display->grab().save(screenshotPath("learn-mode-display.png")));
}

// Every gateway action of the display, through its controls, while the
// gateway holds its answer: the display goes on handling its events, and
// the action then completes as before.
struct HeldAction
{
    const char* name;
    std::function<void(Display&, RemoteSessionBench&)> before;  // the state the action needs
    uint8_t propertyId;                                          // whose answer the gateway holds
    std::function<void(Display&, RemoteSessionBench&)> act;
    std::function<bool(Display&, RemoteSessionBench&)> done;     // the action's effect
};

void PrintTo(const HeldAction& action, std::ostream* os) { *os << action.name; }

QToolButton* control(Display& display, const char* name) { return display.findChild<QToolButton*>(name); }

SlidingStackedWidget* pages(Display& display) { return display.findChild<SlidingStackedWidget*>("stackedWidget"); }

void click(Display& display, const char* name) { QTest::mouseClick(control(display, name), Qt::LeftButton); }

void show(Display& display, int index)
{
    pages(display)->setCurrentIndex(index);
    QCoreApplication::processEvents();
}

bool learning(RemoteSessionBench& bench, GatewayStatus::Learn learn) { return bench.gateway().status().learn == learn; }

constexpr uint8_t COMMANDS = ravo2::property::REMOTE_COMMAND;
constexpr uint8_t CHANNEL_1_LINKS = ravo2::property::CHANNEL_LINKS;

const auto NOTHING = [](Display&, RemoteSessionBench&) {};

class DisplayWhileHeldTest : public DisplayTest, public ::testing::WithParamInterface<HeldAction>
{
};

TEST_P(DisplayWhileHeldTest, handlesEventsWhileTheGatewayHoldsItsAnswer)
{
    GetParam().before(*display, bench);
    HeldAnswer held(bench.gateway(), GetParam().propertyId);
    GetParam().act(*display, bench);
    EXPECT_TRUE(held.handled()) << "no event was handled while the gateway held its answer";
    EXPECT_TRUE(GetParam().done(*display, bench));
}

INSTANTIATE_TEST_SUITE_P(Actions, DisplayWhileHeldTest,
    ::testing::Values(
        HeldAction{"SelectTheNextPage", NOTHING, COMMANDS,
            [](Display& d, RemoteSessionBench&) {
                click(d, "buttonNext");
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return pages(d)->currentIndex() == 1 && !pages(d)->isAnimating(); }, 5000));
            },
            [](Display&, RemoteSessionBench& b) { return b.gateway().status().selectedChannel == 1; }},
        HeldAction{"EnterLearnModeAdd", NOTHING, COMMANDS, [](Display& d, RemoteSessionBench&) { click(d, "buttonAdd"); },
            [](Display& d, RemoteSessionBench& b) {
                return d.learnMode() == 1 && learning(b, GatewayStatus::LEARN_ADD);
            }},
        HeldAction{"EnterLearnModeDelete", [](Display& d, RemoteSessionBench&) { show(d, 4); }, COMMANDS,
            [](Display& d, RemoteSessionBench&) { click(d, "buttonDelete"); },
            [](Display& d, RemoteSessionBench& b) {
                return d.learnMode() == 2 && learning(b, GatewayStatus::LEARN_DELETE);
            }},
        HeldAction{"LeaveLearnMode", [](Display& d, RemoteSessionBench&) { click(d, "buttonAdd"); }, COMMANDS,
            [](Display& d, RemoteSessionBench&) { click(d, "buttonAdd"); },
            [](Display& d, RemoteSessionBench& b) { return d.learnMode() == 0 && learning(b, GatewayStatus::LEARN_OFF); }},
        HeldAction{"DeleteAllLinks", [](Display& d, RemoteSessionBench&) { show(d, 4); }, COMMANDS,
            [](Display& d, RemoteSessionBench&) { click(d, "buttonDeleteAllLinks"); },
            [](Display&, RemoteSessionBench& b) { return b.session()->model(1)->channel(4)->link(0) == FREE; }},
        HeldAction{"SendAnActuatorsTelegram", [](Display& d, RemoteSessionBench&) { show(d, 1); }, COMMANDS,
            [](Display& d, RemoteSessionBench&) { click(d, "buttonSendAddLink"); },
            [](Display&, RemoteSessionBench& b) {
                const Commands commands = b.gateway().remoteCommands();
                return std::find(commands.begin(), commands.end(), std::make_pair<uint8_t, uint8_t>(2, 1))
                    != commands.end();
            }},
        HeldAction{"ReadTheLinksAfterLearning", [](Display& d, RemoteSessionBench&) { click(d, "buttonAdd"); },
            CHANNEL_1_LINKS,
            [](Display& d, RemoteSessionBench& b) {
                ASSERT_TRUE(b.gateway().teachIn(LINK_B));
                ASSERT_TRUE(QTest::qWaitFor([&] { return d.learnMode() == 0; }, 5000));
            },
            [](Display&, RemoteSessionBench& b) { return b.session()->model(1)->channel(0)->link(0) == LINK_B; }},
        HeldAction{"CloseInLearnMode", [](Display& d, RemoteSessionBench&) { click(d, "buttonAdd"); }, COMMANDS,
            [](Display& d, RemoteSessionBench&) { d.close(); },
            [](Display& d, RemoteSessionBench& b) { return d.learnMode() == 0 && learning(b, GatewayStatus::LEARN_OFF); }}),
    [](const ::testing::TestParamInfo<HeldAction>& info) { return std::string(info.param.name); });

class DisplayIdBaseWrapTest : public DisplayTest
{
protected:
    DisplayIdBaseWrapTest() : DisplayTest({0xFF, 0x80, 0x12, 0xFE}) {}
};

TEST_F(DisplayIdBaseWrapTest, senderIdAddsInTheLastByteOnly)
{
    EXPECT_EQ("Eno ID [FF 80 12 00 ]", label(2, "labelChId").toStdString()) << "channel 3, no carry";
    EXPECT_EQ("Eno ID [FF 80 12 FF ]", label(1, "labelChId").toStdString());
}

TEST(DisplaySessionTest, terminatedSessionDisablesEverythingButClose)
{
    RemoteSessionBench bench(displayState(), 100);
    bench.startAndRead();
    // The link document, which made the display, stops the session first
    // when the keep-alive fails.
    QObject document;
    QObject::connect(bench.session().get(), &RemoteControl::terminated, &document, [&] {
        bench.gateway().clearFaults();
        bench.remote().stopSession();
    });
    Display display(nullptr, bench.session());
    display.show();
    const Places opened = placesOf(display);
    ravo2::test::GatewayFault silent;
    silent.kind = ravo2::test::GatewayFault::NO_ANSWER;
    silent.propertyId = 155;
    silent.times = -1;
    bench.gateway().injectFault(silent);
    auto* terminated = display.findChild<QLabel*>("terminatedLabel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return terminated->isVisible(); }, 30000));
    for (const char* name : {"buttonNext", "buttonPrevious", "buttonSendAddLink", "buttonAdd", "buttonDelete",
             "buttonDeleteAllLinks"})
        EXPECT_FALSE(display.findChild<QToolButton*>(name)->isEnabled()) << name;
    EXPECT_FALSE(display.findChild<QComboBox*>("pageCombo")->isEnabled());
    EXPECT_FALSE(display.findChild<SlidingStackedWidget*>("stackedWidget")->isEnabled());
    EXPECT_TRUE(display.findChild<QPushButton*>("pushClose")->isEnabled());
    EXPECT_EQ(describe(opened), describe(placesOf(display))) << "the notice takes no room from the buttons";
    display.onGesturedNext();
    EXPECT_EQ(0, display.findChild<SlidingStackedWidget*>("stackedWidget")->currentIndex());
}

// The terminated label follows the session's remote mode: a flag whose
// reading cannot fail, so nothing is dropped on the way to the label.
TEST(DisplaySessionTest, theRemoteModeBehindTheTerminatedLabelCannotFailToBeRead)
{
    EXPECT_TRUE(noexcept(std::declval<const RemoteControl&>().isRemoteMode()));
}

TEST(DisplaySessionTest, anIdBaseShorterThanFourBytesFailsTheConstruction)
{
    auto model = makeModel({ChannelSpec{Channel::MODE_SENSOR, 0xA5, 2, 5, 0, "T", 1, {FREE}, {}, {}}});
    model->setIdBase({0xFF, 0x80});
    auto session = makeSession(model);
    mek::test::ModalDriver driver;  // the selection outside remote mode is reported
    driver.thenPress(QMessageBox::Ok);
    EXPECT_THROW(Display(nullptr, session), std::out_of_range);
}

TEST(DisplaySessionTest, selectingOutsideRemoteModeIsReported)
{
    auto model = makeModel({ChannelSpec{Channel::MODE_SENSOR, 0xA5, 2, 5, 0, "T", 1, {FREE}, {}, {}}});
    model->setIdBase({0xFF, 0x80, 0, 0});
    mek::test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    Display display(nullptr, makeSession(model));
    ASSERT_EQ(1, driver.seen().size());
    EXPECT_EQ("Exception|Exception: Not in remote control mode", driver.seen()[0].toStdString());
    EXPECT_TRUE(display.findChild<QLabel*>("terminatedLabel")->isVisibleTo(&display));
}

} // namespace
