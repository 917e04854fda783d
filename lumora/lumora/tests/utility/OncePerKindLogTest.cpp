#include "utility/OncePerKindLog.h"

#include "support/LogCapture.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumora {
namespace utility {
namespace {

const char* const LOGGER = "lumora.test.OncePerKindLog";

struct KindCase
{
    const char* name;
    std::function<void(int)> raise;  // throws a failure of this kind; the argument varies its text
    const char* text;                // what the log says of the failure with argument 0
    const char* inWords;             // what it says in PAINTING's words
    Poco::Message::Priority inWordsPriority;
};

const OncePerKindLog::Words PAINTING = {
    "Error in painting %s", Poco::Message::PRIO_WARNING, "Unknown error in painting", Poco::Message::PRIO_ERROR};

void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.name;
}

const KindCase KINDS[] = {
    {"sdkException", [](int n) { throw Poco::IOException("row " + std::to_string(n)); }, "I/O error: row 0",
        "Error in painting I/O error: row 0", Poco::Message::PRIO_WARNING},
    {"standardException", [](int n) { throw std::out_of_range("row " + std::to_string(n)); }, "row 0",
        "Unknown error in painting", Poco::Message::PRIO_ERROR},
    {"anythingElse", [](int n) { throw n; }, "unknown exception", "Unknown error in painting",
        Poco::Message::PRIO_ERROR},
};

class OncePerKindLogTest : public ::testing::TestWithParam<KindCase>
{
protected:
    void fail(OncePerKindLog& log, const std::string& operation, int n)
    {
        try
        {
            GetParam().raise(n);
        }
        catch (...)
        {
            log.logCaught(operation);
        }
    }
};

// A catch-all that runs on every repaint tells each failure once: the same
// failure again, also with another value in its text, is dropped; another
// operation is told.
TEST_P(OncePerKindLogTest, logsEachKindOnce)
{
    lumora::test::LogCapture capture(LOGGER);
    OncePerKindLog log(LOGGER);
    for (int repaint = 0; repaint < 3; ++repaint)
        fail(log, "Showing a row", 0);
    ASSERT_EQ(1u, capture.texts().size()) << ::testing::PrintToString(capture.texts());
    EXPECT_EQ(std::string("Showing a row failed: ") + GetParam().text, capture.texts().front());
    EXPECT_EQ(Poco::Message::PRIO_WARNING, capture.priorityOf("Showing a row failed"));

    fail(log, "Showing a cell", 0);
    EXPECT_EQ(1u, capture.count("Showing a cell failed: "));
    for (int value = 1; value < 2 * static_cast<int>(OncePerKindLog::MAX_KINDS); ++value)
        fail(log, "Showing a row", value);
    EXPECT_EQ(2u, capture.texts().size()) << ::testing::PrintToString(capture.texts());
}

// A catch-all with log texts of its own tells each kind once in them.
TEST_P(OncePerKindLogTest, logsEachKindOnceInTheCallersWords)
{
    lumora::test::LogCapture capture(LOGGER);
    OncePerKindLog log(LOGGER);
    for (int repaint = 0; repaint < 3; ++repaint)
    {
        try
        {
            GetParam().raise(repaint);
        }
        catch (...)
        {
            log.logInWords("Painting", PAINTING, __FILE__, __LINE__);
        }
    }
    EXPECT_EQ((std::vector<std::string>{GetParam().inWords}), capture.texts());
    EXPECT_EQ(GetParam().inWordsPriority, capture.priorityOf(GetParam().inWords));
}

INSTANTIATE_TEST_SUITE_P(Kinds, OncePerKindLogTest, ::testing::ValuesIn(KINDS),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// The kind is the place and the exception's type: another type at the same
// place is told, and forgetting lets each kind be told again.
TEST(OncePerKindLogTypeTest, anotherTypeIsAnotherKindAndForgettingTellsAgain)
{
    lumora::test::LogCapture capture(LOGGER);
    OncePerKindLog log(LOGGER);
    auto fail = [&log](const std::function<void()>& raise) {
        try
        {
            raise();
        }
        catch (...)
        {
            log.logCaught("Reading a cell");
        }
    };
    fail([]() { throw Poco::SyntaxException("Not a valid unsigned integer", "x1"); });
    fail([]() { throw Poco::SyntaxException("Not a valid unsigned integer", "x2"); });
    fail([]() { throw Poco::RangeException("Value too large", "300"); });
    EXPECT_EQ(2u, capture.texts().size()) << ::testing::PrintToString(capture.texts());
    log.forget();
    fail([]() { throw Poco::SyntaxException("Not a valid unsigned integer", "x3"); });
    EXPECT_EQ(1u, capture.count("x3"));
}

// Memory stays bounded however many kinds there are: past the remembered
// ones, a new kind is still told, each time.
TEST(OncePerKindLogLimitTest, kindsPastTheLimitAreStillLogged)
{
    lumora::test::LogCapture capture(LOGGER);
    OncePerKindLog log(LOGGER);
    const int kinds = static_cast<int>(OncePerKindLog::MAX_KINDS) + 1;
    for (int round = 0; round < 2; ++round)
        for (int n = 0; n < kinds; ++n)
        {
            try
            {
                throw std::runtime_error("failure");
            }
            catch (...)
            {
                log.logCaught("Showing row " + std::to_string(n));
            }
        }
    EXPECT_EQ(static_cast<std::size_t>(kinds) + 1, capture.texts().size());
    EXPECT_EQ(2u, capture.count("Showing row " + std::to_string(kinds - 1) + " failed"));
}

} // namespace
} // namespace utility
} // namespace lumora
