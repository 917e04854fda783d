/*
 * Drives the Base ID dialog through its widgets and compares the outcome with the state and
 * request log of a simulated gateway. The fixture lets the session read the gateway first, clears
 * the log and then opens the dialog, so logged requests come from the dialog's own work. Message
 * boxes are modal, so each test queues its answers in a ModalDriver before the action that opens
 * them. Later tests build the dialog on a bare model, or open it in two languages to measure its
 * layout.
 */
#include "link/ConfigureBaseID.h"
#include "link/SessionStepRunner.h"

#include "LanguageManager.h"
#include "support/ClippedText.h"
#include "support/LinkFixture.h"
#include "support/ApciCodes.h"
#include "support/HeldAnswer.h"
#include "support/ModalDriver.h"
#include "support/RemoteSessionBench.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace solvane::test;
using mek::test::ModalDriver;

// The third byte, 0x12, is the one the tests edit; the rest must come through a write unchanged.
ravo2::test::GatewayState withCycles(uint8_t cycles)
{
    auto state = ravo2::test::GatewayState::standard();
    state.remainingCycles = cycles;
    state.idBase = {0xFF, 0x80, 0x12, 0x00};
    return state;
}

// The dialog against the simulated gateway, after the session read it.
class ConfigureBaseIDTest : public ::testing::Test
{
protected:
    // The gateway's state is fixed when the bench is built, so a derived fixture passes its cycle
    // count here and not in SetUp.
    explicit ConfigureBaseIDTest(uint8_t cycles = 3) : bench(withCycles(cycles)) {}

