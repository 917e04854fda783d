#include "utility/FileReplacement.h"

#include "support/TextFile.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/TemporaryFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace u = lumora::utility;

namespace {

using lumora::test::readText;
using lumora::test::writeText;

unsigned modeOf(const std::string& path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777u) : 0u;
}

// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::string& path)
{
    std::vector<std::string> names;
    Poco::File(path).list(names);
    std::sort(names.begin(), names.end());
    return names;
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

// Saving through a symbolic link writes the file the link names, in that
// file's folder; the link stays a link. Each case makes its links in the
// test's folder "links" and the linked file in the folder "lists".
struct LinkCase
{
    const char* name;
    std::function<std::string(const std::string& links, const std::string& lists)> makeLinks;  // the path saved to
    const char* linkedFile;  // the file in "lists" that the save writes
    bool existedBefore;      // false: the link was dangling, the save creates its file
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.name;
}

void makeLink(const std::string& target, const std::string& link)
{
    if (::symlink(target.c_str(), link.c_str()) != 0)
        throw std::runtime_error("symlink " + link);
}

// What a link names; empty for anything else.
std::string linkTarget(const std::string& link)
{
    std::vector<char> text(4096);
    const ssize_t n = ::readlink(link.c_str(), text.data(), text.size());
    return n > 0 ? std::string(text.data(), static_cast<std::size_t>(n)) : std::string();
}

const LinkCase LINKS[] = {
    {"absoluteLinkIntoAnotherFolder",
        [](const std::string& links, const std::string& lists) {
            makeLink(lists + "/list", links + "/list");
            return links + "/list";
        },
        "list", true},
    {"relativeLinkIntoAnotherFolder",
        [](const std::string& links, const std::string&) {
            makeLink("../lists/list", links + "/list");
            return links + "/list";
        },
        "list", true},
    {"chainOfTwoLinks",
        [](const std::string& links, const std::string& lists) {
            makeLink("second", links + "/first");
            makeLink(lists + "/list", links + "/second");
            return links + "/first";
        },
        "list", true},
    {"danglingLink",
        [](const std::string& links, const std::string&) {
            makeLink("../lists/new", links + "/list");
            return links + "/list";
        },
        "new", false},
};

class FileReplacementLinkTest : public FileReplacementTest, public ::testing::WithParamInterface<LinkCase>
{
};

TEST_P(FileReplacementLinkTest, replacesTheLinkedFileAndKeepsTheLink)
{
    const LinkCase& c = GetParam();
    const std::string links = folder.path() + "/links";
    const std::string lists = folder.path() + "/lists";
    Poco::File(links).createDirectories();
    Poco::File(lists).createDirectories();
    const std::string linked = lists + "/" + c.linkedFile;
    if (c.existedBefore)
    {
        writeText(linked, "old contents of the linked file");
        ASSERT_EQ(0, ::chmod(linked.c_str(), 0640));
    }
    const std::string path = c.makeLinks(links, lists);
    const std::vector<std::string> linksBefore = namesIn(links);
    const std::string linkText = linkTarget(path);
    ASSERT_FALSE(linkText.empty());

    const std::string source = folder.path() + "/source";
    writeText(source, "new");
    ASSERT_EQ(0, ::chmod(source.c_str(), 0600));
    u::replaceFileWithCopy(source, path);

    struct stat info{};
    ASSERT_EQ(0, ::lstat(path.c_str(), &info));
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file";
    EXPECT_EQ(linkText, linkTarget(path));
    EXPECT_EQ("new", readText(linked)) << "the linked file keeps the old contents";
    EXPECT_EQ(c.existedBefore ? 0640u : 0600u, modeOf(linked));
    EXPECT_EQ(linksBefore, namesIn(links)) << "nothing left beside the link";
    EXPECT_EQ(std::vector<std::string>{c.linkedFile}, namesIn(lists)) << "nothing left beside the linked file";
}

INSTANTIATE_TEST_SUITE_P(Links, FileReplacementLinkTest, ::testing::ValuesIn(LINKS),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// Links that name each other name no file: the save is refused and the
// links stay as they are.
TEST_F(FileReplacementTest, aCircleOfLinksIsRefused)
{
    makeLink("second", folder.path() + "/first");
    makeLink("first", folder.path() + "/second");
    try
    {
        u::replaceFile(folder.path() + "/first", 0644, writeNew);
        FAIL() << "no exception";
    }
    catch (const Poco::WriteFileException& e)
    {
        EXPECT_NE(std::string::npos, e.displayText().find("Too many levels of symbolic links")) << e.displayText();
    }
    struct stat info{};
    ASSERT_EQ(0, ::lstat((folder.path() + "/first").c_str(), &info));
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(2u, files().size());
}

// A user of the machine, as a child process takes it on.
struct User
{
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;  // supplementary groups
};

const User NOBODY{65534, 65534, {}};

// The text of what action threw (displayText), run in a child process that
// has become user (giving up root's rights unless user is root), as that
// user saves; "no exception" when it threw nothing. The child is bounded:
// it is killed after 30 s.
std::string failureAs(const User& user, const std::function<void()>& action)
{
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(channel[0]);
        std::string text = "no exception";
        if (::setgroups(user.groups.size(), user.groups.data()) != 0
            || ::setresgid(user.gid, user.gid, user.gid) != 0 || ::setresuid(user.uid, user.uid, user.uid) != 0)
            text = "the child could not become the user";
        else
        {
            try
            {
                action();
            }
            catch (const Poco::Exception& e)
            {
                text = e.displayText();
            }
            catch (...)
            {
                text = "another exception";
            }
        }
        const ssize_t written = ::write(channel[1], text.data(), text.size());
        ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string text;
    pollfd readable{channel[0], POLLIN, 0};
    char buffer[512];
    for (int round = 0; round < 300 && ::poll(&readable, 1, 100) >= 0;)
    {
        if (readable.revents == 0)
        {
            ++round;
            continue;
        }
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return text;
}

// As a user without rights on a folder saves.
std::string failureAsNobody(const std::function<void()>& action)
{
    return failureAs(NOBODY, action);
}

// A folder that refuses the new file is named in the message: the file the
// user saves to may well be one they may write.
struct RefusingFolderCase
{
    const char* name;
    // Makes the files under root and gives the path saved to and the folder
    // that refuses.
    std::function<std::pair<std::string, std::string>(const std::string& root)> prepare;
    const char* cause;
};

void PrintTo(const RefusingFolderCase& c, std::ostream* os)
{
    *os << c.name;
}

// The file "list" in the folder "locked" below root: the folder is root's
// and closed to others, the file open to all. Its path.
std::string lockedList(const std::string& root)
{
    const std::string locked = root + "/locked";
    Poco::File(locked).createDirectory();
    ::chmod(locked.c_str(), 0755);
    writeText(locked + "/list", "old");
    ::chmod((locked + "/list").c_str(), 0666);
    return locked + "/list";
}

const RefusingFolderCase REFUSING_FOLDERS[] = {
    {"folderWithoutTheRightToAddAFile",
        [](const std::string& root) { return std::make_pair(lockedList(root), root + "/locked"); },
        "Permission denied"},
    {"linkIntoAFolderWithoutTheRightToAddAFile",
        [](const std::string& root) {
            const std::string open = root + "/open";
            Poco::File(open).createDirectory();
            ::chmod(open.c_str(), 0777);
            makeLink(lockedList(root), open + "/list");
            return std::make_pair(open + "/list", root + "/locked");
        },
        "Permission denied"},
    {"parentIsAFile",
        [](const std::string& root) {
            writeText(root + "/plain", "old");
            return std::make_pair(root + "/plain/list", root + "/plain");
        },
        "Not a directory"},
};

class FileReplacementRefusingFolderTest : public FileReplacementTest,
                                          public ::testing::WithParamInterface<RefusingFolderCase>
{
};

TEST_P(FileReplacementRefusingFolderTest, theMessageNamesTheFolder)
{
    const RefusingFolderCase& c = GetParam();
    ASSERT_EQ(0, ::chmod(folder.path().c_str(), 0755));
    const auto [path, refusing] = c.prepare(folder.path());
    const std::string text = failureAsNobody([&path = path]() { u::replaceFile(path, 0644, writeNew); });
    EXPECT_NE(std::string::npos, text.find("the folder " + refusing + ": " + c.cause)) << text;
    EXPECT_EQ(0u, text.find("Cannot write file: " + path + ": ")) << text;
    EXPECT_NE("new", readText(path));
}

INSTANTIATE_TEST_SUITE_P(Folders, FileReplacementRefusingFolderTest, ::testing::ValuesIn(REFUSING_FOLDERS),
    [](const ::testing::TestParamInfo<RefusingFolderCase>& info) { return std::string(info.param.name); });

// Two users besides the superuser: the one who saves, and another one.
const uid_t SAVER = 1001;
const uid_t OTHER = 1002;

void owned(const std::string& path, uid_t owner, gid_t group, unsigned mode)
{
    if (::lchown(path.c_str(), owner, group) != 0 || ::chmod(path.c_str(), mode) != 0)
        throw std::runtime_error("chown or chmod " + path);
}

// A link left in a folder that everyone may write to (the system's
// temporary folder, with its sticky bit) may lead to any file of the user
// who saves there. It is followed only where the kernel follows it: when
// it is the saver's own or the folder owner's, or the folder is not such a
// folder. Each case makes its links in the folder "shared", from the one
// saved to on, the last leading to the saver's file "private/list".
struct StickyLinkCase
{
    const char* name;
    unsigned folderMode;  // of "shared"
    uid_t folderOwner;
    std::vector<std::pair<std::string, uid_t>> links;  // name in "shared" and owner
    uid_t saver;
    const char* refusedLink;  // nullptr: the save goes through all links
};

void PrintTo(const StickyLinkCase& c, std::ostream* os)
{
    *os << c.name;
}

const StickyLinkCase STICKY_LINKS[] = {
    {"anotherUsersLinkInASharedStickyFolder", 01777, 0, {{"list", OTHER}}, SAVER, "list"},
    {"anotherUsersLinkBehindTheSaversOwnLink", 01777, 0, {{"list", SAVER}, {"second", OTHER}}, SAVER, "second"},
    {"anotherUsersLinkIsRefusedToTheSuperuserToo", 01777, 0, {{"list", OTHER}}, 0, "list"},
    {"theSaversOwnLinkInASharedStickyFolder", 01777, 0, {{"list", SAVER}}, SAVER, nullptr},
    {"theFolderOwnersLinkInASharedStickyFolder", 01777, OTHER, {{"list", OTHER}}, SAVER, nullptr},
    {"anotherUsersLinkInAFolderWithoutTheStickyBit", 0777, 0, {{"list", OTHER}}, SAVER, nullptr},
    {"anotherUsersLinkInAStickyFolderOnlyItsGroupWrites", 01775, 0, {{"list", OTHER}}, SAVER, nullptr},
};

class FileReplacementStickyLinkTest : public FileReplacementTest,
                                      public ::testing::WithParamInterface<StickyLinkCase>
{
};

TEST_P(FileReplacementStickyLinkTest, followsALinkOnlyWhereTheKernelWouldFollowIt)
{
    const StickyLinkCase& c = GetParam();
    const std::string root = folder.path();
    ASSERT_EQ(0, ::chmod(root.c_str(), 0755));
    const std::string shared = root + "/shared";
    const std::string own = root + "/private";
    Poco::File(shared).createDirectory();
    owned(shared, c.folderOwner, c.folderOwner, c.folderMode);
    Poco::File(own).createDirectory();
    owned(own, c.saver, c.saver, 0700);
    writeText(own + "/list", "private contents");
    owned(own + "/list", c.saver, c.saver, 0600);
    std::vector<std::string> linkNames;
    for (std::size_t i = 0; i < c.links.size(); ++i)
    {
        const std::string link = shared + "/" + c.links[i].first;
        makeLink(i + 1 < c.links.size() ? c.links[i + 1].first : own + "/list", link);
        ASSERT_EQ(0, ::lchown(link.c_str(), c.links[i].second, c.links[i].second));
        linkNames.push_back(c.links[i].first);
    }
    std::sort(linkNames.begin(), linkNames.end());
    const std::string path = shared + "/" + c.links.front().first;

    const std::string text =
        failureAs(User{c.saver, c.saver, {}}, [&path]() { u::replaceFile(path, 0600, writeNew); });

    if (c.refusedLink)
    {
        EXPECT_EQ(0u, text.find("Cannot write file: " + path + ": ")) << text;
        EXPECT_NE(std::string::npos, text.find("symbolic link " + shared + "/" + c.refusedLink + " ")) << text;
        EXPECT_EQ("private contents", readText(own + "/list")) << "the link led the save into the private file";
    }
    else
    {
        EXPECT_EQ("no exception", text);
        EXPECT_EQ("new", readText(own + "/list"));
    }
    EXPECT_EQ(linkNames, namesIn(shared));
    EXPECT_EQ(std::vector<std::string>{"list"}, namesIn(own));
    for (const std::string& name : linkNames)
        EXPECT_FALSE(linkTarget(shared + "/" + name).empty()) << name << " is no link any more";
}

INSTANTIATE_TEST_SUITE_P(Folders, FileReplacementStickyLinkTest, ::testing::ValuesIn(STICKY_LINKS),
    [](const ::testing::TestParamInfo<StickyLinkCase>& info) { return std::string(info.param.name); });

// A file that several users share through its group stays theirs when one
// of them saves it: the new file keeps the group, and the owner where the
// saver may give it away (only the superuser may). The file lies in the
// folder "shared", which belongs to the superuser and the file's group.
struct OwnershipCase
{
    const char* name;
    User saver;
    uid_t owner;  // of the file before the save
    gid_t group;
    unsigned mode;
    unsigned folderMode;
    bool copy;  // saved as a telegram list (a copy keeping the mode) or as a link file (mode 0600)
    uid_t ownerAfter;
    gid_t groupAfter;
    unsigned modeAfter;
};

void PrintTo(const OwnershipCase& c, std::ostream* os)
{
    *os << c.name;
}

const gid_t USERS = 100;

const OwnershipCase OWNERSHIPS[] = {
    {"aMemberOfTheGroupKeepsTheGroupOfAList", {SAVER, SAVER, {USERS}}, OTHER, USERS, 0660, 0770, true, SAVER,
        USERS, 0660},
    {"theSuperuserKeepsOwnerAndGroupOfAList", {0, 0, {}}, OTHER, USERS, 0660, 0770, true, OTHER, USERS, 0660},
    {"theSuperuserKeepsOwnerAndGroupOfALinkFile", {0, 0, {}}, OTHER, USERS, 0600, 0770, false, OTHER, USERS,
        0600},
    {"someoneOutsideTheGroupSavesAListAsTheirOwn", {SAVER, SAVER, {}}, OTHER, USERS, 0666, 0777, true, SAVER,
        SAVER, 0666},
};

class FileReplacementOwnershipTest : public FileReplacementTest,
                                     public ::testing::WithParamInterface<OwnershipCase>
{
};

TEST_P(FileReplacementOwnershipTest, theReplacedFileKeepsWhatTheSaverMayKeep)
{
    const OwnershipCase& c = GetParam();
    const std::string root = folder.path();
    ASSERT_EQ(0, ::chmod(root.c_str(), 0755));
    const std::string shared = root + "/shared";
    Poco::File(shared).createDirectory();
    owned(shared, 0, c.group, c.folderMode);
    const std::string list = shared + "/list";
    writeText(list, "old");
    owned(list, c.owner, c.group, c.mode);
    const std::string source = root + "/source";
    writeText(source, "copied");
    owned(source, 0, 0, 0644);

    const std::string text = failureAs(c.saver, [&]() {
        if (c.copy)
            u::replaceFileWithCopy(source, list);
        else
            u::replaceFile(list, 0600, writeNew);
    });

    EXPECT_EQ("no exception", text);
    EXPECT_EQ(c.copy ? "copied" : "new", readText(list));
    struct stat info{};
    ASSERT_EQ(0, ::stat(list.c_str(), &info));
    EXPECT_EQ(c.ownerAfter, info.st_uid);
    EXPECT_EQ(c.groupAfter, info.st_gid);
    EXPECT_EQ(c.modeAfter, info.st_mode & 07777u);
    EXPECT_EQ(std::vector<std::string>{"list"}, namesIn(shared));
}

INSTANTIATE_TEST_SUITE_P(Savers, FileReplacementOwnershipTest, ::testing::ValuesIn(OWNERSHIPS),
    [](const ::testing::TestParamInfo<OwnershipCase>& info) { return std::string(info.param.name); });

// The links and folders that lead to the file may change while the new
// content is written; the save still lands in the folder that was found at
// its start and nowhere else. Each case has the saved file "lists/list" and
// another user's file "other/list" below the test's folder.
struct ChangedWayCase
{
    const char* name;
    std::function<std::string(const std::string& root)> prepare;  // the path saved to
    std::function<void(const std::string& root)> change;          // while writing
    const char* savedFolder;  // the folder whose "list" holds the new content afterwards
};

void PrintTo(const ChangedWayCase& c, std::ostream* os)
{
    *os << c.name;
}

void moveFile(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw std::runtime_error("rename " + from);
}

void relink(const std::string& target, const std::string& link)
{
    if (::unlink(link.c_str()) != 0)
        throw std::runtime_error("unlink " + link);
    makeLink(target, link);
}

const ChangedWayCase CHANGED_WAYS[] = {
    {"theFolderIsMovedAndALinkToAnotherTakesItsName",
        [](const std::string& root) { return root + "/lists/list"; },
        [](const std::string& root) {
            moveFile(root + "/lists", root + "/moved");
            makeLink("other", root + "/lists");
        },
        "moved"},
    {"aLinkedFolderIsLinkedElsewhere",
        [](const std::string& root) {
            makeLink("lists", root + "/current");
            return root + "/current/list";
        },
        [](const std::string& root) { relink("other", root + "/current"); }, "lists"},
    {"theLinkedFileIsLinkedElsewhere",
        [](const std::string& root) {
            Poco::File(root + "/links").createDirectory();
            makeLink("../lists/list", root + "/links/list");
            return root + "/links/list";
        },
        [](const std::string& root) { relink("../other/list", root + "/links/list"); }, "lists"},
};

class FileReplacementChangedWayTest : public FileReplacementTest,
                                      public ::testing::WithParamInterface<ChangedWayCase>
{
};

TEST_P(FileReplacementChangedWayTest, theSaveLandsInTheFolderFoundAtItsStart)
{
    const ChangedWayCase& c = GetParam();
    const std::string root = folder.path();
    for (const char* name : {"lists", "other"})
    {
        Poco::File(root + "/" + name).createDirectory();
        writeText(root + "/" + name + "/list", name);
    }
    const std::string path = c.prepare(root);

    u::replaceFile(path, 0644, [&](int fd) {
        c.change(root);
        return writeNew(fd);
    });

    EXPECT_EQ("new", readText(root + "/" + c.savedFolder + "/list"));
    EXPECT_EQ("other", readText(root + "/other/list")) << "the save went where the changed way leads";
    EXPECT_EQ(std::vector<std::string>{"list"}, namesIn(root + "/" + c.savedFolder));
    EXPECT_EQ(std::vector<std::string>{"list"}, namesIn(root + "/other"));
}

INSTANTIATE_TEST_SUITE_P(Ways, FileReplacementChangedWayTest, ::testing::ValuesIn(CHANGED_WAYS),
    [](const ::testing::TestParamInfo<ChangedWayCase>& info) { return std::string(info.param.name); });

// Run by savedFileReachesTheDiskWithItsFolder under strace: one save into
// the folder named by the environment.
TEST(FileReplacementTraced, DISABLED_savesIntoTheFolderOfTheEnvironment)
{
    const char* folder = std::getenv("LUMORA_TRACED_SAVE_FOLDER");
    if (!folder)
        GTEST_SKIP() << "runs only under savedFileReachesTheDiskWithItsFolder";
    u::replaceFile(std::string(folder) + "/list", 0644, writeNew);
    EXPECT_EQ("new", readText(std::string(folder) + "/list"));
}

std::string ownExecutable()
{
    std::vector<char> path(4096);
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    return n > 0 ? std::string(path.data(), static_cast<std::size_t>(n)) : std::string();
}

// A power cut right after the save must not take the new name with it: the
// folder, which holds the name, is flushed after the rename, as the file
// itself before it. strace watches the save in a child process.
TEST_F(FileReplacementTest, savedFileReachesTheDiskWithItsFolder)
{
    if (std::system("strace -V > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed";
    const std::string log = folder.path() + "/trace";
    const std::string lists = folder.path() + "/lists";
    Poco::File(lists).createDirectories();
    const std::string command = "LUMORA_TRACED_SAVE_FOLDER='" + lists
        + "' strace -f -qq -e trace=openat,rename,renameat,renameat2,fsync,fdatasync -o '" + log + "' '"
        + ownExecutable() + "' --gtest_also_run_disabled_tests"
        + " --gtest_filter=FileReplacementTraced.DISABLED_savesIntoTheFolderOfTheEnvironment > /dev/null 2>&1";
    ASSERT_EQ(0, std::system(command.c_str())) << readText(log);
    ASSERT_EQ("new", readText(lists + "/list"));

    // Numbers the descriptors of the folder as they are opened, then looks
    // for the new file made in it, the rename onto the list within it (by
    // the folder's descriptor, which no link changed meanwhile can
    // redirect), and a flush of the folder after that rename.
    std::istringstream lines(readText(log));
    const std::regex folderOpened("openat\\(AT_FDCWD, \"" + lists + "/?\", [^)]*O_DIRECTORY[^)]*\\) *= ([0-9]+)");
    const std::regex created("openat\\(([0-9]+), \"tmp[^\"/]*\", [^)]*O_CREAT[^)]*\\) *= [0-9]+");
    const std::regex renamed("renameat2?\\(([0-9]+), \"tmp[^\"/]*\", ([0-9]+), \"list\"[^)]*\\) *= 0");
    // strace pads short calls with blanks before the result.
    const std::regex flushed("f(data)?sync\\(([0-9]+)\\) *= 0");
    std::set<std::string> folderDescriptors;
    bool createdInFolder = false;
    bool afterRename = false;
    bool folderFlushed = false;
    std::string line;
    while (std::getline(lines, line))
    {
        std::smatch match;
        if (std::regex_search(line, match, folderOpened))
            folderDescriptors.insert(match[1]);
        else if (std::regex_search(line, match, created))
            createdInFolder = createdInFolder || folderDescriptors.count(match[1]) > 0;
        else if (std::regex_search(line, match, renamed))
            afterRename = afterRename || (folderDescriptors.count(match[1]) > 0 && folderDescriptors.count(match[2]) > 0);
        else if (afterRename && std::regex_search(line, match, flushed) && folderDescriptors.count(match[2]))
            folderFlushed = true;
    }
    EXPECT_TRUE(createdInFolder) << readText(log);
    EXPECT_TRUE(afterRename) << readText(log);
    EXPECT_TRUE(folderFlushed) << readText(log);
}

} // namespace
