#ifndef Lumora_Tests_Support_UdpTable_INCLUDED
#define Lumora_Tests_Support_UdpTable_INCLUDED

// The UDP sockets of a network namespace as the kernel lists them for a
// process inside it (/proc/PID/net/udp): what a test reads to see which
// ports a server has bound or which sockets a process holds.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include <sys/types.h>

namespace lumora {
namespace test {

struct UdpTableEntry
{
    uint16_t localPort = 0;
    /// The socket's inode, as "socket:[INODE]" names it among a process's
    /// descriptors.
    std::string inode;
};

/// The rows of the UDP table of process pid's network namespace; empty when
/// the process is gone.
std::vector<UdpTableEntry> udpTable(pid_t pid);
/// The rows of the UDP table of the calling thread's network namespace (a
/// test thread may have entered one that the rest of its process has not).
std::vector<UdpTableEntry> udpTableOfThisThread();
/// The rows of a UDP table read from table, from where it stands (a stream
/// on /proc/thread-self/net/udp, opened once, reads the table of the network
/// namespace it was opened in, from any thread, each time it is rewound).
std::vector<UdpTableEntry> readUdpTable(std::istream& table);

} // namespace test
} // namespace lumora

#endif
