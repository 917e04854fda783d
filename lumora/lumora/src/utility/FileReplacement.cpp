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

// The folder part of a path, without a closing separator; "." for a bare name.
std::string folderOf(const std::string& path)
{
    const std::size_t separator = path.rfind('/');
    if (separator == std::string::npos)
        return ".";
    return separator == 0 ? std::string("/") : path.substr(0, separator);
}

// The last part of a path, after its last separator.
std::string nameOf(const std::string& path)
{
    const std::size_t separator = path.rfind('/');
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? folder + name : folder + "/" + name;
}

// The file a save replaces, found through the links that lead to it, and
// its folder held open: whatever happens to the links and folders on the
// way afterwards, the new file is made and renamed in this folder.
class SaveTarget
{
public:
    explicit SaveTarget(const std::string& path) : _path(path)
    {
        try
        {
            resolve();
        }
        catch (...)
        {
            if (_folder >= 0)
                ::close(_folder);
            throw;
        }
    }

    ~SaveTarget()
    {
        if (_folder >= 0)
            ::close(_folder);
    }

    SaveTarget(const SaveTarget&) = delete;
    SaveTarget& operator=(const SaveTarget&) = delete;

    int folder() const { return _folder; }
    const std::string& folderPath() const { return _folderPath; }
    const std::string& name() const { return _name; }
    bool exists() const { return _exists; }
    const struct stat& info() const { return _info; }

    // The message of a folder that refuses the new file: whatever the rights
    // on the file itself, this folder is what the user must look at.
    std::string refusedIn(int error) const
    {
        return "cannot create a file in the folder " + _folderPath + ": " + errorText(error);
    }

    // The folder holds the new name: flushed as well, so that after a power
    // cut the name does not lead back to the old file. Some file systems
    // cannot flush a folder, and a folder the user may not read cannot be
    // flushed by them; the file itself is on the disk then, and the log says so.
    void flushFolder() const
    {
        int error = _readable ? 0 : EACCES;
        if (_readable && ::fsync(_folder) != 0)
            error = errno;
        if (error != 0)
            logger().warning("The folder %s of a saved file was not flushed to the disk: %s", _folderPath,
                errorText(error));
    }

private:
    void resolve()
    {
        const std::string folder = folderOf(_path);
        _name = nameOf(_path);
        openFolder(AT_FDCWD, folder, folder);
        for (int links = 0;; ++links)
        {
            if (_name.empty() || _name == "." || _name == "..")
                throw Poco::WriteFileException(_path, errorText(EISDIR));
            if (::fstatat(_folder, _name.c_str(), &_info, AT_SYMLINK_NOFOLLOW) != 0)
            {
                const int error = errno;
                if (error != ENOENT)
                    throw Poco::WriteFileException(_path, refusedIn(error));
                _exists = false;
                return;
            }
            if (!S_ISLNK(_info.st_mode))
                return;
            if (links == MAX_LINKS)
                throw Poco::WriteFileException(_path, errorText(ELOOP));
            follow();
        }
    }

    // Opens folder (relative to at) as the folder of the file; shown as text.
    void openFolder(int at, const std::string& folder, const std::string& text)
    {
        const int flags = O_DIRECTORY | O_CLOEXEC;
        int fd = ::openat(at, folder.c_str(), O_RDONLY | flags);
        _readable = fd >= 0;
        // A folder may let the user add files without letting them list it.
        if (fd < 0 && errno == EACCES)
            fd = ::openat(at, folder.c_str(), O_PATH | flags);
        const int error = errno;
        if (_folder >= 0)
            ::close(_folder);
        _folder = fd;
        _folderPath = text;
        if (fd < 0)
            throw Poco::WriteFileException(_path, refusedIn(error));
    }

