/*
 * Runs one gtest test again in a child process that sees a small tmpfs of its own, so that a full
 * disk can be tested. The parent names the folder in an environment variable and collects the
 * output from a log file; in the child, smallDiskFolder reads the variable and fillDisk uses up
 * the room.
 */
#include "support/SmallDisk.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumora {
namespace test {

namespace {

const char* const FOLDER_VARIABLE = "LUMORA_SMALL_DISK";

// A quote inside the text closes the string, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

std::string ownExecutable()
{
    std::vector<char> path(4096);
    // readlink writes no terminating null, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    return n > 0 ? std::string(path.data(), static_cast<std::size_t>(n)) : std::string();
}

} // namespace

bool runOnSmallDisk(const std::string& testName, unsigned sizeKiB, std::string& output, int& exitCode)
{
    if (::geteuid() != 0)
    {
        output = "mounting a tmpfs needs root";
        return false;
    }
    char pattern[] = "/tmp/lumora-small-disk-XXXXXX";
    if (!::mkdtemp(pattern))
    {
        output = "no temporary folder";
        return false;
    }
    const std::string folder = pattern;
    const std::string disk = folder + "/disk";
    // Beside the mount point, not on it, so the child can still print when its disk is full.
    const std::string log = folder + "/output.txt";
    ::mkdir(disk.c_str(), 0700);
    // unshare makes the new namespace's mounts private: the tmpfs is seen by
    // the child alone and goes with it.
    const std::string command = std::string(FOLDER_VARIABLE) + "=" + quoted(disk)
        + " unshare --mount --propagation private sh -c "
        + quoted("mount -t tmpfs -o size=" + std::to_string(sizeKiB) + "k tmpfs \"$0\" && exec \"$@\"") + " "
        + quoted(disk) + " " + quoted(ownExecutable()) + " --gtest_also_run_disabled_tests "
        + quoted("--gtest_filter=" + testName) + " > " + quoted(log) + " 2>&1";
    // In the inner script $0 is the disk folder and $@ the test command. A failed mount skips the
    // test, and its status becomes the exit code.
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    output = text.str();
    ::unlink(log.c_str());
    ::rmdir(disk.c_str());
    ::rmdir(folder.c_str());
    // -1 stands for a shell that could not be started or was ended by a signal.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

bool fillDisk(const std::string& folder)
{
    const std::string path = folder + "/filler";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::vector<char> chunk(4096, 'x');
    int error = 0;
    while (error == 0)
    {
        const ssize_t n = ::write(fd, chunk.data(), chunk.size());
        // A short write counts as progress; the next one then reports the error. A write of 0
        // bytes is taken as full, so the loop ends.
        if (n <= 0)
            error = n < 0 ? errno : ENOSPC;
    }
    ::close(fd);
    return error == ENOSPC;
}

std::string smallDiskFolder()
{
    const char* folder = std::getenv(FOLDER_VARIABLE);
    return folder ? std::string(folder) : std::string();
}

} // namespace test
} // namespace lumora
