/*
 * Checks how failures thrown inside a callable are reported to the user and how they cross
 * threads. Each table row supplies a callable that throws; runReported runs it, and the test
 * expects false back and compares the boxes recorded by ModalDriver with the row. The last test
 * carries an exception out of a QtConcurrent task inside QtExceptionHolder.
 */
#include "SessionErrorReport.h"

#include "link/QtExceptionHolder.h"

#include "services/ServicesException.h"
#include "support/ModalDriver.h"

#include <QMessageBox>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct ReportCase
{
    std::string name;
    std::function<void()> raise;
    QStringList seen;  // "title|text" of the boxes shown
};

void PrintTo(const ReportCase& c, std::ostream* os)
{
    *os << c.name;
}

class SessionErrorReportTest : public ::testing::TestWithParam<ReportCase>
{
};

TEST_P(SessionErrorReportTest, showsOneBoxPerKindOfFailure)
{
    mek::test::ModalDriver driver;
    // Queued before the call, because a modal box blocks runReported until something answers it;
    // the Disconnected row leaves this press unused.
    driver.thenPress(QMessageBox::Ok);
    QWidget window;
    EXPECT_FALSE(runReported(&window, GetParam().raise));
    EXPECT_EQ(GetParam().seen, driver.seen());
}

const QString NO_ANSWER = "Exception|The remote device did not respond. Please check the individual address";

// what() of a Poco::IOException is just "I/O error", so that row needs the message appended as
// well; the thrown 42 has no std::exception base and can only be met by a catch-all.
INSTANTIATE_TEST_SUITE_P(Failures, SessionErrorReportTest,
    ::testing::Values(
        ReportCase{"NegativeConfirmation",
            [] { throw lumora::services::NegativeConfirmException("no L_Data.con", 0x2004); }, {NO_ANSWER}},
        ReportCase{"ResponseTimeout",
            [] { throw lumora::services::ResponseTimeoutException("property read", 0x2004); }, {NO_ANSWER}},
        ReportCase{"Refused", [] { throw lumora::services::NegativeResponseException("write", 0x200E); },
            {"Exception|The remote device rejected the request"}},
        ReportCase{"Disconnected", [] { throw lumora::services::DisconnectedException("gone", 0x2010); }, {}},
        ReportCase{"OtherSdkException", [] { throw Poco::IOException("socket closed"); },
            {"Exception|I/O error: socket closed"}},
        ReportCase{"StandardException", [] { throw std::out_of_range("channel 9"); }, {"Exception|channel 9"}},
        ReportCase{"Anything", [] { throw 42; }, {"Exception|Unknown Exception"}}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

TEST(SessionErrorReport, aSuccessShowsNothing)
{
    mek::test::ModalDriver driver;
    EXPECT_TRUE(runReported(nullptr, [] {}));
    EXPECT_EQ(0, driver.answered());
}

TEST(QtExceptionHolderTest, carriesAnyExceptionOutOfAPoolTask)
{
    QFuture<int> future = QtConcurrent::run([]() -> int {
        try
        {
            throw lumora::services::NegativeResponseException("write", 0x200E);
        }
        catch (...)
        {
            // QtConcurrent hands only QException types across threads unchanged, so the holder is
            // thrown from within the handler, while the original is still the current exception.
            throw QtExceptionHolder();
        }
    });
    try
    {
        future.waitForFinished();
        FAIL() << "waiting raises the holder";
    }
    catch (const QtExceptionHolder& holder)
    {
        EXPECT_THROW(holder.rethrow(), lumora::services::NegativeResponseException);
    }
}

} // namespace