    // Moves on to what the link _name names. A link planted by another user
    // in a shared sticky folder is refused as the kernel refuses it there
    // (fs.protected_symlinks); the check is ours because we read the link
    // ourselves, and it holds also where that protection is switched off.
    void follow()
    {
        const std::string link = join(_folderPath, _name);
        struct stat folderInfo{};
        if (::fstat(_folder, &folderInfo) != 0)
            throw Poco::WriteFileException(_path, errorText(errno));
        const bool shared = (folderInfo.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
        if (shared && _info.st_uid != ::geteuid() && _info.st_uid != folderInfo.st_uid)
            throw Poco::WriteFileException(_path, "the symbolic link " + link
                + " belongs to another user, in a folder that everyone may write to; it is not followed");
        std::vector<char> target(static_cast<std::size_t>(_info.st_size > 0 ? _info.st_size : 4096) + 1);
        const ssize_t length = ::readlinkat(_folder, _name.c_str(), target.data(), target.size());
        if (length < 0)
            throw Poco::WriteFileException(_path, errorText(errno));
        if (static_cast<std::size_t>(length) >= target.size())
            throw Poco::WriteFileException(_path, "the link " + link + " changed while it was read");
        const std::string text(target.data(), static_cast<std::size_t>(length));
        _name = nameOf(text);
        if (text.find('/') == std::string::npos)
            return;
        const std::string folder = folderOf(text);
        if (text[0] == '/')
            openFolder(AT_FDCWD, folder, folder);
        else
            openFolder(_folder, folder, join(_folderPath, folder));
    }

    std::string _path;
    std::string _folderPath;
    std::string _name;
    int _folder = -1;
    bool _readable = false;
    bool _exists = true;
    struct stat _info{};
};

// The new file takes the owner and the group of the file it replaces, as
// far as the user may give them: others who shared the file through its
// group keep it. Set before the mode, since a change of owner clears the
// set-user and set-group bits.
void keepOwnership(int fd, const SaveTarget& target)
{
    if (!target.exists() || !S_ISREG(target.info().st_mode))
        return;
    struct stat own{};
    if (::fstat(fd, &own) != 0)
        return;
    const uid_t owner = target.info().st_uid;
    const gid_t group = target.info().st_gid;
    if ((own.st_uid == owner && own.st_gid == group) || ::fchown(fd, owner, group) == 0)
        return;
    // Only the superuser gives a file away; the group may still be kept.
    if (own.st_gid != group && ::fchown(fd, static_cast<uid_t>(-1), group) != 0)
        logger().warning("The saved file %s now belongs to the group %u of its saver instead of the group %u: %s",
            join(target.folderPath(), target.name()), static_cast<unsigned>(own.st_gid),
            static_cast<unsigned>(group), errorText(errno));
}

// Fills the new file and makes it durable; the cause of a failure, empty on success.
std::string fillFile(int fd, const SaveTarget& target, unsigned mode, bool keepMode,
    const std::function<std::string(int)>& write)
{
    keepOwnership(fd, target);
    if (keepMode && ::fchmod(fd, static_cast<mode_t>(mode)) != 0)
        return errorText(errno);
    std::string cause = write(fd);
    // A full disk may show only when the data reaches it.
    if (cause.empty() && ::fsync(fd) != 0)
        cause = errorText(errno);
    return cause;
}

void replaceTarget(const std::string& path, const SaveTarget& target, unsigned mode,
    const std::function<std::string(int)>& write, bool keepMode)
{
    const std::string temporary = nameOf(Poco::TemporaryFile::tempName("."));
    const int fd = ::openat(target.folder(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
        static_cast<mode_t>(mode));
    if (fd < 0)
        throw Poco::WriteFileException(path, target.refusedIn(errno));
    std::string cause = fillFile(fd, target, mode, keepMode, write);
    if (::close(fd) != 0 && cause.empty())
        cause = errorText(errno);
    if (cause.empty()
        && ::renameat(target.folder(), temporary.c_str(), target.folder(), target.name().c_str()) == 0)
    {
        target.flushFolder();
        return;
    }
    if (cause.empty())
        cause = errorText(errno);
    if (::unlinkat(target.folder(), temporary.c_str(), 0) != 0)
        logger().warning("The temporary file %s of a failed save stays: %s", join(target.folderPath(), temporary),
            errorText(errno));
    throw Poco::WriteFileException(path, cause);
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
    const SaveTarget target(path);
    replaceTarget(path, target, mode, write, keepMode);
}

void replaceFileWithCopy(const std::string& source, const std::string& target)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw Poco::WriteFileException(target, "cannot read " + source + ": " + errorText(errno));
    try
    {
        const SaveTarget replaced(target);
        struct stat sourceInfo{};
        const bool sourceKnown = ::fstat(in, &sourceInfo) == 0;
        const unsigned mode = replaced.exists() ? (replaced.info().st_mode & 07777u)
            : sourceKnown                       ? (sourceInfo.st_mode & 07777u)
                                                : 0600u;
        replaceTarget(target, replaced, mode, [in](int out) {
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
        }, replaced.exists());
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
