#include "link/Display.h"
#include "link/DisplayPage.h"
#include "link/SessionStepRunner.h"

#include "LanguageManager.h"
#include "SlidingStackedWidget.h"
#include "ravo2/GatewayProperties.h"
#include "support/ClippedText.h"
#include "support/HeldAnswer.h"
#include "support/LinkFixture.h"
#include "support/ModalDriver.h"
#include "support/RemoteSessionBench.h"
#include "support/WindowSystemInput.h"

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

// The session's steps have ended (the display's included), as a user
// waits for them.
bool settled(RemoteSessionBench& bench)
{
    return QTest::qWaitFor([&] { return !SessionStepRunner::of(bench.remote()).isRunning(); }, 10000);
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
    explicit DisplayTest(ravo2::test::GatewayState state) : bench(std::move(state)) {}

    void SetUp() override
    {
        bench.startAndRead();
        bench.gateway().clearRequests();
        display = std::make_unique<Display>(nullptr, bench.session());
        display->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(display.get()));
        ASSERT_TRUE(settled(bench)) << "the first page's channel is selected";
    }

    QToolButton* button(const char* name) const { return display->findChild<QToolButton*>(name); }
    SlidingStackedWidget* stack() const { return display->findChild<SlidingStackedWidget*>("stackedWidget"); }
    DisplayPage* page(int index) const { return qobject_cast<DisplayPage*>(stack()->widget(index)); }
    QString label(int index, const char* name) const { return page(index)->findChild<QLabel*>(name)->text(); }

    // Shows page index at once (no slide) as the page combo would, and
    // waits until its channel is selected.
    void showPage(int index)
    {
        stack()->setCurrentIndex(index);
        ASSERT_TRUE(settled(bench));
    }

    // Clicks the button and waits, as a user does, for the gateway.
    void press(const char* name)
    {
        QTest::mouseClick(button(name), Qt::LeftButton);
        ASSERT_TRUE(settled(bench));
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
    press("buttonSendAddLink");
    EXPECT_EQ((Commands{{2, 3}}), bench.gateway().remoteCommands());
    EXPECT_TRUE(page(1)->findChild<QFrame*>("linkSendFrame")->isVisible());
    EXPECT_TRUE(waitFor([&] { return !page(1)->findChild<QFrame*>("linkSendFrame")->isVisible(); }));
}

TEST_F(DisplayTest, learningALinkEndsWithTheLinksReadAgain)
{
    press("buttonAdd");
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
    press("buttonDelete");
    EXPECT_EQ(2, display->learnMode());
    EXPECT_EQ((QStringList{"buttonDelete"}), enabledControls());
    ASSERT_TRUE(bench.gateway().teachIn(LINK_B));  // not linked: the gateway refuses
    ASSERT_TRUE(waitFor([&] { return display->learnMode() == 0; }));
    EXPECT_EQ((QStringList{"01 82 3A 10 ", "Free"}), buttonTexts(page(4)));
    EXPECT_EQ((Commands{{3, 0}}), bench.gateway().remoteCommands());
}

TEST_F(DisplayTest, leavingLearnModeByTheButtonAndByClosing)
{
    press("buttonAdd");
    press("buttonAdd");
    EXPECT_EQ(0, display->learnMode());
    press("buttonAdd");
    bench.gateway().clearRequests();
    display->close();
    ASSERT_TRUE(waitFor([&] { return !display->isVisible(); })) << "the display goes once learn mode is left";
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
    press("buttonAdd");
    ASSERT_EQ(1, display->learnMode());
    ASSERT_EQ(GatewayStatus::LEARN_ADD, bench.gateway().status().learn);
    bench.gateway().clearRequests();
    GetParam().close(*display);
    EXPECT_TRUE(waitFor([&] { return !display->isVisible(); }));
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
    press("buttonDeleteAllLinks");
    EXPECT_EQ((Commands{{4, 1}}), bench.gateway().remoteCommands());
    EXPECT_EQ((QStringList{"Free", "Free"}), buttonTexts(page(4)));
    EXPECT_EQ(FREE, bench.session()->model(1)->channel(4)->link(0));
    EXPECT_TRUE(page(4)->linkButtons()[0]->isEnabled()) << "rebuilt buttons stay enabled";
}

