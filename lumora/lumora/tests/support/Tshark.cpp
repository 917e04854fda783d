/*
 * Lets tests compare KNXnet/IP datagrams with what tshark reads in them. The payloads are wrapped
 * in IPv4 and UDP headers, written to a temporary capture file and given to tshark, whose text
 * comes back whole or as one row of fields per datagram. Two more helpers build a tunnelling
 * request and an L_Data.ind byte by byte, to serve as input.
 */
#include "support/Tshark.h"

#include <Poco/Environment.h>
#include <Poco/File.h>
#include <Poco/Pipe.h>
#include <Poco/PipeStream.h>
#include <Poco/Process.h>
#include <Poco/StreamCopier.h>
#include <Poco/TemporaryFile.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lumora {
namespace test {

namespace {

void put32(std::ofstream& out, uint32_t value)
{
    out.write(reinterpret_cast<const char*>(&value), 4); // pcap headers use the writer's byte order
}

void put16(std::ofstream& out, uint16_t value)
{
    out.write(reinterpret_cast<const char*>(&value), 2);
}

std::vector<uint8_t> ipv4UdpPacket(const std::vector<uint8_t>& payload)
{
    // 8 bytes of UDP header and 20 of IPv4: a payload of 10 bytes gives 18 and 38. Both lengths
    // are 16 bits wide, so the payload may have at most 65507 bytes.
    const uint16_t udpLength = static_cast<uint16_t>(8 + payload.size());
    const uint16_t totalLength = static_cast<uint16_t>(20 + udpLength);
    // The UDP checksum stays 0, which in IPv4 means that none was computed.
    std::vector<uint8_t> packet = {
        0x45, 0x00, static_cast<uint8_t>(totalLength >> 8), static_cast<uint8_t>(totalLength),
        0x00, 0x00, 0x40, 0x00, // id, don't fragment
        0x40, 0x11, 0x00, 0x00, // ttl 64, UDP, checksum below
        127, 0, 0, 1, 127, 0, 0, 1,
        0x0E, 0x57, 0x0E, 0x57, // ports 3671 -> 3671
        static_cast<uint8_t>(udpLength >> 8), static_cast<uint8_t>(udpLength), 0x00, 0x00};
    // Ones' complement sum of the ten header words, taken while the checksum bytes are still 0.
    // For a total length of 38 the sum is 0x1C339; folding the carry back gives 0xC33A, and its
    // complement 0x3CC5 is stored.
    uint32_t sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum += (packet[i] << 8) | packet[i + 1];
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    const uint16_t checksum = static_cast<uint16_t>(~sum);
    packet[10] = static_cast<uint8_t>(checksum >> 8);
    packet[11] = static_cast<uint8_t>(checksum);
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}

std::string runTshark(const Datagrams& payloads, std::vector<std::string> args)
{
    // Removed when this function returns, by which time tshark has ended.
    Poco::TemporaryFile capture;
    writeUdpCapture(capture.path(), payloads);
    // Put in front, so callers pass only their output options.
    args.insert(args.begin(), {"-r", capture.path()});
    int exitCode = 0;
    std::string output = runProgram("tshark", args, exitCode);
    if (exitCode != 0)
        throw std::runtime_error("tshark failed with exit code " + std::to_string(exitCode));
    return output;
}

} // namespace

std::string runProgram(const std::string& program, const std::vector<std::string>& args, int& exitCode)
{
    Poco::Pipe outPipe;
    Poco::Pipe errPipe;
    Poco::ProcessHandle handle = Poco::Process::launch(program, args, nullptr, &outPipe, &errPipe);
    Poco::PipeInputStream out(outPipe);
    std::string output;
    // Read to the end before waiting for the process: a child blocked on a full pipe would never
    // exit.
    Poco::StreamCopier::copyToString(out, output);
    Poco::PipeInputStream err(errPipe);
    std::string ignored;
    Poco::StreamCopier::copyToString(err, ignored);
    exitCode = handle.wait();
    return output;
}

bool tsharkAvailable()
{
    // tshark is started once per process, at the first call, and the result is kept. An exception
    // counts as not available.
    static const bool available = [] {
        try
        {
            int exitCode = 1;
            runProgram("tshark", {"-v"}, exitCode);
            return exitCode == 0;
        }
        catch (...)
        {
            return false;
        }
    }();
    return available;
}

void writeUdpCapture(const std::string& path, const Datagrams& payloads)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The reader learns the byte order from this number, so the headers can be written in the
    // order of the machine.
    put32(out, 0xA1B2C3D4u); // microsecond time stamps
    // Version 2.4, then time zone offset and accuracy, both 0, and the longest packet length to
    // expect.
    put16(out, 2);
    put16(out, 4);
    put32(out, 0);
    put32(out, 0);
    put32(out, 65535);
    put32(out, 101); // LINKTYPE_RAW: the packet starts with the IPv4 header
    uint32_t seconds = 1;
    for (const auto& payload : payloads)
    {
        const std::vector<uint8_t> packet = ipv4UdpPacket(payload);
        put32(out, seconds++);
        put32(out, 0);
        // Captured and original length are the same, as no packet is cut short.
        put32(out, static_cast<uint32_t>(packet.size()));
        put32(out, static_cast<uint32_t>(packet.size()));
        out.write(reinterpret_cast<const char*>(packet.data()), static_cast<std::streamsize>(packet.size()));
    }
    // A stream that has failed stays failed, so this one test also catches a file that could not
    // be opened.
    if (!out)
        throw std::runtime_error("cannot write capture " + path);
}

