#ifndef Lumora_Utility_FileReplacement_INCLUDED
#define Lumora_Utility_FileReplacement_INCLUDED

#include <cstddef>
#include <functional>
#include <string>

namespace lumora {
namespace utility {

/// Saving a file so that a failure never damages what was there: the content
/// goes into a new temporary file beside the target, which is flushed to the
/// disk and renamed over the target only when it is whole; then the folder is
/// flushed too, since it holds the new name. A failure (a full disk, a size
/// limit, no right to create or rename the file) removes the temporary file
/// and leaves the target as it was, or absent when it was. A folder that
/// refuses the temporary file is named in the message.
///
/// A target that is a symbolic link stays one: the file it names (through
/// further links, at most 40) is the one replaced, in its own folder. A
/// circle of links fails with "Too many levels of symbolic links". A link
/// in a folder that everyone may write to and that has the sticky bit (the
/// system's temporary folder) is followed only when it belongs to the
/// saving user or to the folder's owner, as the kernel follows links there;
/// any other link fails the save, named in the message, and what it leads
/// to stays as it was. Once the file is found, its folder is held open:
/// the new file is created and renamed in that folder, even when a link or
/// a folder on the way is changed meanwhile.
///
/// A file that is replaced keeps its owner and its group where the saving
/// user may give the new file those (the owner only for the superuser, the
/// group for a member of it); otherwise the new file is the saver's.
///
/// The functions run on the caller's thread and keep no state.

/// Writes a new file in place of path. write receives the descriptor of the
/// new file (open for writing) and returns the cause of a failure, empty
/// when it wrote everything. mode gives the new file's permission bits: the
/// process's umask applies unless keepMode is set, in which case mode is set
/// exactly. Throws Poco::WriteFileException with path and the cause.
void replaceFile(const std::string& path, unsigned mode, const std::function<std::string(int)>& write,
    bool keepMode = false);

/// Replaces target by a byte-for-byte copy of source through replaceFile.
/// An existing target keeps its permission bits; a new one gets those of
/// source (less the umask). Throws Poco::WriteFileException with target and
/// the cause, also when source cannot be read.
void replaceFileWithCopy(const std::string& source, const std::string& target);

/// Writes size bytes at data to fd, going on after short writes and
/// interruptions; the cause of a failure, empty on success.
std::string writeAll(int fd, const char* data, std::size_t size);

} // namespace utility
} // namespace lumora

#endif
