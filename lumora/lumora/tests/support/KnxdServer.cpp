/*
 * Runs a real knxd as a child process in a network namespace and puts telegrams on its bus with
 * knxtool. The constructor checks for both programs, writes the ini file, spawns knxd and polls
 * until it can take requests. The ini file, log and unix socket share one temporary directory, and
 * the process ID is 0 once knxd has been stopped. KnxdTest creates a server after the namespace is
 * up and drops it before the namespace goes.
 */
#include "support/KnxdServer.h"

#include "support/UdpTable.h"

#include "access/core/PortFactory.h"
#include "access/core/PortKeys.h"
#include "access/ip/tunneling/TunnelingPort.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace lumora {
namespace test {

namespace {

const int START_WAIT_MS = 5000;
const int TOOL_WAIT_MS = 5000;

bool installed(const std::string& program)
{
    // Looks in fixed directories, not in PATH, so a program elsewhere counts as not installed.
    for (const char* dir : {"/usr/bin/", "/usr/sbin/", "/usr/local/bin/", "/bin/"})
        if (::access((std::string(dir) + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

bool isSocket(const std::string& path)
{
    struct stat info;
    // A path that does not exist yet gives false, not an error, which lets the constructor poll
    // with it.
    return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

/// Whether a UDP socket in the network namespace of process pid is bound to
/// port (any address).
bool udpPortBound(pid_t pid, uint16_t port)
{
    const std::vector<UdpTableEntry> table = udpTable(pid);
    return std::any_of(table.begin(), table.end(), [port](const UdpTableEntry& row) { return row.localPort == port; });
}

} // namespace

KnxdServer::KnxdServer(const NetworkNamespace& ns) :
    KnxdServer(ns, Options())
{
}

KnxdServer::KnxdServer(const NetworkNamespace& ns, const Options& options) :
    _namespace(ns),
    _options(options),
    _directory("lumora-knxd"),
    _pid(0)
{
    // Thrown before anything is spawned, and as a type of its own, so that KnxdTest::SetUp can
    // tell a missing tool from a knxd that fails to start.
    if (!installed("knxd") || !installed("knxtool"))
        throw NetnsUnavailable("knxd or knxtool is not installed (Debian packages knxd, knxd-tools)");
    writeIni();
    _pid = _namespace.spawn({"knxd", directory() + "/knxd.ini"}, directory() + "/knxd.log");
    // knxd makes its unix socket and binds its KNXnet/IP server port in no
    // fixed order; a request sent before the bind is lost without a word.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_WAIT_MS);
    while (!isSocket(directory() + "/knx.sock") || !udpPortBound(_pid, _options.port))
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            // The destructor does not run when a constructor throws, so the child is ended here.
            // The log is read after that, with knxd's last output in it, and while the directory
            // still exists.
            stop();
            throw std::runtime_error("knxd did not start: " + log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

KnxdServer::~KnxdServer()
{
    stop();
}

void KnxdServer::writeIni() const
{
    // The stream closes when this method returns, so the file is complete before knxd is spawned.
    std::ofstream ini(directory() + "/knxd.ini");
    // Sections refer to each other by name: main lists server, unix and bus, and server names
    // tunnel and router. A renamed section must change in both places.
    ini << "[main]\n"
        << "addr = " << _options.individualAddress << "\n"
        << "client-addrs = " << _options.clientAddresses << "\n"
        << "connections = server,unix,bus\n"
        // Old options fail outside systemd unless main names an empty section.
        << "systemd = nosystemd\n"
        << "[nosystemd]\n"
        << "[server]\n"
        << "server = ets_router\n"
        << "tunnel = tunnel\n";
    // This key belongs to [server], so it has to come before the next section header. With routing
    // off, the [router] section is still written but nothing refers to it.
    if (_options.routing)
        ini << "router = router\n";
    ini << "discover = " << (_options.discovery ? "true" : "false") << "\n"
        << "interface = knx0\n"
        << "port = " << _options.port << "\n"
        << "name = knxd-testbus\n"
        << "[tunnel]\n"
        // Without the queue filter the paced routing link slows every link.
        << "[router]\n"
        << "filters = queue\n"
        << "[unix]\n"
        << "server = knxd_unix\n"
        << "path = " << directory() << "/knx.sock\n"
        << "systemd-ignore = true\n"
        << "[bus]\n"
        << "driver = dummy\n";
}

void KnxdServer::stop()
{
    // A test may stop knxd itself before the destructor calls this again; by then the old PID
    // could belong to another process.
    if (_pid > 0)
        stopProcess(_pid);
    _pid = 0;
}

std::string KnxdServer::socketUrl() const
{
    return "local:" + directory() + "/knx.sock";
}

std::string KnxdServer::log() const
{
    std::ifstream in(directory() + "/knxd.log");
    std::stringstream text;
    // A missing or empty log gives an empty string.
    text << in.rdbuf();
    return text.str();
}

void KnxdServer::runTool(const std::vector<std::string>& argv) const
{
    std::string output;
    // argv[1] is the knxtool command, such as groupswrite, so argv needs at least two entries.
    if (_namespace.run(argv, TOOL_WAIT_MS, &output) != 0)
        throw std::runtime_error(argv[1] + " failed: " + output);
}

std::shared_ptr<access::TunnelingPort> KnxdServer::tunnelingPort() const
{
    auto tunnel = std::dynamic_pointer_cast<access::TunnelingPort>(
        access::PortFactory::instance()->create("knx.ip.tunneling"));
    // Also null when the factory returns a port of another type, so callers must check the result.
    if (!tunnel)
        return nullptr;
    tunnel->setIpAddress(serverAddress());
    tunnel->setServerPort(port());
    tunnel->setProperty(keys::KNX_IP_NETWORK_INTERFACE, std::string(NetworkNamespace::SERVER_ADDRESS));
    return tunnel;
}

void KnxdServer::groupSwrite(const std::string& groupAddress, unsigned value) const
{
    runTool({"knxtool", "groupswrite", socketUrl(), groupAddress, std::to_string(value)});
}

void KnxdServer::groupWrite(const std::string& groupAddress, const std::vector<uint8_t>& data) const
{
    std::vector<std::string> argv = {"knxtool", "groupwrite", socketUrl(), groupAddress};
    for (uint8_t byte : data)
    {
        // Room for two digits and the null. Each byte becomes an argument of its own: {0x12, 0x0A}
        // appends "12" and "0a".
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        argv.push_back(hex);
    }
    runTool(argv);
}

void KnxdTest::SetUp()
{
    NetnsTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // asked for here before the namespace is used.
    if (IsSkipped() || HasFatalFailure())
        return;
    // Only an unavailable environment is handled here; a knxd that does not come up throws past
    // this and fails the test.
    try
    {
        _knxd.reset(new KnxdServer(netns()));
    }
    catch (const NetnsUnavailable& e)
    {
        LUMORA_NETNS_UNAVAILABLE(e.what());
    }
}

void KnxdTest::TearDown()
{
    // knxd runs inside the namespace and the server object holds a reference to it, so it goes
    // first.
    _knxd.reset();
    NetnsTest::TearDown();
}

} // namespace test
} // namespace lumora