    void SetUp() override
    {
        bench.startAndRead();
        // Drops the requests of the initial read; tests that expect an empty log depend on this.
        bench.gateway().clearRequests();
        dialog = std::make_unique<ConfigureBaseID>(nullptr, bench.session());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    QLineEdit* field(int n) const { return dialog->findChild<QLineEdit*>(QString("lineEdit_%1").arg(n)); }
    QPushButton* setID() const { return dialog->findChild<QPushButton*>("setID"); }
    // Clicks Set ID and waits, as a user does, for the gateway.
    void clickSetId()
    {
        QTest::mouseClick(setID(), Qt::LeftButton);
        // The click can return while session steps are still running, so checks made before the
        // runner is idle could see a half-finished write. The failure of this assertion leaves
        // just this helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !SessionStepRunner::of(bench.remote()).isRunning(); }, 20000));
    }
    QString counter() const { return dialog->findChild<QLabel*>("counter")->text(); }
    bool idBaseWritten()
    {
        // Looks for a write of property 53, so reads, such as that of the remaining cycles, do not
        // count.
        for (const auto& request : bench.gateway().requests())
            if (request.apci == lumora::test::apci::A_PROPERTY_VALUE_WRITE && request.propertyId == 53)
                return true;
        return false;
    }

    // Answers the question box with button, recording its informative text.
    void answerQuestion(ModalDriver& driver, QMessageBox::StandardButton button)
    {
        // Queued, not run at once: call this before the click, because the box blocks the caller
        // until a button is pressed. The texts are copied first, as they are compared after the
        // box has closed.
        driver.then([this, button](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(nullptr, box);
            question = box->text();
            informative = box->informativeText();
            box->button(button)->click();
        });
    }

    // Declared before the dialog so that it is destroyed after it; the dialog works on this
    // bench's session.
    RemoteSessionBench bench;
    std::unique_ptr<ConfigureBaseID> dialog;
    QString question;
    QString informative;
};

TEST_F(ConfigureBaseIDTest, showsTheDevicesIdBaseAndCycles)
{
    EXPECT_EQ("FF", field(1)->text().toStdString());
    EXPECT_EQ("80", field(2)->text().toStdString());
    EXPECT_EQ("12", field(3)->text().toStdString());
    EXPECT_EQ("00", field(4)->text().toStdString());
    EXPECT_EQ("3", counter().toStdString());
    EXPECT_FALSE(field(1)->isEnabled());
    EXPECT_FALSE(field(2)->isEnabled());
    EXPECT_TRUE(field(2)->isReadOnly());
    EXPECT_TRUE(field(3)->isEnabled());
    EXPECT_TRUE(setID()->isEnabled());
    EXPECT_EQ(">hh", field(3)->inputMask().toStdString()) << "Qt leaves out the default blank";
    EXPECT_EQ((Bytes{0xFF, 0x80, 0x12, 0x00}), bench.session()->model(1)->idBase()) << "copied to the reference";
    EXPECT_EQ(3, bench.session()->model(1)->remainingCycles());
    EXPECT_TRUE(bench.gateway().requests().empty()) << "nothing read that was known";
}

TEST_F(ConfigureBaseIDTest, settingTheIdWritesTheSubIdAndShowsTheCyclesReadAgain)
{
    ModalDriver driver;
    answerQuestion(driver, QMessageBox::Yes);
    // Selects the old "12" so that the typed digits replace it.
    field(3)->selectAll();
    QTest::keyClicks(field(3), "4b");
    clickSetId();
    EXPECT_EQ("Are you sure you want to configure the device's EnOcean Base ID?", question.toStdString());
    EXPECT_EQ("You can only change the Base ID a limited number of times. Setting the Base ID will reduce the "
              "Remaining Cycle count to 2",
        informative.toStdString());
    // The typed "4b" lands in the third byte alone: FF 80 12 00 becomes FF 80 4B 00.
    EXPECT_EQ((Bytes{0xFF, 0x80, 0x4B, 0x00}), bench.gateway().state().idBase);
    // One write uses up one cycle, 3 - 1 = 2, the number the question had announced.
    EXPECT_EQ("2", counter().toStdString());
    EXPECT_EQ("4B", field(3)->text().toStdString());
    EXPECT_EQ(1, bench.gateway().status().restarts);
    EXPECT_EQ(1, driver.answered()) << "no error box";
    EXPECT_TRUE(dialog->isVisible()) << "writing does not close the dialog";
}

// While the gateway has not yet answered the write of the ID base, the
// dialog handles its events under the wait cursor.
TEST_F(ConfigureBaseIDTest, theDialogHandlesEventsWhileSetIdWaitsForTheGateway)
{
    // Declared before the held answer, whose callback writes to it by reference.
    bool waitCursor = false;
    HeldAnswer held(bench.gateway(), 53, [&] {
        waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        return true;
    });
    ModalDriver driver;
    answerQuestion(driver, QMessageBox::Yes);
    field(3)->selectAll();
    QTest::keyClicks(field(3), "4b");
    clickSetId();
    EXPECT_TRUE(held.handled()) << "no event was handled while the gateway held its answer";
    EXPECT_TRUE(waitCursor);
    EXPECT_EQ((Bytes{0xFF, 0x80, 0x4B, 0x00}), bench.gateway().state().idBase);
    EXPECT_EQ(1, bench.gateway().status().restarts);
    EXPECT_EQ("2", counter().toStdString());
    EXPECT_EQ(1, driver.answered()) << "no error box";
    EXPECT_FALSE(QApplication::overrideCursor()) << "the wait cursor is gone";
}

TEST_F(ConfigureBaseIDTest, theSameByteAsksButWritesNothing)
{
    ModalDriver driver;
    answerQuestion(driver, QMessageBox::Yes);
    // The field still holds the 12 that was read, so the answer Yes leads to no write and costs no
    // cycle.
    clickSetId();
    EXPECT_FALSE(question.isEmpty());
    EXPECT_FALSE(idBaseWritten());
    EXPECT_EQ(3, bench.gateway().state().remainingCycles);
    EXPECT_EQ("3", counter().toStdString()) << "read again, the same";
}

TEST_F(ConfigureBaseIDTest, answeringNoWritesNothing)
{
    ModalDriver driver;
    answerQuestion(driver, QMessageBox::No);
    field(3)->setText("55");
    clickSetId();
    EXPECT_FALSE(idBaseWritten());
    // Stricter than the check above: after No the dialog does not even read the cycles again.
    EXPECT_TRUE(bench.gateway().requests().empty());
}

TEST_F(ConfigureBaseIDTest, anEmptyFieldIsAParseErrorAndWritesNothing)
{
    ModalDriver driver;
    // The question comes before the text is parsed, so the Yes must be queued ahead of the Ok for
    // the error box.
    answerQuestion(driver, QMessageBox::Yes);
    driver.thenPress(QMessageBox::Ok);
    field(3)->clear();
    clickSetId();
    ASSERT_EQ(2, driver.seen().size()) << "the question, then the error";
    EXPECT_TRUE(driver.seen()[1].startsWith("Exception|")) << driver.seen()[1].toStdString();
    EXPECT_TRUE(driver.seen()[1].contains("Not a valid hexadecimal integer"));
    EXPECT_FALSE(idBaseWritten());
    // Passes with no override cursor as well as with an arrow one; a wait cursor left behind
    // fails.
    EXPECT_EQ(Qt::ArrowCursor, QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor)
        << "the wait cursor is gone";
}

TEST_F(ConfigureBaseIDTest, aSilentGatewayIsReportedAndTheDialogStays)
{
    ravo2::test::GatewayFault fault;
    fault.kind = ravo2::test::GatewayFault::NO_ANSWER;
    // Limits the silence to the ID base, so the later read of the cycles still gets its answer.
    fault.propertyId = 53;
    fault.times = -1;
    bench.gateway().injectFault(fault);
    ModalDriver driver;
    answerQuestion(driver, QMessageBox::Yes);
    driver.thenPress(QMessageBox::Ok);
    field(3)->setText("77");
    clickSetId();
    ASSERT_EQ(2, driver.seen().size());
    EXPECT_EQ("Exception|The remote device did not respond. Please check the individual address",
        driver.seen()[1].toStdString());
    EXPECT_EQ((Bytes{0xFF, 0x80, 0x12, 0x00}), bench.gateway().state().idBase);
    EXPECT_EQ("3", counter().toStdString()) << "the cycles were read again after the failed write";
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ConfigureBaseIDTest, screenshot)
{
    dialog->adjustSize();
    EXPECT_TRUE(dialog->grab().save(screenshotPath("base-id-dialog.png")));
}

// The same dialog on a gateway with 0 cycles left, the case in which it must refuse to write.
class ConfigureBaseIDNoCyclesTest : public ConfigureBaseIDTest
{
protected:
    ConfigureBaseIDNoCyclesTest() : ConfigureBaseIDTest(0) {}
};

TEST_F(ConfigureBaseIDNoCyclesTest, noRemainingCyclesDisableTheWrite)
{
    EXPECT_EQ("0", counter().toStdString());
    EXPECT_FALSE(setID()->isEnabled());
    EXPECT_FALSE(field(3)->isEnabled());
    ModalDriver driver;
    // A direct call: a question would be shown, and answered by the driver,
    // before it returns.
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog.get(), "on_setID_clicked", Qt::DirectConnection));
    EXPECT_EQ(0, driver.answered()) << "a click arriving anyway asks nothing";
    EXPECT_TRUE(bench.gateway().requests().empty());
}