TEST_F(DisplayTest, pagesChangeByButtonsComboAndSwipes)
{
    QTest::mouseClick(button("buttonNext"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return stack()->currentIndex() == 1 && !stack()->isAnimating(); }));
    ASSERT_TRUE(settled(bench));
    EXPECT_EQ(1, display->findChild<QComboBox*>("pageCombo")->currentIndex());
    EXPECT_EQ(1, bench.gateway().status().selectedChannel);
    display->onGesturedNext();
    ASSERT_TRUE(waitFor([&] { return stack()->currentIndex() == 2 && !stack()->isAnimating(); }));
    ASSERT_TRUE(settled(bench));
    display->onGesturedPrev();
    ASSERT_TRUE(waitFor([&] { return stack()->currentIndex() == 1 && !stack()->isAnimating(); }));
    ASSERT_TRUE(settled(bench));  // the display takes no click while the gateway selects the page's channel
    QTest::mouseClick(button("buttonPrevious"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return stack()->currentIndex() == 0 && !stack()->isAnimating(); }));
    ASSERT_TRUE(settled(bench));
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
    return [name](Display& display, RemoteSessionBench& bench) {
        QTest::mouseClick(display.findChild<QAbstractButton*>(name), Qt::LeftButton);
        ASSERT_TRUE(settled(bench));
    };
}

// Next, then the wait until the page has slid in.
std::function<void(Display&, RemoteSessionBench&)> nextPage()
{
    return [](Display& display, RemoteSessionBench& bench) {
        auto* stack = display.findChild<SlidingStackedWidget*>("stackedWidget");
        const int target = stack->currentIndex() + 1;
        QTest::mouseClick(display.findChild<QAbstractButton*>("buttonNext"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return stack->currentIndex() == target && !stack->isAnimating(); }, 5000));
        ASSERT_TRUE(settled(bench));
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
    press("buttonAdd");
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
    ASSERT_TRUE(settled(bench));
    HeldAnswer held(bench.gateway(), GetParam().propertyId);
    GetParam().act(*display, bench);
    ASSERT_TRUE(settled(bench));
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

// The display opens in the interface language at the size that shows its
// status whole: the text of the learn mode running, or of the telegram being
// sent, in the frame of the page (not cut at either end), in either language,
// beside a channel's title as long as a gateway's titles are.
struct StatusCase
{
    std::string name;
    QString language;
    int page;
    std::function<void(Display&, DisplayPage&)> show;  // brings the status up
    const char* label;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

ravo2::test::GatewayState longTitles()
{
    auto state = displayState();
    const char* const titles[] = {"Window contact hall", "Rocker switch hall", "Dimmer living room", "",
        "Light living room"};
    for (std::size_t i = 0; i < state.channels.size(); ++i)
        state.channels[i].title = titles[i];
    return state;
}

class DisplayStatusTest : public DisplayTest, public ::testing::WithParamInterface<StatusCase>
{
protected:
    DisplayStatusTest() : DisplayTest(longTitles()) {}

    void SetUp() override
    {
        LanguageManager::instance()->setLanguage(GetParam().language);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        ASSERT_EQ(GetParam().language.toStdString(), LanguageManager::instance()->language().toStdString());
        DisplayTest::SetUp();
    }

    void TearDown() override
    {
        DisplayTest::TearDown();
        display.reset();
        LanguageManager::instance()->setLanguage("en_US");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }
};

TEST_P(DisplayStatusTest, showsItsStatusWhole)
{
    showPage(GetParam().page);
    GetParam().show(*display, *page(GetParam().page));
    ASSERT_TRUE(settled(bench));
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();  // the layout of the frame just shown
    auto* status = page(GetParam().page)->findChild<QLabel*>(GetParam().label);
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(status->isVisible());
    EXPECT_EQ(QStringList(), mek::test::cutLines(*status));
    EXPECT_EQ(QStringList(), mek::test::clippedLabels(*display));
    EXPECT_TRUE(display->grab().save(
        screenshotPath(QString("learn-mode-display-%1.png").arg(QString::fromStdString(GetParam().name)))));
}

const auto PRESS_ADD = [](Display& display, DisplayPage&) {
    QTest::mouseClick(display.findChild<QToolButton*>("buttonAdd"), Qt::LeftButton);
};
const auto PRESS_DELETE = [](Display& display, DisplayPage&) {
    QTest::mouseClick(display.findChild<QToolButton*>("buttonDelete"), Qt::LeftButton);
};
// The frame shows while the display sends the telegram and for a second after.
const auto SENDING = [](Display&, DisplayPage& page) { page.setSendActuatorLinkIsStarted(); };

INSTANTIATE_TEST_SUITE_P(Languages, DisplayStatusTest,
    ::testing::Values(StatusCase{"EnglishAdd", "en_US", 0, PRESS_ADD, "inLinkAddModeLabel"},
        StatusCase{"EnglishDelete", "en_US", 4, PRESS_DELETE, "inLinkDeleteModeLabel"},
        StatusCase{"EnglishSending", "en_US", 1, SENDING, "label"},
        StatusCase{"GermanAdd", "de", 0, PRESS_ADD, "inLinkAddModeLabel"},
        StatusCase{"GermanDelete", "de", 4, PRESS_DELETE, "inLinkDeleteModeLabel"},
        StatusCase{"GermanSending", "de", 1, SENDING, "label"}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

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
    mek::test::ModalDriver boxes;  // closes and records any box
    Display display(nullptr, bench.session());
    display.show();
    // The gateway falls silent once the display has selected its first
    // channel, as a person sees it ready: a selection met by the silence
    // would rightly be reported in a box of its own.
    ASSERT_TRUE(settled(bench)) << "the display did not select its first channel";
    ASSERT_EQ(QStringList{}, boxes.seen());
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
    EXPECT_EQ(QStringList{}, boxes.seen()) << "the display told the end of the session in a box";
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.seen().size() == 1; }, 5000));
    EXPECT_EQ("Exception|Exception: Not in remote control mode", driver.seen()[0].toStdString());
    EXPECT_TRUE(display.findChild<QLabel*>("terminatedLabel")->isVisibleTo(&display));
}

} // namespace

