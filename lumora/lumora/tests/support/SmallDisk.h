#ifndef Lumora_Tests_SmallDisk_INCLUDED
#define Lumora_Tests_SmallDisk_INCLUDED

#include <string>

namespace lumora {
namespace test {

/// A full disk, for the tests of saving: runs one test of this executable
/// again in a child process whose view of a new folder is a small tmpfs of
/// its own (a mount namespace made by unshare, with private mounts, so the
/// machine's mounts stay as they are; the child also makes its own network
/// namespace, as every test process does). The child test finds the folder
/// through smallDiskFolder and fills it as it needs.
///
/// Needs root (mounting); without it the result is false with the reason in
/// output. Otherwise true when the child ran, output holding what it printed
/// and exitCode its exit status. Waits for the child, which gtest's own
/// time-out bounds.
bool runOnSmallDisk(const std::string& testName, unsigned sizeKiB, std::string& output, int& exitCode);

/// In the child of runOnSmallDisk: the folder on the small disk; empty in
/// any other process (the child test then skips).
std::string smallDiskFolder();

/// Fills what room is left on the disk of folder with the file "filler" in
/// it; true when the disk is full afterwards.
bool fillDisk(const std::string& folder);

} // namespace test
} // namespace lumora

#endif
