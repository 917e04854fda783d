#include "utility/FileReplacement.h"

#include <Poco/Error.h>
#include <Poco/Exception.h>
#include <Poco/Logger.h>
#include <Poco/TemporaryFile.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumora {
namespace utility {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("lumora.utility.FileReplacement");
    return instance;
}

const std::size_t COPY_CHUNK = 64 * 1024;
// Links are followed at most this many times, as the system itself does.
const int MAX_LINKS = 40;

std::string errorText(int error)
{
    return Poco::Error::getMessage(error);
}

// Fills the new file and makes it durable; the cause of a failure, empty on success.
std::string fillFile(int fd, unsigned mode, bool keepMode, const std::function<std::string(int)>& write)
{
    if (keepMode && ::fchmod(fd, static_cast<mode_t>(mode)) != 0)
        return errorText(errno);
    std::string cause = write(fd);
    // A full disk may show only when the data reaches it.
    if (cause.empty() && ::fsync(fd) != 0)
        cause = errorText(errno);
    return cause;
}

// The folder part of a path, without a closing separator; "." for a bare name.
std::string folderOf(const std::string& path)
{
    const std::size_t separator = path.rfind('/');
    if (separator == std::string::npos)
        return ".";
    return separator == 0 ? std::string("/") : path.substr(0, separator);
}

// The file that path names: path itself, or through symbolic links the file
// the last one names, which need not exist yet. A save replaces that file in
// its own folder, so the links stay and keep leading to the new content.
std::string linkedFile(const std::string& path)
{
    std::string current = path;
    for (int step = 0; step < MAX_LINKS; ++step)
    {
        struct stat info{};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0)
            throw Poco::WriteFileException(path, errorText(errno));
        if (static_cast<std::size_t>(length) >= target.size())
            throw Poco::WriteFileException(path, "the link " + current + " changed while it was read");
        const std::string name(target.data(), static_cast<std::size_t>(length));
        current = !name.empty() && name[0] == '/' ? name : folderOf(current) + "/" + name;
    }
    throw Poco::WriteFileException(path, errorText(ELOOP));
}

// The folder holds the new name: flushed as well, so that after a power cut
// the name does not lead back to the old file. Some file systems cannot
// flush a folder; the file itself is on the disk then, and the log says so.
void flushFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0)
    {
        if (::fsync(fd) != 0)
            error = errno;
        ::close(fd);
    }
    if (error != 0)
        logger().warning("The folder %s of a saved file was not flushed to the disk: %s", folder, errorText(error));
}

} // namespace

std::string writeAll(int fd, const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size)
    {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n >= 0)
            done += static_cast<std::size_t>(n);
        else if (errno != EINTR)
            return errorText(errno);
    }
    return std::string();
}

void replaceFile(const std::string& path, unsigned mode, const std::function<std::string(int)>& write,
    bool keepMode)
{
    const std::string target = linkedFile(path);
    const std::string folder = folderOf(target);
    const std::string temporary = Poco::TemporaryFile::tempName(folder);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0)
    {
        // The folder refuses the new file, whatever the rights on the file itself.
        const int error = errno;
        throw Poco::WriteFileException(path, "cannot create a file in the folder " + folder + ": " + errorText(error));
    }
    std::string cause = fillFile(fd, mode, keepMode, write);
    if (::close(fd) != 0 && cause.empty())
        cause = errorText(errno);
    if (cause.empty() && ::rename(temporary.c_str(), target.c_str()) == 0)
    {
        flushFolder(folder);
        return;
    }
    if (cause.empty())
        cause = errorText(errno);
    if (::unlink(temporary.c_str()) != 0)
        logger().warning("The temporary file %s of a failed save stays: %s", temporary, errorText(errno));
    throw Poco::WriteFileException(path, cause);
}

void replaceFileWithCopy(const std::string& source, const std::string& target)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw Poco::WriteFileException(target, "cannot read " + source + ": " + errorText(errno));
    struct stat sourceInfo{};
    struct stat targetInfo{};
    const bool targetExists = ::stat(target.c_str(), &targetInfo) == 0;
    const bool sourceKnown = ::fstat(in, &sourceInfo) == 0;
    const unsigned mode = targetExists ? (targetInfo.st_mode & 07777u) : sourceKnown ? (sourceInfo.st_mode & 07777u) : 0600u;
    try
    {
        replaceFile(target, mode, [in](int out) {
            std::vector<char> buffer(COPY_CHUNK);
            for (;;)
            {
                const ssize_t n = ::read(in, buffer.data(), buffer.size());
                if (n == 0)
                    return std::string();
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return errorText(errno);
                const std::string cause = writeAll(out, buffer.data(), static_cast<std::size_t>(n));
                if (!cause.empty())
                    return cause;
            }
        }, targetExists);
    }
    catch (...)
    {
        ::close(in);
        throw;
    }
    ::close(in);
}

} // namespace utility
} // namespace lumora
