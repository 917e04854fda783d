#ifndef Lumora_Tests_Support_NetworkNamespace_INCLUDED
#define Lumora_Tests_Support_NetworkNamespace_INCLUDED

// Network namespaces for the tests that talk to real peers (knxd, the
// scripted KNXnet/IP server, search and routing multicast).
//
// NetworkNamespace  a fresh, anonymous network namespace owned by the test
//                   process: loopback up with multicast, a veth pair
//                   knx0 10.231.0.1/24 <-> knx1 10.231.0.2/24 (both ends
//                   inside), the multicast range routed over knx0. Nothing
//                   sent inside leaves the machine. It has no name, so
//                   parallel test processes never collide; it disappears
//                   with its last user (the file descriptor held here and the
//                   programs started inside).
// EnteredNamespace  RAII: the calling thread's sockets live in the namespace
//                   until the object ends. Threads started meanwhile from that
//                   thread (receive threads, POCO timers) inherit it.
// NetnsTest         gtest fixture: makes the namespace in SetUp and enters it
//                   on the test's thread for the whole test body.
//
// Use:
//   class MyTest : public lumora::test::NetnsTest {};
//   TEST_F(MyTest, routesInside) { ... sockets opened here are inside ... }
// or, by hand:
//   auto ns = lumora::test::NetworkNamespace::createOrSkip(); // see macro below
//   { auto inside = ns->enter(); ...open sockets... }
//   ns->run({"knxtool", "groupswrite", ...});  // a program inside, bounded
//
// Where a namespace cannot be made (no privilege, no iproute2) the tests skip
// with the reason; with LUMORA_REQUIRE_NETNS=1 in the environment (CI) they
// fail instead (LUMORA_NETNS_UNAVAILABLE).
//
// Programs are started with fork, setns and exec; they get SIGKILL when the
// thread that started them ends (PR_SET_PDEATHSIG), so a crashed test leaves
// no daemon behind. Start them from the test's own thread.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/types.h>

namespace lumora {
namespace test {

/// Why a namespace (or a program the test needs inside it) is not available.
class NetnsUnavailable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// True when the environment asks for LUMORA_REQUIRE_NETNS=1.
bool netnsRequired();

/// Moves the whole test process into a fresh network namespace with only
/// loopback (up, multicast on), so that nothing a test sends, on purpose or
/// by a window that searches at start, can leave the machine. The namespaces
/// that tests make for their peers are made from there, as before.
/// Call it first in main, while the process has a single thread: a namespace
/// belongs to a thread, and only threads started afterwards inherit it.
/// Returns false and leaves the process where it was when the privilege is
/// missing (not root, no CAP_SYS_ADMIN), with the reason in whyNot; throws
/// std::runtime_error when the namespace was made but loopback could not be
/// brought up (the process is then in a network without any link).
bool isolateProcessNetwork(std::string* whyNot = nullptr);

/// The first call of a test executable's main, while it is the only thread:
/// isolateProcessNetwork, with a failure printed to stderr; false then, and
/// the executable ends with status 1.
bool isolateTestProcess();

/// True once isolateProcessNetwork succeeded in this process.
bool processHasOwnNetwork();
/// Why it did not (empty when it did or was never called).
std::string processNetworkProblem();

/// Switches the calling thread into a network namespace until destruction.
class EnteredNamespace
{
public:
    /// std::runtime_error when setns fails.
    explicit EnteredNamespace(int namespaceFd);
    ~EnteredNamespace();
    EnteredNamespace(const EnteredNamespace&) = delete;
    EnteredNamespace& operator=(const EnteredNamespace&) = delete;

private:
    int _previousFd;
};

class NetworkNamespace
{
public:
    /// Address of knx0, where servers listen.
    static const char* const SERVER_ADDRESS;
    /// Address of knx1, the other end of the veth pair.
    static const char* const PEER_ADDRESS;
    /// An address of the split peer's loopback that this side reaches through
    /// PEER_ADDRESS (splitPeerWithRoutedAddress); unlike PEER_ADDRESS it can be
    /// silenced without cutting the veth pair.
    static const char* const ROUTED_PEER_ADDRESS;

    /// Makes and configures the namespace; NetnsUnavailable with the reason.
    NetworkNamespace();
    /// Closes the descriptor; the namespace ends with its last program.
    ~NetworkNamespace();
    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;

    /// The calling thread enters the namespace for the guard's lifetime.
    std::unique_ptr<EnteredNamespace> enter() const;
    /// Moves knx1 (with PEER_ADDRESS) into a second, fresh namespace of its own
    /// (loopback up, multicast routed over knx1) and returns it: two peers that
    /// both bind UDP 3671, such as knxd and a routing port, then meet only over
    /// the veth pair, each seeing the other's multicast once. NetnsUnavailable
    /// when a step fails.
    std::unique_ptr<NetworkNamespace> splitPeer();
    /// splitPeer, then ROUTED_PEER_ADDRESS on the peer's loopback and a route
    /// to it from here over the veth pair. NetnsUnavailable when a step fails.
    std::unique_ptr<NetworkNamespace> splitPeerWithRoutedAddress();
    /// Call on the peer: ROUTED_PEER_ADDRESS is no longer its own, and what
    /// arrives for it is discarded without any answer (a blackhole route), as
    /// a host behind a firewall that drops SYNs does: a TCP connect to it from
    /// the other side waits instead of being refused. NetnsUnavailable when a
    /// step fails.
    void silenceRoutedAddress() const;