TEST(ConfigureBaseIDUnreadTest, anIdBaseNeverReadIsReportedAndTheCounterStillSet)
{
    auto model = makeModel({});
    model->setRemainingCycles(5);
    auto session = makeSession(model);
    ModalDriver driver;
    // Must be queued before the dialog is constructed, because the constructor itself shows the
    // error box.
    driver.thenPress(QMessageBox::Ok);
    ConfigureBaseID dialog(nullptr, session);
    ASSERT_EQ(1, driver.seen().size());
    EXPECT_EQ("Runtime Error|Base ID is 4 Octets", driver.seen()[0].toStdString());
    // The four fields stay empty without an ID base, while the cycle count, known on its own,
    // still fills the counter and enables the button.
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(dialog.findChild<QLineEdit*>(QString("lineEdit_%1").arg(n))->text().isEmpty());
    EXPECT_EQ("5", dialog.findChild<QLabel*>("counter")->text().toStdString());
    EXPECT_TRUE(dialog.findChild<QPushButton*>("setID")->isEnabled());
}

TEST(ConfigureBaseIDUnreadTest, languageChangeKeepsTheCount)
{
    auto model = makeModel({});
    model->setRemainingCycles(7);
    model->setIdBase({1, 2, 3, 4});
    ConfigureBaseID dialog(nullptr, makeSession(model));
    // Sent straight to the dialog, so it is handled before the next line. Translating the texts
    // again must not replace the number in the counter label.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&dialog, &change);
    EXPECT_EQ("7", dialog.findChild<QLabel*>("counter")->text().toStdString());
    EXPECT_EQ("Set ID", dialog.findChild<QPushButton*>("setID")->text().toStdString());
}

