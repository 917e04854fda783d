#include "utility/FileReplacement.h"

#include "support/TextFile.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/TemporaryFile.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include <sys/stat.h>

namespace u = lumora::utility;

namespace {

using lumora::test::readText;
using lumora::test::writeText;

unsigned modeOf(const std::string& path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777u) : 0u;
}

class FileReplacementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.createDirectories();
        target = folder.path() + "/list";
    }

    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        Poco::File(folder.path()).list(names);
        return names;
    }

    Poco::TemporaryFile folder;
    std::string target;
};

// A save that fails on the way leaves what was there and nothing beside it.
struct FailureCase
{
    const char* name;
    const char* oldText;                       // nullptr: no file there before
    std::function<void(const std::string&)> prepare;
    std::function<std::string(int)> write;
    const char* cause;
    std::vector<std::string> filesAfter;  // the folder's names afterwards
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string writeHalfThenFail(int fd)
{
    const std::string half = "the first half of the ";
    const std::string cause = u::writeAll(fd, half.data(), half.size());
    return cause.empty() ? std::string("No space left on device") : cause;
}

std::string writeNew(int fd)
{
    return u::writeAll(fd, "new", 3);
}

const FailureCase FAILURES[] = {
    {"writeFailsHalfway", "old contents", [](const std::string&) {}, writeHalfThenFail, "No space left on device",
        {"list"}},
    {"writeFailsOnANewFile", nullptr, [](const std::string&) {}, writeHalfThenFail, "No space left on device", {}},
    {"targetIsAFolderThatHoldsAFile", nullptr,
        [](const std::string& path) {
            Poco::File(path).createDirectory();
            writeText(path + "/keep", "x");
        },
        writeNew, "Is a directory", {"list"}},
};

class FileReplacementFailureTest : public FileReplacementTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(FileReplacementFailureTest, leavesWhatWasThereAndNoTemporaryFile)
{
    const FailureCase& c = GetParam();
    if (c.oldText)
        writeText(target, c.oldText);
    c.prepare(target);
    try
    {
        u::replaceFile(target, 0644, c.write);
        FAIL() << "no exception";
    }
    catch (const Poco::WriteFileException& e)
    {
        EXPECT_NE(std::string::npos, e.displayText().find(target)) << e.displayText();
        EXPECT_NE(std::string::npos, e.displayText().find(c.cause)) << e.displayText();
    }
    if (c.oldText)
    {
        EXPECT_EQ(c.oldText, readText(target));
    }
    EXPECT_EQ(c.filesAfter, files());
}

INSTANTIATE_TEST_SUITE_P(Failures, FileReplacementFailureTest, ::testing::ValuesIn(FAILURES),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(FileReplacementTest, missingFolderFailsWithTheCause)
{
    EXPECT_THROW(u::replaceFile(folder.path() + "/missing/list", 0644, writeNew), Poco::WriteFileException);
    EXPECT_TRUE(files().empty());
}

// A copy replaces the file whole; the file keeps the permissions its owner
// gave it, and a new one takes those of the source.
TEST_F(FileReplacementTest, copyReplacesTheTargetAndKeepsItsPermissions)
{
    const std::string source = folder.path() + "/source";
    const std::string bytes("SQLite format 3\0 and more than the old file holds", 49);
    writeText(source, bytes);
    ASSERT_EQ(0, ::chmod(source.c_str(), 0600));
    u::replaceFileWithCopy(source, target);
    EXPECT_EQ(bytes, readText(target));
    EXPECT_EQ(0600u, modeOf(target));

    writeText(target, "old");
    ASSERT_EQ(0, ::chmod(target.c_str(), 0644));
    u::replaceFileWithCopy(source, target);
    EXPECT_EQ(bytes, readText(target));
    EXPECT_EQ(0644u, modeOf(target));
    EXPECT_EQ(2u, files().size());
}

} // namespace
