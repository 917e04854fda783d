#ifndef Solvane_Gateway_LinkFile_INCLUDED
#define Solvane_Gateway_LinkFile_INCLUDED

// The link configuration file: one gateway configuration as INI text with LF
// line ends: [General], one [ChannelNN] section per channel (record in
// Base64, slot count, links, flags, channel security) and [SecurityDevices].
// The file is outside input: malformed values fail the read with a POCO
// exception, sections for channels that do not exist are skipped, and a file
// that is not a link file or lost its end is refused (absent optional keys
// take their defaults). EnOcean keys are stored in clear, as every reader of
// the format expects, so the file is readable by its owner only; they are
// never logged.

#include "gateway/DeviceModel.h"

#include <string>
#include <vector>

/// Bytes as two upper-case hex digits each, one blank between bytes.
std::string toHexString(const std::vector<uint8_t>& bytes);

/// Writes model to path (UTF-8) through a temporary file beside it (mode
/// 0600) that then replaces the old file, so a failed save leaves the old
/// file intact. True on success; every failure (the temporary file cannot be
/// created, written or synced, or cannot replace path) is logged and thrown as
/// a Poco::FileException whose text names the cause, and no temporary file
/// is left.
bool writeLinkFile(const DeviceModel::Ptr& model, const std::string& path);

/// Reads path (UTF-8) into a fresh model; true on success, every failure a
/// Poco::Exception (the model is then partly filled and to be dropped). The
/// device name is taken as written, blanks at its ends included. A file with
/// none of the format's sections, one that ends inside a line, one that lacks
/// a channel of its MaxChannels or a line of a secure device of its
/// DeviceCount, and one whose last section lacks the line that the writer
/// ends such a section with (it was cut at a line end) fail with a
/// Poco::DataFormatException that says which.
bool readLinkFile(const DeviceModel::Ptr& model, const std::string& path);

#endif