    /// Runs function on a new thread inside the namespace and joins it;
    /// an exception of function is rethrown here.
    void runInside(const std::function<void()>& function) const;

    /// Starts a program inside (argv[0] searched on the PATH), its output
    /// appended to logPath (or discarded when empty). Returns its PID; the
    /// caller ends it (stopProcess). std::runtime_error when fork fails.
    pid_t spawn(const std::vector<std::string>& argv, const std::string& logPath = "") const;
    /// Runs a program inside and waits at most timeoutMs: its exit code, or
    /// -1 after a timeout (then killed) or an abnormal end. Its standard output
    /// and error go into output when given.
    int run(const std::vector<std::string>& argv, int timeoutMs = 10000, std::string* output = nullptr) const;
    /// Takes PEER_ADDRESS off knx1, so that knx0 is the one interface with an
    /// IPv4 address, like a host with one network card: code that asks from
    /// "the first interface" then asks from the server's side (with both ends
    /// addressed, knx1 comes first, and knxd answers a tunnel from there with
    /// no local device management). std::runtime_error when ip fails.
    void keepOnlyServerAddress() const;

    int fd() const { return _fd; }

private:
    struct Bare
    {
    };
    /// A fresh namespace with loopback only.
    explicit NetworkNamespace(Bare);
    void create();
    void configure();
    void runAll(const std::vector<std::vector<std::string>>& commands) const;

    int _fd;
};

/// Ends a program by its PID: SIGTERM, up to timeoutMs, then SIGKILL; reaps it.
void stopProcess(pid_t pid, int timeoutMs = 3000);

/// A fresh temporary directory (removed with its files by the destructor).
class TemporaryDirectory
{
public:
    explicit TemporaryDirectory(const std::string& prefix = "lumora-test");
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

} // namespace test
} // namespace lumora

/// Skips the current test with reason, or fails it when LUMORA_REQUIRE_NETNS=1.
/// For the test body or SetUp (it returns from the function).
#define LUMORA_NETNS_UNAVAILABLE(reason)                                             \
    do                                                                               \
    {                                                                                \
        if (::lumora::test::netnsRequired())                                         \
            FAIL() << "network namespace required (LUMORA_REQUIRE_NETNS=1): " << (reason); \
        else                                                                         \
            GTEST_SKIP() << "no network namespace here: " << (reason);               \
    } while (0)

/// For tests of code that reaches the network by itself (a main window or a
/// port tool bar that searches or describes interfaces at start, a device
/// search): skips the test, or fails it under LUMORA_REQUIRE_NETNS=1, unless
/// the test process runs in a network of its own (isolateProcessNetwork).
/// For the test body or SetUp (it returns from the function).
#define LUMORA_REQUIRE_OWN_NETWORK()                                                 \
    do                                                                               \
    {                                                                                \
        if (!::lumora::test::processHasOwnNetwork())                                 \
            LUMORA_NETNS_UNAVAILABLE("the test process has no network of its own ("  \
                + ::lumora::test::processNetworkProblem()                            \
                + "), and this test would reach the machine's network");             \
    } while (0)

#include <gtest/gtest.h>

namespace lumora {
namespace test {

/// gtest fixture for tests whose code reaches the network by itself: applies
/// LUMORA_REQUIRE_OWN_NETWORK. A derived SetUp calls OwnNetworkTest::SetUp()
/// first and returns at once when IsSkipped() or HasFatalFailure() is then true.
class OwnNetworkTest : public ::testing::Test
{
protected:
    void SetUp() override;
};

/// gtest fixture: the test body runs on a thread inside a fresh namespace.
/// A derived SetUp calls NetnsTest::SetUp() first and returns at once when
/// IsSkipped() or HasFatalFailure() is then true.
class NetnsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    NetworkNamespace& netns() { return *_namespace; }
    /// The peer split off the test's namespace (NetworkNamespace::splitPeer,
    /// or splitPeerWithRoutedAddress when routedAddress), or none when that
    /// fails: the test is then skipped, or failed under LUMORA_REQUIRE_NETNS=1.
    /// A SetUp returns at once when IsSkipped() or HasFatalFailure() is then true.
    std::unique_ptr<NetworkNamespace> splitPeer(bool routedAddress = false);

    std::unique_ptr<NetworkNamespace> _namespace;
    std::unique_ptr<EnteredNamespace> _inside;
};

} // namespace test
} // namespace lumora

#endif