namespace {

// Input that a user gives while a step of the display waits for the gateway:
// Add clicked again and Escape pressed while the gateway has not yet
// answered the learn command. The display is busy: the input is refused,
// and it is not acted on once the gateway has answered (no leave command,
// the display stays).
TEST_F(DisplayTest, inputGivenWhileAStepRunsIsRefusedNotActedOnAfterIt)
{
    bench.gateway().clearRequests();
    bool posted = false;
    HeldAnswer held(bench.gateway(), COMMANDS, [&] {
        if (!posted)
        {
            postClick(button("buttonAdd"));
            postKey(display.get(), Qt::Key_Escape);
            posted = true;
        }
        // The answer goes out once the event loop has taken the input.
        return !windowSystemInputPending();
    });
    QTest::mouseClick(button("buttonAdd"), Qt::LeftButton);
    ASSERT_TRUE(settled(bench));
    EXPECT_TRUE(held.handled()) << "the event loop held the input back while the gateway held its answer";
    QCoreApplication::processEvents();
    EXPECT_FALSE(windowSystemInputPending());
    EXPECT_EQ(1, display->learnMode());
    EXPECT_TRUE(display->isVisible());
    EXPECT_EQ(GatewayStatus::LEARN_ADD, bench.gateway().status().learn);
    EXPECT_EQ((Commands{{2, 0}}), bench.gateway().remoteCommands());
}

// Next, then Add while the page slides in: the slide ends while the gateway
// holds its answer to the learn command, and selecting the new page's
// channel waits its turn without holding up the GUI thread; the two
// commands reach the gateway in that order.
TEST_F(DisplayTest, aStepBegunWhileAnotherRunsWaitsItsTurnWithoutBlockingTheWindow)
{
    bench.gateway().clearRequests();
    bool slidInWhileHeld = false;
    HeldAnswer held(bench.gateway(), COMMANDS, [&] {
        slidInWhileHeld = stack()->currentIndex() == 1 && !stack()->isAnimating();
        return slidInWhileHeld;
    }, 900);
    QTest::mouseClick(button("buttonNext"), Qt::LeftButton);
    ASSERT_TRUE(stack()->isAnimating());
    QTest::mouseClick(button("buttonAdd"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return stack()->currentIndex() == 1 && !stack()->isAnimating(); }));
    ASSERT_TRUE(settled(bench));
    EXPECT_TRUE(slidInWhileHeld) << "the GUI thread stopped while the learn command waited for the gateway";
    EXPECT_EQ((Commands{{2, 0}, {1, 2}}), bench.gateway().remoteCommands());
    EXPECT_EQ(1, bench.gateway().status().selectedChannel);
}

} // namespace

