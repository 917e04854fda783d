/*
 * Turns the kernel's text table of UDP sockets into pairs of local port and inode. Both path
 * lookups open a fresh stream and hand it to the one parser, which reads on from the stream's
 * current position.
 */
#include "support/UdpTable.h"

#include <fstream>
#include <sstream>

namespace lumora {
namespace test {

namespace {

std::vector<UdpTableEntry> readUdpTableAt(const std::string& path)
{
    // A path that cannot be opened leaves the stream failed, so every getline fails and the result
    // is empty.
    std::ifstream table(path);
    return readUdpTable(table);
}

} // namespace

std::vector<UdpTableEntry> readUdpTable(std::istream& table)
{
    std::vector<UdpTableEntry> rows;
    std::string line;
    std::getline(table, line); // column titles
    while (std::getline(table, line))
    {
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...
        // local_address is ADDRESS:PORT in hex.
        std::istringstream fields(line);
        std::string column[10];
        for (std::string& field : column)
            fields >> field;
        // A line too short to fill column[1] has no colon there and is skipped.
        const std::size_t colon = column[1].find(':');
        if (colon == std::string::npos)
            continue;
        UdpTableEntry row;
        // Base 16: "0100007F:0E57" gives 0x0E57, port 3671.
        row.localPort = static_cast<uint16_t>(std::stoul(column[1].substr(colon + 1), nullptr, 16));
        row.inode = column[9];
        rows.push_back(row);
    }
    return rows;
}

std::vector<UdpTableEntry> udpTable(pid_t pid)
{
    return readUdpTableAt("/proc/" + std::to_string(pid) + "/net/udp");
}

std::vector<UdpTableEntry> udpTableOfThisThread()
{
    return readUdpTableAt("/proc/thread-self/net/udp");
}

} // namespace test
} // namespace lumora
