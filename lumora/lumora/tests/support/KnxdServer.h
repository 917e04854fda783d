#ifndef Lumora_Tests_Support_KnxdServer_INCLUDED
#define Lumora_Tests_Support_KnxdServer_INCLUDED

// knxd as the real KNXnet/IP server of the protocol tests.
//
// KnxdServer  one knxd (Debian package knxd) inside a NetworkNamespace, on a
//             dummy KNX bus, with tunnelling, routing and search/description
//             on UDP port 3671 of NetworkNamespace::SERVER_ADDRESS (routing and
//             search on knx0). Server individual address 1.1.250, tunnel
//             clients get 1.1.240 to 1.1.247. It runs in the foreground as a
//             child of the test (ended by its PID, never by name); its ini
//             file, log and unix socket live in a temporary directory.
// KnxdTest    gtest fixture: a namespace entered on the test's thread (see
//             NetnsTest) and a started knxd in it.
//
// Use:
//   class TunnelTest : public lumora::test::KnxdTest {};
//   TEST_F(TunnelTest, receivesGroupTelegram) {
//       // open a tunnel to knxd().serverAddress() : knxd().port() ...
//       knxd().groupSwrite("1/2/3", 1);   // every tunnel client gets an L_Data.ind
//   }
//   knxd().stop() ends the server under an open connection; a second
//   KnxdServer(netns(), options) in the same namespace needs its own port.
//
// What knxd 0.14 speaks: KNXnet/IP core version 1, UDP only, no IP Secure,
// no tunnelling feature services; the scripted server of
// ScriptedKnxNetIpServer.h covers those.

#include "support/NetworkNamespace.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumora {
namespace access {
class TunnelingPort;
}
} // namespace lumora

namespace lumora {
namespace test {

class KnxdServer
{
public:
    struct Options
    {
        std::string individualAddress = "1.1.250";
        /// First client address and count, knxd's "client-addrs".
        std::string clientAddresses = "1.1.240:8";
        uint16_t port = 3671;
        /// Routing on knx0 (needs the veth pair of the namespace).
        bool routing = true;
        /// Search and description answers.
        bool discovery = true;
    };

    /// Writes the ini file, starts knxd inside ns and waits (bounded) until its
    /// unix socket is there and its server port is bound. NetnsUnavailable when knxd is not installed,
    /// std::runtime_error with knxd's log when it does not come up.
    explicit KnxdServer(const NetworkNamespace& ns);
    KnxdServer(const NetworkNamespace& ns, const Options& options);
    /// stop().
    ~KnxdServer();
    KnxdServer(const KnxdServer&) = delete;
    KnxdServer& operator=(const KnxdServer&) = delete;

    /// Ends knxd by its PID (SIGTERM, then SIGKILL after 3 s) and reaps it.
    void stop();
    bool isRunning() const { return _pid > 0; }
    pid_t pid() const { return _pid; }

    std::string serverAddress() const { return NetworkNamespace::SERVER_ADDRESS; }
    uint16_t port() const { return _options.port; }
    /// "local:DIR/knx.sock", the URL the knxtool commands take.
    std::string socketUrl() const;
    const std::string& directory() const { return _directory.path(); }
    /// knxd's log so far.
    std::string log() const;
    /// A new tunnelling port of the port factory to this server, sending
    /// from the namespace's server address; not open.
    std::shared_ptr<access::TunnelingPort> tunnelingPort() const;

    /// knxtool groupswrite: a short group write (6-bit value) on the bus.
    /// std::runtime_error with knxtool's output when it fails.
    void groupSwrite(const std::string& groupAddress, unsigned value) const;
    /// knxtool groupwrite: a long group write with the data bytes.
    void groupWrite(const std::string& groupAddress, const std::vector<uint8_t>& data) const;

private:
    void writeIni() const;
    void runTool(const std::vector<std::string>& argv) const;

    const NetworkNamespace& _namespace;
    Options _options;
    TemporaryDirectory _directory;
    pid_t _pid;
};

/// gtest fixture: NetnsTest plus a started knxd (skips or fails like
/// NetnsTest when knxd or the namespace are missing).
class KnxdTest : public NetnsTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    KnxdServer& knxd() { return *_knxd; }

    std::unique_ptr<KnxdServer> _knxd;
};

} // namespace test
} // namespace lumora

#endif
