#ifndef Lumora_Tests_Support_KnxdBusWatch_INCLUDED
#define Lumora_Tests_Support_KnxdBusWatch_INCLUDED

// Every telegram on a knxd's bus, as knxd's virtual bus monitor gives it
// through its unix socket: what the tunnel clients sent to each other and
// to the bus, seen from outside every client. A test watches with it for
// what a program sends (a keep-alive to a device that is gone, say) without
// asking the program.
//
// The watch reads on a thread of its own from the moment it is made until
// it goes or knxd ends the connection; telegrams() may be read from any
// thread meanwhile.

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumora {
namespace test {

class KnxdBusWatch
{
public:
    struct Telegram
    {
        uint16_t source = 0;
        uint16_t destination = 0;
        bool group = false;
        /// The transport layer's data unit: TPCI, APCI and the data.
        std::vector<uint8_t> tpdu;

        /// The 10-bit application control field; -1 for a frame without
        /// one (a transport control telegram).
        int apci() const;
        /// The bytes after the APCI.
        std::vector<uint8_t> data() const;
    };

    /// Connects to the unix socket at socketPath (knxd's "local:" socket)
    /// and opens its virtual bus monitor; std::runtime_error when that fails.
    explicit KnxdBusWatch(const std::string& socketPath);
    ~KnxdBusWatch();
    KnxdBusWatch(const KnxdBusWatch&) = delete;
    KnxdBusWatch& operator=(const KnxdBusWatch&) = delete;

    /// The telegrams seen so far, in bus order.
    std::vector<Telegram> telegrams() const;

private:
    void read();
    bool readPacket(std::vector<uint8_t>& packet);

    int _socket = -1;
    int _stop[2] = {-1, -1};
    mutable std::mutex _mutex;
    std::vector<Telegram> _telegrams;
    std::thread _reader;
};

} // namespace test
} // namespace lumora

#endif
