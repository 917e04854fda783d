#include "utility/FileReplacement.h"

#include <Poco/Error.h>
#include <Poco/Exception.h>
#include <Poco/Logger.h>
#include <Poco/Path.h>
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
    std::string directory = Poco::Path(path).parent().toString();
    if (directory.empty())
        directory = ".";
    const std::string temporary = Poco::TemporaryFile::tempName(directory);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    std::string cause;
    if (fd < 0)
        cause = errorText(errno);
    else
    {
        cause = fillFile(fd, mode, keepMode, write);
        if (::close(fd) != 0 && cause.empty())
            cause = errorText(errno);
        if (cause.empty() && ::rename(temporary.c_str(), path.c_str()) == 0)
            return;
        if (cause.empty())
            cause = errorText(errno);
        if (::unlink(temporary.c_str()) != 0)
            logger().warning("The temporary file %s of a failed save stays: %s", temporary, errorText(errno));
    }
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
