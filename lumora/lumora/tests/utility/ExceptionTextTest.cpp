/*
 * Runs dropExceptions on steps that end normally or throw, and checks that nothing escapes and
 * that the log holds exactly the expected lines. Each row supplies the step and its lines; the
 * capture is set up before the call so that it sees them.
 */
#include "utility/ExceptionText.h"

#include "support/LogCapture.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace lumora {
namespace utility {
namespace {

// What a step throws, and the one line that must tell of it.
struct DroppedCase
{
    // Also becomes the test's name suffix, so it must be unique and made of letters and digits.
    const char* name;
    std::function<void()> step;
    // Empty when the step throws nothing, and then there is no message whose priority could be
    // checked.
    std::vector<std::string> logged;
};

void PrintTo(const DroppedCase& row, std::ostream* out)
{
    *out << row.name;
}

class DropExceptionsTest : public testing::TestWithParam<DroppedCase>
{
};

TEST_P(DropExceptionsTest, logsEveryKindOfExceptionAndGoesOn)
{
    const char* const loggerName = "lumora.test.DropExceptions";
    test::LogCapture log(loggerName);
    EXPECT_NO_THROW(dropExceptions(Poco::Logger::get(loggerName), "Closing the test channel", GetParam().step));
    EXPECT_EQ(GetParam().logged, log.texts());
    if (!GetParam().logged.empty())
    {
        EXPECT_EQ(Poco::Message::PRIO_WARNING, log.priorityOf("Closing the test channel"));
    }
}

// Poco's display text puts the exception's name before the message, hence "I/O error: device
// gone"; the int has no text at all, hence "unknown exception".
INSTANTIATE_TEST_SUITE_P(Steps, DropExceptionsTest,
    testing::Values(DroppedCase{"NoException", [] {}, {}},
        DroppedCase{"PocoException", [] { throw Poco::IOException("device gone"); },
            {"Closing the test channel failed, dropped: I/O error: device gone"}},
        DroppedCase{"StdException", [] { throw std::runtime_error("no memory"); },
            {"Closing the test channel failed, dropped: no memory"}},
        DroppedCase{"AnythingElse", [] { throw 7; }, {"Closing the test channel failed, dropped: unknown exception"}}),
    [](const testing::TestParamInfo<DroppedCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace utility
} // namespace lumora