#include "gateway/RemoteControl.h"
#include "link/LinkDialog.h"
#include "link/LinkDialogForm.h"
#include "ravo2/BusMonitorConstants.h"
#include "support/KnxdServer.h"
#include "support/TunnelGateway.h"

#include "access/ip/tunneling/TunnelingPort.h"
#include "lumora/access/connection/MultiAccessPortManager.h"
#include "widgets/KnxAddressSmallWidget.h"

#include <QApplication>
#include <QMovie>
#include <QProgressDialog>

namespace {

/// The display that a modal driver found in front; anything else there is
/// a failure, rejected so that the test goes on.
Display* displayInFront(QWidget* modal)
{
    auto* display = qobject_cast<Display*>(modal);
    if (display)
        return display;
    ADD_FAILURE() << "not the display: " << modal->metaObject()->className();
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    return nullptr;
}

// The learn-mode display as a user opens it: a link document on a
// tunnelling port to knxd, the simulated gateway another tunnel client of
// the same knxd, Start, then the document's display button.
class DisplayOnKnxdTest : public lumora::test::KnxdTest
{
protected:
    void SetUp() override
    {
        KnxdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gateway = std::make_unique<ravo2::test::TunnelGateway>(knxd().serverAddress(), knxd().port());
        port = knxd().tunnelingPort();
        ASSERT_TRUE(port);
        document = std::make_unique<LinkDialog>();
        document->newDocument();
        document->resize(900, 600);
        document->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(document.get()));
        portId = ports()->addUserPort(port);
        ports()->open(portId);
        ASSERT_TRUE(QTest::qWaitFor([&] { return document->remoteControl()->isOpen(); }, 10000));
        document->form().address->setAddress(gateway->address());
        document->form().startSession->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !document->isStepRunning() && !document->progressDialog(); }, 60000));
        ASSERT_TRUE(document->remoteControl()->isRemoteMode());
    }

    void TearDown() override
    {
        document.reset();
        if (portId >= 0)
        {
            ports()->close(portId);
            ports()->removeUserPort(portId);
        }
        port.reset();
        gateway.reset();
        KnxdTest::TearDown();
    }

    static mek::MultiAccessPortManager* ports() { return mek::MultiAccessPortManager::instance(); }

    std::unique_ptr<ravo2::test::TunnelGateway> gateway;
    std::shared_ptr<lumora::access::TunnelingPort> port;
    std::unique_ptr<LinkDialog> document;
    int portId = -1;
};

/// "class: text" of every visible top-level window but the given ones.
QStringList otherWindows(const std::vector<const QWidget*>& known)
{
    QStringList others;
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        if (!widget->isVisible() || std::find(known.begin(), known.end(), widget) != known.end())
            continue;
        QString text = widget->windowTitle();
        if (auto* progress = qobject_cast<QProgressDialog*>(widget))
            text = progress->labelText();
        others << QString("%1: %2").arg(widget->metaObject()->className(), text);
    }
    return others;
}

