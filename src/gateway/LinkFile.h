#ifndef Solvane_Gateway_LinkFile_INCLUDED
#define Solvane_Gateway_LinkFile_INCLUDED

// The link configuration file: one gateway configuration as INI text with LF
// line ends: [General], one [ChannelNN] section per channel (record in
// Base64, slot count, links, flags, channel security) and [SecurityDevices].
// The file is outside input: malformed values fail the read with a POCO
// exception, sections for channels that do not exist are skipped.
// EnOcean keys are stored in clear, as every reader of the format expects;
// they are never logged.

#include "gateway/DeviceModel.h"

#include <string>
#include <vector>

/// Bytes as two upper-case hex digits each, one blank between bytes.
std::string toHexString(const std::vector<uint8_t>& bytes);

/// Writes model to path (UTF-8) through a temporary file beside it that then
/// replaces the old file, so a failed save leaves the old file intact.
/// Poco::FileException when the temporary file cannot be created; false when
/// writing or replacing fails; true on success.
bool writeLinkFile(const DeviceModel::Ptr& model, const std::string& path);

/// Reads path (UTF-8) into a fresh model; true on success, every failure a
/// Poco::Exception (the model is then partly filled and to be dropped).
bool readLinkFile(const DeviceModel::Ptr& model, const std::string& path);

#endif