FieldRows tsharkFields(const Datagrams& payloads, const std::vector<std::string>& fields,
    const std::vector<std::string>& extraOptions)
{
    // A field that occurs several times in a datagram gives all its values in one column, joined
    // by commas. Tabs separate the columns.
    std::vector<std::string> args = {"-T", "fields", "-E", "separator=/t", "-E", "occurrence=a", "-E", "aggregator=,"};
    args.insert(args.end(), extraOptions.begin(), extraOptions.end());
    for (const auto& field : fields)
    {
        args.push_back("-e");
        args.push_back(field);
    }
    std::istringstream lines(runTshark(payloads, args));
    FieldRows rows;
    std::string line;
    while (std::getline(lines, line))
    {
        std::vector<std::string> columns;
        std::string::size_type start = 0;
        while (true)
        {
            // Empty columns keep their place: a, tab, tab, b gives "a", "" and "b". Without a
            // further tab the rest of the line is the last column.
            const std::string::size_type tab = line.find('\t', start);
            columns.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        // Gives each row one column per requested field, in the order of fields, with missing ones
        // empty.
        columns.resize(fields.size());
        rows.push_back(std::move(columns));
    }
    // Callers can match row i with payload i only if the numbers agree, so anything else is an
    // error.
    if (rows.size() != payloads.size())
        throw std::runtime_error("tshark returned " + std::to_string(rows.size()) + " rows for "
            + std::to_string(payloads.size()) + " datagrams");
    return rows;
}

std::string tsharkVerbose(const Datagrams& payloads, const std::vector<std::string>& extraOptions)
{
    std::vector<std::string> args = {"-V"};
    args.insert(args.end(), extraOptions.begin(), extraOptions.end());
    return runTshark(payloads, args);
}

std::vector<uint8_t> wrapCemiInTunnellingRequest(const std::vector<uint8_t>& cemi, uint8_t channel, uint8_t sequence)
{
    // The total counts the 6 byte header, the 4 byte connection header and the cEMI frame: 11
    // bytes of cEMI give 21, sent as 0x00 0x15.
    const uint16_t total = static_cast<uint16_t>(6 + 4 + cemi.size());
    std::vector<uint8_t> datagram = {0x06, 0x10, 0x04, 0x20, static_cast<uint8_t>(total >> 8),
        static_cast<uint8_t>(total), 0x04, channel, sequence, 0x00};
    datagram.insert(datagram.end(), cemi.begin(), cemi.end());
    return datagram;
}

std::vector<uint8_t> makeLDataInd(uint16_t source, uint16_t destination, bool groupAddressed,
    const std::vector<uint8_t>& apdu)
{
    // The top bit of 0xE0 marks a group address; the rest, 0x60, is the same for both kinds. The
    // last byte is the APDU length without its first byte: {0x00, 0x81} gives 1. An empty APDU is
    // handled apart, as 0 - 1 would wrap round to 255.
    std::vector<uint8_t> cemi = {0x29, 0x00, 0xBC, static_cast<uint8_t>(groupAddressed ? 0xE0 : 0x60),
        static_cast<uint8_t>(source >> 8), static_cast<uint8_t>(source), static_cast<uint8_t>(destination >> 8),
        static_cast<uint8_t>(destination), static_cast<uint8_t>(apdu.empty() ? 0 : apdu.size() - 1)};
    cemi.insert(cemi.end(), apdu.begin(), apdu.end());
    return cemi;
}

} // namespace test
} // namespace lumora