// The dialog opens at the form's 339 x 257 when its texts fit there and
// otherwise at the least size that shows them whole: in either language
// every label shows its whole text (the help text neither cut at the top
// nor at the bottom) and every button its caption.
struct OpeningCase
{
    std::string name;
    QString language;
};

void PrintTo(const OpeningCase& c, std::ostream* os)
{
    *os << c.name;
}

// Takes the parameter through WithParamInterface because the base fixture already derives from
// Test; TestWithParam would bring in a second Test base.
class ConfigureBaseIDOpeningTest : public ConfigureBaseIDTest, public ::testing::WithParamInterface<OpeningCase>
{
protected:
    void SetUp() override
    {
        // The language has to be in force before the base SetUp creates and shows the dialog,
        // since the size at opening is what is measured. Posted change events are delivered first
        // so that none reaches the new dialog late.
        LanguageManager::instance()->setLanguage(GetParam().language);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        ASSERT_EQ(GetParam().language, LanguageManager::instance()->language());
        ConfigureBaseIDTest::SetUp();
    }

    void TearDown() override
    {
        // Destroyed before the language is switched back, so the dialog is not translated again on
        // its way out. The manager is shared by the whole process, and later tests compare English
        // texts.
        dialog.reset();
        LanguageManager::instance()->setLanguage("en_US");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }

    // Layouts settle in a few turns of the event loop (each may post the next).
    static void settle()
    {
        for (int turn = 0; turn < 5; ++turn)
            QApplication::processEvents();
    }
};

TEST_P(ConfigureBaseIDOpeningTest, opensWithEveryTextWhole)
{
    settle();
    // Taken before any resize, as the later checks and the final restore refer to this size.
    const QSize opened = dialog->size();
    EXPECT_EQ(QStringList(), mek::test::clippedLabels(*dialog)) << "at " << opened.width() << "x" << opened.height();
    EXPECT_EQ(QStringList(), mek::test::clippedButtons(*dialog));
    // For example, a minimum width of 310 must open at 339, and one of 360 at 360.
    EXPECT_EQ(std::max(339, dialog->minimumSizeHint().width()), opened.width()) << "the form's width unless too narrow";
    EXPECT_GE(opened.height(), 257);
    if (opened.height() > 257)
    {
        // Proves that the height is the least possible: if it opened at 300, then at 299 some
        // label must be cut. At exactly 257 the form's own height applies and there may be room to
        // spare.
        dialog->resize(opened.width(), opened.height() - 1);
        settle();
        EXPECT_NE(QStringList(), mek::test::clippedLabels(*dialog)) << "opened higher than its texts need";
    }
    // Back to the opening size, so that the picture shows the dialog as a user first sees it.
    dialog->resize(opened);
    settle();
    EXPECT_TRUE(dialog->grab().save(screenshotPath(QString("base-id-opened-%1.png").arg(GetParam().language))));
}

INSTANTIATE_TEST_SUITE_P(Languages, ConfigureBaseIDOpeningTest,
    ::testing::Values(OpeningCase{"English", "en_US"}, OpeningCase{"German", "de"}),
    [](const ::testing::TestParamInfo<OpeningCase>& info) { return info.param.name; });

} // namespace
