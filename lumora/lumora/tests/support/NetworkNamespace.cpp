/*
 * Gives tests private networks by unsharing network namespaces and switching threads or child
 * processes into them. A NetworkNamespace is reached through one descriptor: enter and runInside
 * switch a thread with setns, while run and spawn fork and switch only the child. Its interfaces
 * are set up by running ip through run, and a failing step becomes NetnsUnavailable, which the
 * NetnsTest fixture turns into a skip or a failure. isolateProcessNetwork has to come before other
 * threads start, and its result is kept in two file-wide variables that OwnNetworkTest consults.
 */
#include "support/NetworkNamespace.h"

#include <Poco/File.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumora {
namespace test {

const char* const NetworkNamespace::SERVER_ADDRESS = "10.231.0.1";
const char* const NetworkNamespace::PEER_ADDRESS = "10.231.0.2";
const char* const NetworkNamespace::ROUTED_PEER_ADDRESS = "10.232.0.1";

namespace {

std::string errnoText(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

int openOwnNamespace()
{
    // thread-self, not self: /proc/self would name the main thread's namespace, which differs from
    // the caller's in the threads that create and runInside start.
    return ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
}

/// argv as the char* array exec wants; built before fork so that the child
/// allocates nothing.
struct Argv
{
    // The pointers refer to the characters of this object's own strings, so an Argv must stay
    // where it was built: a copy would still point into the original. For {"ip", "link"} the array
    // is two pointers and the closing null that execvp needs.
    explicit Argv(const std::vector<std::string>& args) :
        strings(args)
    {
        for (auto& s : strings)
            pointers.push_back(&s[0]);
        pointers.push_back(nullptr);
    }
    std::vector<std::string> strings;
    std::vector<char*> pointers;
};

/// The child's side of spawn: only async-signal-safe calls until exec.
[[noreturn]] void execInside(int namespaceFd, pid_t parent, Argv& argv, int outputFd)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended between fork and prctl, in which case the death signal would never
    // come; a changed parent PID reveals that. The exit codes tell the failures apart: 126 here,
    // 125 for setns, 127 for exec.
    if (::getppid() != parent)
        ::_exit(126);
    if (::setns(namespaceFd, CLONE_NEWNET) != 0)
        ::_exit(125);
    // dup2 clears close-on-exec on the copies, so the program keeps these two while the original
    // descriptor closes at exec.
    if (outputFd >= 0)
    {
        ::dup2(outputFd, STDOUT_FILENO);
        ::dup2(outputFd, STDERR_FILENO);
    }
    int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0)
        ::dup2(devNull, STDIN_FILENO);
    ::execvp(argv.pointers[0], argv.pointers.data());
    ::_exit(127);
}

// Polls every 2 ms and reaps the child when it has ended. waitpid comes before the deadline check,
// so even a timeout of 0 looks once. ECHILD means there is nothing left to reap; it counts as
// ended and leaves status as the caller set it.
bool waitExit(pid_t pid, int timeoutMs, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD))
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

bool netnsRequired()
{
    const char* value = std::getenv("LUMORA_REQUIRE_NETNS");
    // Only the exact text 1 counts; an unset variable or a value such as "true" gives false.
    return value && std::string(value) == "1";
}

namespace {

// Set only after loopback is up, so a process whose setup threw halfway does not pass for
// isolated.
bool ownNetwork = false;
// This initial text is what LUMORA_REQUIRE_OWN_NETWORK reports when isolateProcessNetwork was not
// called.
std::string ownNetworkProblem = "the test main did not ask for one";

/// Loopback up with multicast, through the interface flags (no program to
/// start, so it works before anything else of the test process runs).
void bringLoopbackUp()
{
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        throw std::runtime_error(errnoText("socket for the loopback flags", errno));
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // The error is kept in a variable because close may overwrite errno before it is reported.
    int error = 0;
    if (::ioctl(sock, SIOCGIFFLAGS, &request) != 0)
        error = errno;
    else
    {
        // The flags were read first, so setting these two bits keeps the others as they are.
        request.ifr_flags |= IFF_UP | IFF_MULTICAST;
        if (::ioctl(sock, SIOCSIFFLAGS, &request) != 0)
            error = errno;
    }
    ::close(sock);
    if (error != 0)
        throw std::runtime_error(errnoText("bring loopback up in the test process's network namespace", error));
}

/// Threads of the process (1 before any was started).
int threadCount()
{
    // Each thread is a directory named by its ID; the check for a dot leaves out the entries "."
    // and "..".
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task"))
    {
        while (const dirent* entry = ::readdir(tasks))
            if (entry->d_name[0] != '.')
                ++count;
        ::closedir(tasks);
    }
    return count;
}

} // namespace