// Left open for 15 s while the gateway reports the devices it hears, the
// display shows no other dialog (a busy dialog of a step that ended while
// the display was built would show, modal, a few seconds after it opened),
// and its buttons and Close, clicked through the window system, still work.
TEST_F(DisplayOnKnxdTest, theOpenDisplayStaysUsableWhileTheGatewayReports)
{
    QStringList shownMeanwhile;
    bool selected = false;
    bool learning = false;
    bool left = false;
    bool closed = false;
    mek::test::ModalDriver driver;
    driver.then([&](QWidget* modal) {
        Display* display = displayInFront(modal);
        if (!display)
            return;
        auto* pages = display->findChild<SlidingStackedWidget*>("stackedWidget");
        ravo2::test::GatewaySimulator& simulated = gateway->gateway();
        QTimer reports;
        uint8_t rssi = 30;
        QObject::connect(&reports, &QTimer::timeout, [&] {
            simulated.report(ravo2::BusMonitorConstants::ENO_UP,
                {0x08, 0x00, 0x00, 0x09, 0xD5, rssi++, 0x01, 0x82, 0x3A, 0x10});
        });
        reports.start(500);
        // What a user sees while the display stays open.
        for (int second = 0; second < 15; ++second)
        {
            QTest::qWait(1000);
            for (const QString& window : otherWindows({display, document.get()}))
                if (!shownMeanwhile.contains(window))
                    shownMeanwhile << window;
        }
        reports.stop();
        postClick(display->findChild<QToolButton*>("buttonNext"));
        selected = QTest::qWaitFor(
            [&] {
                return pages->currentIndex() == 1 && !pages->isAnimating() && simulated.status().selectedChannel == 1
                    && !QApplication::overrideCursor();  // the selection's wait cursor
            },
            10000);
        postClick(display->findChild<QToolButton*>("buttonAdd"));
        learning = QTest::qWaitFor([&] { return display->learnMode() == 1; }, 10000)
            && simulated.status().learn == ravo2::test::GatewayStatus::LEARN_ADD;
        postClick(display->findChild<QToolButton*>("buttonAdd"));
        left = QTest::qWaitFor([&] { return display->learnMode() == 0; }, 10000)
            && simulated.status().learn == ravo2::test::GatewayStatus::LEARN_OFF;
        postClick(display->findChild<QPushButton*>("pushClose"));
        closed = QTest::qWaitFor([&] { return !display->isVisible(); }, 10000);
        if (!closed)
            display->done(QDialog::Rejected);  // the test must not hang in the display's exec
    });
    // Clicked through the window system, as the event loop delivers a click.
    postClick(document->form().remoteControl);
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.answered() == 1 && !document->isStepRunning(); }, 60000));
    EXPECT_TRUE(closed) << "Close";
    EXPECT_EQ(QStringList{}, shownMeanwhile);
    EXPECT_TRUE(selected) << "Next";
    EXPECT_TRUE(learning) << "Add";
    EXPECT_TRUE(left) << "Add again";
    EXPECT_EQ(QStringList{}, otherWindows({document.get()}));
    EXPECT_TRUE(document->remoteControl()->isRemoteMode());
}

/// "name: text" of every shown label of the display that tells of a learn
/// mode, and "name: spinner" of every shown one whose spinner turns.
QStringList learnModeShown(const Display& display)
{
    QStringList shown;
    for (const QLabel* label : display.findChildren<QLabel*>())
    {
        if (!label->isVisible())
            continue;
        if (label->text().contains("Learn Mode"))
            shown << label->objectName() + ": " + label->text().simplified();
        if (label->movie() && label->movie()->state() == QMovie::Running)
            shown << label->objectName() + ": spinner";
    }
    return shown;
}

/// A learn mode of the display as a user enters it: its button, the mode,
/// and the gateway's state for it.
struct LostLearnMode
{
    const char* name;
    const char* button;
    int mode;
    ravo2::test::GatewayStatus::Learn learn;
};

void PrintTo(const LostLearnMode& mode, std::ostream* os) { *os << mode.name; }

class DisplayLossOnKnxdTest : public DisplayOnKnxdTest, public ::testing::WithParamInterface<LostLearnMode>
{
};

