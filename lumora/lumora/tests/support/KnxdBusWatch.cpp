/*
 * Listens to a knxd's bus through its unix socket and keeps a decoded list of what passed. The
 * constructor does the opening handshake on the caller's thread and only then starts the reader,
 * which takes one length-prefixed packet after another, drops what is not a complete bus monitor
 * frame and appends the rest under the mutex. telegrams() copies the list under the same mutex. A
 * pipe carries the stop signal: the destructor writes to it, which wakes the reader's poll.
 */
#include "support/KnxdBusWatch.h"

#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace lumora {
namespace test {

namespace {

// knxd's client protocol: a packet is its length (two bytes, big endian,
// not counting themselves), then its type (two bytes), then its body.
constexpr uint16_t OPEN_VIRTUAL_BUS_MONITOR = 0x0012;
constexpr uint16_t BUS_MONITOR_PACKET = 0x0014;
constexpr int CONNECT_WAIT_MS = 5000;

bool sendAll(int socket, const uint8_t* bytes, std::size_t size)
{
    while (size > 0)
    {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into a failed call instead of a SIGPIPE that would end the test process.
        const ssize_t sent = ::send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

/// Reads exactly size bytes, giving up when stop becomes readable or the
/// peer ends the connection.
bool readAll(int socket, int stop, uint8_t* bytes, std::size_t size, int waitMs)
{
    while (size > 0)
    {
        // The handshake passes -1 for stop and relies on waitMs, which bounds each poll, not the
        // whole read. The reader thread waits without limit and so needs the pipe to wake it.
        pollfd watched[2] = {{socket, POLLIN, 0}, {stop, POLLIN, 0}};
        const int ready = ::poll(watched, stop >= 0 ? 2 : 1, waitMs);
        // Stop wins over pending data, so steady bus traffic cannot hold up the destructor.
        if (ready <= 0 || (stop >= 0 && watched[1].revents))
            return false;
        const ssize_t got = ::recv(socket, bytes, size, 0);
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

/// A TP1 frame (standard or extended) as the bus monitor gives it.
bool parseFrame(const std::vector<uint8_t>& frame, KnxdBusWatch::Telegram& telegram)
{
    // Bit 7 of the first octet marks a standard frame: control, two addresses, then one octet with
    // address type and length, so the TPDU starts at 6. An extended frame has a second control
    // octet and a full length octet, which moves it to 7.
    const bool standard = !frame.empty() && (frame[0] & 0x80);
    const std::size_t header = standard ? 6 : 7;
    if (frame.size() < header + 1)
        return false;
    const std::size_t length = standard ? (frame[5] & 0x0F) : frame[6];
    const std::size_t addresses = standard ? 1 : 2;
    // The length field leaves out the TPCI octet, hence the + 1: a standard frame with length 1
    // has a TPDU of two octets, at 6 and 7. Octets after the TPDU are ignored.
    if (frame.size() < header + length + 1)
        return false;
    telegram.source = static_cast<uint16_t>(frame[addresses] << 8 | frame[addresses + 1]);
    telegram.destination = static_cast<uint16_t>(frame[addresses + 2] << 8 | frame[addresses + 3]);
    telegram.group = standard ? (frame[5] & 0x80) : (frame[1] & 0x80);
    telegram.tpdu.assign(frame.begin() + static_cast<std::ptrdiff_t>(header),
        frame.begin() + static_cast<std::ptrdiff_t>(header + length + 1));
    return true;
}

} // namespace

int KnxdBusWatch::Telegram::apci() const
{
    // A control telegram (T_Connect, T_Ack, ...) carries no APCI.
    if (tpdu.size() < 2 || (tpdu[0] & 0x80))
        return -1;
    // The TPCI octet's low two bits are the APCI's top two: 03 D5 gives 0x3D5. A short group write
    // keeps its value in the low bits, so writing 1 gives 0x081, not 0x080.
    return (tpdu[0] & 0x03) << 8 | tpdu[1];
}

std::vector<uint8_t> KnxdBusWatch::Telegram::data() const
{
    return tpdu.size() > 2 ? std::vector<uint8_t>(tpdu.begin() + 2, tpdu.end()) : std::vector<uint8_t>();
}

KnxdBusWatch::KnxdBusWatch(const std::string& socketPath)
{
    _socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused because the copy below needs room for the terminating
    // null.
    if (_socket < 0 || socketPath.size() >= sizeof(address.sun_path) || ::pipe2(_stop, O_CLOEXEC) != 0)
        throw std::runtime_error("the bus watch cannot make its sockets");
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const uint8_t open[] = {0x00, 0x02, OPEN_VIRTUAL_BUS_MONITOR >> 8, OPEN_VIRTUAL_BUS_MONITOR & 0xFF};
    uint8_t answer[4] = {};
    // The request's length of 2 counts the type alone, and knxd accepts by answering with the same
    // type. No destructor runs after a throw here, so this branch closes the descriptors itself.
    if (::connect(_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0
        || !sendAll(_socket, open, sizeof(open)) || !readAll(_socket, -1, answer, sizeof(answer), CONNECT_WAIT_MS)
        || answer[2] != open[2] || answer[3] != open[3])
    {
        ::close(_socket);
        ::close(_stop[0]);
        ::close(_stop[1]);
        throw std::runtime_error("knxd did not open its bus monitor at " + socketPath);
    }
    // Starts last, when the answer has been taken off the stream; an earlier reader would compete
    // for those bytes.
    _reader = std::thread([this] { read(); });
}

KnxdBusWatch::~KnxdBusWatch()
{
    const char stop = 1;
    (void)!::write(_stop[1], &stop, 1);
    // The descriptors stay open until the reader is gone, since a closed number could be reused
    // while it still polls. If knxd hung up first, the thread has ended and join returns at once.
    _reader.join();
    ::close(_socket);
    ::close(_stop[0]);
    ::close(_stop[1]);
}

std::vector<KnxdBusWatch::Telegram> KnxdBusWatch::telegrams() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _telegrams;
}

bool KnxdBusWatch::readPacket(std::vector<uint8_t>& packet)
{
    uint8_t length[2];
    if (!readAll(_socket, _stop[0], length, sizeof(length), -1))
        return false;
    packet.resize(static_cast<std::size_t>(length[0] << 8 | length[1]));
    // With a length of 0 this succeeds without reading, and read() skips the empty packet.
    return readAll(_socket, _stop[0], packet.data(), packet.size(), -1);
}

void KnxdBusWatch::read()
{
    std::vector<uint8_t> packet;
    while (readPacket(packet))
    {
        if (packet.size() < 2 || (packet[0] << 8 | packet[1]) != BUS_MONITOR_PACKET)
            continue;
        Telegram telegram;
        if (!parseFrame(std::vector<uint8_t>(packet.begin() + 2, packet.end()), telegram))
            continue;
        // Locked for the append alone, never while waiting on the socket, so a quiet bus does not
        // block telegrams().
        std::lock_guard<std::mutex> lock(_mutex);
        _telegrams.push_back(std::move(telegram));
    }
}

} // namespace test
} // namespace lumora