bool isolateTestProcess()
{
    try
    {
        isolateProcessNetwork();
        return true;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
}

bool isolateProcessNetwork(std::string* whyNot)
{
    // unshare moves only the calling thread: one started earlier would keep
    // sending on the machine's network.
    if (threadCount() > 1)
        throw std::runtime_error("isolateProcessNetwork: the process already runs other threads");
    if (::unshare(CLONE_NEWNET) != 0)
    {
        ownNetworkProblem = errnoText("unshare(CLONE_NEWNET)", errno);
        if (whyNot)
            *whyNot = ownNetworkProblem;
        return false;
    }
    bringLoopbackUp();
    ownNetwork = true;
    ownNetworkProblem.clear();
    return true;
}

bool processHasOwnNetwork()
{
    return ownNetwork;
}

std::string processNetworkProblem()
{
    return ownNetworkProblem;
}

// The old namespace has to be opened before setns, since afterwards the same path names the new
// one. setns affects the calling thread alone, so the guard must be destroyed on the thread that
// made it.
EnteredNamespace::EnteredNamespace(int namespaceFd) :
    _previousFd(openOwnNamespace())
{
    if (_previousFd < 0)
        throw std::runtime_error(errnoText("open own network namespace", errno));
    if (::setns(namespaceFd, CLONE_NEWNET) != 0)
    {
        // The destructor does not run for a constructor that throws, so the descriptor is closed
        // here, with errno saved first.
        int error = errno;
        ::close(_previousFd);
        throw std::runtime_error(errnoText("setns", error));
    }
}

EnteredNamespace::~EnteredNamespace()
{
    ::setns(_previousFd, CLONE_NEWNET);
    ::close(_previousFd);
}

NetworkNamespace::NetworkNamespace() :
    _fd(-1)
{
    create();
    try
    {
        // create has already filled _fd, and a throwing constructor skips the destructor, so the
        // handler below closes it.
        configure();
    }
    catch (...)
    {
        ::close(_fd);
        throw;
    }
}

NetworkNamespace::NetworkNamespace(Bare) :
    _fd(-1)
{
    create();
    try
    {
        runAll({{"ip", "link", "set", "lo", "up"}, {"ip", "link", "set", "lo", "multicast", "on"}});
    }
    catch (...)
    {
        ::close(_fd);
        throw;
    }
}

std::unique_ptr<NetworkNamespace> NetworkNamespace::splitPeer()
{
    std::unique_ptr<NetworkNamespace> peer(new NetworkNamespace(Bare()));
    // The ip program opens this path from its own process, so it names the test process by PID;
    // /proc/self would mean ip itself. The peer object keeps the descriptor open meanwhile.
    const std::string target = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(peer->fd());
    runAll({{"ip", "link", "set", "knx1", "netns", target}});
    // Moving an interface to another namespace drops its addresses and routes and takes it down,
    // so all three are set again from the peer's side.
    peer->runAll({
        {"ip", "addr", "add", std::string(PEER_ADDRESS) + "/24", "dev", "knx1"},
        {"ip", "link", "set", "knx1", "up"},
        {"ip", "route", "add", "224.0.0.0/4", "dev", "knx1"},
    });
    return peer;
}

std::unique_ptr<NetworkNamespace> NetworkNamespace::splitPeerWithRoutedAddress()
{
    std::unique_ptr<NetworkNamespace> peer = splitPeer();
    const std::string routed = std::string(ROUTED_PEER_ADDRESS) + "/32";
    peer->runAll({{"ip", "addr", "add", routed, "dev", "lo"}});
    runAll({{"ip", "route", "add", routed, "via", PEER_ADDRESS, "dev", "knx0"}});
    return peer;
}

void NetworkNamespace::silenceRoutedAddress() const
{
    // A blackhole route on the forwarding side drops without an ICMP answer;
    // the same route on the sending side would fail the connect at once.
    const std::string routed = std::string(ROUTED_PEER_ADDRESS) + "/32";
    // The address goes first: while it is still local, the kernel would keep delivering to it in
    // spite of the blackhole route.
    runAll({{"ip", "addr", "del", routed, "dev", "lo"}, {"ip", "route", "add", "blackhole", routed}});
}

void NetworkNamespace::create()
{
    // A short-lived thread makes the namespace, so that no thread of the test
    // changes its own namespace by accident; the descriptor keeps it alive.
    int error = 0;
    std::thread maker([&] {
        if (::unshare(CLONE_NEWNET) != 0)
            error = errno;
        else if ((_fd = openOwnNamespace()) < 0)
            error = errno;
    });
    // The join also makes the thread's writes to error and _fd visible here.
    maker.join();
    if (error != 0)
        throw NetnsUnavailable(errnoText("unshare(CLONE_NEWNET)", error));
}

NetworkNamespace::~NetworkNamespace()
{
    if (_fd >= 0)
        ::close(_fd);
}

void NetworkNamespace::configure()
{
    // The order matters: the veth pair must exist before it gets addresses, and knx0 must be up
    // before a route over it is accepted.
    const std::vector<std::vector<std::string>> commands = {
        {"ip", "link", "set", "lo", "up"},
        {"ip", "link", "set", "lo", "multicast", "on"},
        {"ip", "link", "add", "knx0", "type", "veth", "peer", "name", "knx1"},
        {"ip", "addr", "add", std::string(SERVER_ADDRESS) + "/24", "dev", "knx0"},
        {"ip", "addr", "add", std::string(PEER_ADDRESS) + "/24", "dev", "knx1"},
        {"ip", "link", "set", "knx0", "up"},
        {"ip", "link", "set", "knx1", "up"},
        {"ip", "route", "add", "224.0.0.0/4", "dev", "knx0"},
    };
    runAll(commands);
}

void NetworkNamespace::runAll(const std::vector<std::vector<std::string>>& commands) const
{
    for (const auto& command : commands)
    {
        std::string output;
        // Stops at the first command that does not exit with 0, a timeout (-1) included; what
        // earlier commands changed stays in place.
        if (run(command, 5000, &output) != 0)
        {
            std::string text;
            for (const auto& part : command)
                text += part + " ";
            throw NetnsUnavailable(text + "failed: " + output);
        }
    }
}

std::unique_ptr<EnteredNamespace> NetworkNamespace::enter() const
{
    return std::unique_ptr<EnteredNamespace>(new EnteredNamespace(_fd));
}

void NetworkNamespace::runInside(const std::function<void()>& function) const
{
    // An exception that left the thread's function would terminate the process, so it is carried
    // across the join and rethrown to the caller.
    std::exception_ptr failure;
    std::thread worker([&] {
        try
        {
            EnteredNamespace inside(_fd);
            function();
        }
        catch (...)
        {
            failure = std::current_exception();
        }
    });
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

// Returns as soon as fork succeeds. A program that cannot be started is therefore not reported
// here: its process just ends with 125, 126 or 127.
pid_t NetworkNamespace::spawn(const std::vector<std::string>& argv, const std::string& logPath) const
{
    Argv args(argv);
    int outputFd = -1;
    if (!logPath.empty())
    {
        outputFd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (outputFd < 0)
            throw std::runtime_error(errnoText("open " + logPath, errno));
    }
    else
        outputFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    // execInside never returns, so everything below runs in the parent only.
    if (pid == 0)
        execInside(_fd, parent, args, outputFd);
    int error = errno;
    if (outputFd >= 0)
        ::close(outputFd);
    if (pid < 0)
        throw std::runtime_error(errnoText("fork", error));
    return pid;
}

void NetworkNamespace::keepOnlyServerAddress() const
{
    std::string output;
    if (run({"ip", "addr", "del", std::string(PEER_ADDRESS) + "/24", "dev", "knx1"}, 10000, &output) != 0)
        throw std::runtime_error("ip addr del failed: " + output);
}

// One deadline covers both reading the output and waiting for the exit. Output is drained while
// the program runs, since a program that fills the pipe would otherwise block and never end. What
// was read goes into output even when the result is -1.
int NetworkNamespace::run(const std::vector<std::string>& argv, int timeoutMs, std::string* output) const
{
    Argv args(argv);
    int pipeFds[2];
    // Close-on-exec leaves the program only its stdout and stderr copies of the write end. The
    // parent closes its own write end after fork; with it open, read would never see the end of
    // the output.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error(errnoText("pipe", errno));
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0)
        execInside(_fd, parent, args, pipeFds[1]);
    ::close(pipeFds[1]);
    if (pid < 0)
    {
        ::close(pipeFds[0]);
        throw std::runtime_error(errnoText("fork", errno));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string text;
    char chunk[512];
    for (;;)
    {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd readable{pipeFds[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the remaining time decides
        // whether to go on.
        if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            continue;
        ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
        if (n <= 0)
            break; // end of output: the program closed it or ended
        text.append(chunk, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    if (output)
        *output = text;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    int status = 0;
    // The exit gets the time that is left, but at least 50 ms. With a timeout of 5000 and output
    // that ends after 1200 ms, about 3800 ms remain; a program still writing at the deadline gets
    // the 50 ms and is then killed and reaped.
    if (!waitExit(pid, static_cast<int>(std::max<long long>(left.count(), 50)), status))
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void stopProcess(pid_t pid, int timeoutMs)
{
    // kill treats 0 as the caller's process group and -1 as every process it may signal, so such
    // values must not reach it.
    if (pid <= 0)
        return;
    int status = 0;
    if (::kill(pid, SIGTERM) != 0)
    {
        ::waitpid(pid, &status, WNOHANG);
        return;
    }
    // waitExit reaps a program that ends in time; after SIGKILL, which cannot be ignored, the
    // blocking waitpid does.
    if (!waitExit(pid, timeoutMs, status))
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
}

TemporaryDirectory::TemporaryDirectory(const std::string& prefix)
{
    // mkdtemp replaces the six X in place, so the pattern must be writable and afterwards holds
    // the real path.
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (!::mkdtemp(&pattern[0]))
        throw std::runtime_error(errnoText("mkdtemp", errno));
    _path = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    try
    {
        Poco::File(_path).remove(true);
    }
    catch (...)
    {
    }
}

void OwnNetworkTest::SetUp()
{
    LUMORA_REQUIRE_OWN_NETWORK();
}

void NetnsTest::SetUp()
{
    try
    {
        _namespace.reset(new NetworkNamespace());
    }
    catch (const NetnsUnavailable& e)
    {
        LUMORA_NETNS_UNAVAILABLE(e.what());
    }
    // Reached only with a namespace: the macro in the handler returns from SetUp.
    _inside = _namespace->enter();
}

std::unique_ptr<NetworkNamespace> NetnsTest::splitPeer(bool routedAddress)
{
    std::unique_ptr<NetworkNamespace> peer;
    // A function of its own: the macro returns from it when it skips or fails.
    [&] {
        // The lambda returns void because FAIL cannot be used in a function that returns a value;
        // after a skip or failure, peer is still null.
        try
        {
            peer = routedAddress ? netns().splitPeerWithRoutedAddress() : netns().splitPeer();
        }
        catch (const NetnsUnavailable& e)
        {
            LUMORA_NETNS_UNAVAILABLE(e.what());
        }
    }();
    return peer;
}

void NetnsTest::TearDown()
{
    // The thread goes back to its former namespace before the descriptor is closed. Both resets do
    // nothing when SetUp skipped.
    _inside.reset();
    _namespace.reset();
}

} // namespace test
} // namespace lumora
