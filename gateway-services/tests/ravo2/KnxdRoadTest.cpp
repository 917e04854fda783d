// The road tool -> KNXnet/IP tunnel -> knxd -> tunnel -> gateway: the
// simulated gateway as a tunnel client of knxd, inside a network namespace
// made by the test, reached by the gateway services over a second tunnel.

#include "GatewayServiceChecks.h"

#include "kernel/core/KernelManager.h"
#include "ravo2/BusMonitor.h"
#include "ravo2/BusMonitorConstants.h"
#include "ravo2/ChannelConfigurationRead.h"
#include "ravo2/ChannelLinksRead.h"
#include "ravo2/ChannelLinksWrite.h"
#include "ravo2/DeviceConfigurationRead.h"
#include "ravo2/GatewayFamily.h"
#include "ravo2/SecurityDeviceDataRead.h"
#include "services/ServicePort.h"
#include "services/device/FunctionPropertyCommand.h"
#include "support/Eventually.h"
#include "support/KnxdServer.h"
#include "support/TunnelGateway.h"
#include "support/TunnelledTestPort.h"
#include "support/UdpTable.h"

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace ravo2 {
namespace test {
namespace {

class KnxdRoadTest : public lumora::test::KnxdTest
{
protected:
    void SetUp() override
    {
        KnxdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gateway.reset(new TunnelGateway(knxd().serverAddress(), knxd().port()));
        tool.reset(new TunnelledTestPort(knxd().serverAddress(), knxd().port()));
    }

    void TearDown() override
    {
        kernel.reset();
        tool.reset();
        gateway.reset();
        KnxdTest::TearDown();
    }

    /// A service port straight on the tool's port, or through a started
    /// kernel with its transport layer.
    lumora::services::ServicePort::Ptr servicePort(bool viaKernel)
    {
        if (!viaKernel)
            return std::make_shared<lumora::services::ServicePort>(nullptr, tool->portPtr());
        kernel.reset(new lumora::kernel::KernelManager);
        kernel->setKnxPort(tool->portPtr(), true);
        kernel->start();
        return std::make_shared<lumora::services::ServicePort>(kernel.get(), tool->portPtr());
    }

    template <typename S>
    std::unique_ptr<S> service(const lumora::services::ServicePort::Ptr& port, bool connected)
    {
        std::unique_ptr<S> created(new S(port));
        created->setIndividualAddress(gateway->address());
        created->setConnectionOriented(connected);
        created->setProperty("input.timeout", 3000u);
        return created;
    }

    std::unique_ptr<TunnelGateway> gateway;
    std::unique_ptr<TunnelledTestPort> tool;
    std::unique_ptr<lumora::kernel::KernelManager> kernel;
};

TEST_F(KnxdRoadTest, gatewayAndToolAreTunnelClientsOfKnxd)
{
    // knxd gives its tunnel clients 1.1.240 to 1.1.247.
    EXPECT_EQ(0x11F0, gateway->address());
    EXPECT_EQ(0x11F1, tool->address());
}

TEST_F(KnxdRoadTest, servicesReadTheGatewayConnectionless)
{
    auto port = servicePort(false);
    auto device = service<DeviceConfigurationRead>(port, false);
    device->read(gateway->address());
    EXPECT_EQ(family::APPLICATION_IDS[3], DeviceConfigurationRead_Out(*device).getAppId());

    auto channels = service<ChannelConfigurationRead>(port, false);
    channels->read(gateway->address(), 0, 4, 0x1FF);
    EXPECT_EQ((Bytes{1, 2, 0, 3}), ChannelConfigurationRead_Out(*channels).getModes());
    EXPECT_EQ("Window con", ChannelConfigurationRead_Out(*channels).getTitles().at(0));

    auto secure = service<SecurityDeviceDataRead>(port, false);
    secure->read(gateway->address(), 1);
    EXPECT_EQ(16u, SecurityDeviceDataRead_Out(*secure).getKey().size());

    const auto requests = gateway->gateway().requests();
    ASSERT_FALSE(requests.empty());
    for (const GatewayRequest& request : requests)
    {
        EXPECT_EQ(tool->address(), request.from);
        EXPECT_FALSE(request.connected);
    }
}

TEST_F(KnxdRoadTest, linksWrittenAndReadOverATransportConnection)
{
    auto port = servicePort(true);
    const Bytes link = {0x05, 0x12, 0x34, 0x56};
    service<ChannelLinksWrite>(port, true)->write(gateway->address(), 1, {}, link, {}, {});
    auto read = service<ChannelLinksRead>(port, true);
    read->read(gateway->address(), 1, 2);
    EXPECT_EQ(link, ChannelLinksRead_Out(*read).getLink(2));
    for (const GatewayRequest& request : gateway->gateway().requests())
        EXPECT_TRUE(request.connected);
}

// Remote mode and bus monitor switched on over the road; the gateway's
// report comes back through knxd to the decoder on the tool's port.
TEST_F(KnxdRoadTest, busMonitorReportsReachTheToolsDecoder)
{
    tool->port().open();
    auto port = servicePort(false);
    for (const Bytes& command : {Bytes{0, 1, 0, 0, 0}, Bytes{225, 1, 0, 0, 0}})
    {
        lumora::services::FunctionPropertyCommand remote(port);
        remote.setProperty("input.timeout", 3000u);
        remote.command(gateway->address(), 6, 155, command);
        ASSERT_EQ(1, lumora::services::FunctionPropertyCommand_Out(remote).getReturnCode());
    }
    BusMonitor monitor;
    monitor.attach(tool->port());
    monitor.setSourceAddress(gateway->address());
    std::mutex mutex;
    std::vector<std::string> types;
    boost::signals2::scoped_connection connection = monitor.getReportSignal().connect(
        [&](const lumora::utility::PropertyCollection& report) {
            std::lock_guard<std::mutex> lock(mutex);
            types.push_back(report.getPropertyString("decoded.TelegramType"));
        });
    ASSERT_TRUE(gateway->gateway().report(BusMonitorConstants::ENO_UP, {1, 2, 3, 4, 0xD5, 40, 5, 6, 7, 8}));
    EXPECT_TRUE(lumora::test::eventually([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return types.size() == 1;
    }));
    monitor.detach();
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ((std::vector<std::string>{"ENO UP"}), types);
}

/// The inodes of the UDP sockets process pid holds, from its descriptors and
/// the UDP table of its network namespace.
std::set<std::string> udpSockets(pid_t pid)
{
    std::set<std::string> udp;
    for (const lumora::test::UdpTableEntry& row : lumora::test::udpTable(pid))
        udp.insert(row.inode);
    std::set<std::string> held;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    if (DIR* dir = ::opendir(fds.c_str()))
    {
        while (const dirent* entry = ::readdir(dir))
        {
            char target[64] = {};
            if (::readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1) <= 0)
                continue;
            const std::string text(target);
            // "socket:[INODE]"
            if (text.compare(0, 8, "socket:[") == 0 && udp.count(text.substr(8, text.size() - 9)) != 0)
                held.insert(text.substr(8, text.size() - 9));
        }
        ::closedir(dir);
    }
    return held;
}

/// How many threads process pid runs.
std::size_t threadCount(pid_t pid)
{
    std::size_t count = 0;
    if (DIR* dir = ::opendir(("/proc/" + std::to_string(pid) + "/task").c_str()))
    {
        while (const dirent* entry = ::readdir(dir))
            count += entry->d_name[0] != '.' ? 1 : 0;
        ::closedir(dir);
    }
    return count;
}

/// The UDP datagrams sent so far in the network namespace of process pid
/// (OutDatagrams of its Udp statistics).
long udpDatagramsSent(pid_t pid)
{
    std::ifstream snmp("/proc/" + std::to_string(pid) + "/net/snmp");
    std::string titles;
    std::string values;
    while (std::getline(snmp, titles) && std::getline(snmp, values))
    {
        if (titles.compare(0, 4, "Udp:") != 0)
            continue;
        std::istringstream names(titles);
        std::istringstream numbers(values);
        std::string name;
        std::string number;
        while (names >> name && numbers >> number)
            if (name == "OutDatagrams")
                return std::stol(number);
    }
    return -1;
}

// The small program that puts the simulator on a server for people to try
// the tool: started inside the namespace, it answers over knxd.
class GatewaySimulatorProgramTest : public lumora::test::KnxdTest
{
protected:
    /// Starts the program as a tunnel client of the test's knxd.
    pid_t startProgram()
    {
        return netns().spawn({GATEWAY_SIMULATOR_PATH, knxd().serverAddress(), std::to_string(knxd().port())},
            _directory.path() + "/simulator.log");
    }

    /// A tool on a tunnel of its own finds the gateway on the bus within timeoutMs.
    bool gatewayAnswers(int timeoutMs = lumora::test::EVENTUALLY_WAIT_MS)
    {
        TunnelledTestPort tool(knxd().serverAddress(), knxd().port());
        auto port = std::make_shared<lumora::services::ServicePort>(nullptr, tool.portPtr());
        // The program's tunnel may come up after the tool's: either of the first two addresses.
        return lumora::test::eventually([&] {
            for (uint16_t address : {uint16_t(0x11F0), uint16_t(0x11F1)})
            {
                if (address == tool.address())
                    continue;
                DeviceConfigurationRead read(port);
                read.setProperty("input.timeout", 300u);
                try
                {
                    read.read(address);
                    return DeviceConfigurationRead_Out(read).getMaxChannels() == 4;
                }
                catch (const Poco::Exception&)
                {
                }
            }
            return false;
        }, timeoutMs);
    }

    std::string programLog() const
    {
        std::ifstream file(_directory.path() + "/simulator.log");
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

private:
    lumora::test::TemporaryDirectory _directory;
};

TEST_F(GatewaySimulatorProgramTest, answersAsTunnelClientOfKnxd)
{
    const pid_t pid = startProgram();
    const bool answered = gatewayAnswers();
    lumora::test::stopProcess(pid);
    EXPECT_TRUE(answered);
}

// While the program sits on its tunnel, it watches the server from one
// socket that it keeps, with a few datagrams a second: no socket comes or
// goes, and the namespace (the program and knxd's answers to it) sends few.
TEST_F(GatewaySimulatorProgramTest, watchesTheServerFromOneSocketWithFewDatagrams)
{
    const pid_t pid = startProgram();
    const bool joined = lumora::test::eventually(
        [&] { return programLog().find("Simulated gateway at") != std::string::npos; }, 30000);
    const std::set<std::string> first = udpSockets(pid);
    std::set<std::string> seen = first;
    const long sentBefore = udpDatagramsSent(pid);
    const auto start = std::chrono::steady_clock::now();
    for (int sample = 0; sample < 200; ++sample)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::set<std::string> now = udpSockets(pid);
        seen.insert(now.begin(), now.end());
    }
    const long sent = udpDatagramsSent(pid) - sentBefore;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    lumora::test::stopProcess(pid);
    ASSERT_TRUE(joined) << programLog();
    EXPECT_EQ(2u, first.size()) << "its tunnel and its watch";
    EXPECT_EQ(first, seen) << "sockets came and went while it watched";
    ASSERT_GE(sentBefore, 0) << "no UDP statistics of the namespace";
    EXPECT_LE(sent, 25 * seconds) << sent << " datagrams in " << seconds << " s";
}

// knxd restarts under the running program (as a person trying the tool may
// restart it) and a tool joins the new server at once, taking the first
// channel, the one the program's old tunnel had: the program notices by
// itself that the channel is no longer its own (the new server answers the
// old tunnel's heartbeat as the tool's), lets the old tunnel go without a
// goodbye (which would end the tool's tunnel) and with it the tunnel's
// socket and threads, joins the new server and answers again. The bound
// leaves room for a loaded machine.
TEST_F(GatewaySimulatorProgramTest, joinsAgainAfterTheServerRestarts)
{
    const pid_t pid = startProgram();
    // The program's tunnel is the server's first (on a loaded machine it may
    // well be): the tool that joins the new server takes its number.
    const bool joinedFirst = lumora::test::eventually(
        [&] { return programLog().find("Simulated gateway at 1.1.240,") != std::string::npos; }, 30000);
    const bool answeredFirst = joinedFirst && gatewayAnswers();
    const std::size_t threads = threadCount(pid);
    const std::size_t sockets = udpSockets(pid).size();
    _knxd.reset();
    _knxd.reset(new lumora::test::KnxdServer(netns()));
    const bool answeredAgain = answeredFirst && gatewayAnswers(30000);
    // The old tunnel's end may still be on its way when the new one answers.
    const bool released = answeredAgain && lumora::test::eventually([&] {
        return threadCount(pid) == threads && udpSockets(pid).size() == sockets;
    });
    const std::size_t threadsAfter = threadCount(pid);
    const std::size_t socketsAfter = udpSockets(pid).size();
    lumora::test::stopProcess(pid);
    ASSERT_TRUE(joinedFirst) << programLog();
    ASSERT_TRUE(answeredFirst) << programLog();
    ASSERT_TRUE(answeredAgain) << programLog();
    EXPECT_TRUE(released) << "threads " << threads << " -> " << threadsAfter << ", UDP sockets " << sockets << " -> "
                          << socketsAfter;
}

} // namespace
} // namespace test
} // namespace ravo2