// A learn mode runs on the display's first page (a sensor with links and
// free slots) when the gateway goes: nothing tells the program, the
// session's own keep-alive finds it gone. The display then no longer says
// that it waits for a telegram, no spinner turns, and no button says a
// learn mode can be left: only Close works, and it closes the display; the
// document tells of the loss after it.
TEST_P(DisplayLossOnKnxdTest, aLearnModeShowsNoMoreOnceTheSessionIsLost)
{
    const LostLearnMode& param = GetParam();
    bool learning = false;
    bool noticed = false;
    bool closed = false;
    QStringList shownWhileLearning;
    QStringList shownAfterwards;
    QStringList enabledAfterwards;
    QStringList tipsAfterwards;
    bool stepAfterwards = true;
    mek::test::ModalDriver driver;
    driver.then([&](QWidget* modal) {
        Display* display = displayInFront(modal);
        if (!display)
            return;
        // The display's first step (the first page's channel selected, under
        // a wait cursor) ends before the person clicks.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::overrideCursor(); }, 10000))
            << "the display's first step never ends";
        postClick(display->findChild<QToolButton*>(param.button));
        learning = QTest::qWaitFor(
                       [&] { return display->learnMode() == param.mode && !display->isStepRunning(); }, 10000)
            && gateway->gateway().status().learn == param.learn;
        QCoreApplication::processEvents();
        shownWhileLearning = learnModeShown(*display);
        // The gateway goes, its tunnel with it; nothing tells the program.
        // The session's own next keep-alive, at most its interval (10 s)
        // later, finds it gone.
        gateway.reset();
        noticed = QTest::qWaitFor(
            [&] { return display->findChild<QLabel*>("terminatedLabel")->isVisible(); }, 30000);
        shownAfterwards = learnModeShown(*display);
        EXPECT_TRUE(display->grab().save(
            screenshotPath(QString("learn-mode-display-lost-in-%1.png").arg(param.name))));
        for (QWidget* widget : display->findChildren<QWidget*>())
            if ((qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget)
                    || qobject_cast<SlidingStackedWidget*>(widget))
                && !qobject_cast<QRadioButton*>(widget) && widget->isEnabled())
                enabledAfterwards << widget->objectName();
        for (const char* name : {"buttonAdd", "buttonDelete"})
            tipsAfterwards << display->findChild<QToolButton*>(name)->toolTip();
        postClick(display->findChild<QToolButton*>(param.button));
        QTest::qWait(300);  // the click is handled meanwhile
        stepAfterwards = display->isStepRunning();
        postClick(display->findChild<QPushButton*>("pushClose"));
        closed = QTest::qWaitFor([&] { return !display->isVisible(); }, 10000);
        if (!closed)
            display->done(QDialog::Rejected);  // the test must not hang in the display's exec
    });
    driver.thenPress(QMessageBox::Ok);  // the document's word of the loss, once the display has gone
    postClick(document->form().remoteControl);
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.answered() == 2 && !document->isStepRunning(); }, 120000))
        << "answered " << driver.answered();
    EXPECT_TRUE(learning) << param.button;
    EXPECT_EQ(2, shownWhileLearning.size()) << "the learn mode's status and spinner while the gateway is there: "
                                            << shownWhileLearning.join("; ").toStdString();
    EXPECT_TRUE(noticed) << "the display does not say that the session ended";
    EXPECT_EQ(QStringList{}, shownAfterwards);
    EXPECT_EQ(QStringList({"Enter Learn Mode (Add Link)", "Enter Learn Mode (Delete Link)"}), tipsAfterwards);
    EXPECT_EQ(QStringList{"pushClose"}, enabledAfterwards);
    EXPECT_FALSE(stepAfterwards) << param.button << " clicked after the loss started a step";
    EXPECT_TRUE(closed) << "Close";
    EXPECT_EQ(QStringList{"Warning|The remote connection was terminated"}, driver.seen());
    EXPECT_FALSE(document->remoteControl()->isRemoteMode());
}

INSTANTIATE_TEST_SUITE_P(LearnModes, DisplayLossOnKnxdTest,
    ::testing::Values(LostLearnMode{"Add", "buttonAdd", 1, ravo2::test::GatewayStatus::LEARN_ADD},
        LostLearnMode{"Delete", "buttonDelete", 2, ravo2::test::GatewayStatus::LEARN_DELETE}),
    [](const ::testing::TestParamInfo<LostLearnMode>& info) { return std::string(info.param.name); });

} // namespace
