// Configuration transfer benchmark: the remote session reads a simulated
// gateway's whole configuration and writes it back, as the link document does,
// over an in-process test port (no bus delay). It counts the telegrams on the
// bus (every L_Data frame of the session and every frame of the gateway,
// transport acknowledgements included; local confirmations are not bus
// traffic), measures the time, and works out how long the same session takes
// on a KNX TP1 line at about 50 telegrams per second.
//
//   read   session start (validation reads, enter remote mode, bus monitor on),
//          then name, remaining ID-base cycles, ID base, every channel's
//          configuration, links, channel security and secure devices
//   write  every link slot, every secure channel's security data and every
//          secure device changed in the reference model; written, then the
//          device restart (restart telegram, fixed wait, remote mode and bus
//          monitor on again, secure devices read again)
//
// Gateways: the test support's standard gateway (4 channels, 2 secure
// devices) and a full one (32 channels of 4 link slots, every fourth channel
// secure, 16 secure devices).
//
// The same session also runs through knxd (the tool's tunnelling port and the
// simulated gateway as tunnel clients of knxd in a network namespace made
// here; needs root): the time per telegram of a real KNXnet/IP road, knxd's
// start-up outside the measured steps. Without namespaces that leg is skipped.
//
// The GUI thread: the link document's Write and the Base ID dialog's Set ID,
// driven through their buttons on an offscreen window against the simulated
// gateway, with the session's restart wait as in use (4 s), and the
// learn-mode display's Next, then Add while the page slides in, the
// gateway's answer to the learn command held 900 ms. A 1 ms timer on the GUI
// thread ticks meanwhile; the longest gap between two ticks is how long the
// window could not repaint or take a click at worst:
//   GUI stall during write: <N> ms
//   GUI stall during Base ID write: <N> ms
//   GUI stall during learn-mode commands: <N> ms
//
// Run: solvane_transfer_bench [repetitions]  (default 5; the median is shown)

#include "gateway/RemoteControl.h"
#include "SlidingStackedWidget.h"
#include "link/ConfigureBaseID.h"
#include "link/Display.h"
#include "link/LinkDialog.h"
#include "link/LinkDialogForm.h"
#include "link/SessionStepRunner.h"

#include "support/GatewaySimulator.h"
#include "support/KnxdServer.h"
#include "support/ModalDriver.h"
#include "support/NetworkNamespace.h"
#include "support/StallMeter.h"
#include "support/TestKnxPort.h"
#include "support/TestPortGateway.h"
#include "support/TunnelGateway.h"

#include "access/ip/tunneling/TunnelingPort.h"
#include "connector/Packet.h"
#include "lumora/access/connection/MultiAccessPortManager.h"
#include "widgets/KnxAddressSmallWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using ravo2::test::Bytes;
using ravo2::test::GatewayFault;
using ravo2::test::GatewaySimulator;
using ravo2::test::GatewayState;

constexpr double TP1_TELEGRAMS_PER_SECOND = 50.0;
// The session's restart wait on a real gateway; the benchmark shortens the
// wait itself and adds this figure to the TP1 estimate.
constexpr double RESTART_WAIT_S = 4.0;
constexpr int BENCH_RESTART_WAIT_MS = 20;
constexpr uint8_t L_DATA_REQ = 0x11;
constexpr uint8_t L_DATA_IND = 0x29;

struct Phase
{
    std::size_t telegrams = 0;
    double seconds = 0;
};

struct Run
{
    Phase read;
    Phase write;
};

GatewayState fullGateway()
{
    GatewayState state = GatewayState::standard();
    const auto pattern = state.channels;  // sensor, actuator with links, unused, secure control
    state.channels.clear();
    for (uint8_t i = 0; i < 32; ++i)
    {
        ravo2::test::SimulatedChannel channel = pattern[i % 2];  // sensor or actuator with links
        channel.title = "Channel " + std::to_string(i + 1);
        channel.links.assign(4, Bytes{0x01, 0x82, i, 0x10});
        if (i % 4 == 3)
        {
            channel.flags |= 0x02;  // secure
            channel.security = pattern[3].security;
        }
        state.channels.push_back(channel);
    }
    state.secureDevices.assign(16, state.secureDevices[0]);
    for (uint8_t k = 0; k < 16; ++k)
        state.secureDevices[k][3] = k;  // distinct EnOcean ids
    return state;
}

// Every link slot that the session writes (those of sensors and actuators
// with links), every secure channel's security data and every secure device
// of the reference model differs from the remote image.
void changeEverything(const DeviceModel::Ptr& reference)
{
    for (const auto& channel : reference->channels())
    {
        if (channel->isSecure())
            channel->setSecurity({Bytes(4, 0x11), Bytes(16, 0x22)});
        if (!channel->isSensor() && !channel->isActuatorWithLinks())
            continue;
        auto links = channel->links();
        for (std::size_t k = 0; k < links.size(); ++k)
            links[k] = {0x05, 0x80, static_cast<uint8_t>(k), 0x01};
        channel->setLinks(links);
    }
    for (std::size_t k = 0; k < reference->secureDeviceCount(); ++k)
    {
        auto device = std::make_shared<SecureDeviceData>(reference->secureDevice(k)->snapshot());
        device->key = Bytes(16, static_cast<uint8_t>(0x30 + k));
        reference->setSecureDevice(k, device);
    }
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The link document's read and write on a session bound to port; telegrams
// gives the number of bus frames so far.
Run runSession(const std::shared_ptr<lumora::access::KnxPort>& port, uint16_t gateway,
    const std::function<std::size_t()>& telegrams)
{
    RemoteControl remote(nullptr, 600000);
    remote.setRestartWait(BENCH_RESTART_WAIT_MS);
    remote.setIndividualAddress(gateway);
    remote.setServicePort(port);  // bound before the port delivers telegrams
    port->open();

    Run run;
    auto start = Clock::now();
    const std::size_t first = telegrams();
    remote.startSession();
    remote.readDeviceName(true);
    remote.readRemainingCycles(true);
    remote.readIdBase(false);
    remote.readChannelConfiguration(true);
    remote.readValues(true);
    run.read = {telegrams() - first, secondsSince(start)};

    auto reference = std::make_shared<DeviceModel>();
    reference->assign(remote.model(0));
    changeEverything(reference);
    remote.setModel(reference, 1);
    const std::size_t before = telegrams();
    start = Clock::now();
    remote.writeSecureDevices();
    remote.writeChannelLinks();
    remote.writeChannelSecurity();
    remote.restartDevice();
    run.write = {telegrams() - before, secondsSince(start) - BENCH_RESTART_WAIT_MS / 1000.0};
    if (remote.isModified())
        std::fprintf(stderr, "warning: the gateway does not hold the reference model after the write\n");
    remote.stopSession();
    remote.releaseServicePort();
    port->close();
    return run;
}

// Counts the L_Data.ind frames that port receives (local confirmations are no bus traffic).
class ReceivedTelegrams
{
public:
    explicit ReceivedTelegrams(lumora::connector::Connector& port) :
        _connection(port.getRxPacketSignal().connect([this](const lumora::connector::Packet::Ptr& packet) {
            const auto& bytes = packet->getBuffer();
            if (!bytes.empty() && bytes[0] == L_DATA_IND)
                ++_count;
        }))
    {
    }
    std::size_t count() const { return _count; }

private:
    std::atomic<std::size_t> _count{0};
    boost::signals2::scoped_connection _connection;
};

Run runInProcess(const GatewayState& state)
{
    auto port = std::make_shared<lumora::test::TestKnxPort>();
    ravo2::test::TestPortGateway placement(*port, std::make_shared<GatewaySimulator>(GatewaySimulator::DEFAULT_ADDRESS, state));
    placement.gateway().setRestartTime(std::chrono::milliseconds(BENCH_RESTART_WAIT_MS / 2));
    ReceivedTelegrams received(*port);
    auto sent = [&port] {
        const auto frames = port->sentFrames();
        return static_cast<std::size_t>(std::count_if(frames.begin(), frames.end(),
            [](const Bytes& frame) { return !frame.empty() && frame[0] == L_DATA_REQ; }));
    };
    return runSession(port, placement.gateway().address(), [&] { return sent() + received.count(); });
}

// The same session through knxd: a tunnelling port of the tool and the
// simulated gateway as tunnel clients of knxd in a namespace made here.
// The telegrams are those of the in-process run; only the time is taken.
std::vector<Run> runThroughKnxd(const GatewayState& state, int repetitions)
{
    lumora::test::NetworkNamespace ns;
    const auto inside = ns.enter();
    lumora::test::KnxdServer knxd(ns);
    ravo2::test::TunnelGateway gateway(knxd.serverAddress(), knxd.port(), state);
    gateway.gateway().setRestartTime(std::chrono::milliseconds(BENCH_RESTART_WAIT_MS / 2));
    std::vector<Run> runs;
    for (int i = 0; i < repetitions; ++i)
    {
        auto port = knxd.tunnelingPort();
        gateway.gateway().configure([&state](GatewayState& held) { held = state; });
        runs.push_back(runSession(port, gateway.address(), [] { return std::size_t(0); }));
    }
    return runs;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char* name, const GatewayState& state, int repetitions)
{
    std::vector<double> readTimes;
    std::vector<double> writeTimes;
    Run run;
    for (int i = 0; i < repetitions; ++i)
    {
        run = runInProcess(state);
        readTimes.push_back(run.read.seconds);
        writeTimes.push_back(run.write.seconds);
    }
    const double readTp1 = run.read.telegrams / TP1_TELEGRAMS_PER_SECOND;
    const double writeTp1 = run.write.telegrams / TP1_TELEGRAMS_PER_SECOND + RESTART_WAIT_S;
    std::printf("%s gateway (%zu channels, %zu secure devices)\n", name, state.channels.size(), state.secureDevices.size());
    std::printf("  read : %5zu telegrams  %8.1f ms in process  -> TP1 about %6.1f s\n", run.read.telegrams,
        median(readTimes) * 1000, readTp1);
    std::printf("  write: %5zu telegrams  %8.1f ms in process  -> TP1 about %6.1f s (restart wait %.0f s included)\n",
        run.write.telegrams, median(writeTimes) * 1000, writeTp1, RESTART_WAIT_S);
    std::printf("  read and write on TP1 about %.1f s; the telegrams take %.0f times as long on TP1 as in process\n",
        readTp1 + writeTp1,
        (run.read.telegrams + run.write.telegrams) / TP1_TELEGRAMS_PER_SECOND / (median(readTimes) + median(writeTimes)));

    try
    {
        std::vector<double> knxdRead;
        std::vector<double> knxdWrite;
        for (const Run& overKnxd : runThroughKnxd(state, repetitions))
        {
            knxdRead.push_back(overKnxd.read.seconds);
            knxdWrite.push_back(overKnxd.write.seconds);
        }
        const double perTelegramMs
            = (median(knxdRead) + median(knxdWrite)) * 1000 / (run.read.telegrams + run.write.telegrams);
        std::printf("  through knxd (KNXnet/IP tunnels in a namespace): read %.1f ms, write %.1f ms, %.2f ms per telegram"
                    " (TP1: %.0f ms)\n",
            median(knxdRead) * 1000, median(knxdWrite) * 1000, perTelegramMs, 1000 / TP1_TELEGRAMS_PER_SECOND);
    }
    catch (const std::exception& e)
    {
        std::printf("  through knxd: not run (%s)\n", e.what());
    }
}

// Runs the event loop until done holds; false after timeoutMs.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done())
    {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The longest GUI-thread stall while the link document writes the standard
// gateway, and while the Base ID dialog writes a new sub-ID, both through
// their buttons (the questions answered Yes), with the restart wait as in use.
void reportGuiStalls()
{
    auto port = std::make_shared<lumora::test::TestKnxPort>();
    ravo2::test::TestPortGateway placement(*port, std::make_shared<GatewaySimulator>());
    auto document = std::make_unique<LinkDialog>();
    document->resize(971, 476);
    document->show();
    document->form().address->setAddress(placement.gateway().address());
    document->remoteControl()->setServicePort(port);  // bound before the port delivers telegrams
    port->open();
    document->form().startSession->click();
    const auto settled = [&] { return !document->isStepRunning() && !document->progressDialog(); };
    const auto stepsEnded = [&] { return !SessionStepRunner::of(*document->remoteControl()).isRunning(); };
    if (!waitUntil(settled, 60000) || !document->remoteControl()->isRemoteMode())
    {
        std::printf("GUI stalls: not measured (the session did not start)\n");
        return;
    }
    changeEverything(document->remoteControl()->model(1));
    document->updateButtons();  // as the table's own edits do

    mek::test::StallMeter meter;
    {
        mek::test::ModalDriver driver;
        driver.thenPress(QMessageBox::Yes);
        meter.start();
        document->form().write->click();
        waitUntil(settled, 60000);
        const double stall = meter.stop();
        std::printf("GUI stall during write: %.0f ms\n", stall);
        if (document->remoteControl()->isModified() || !driver.seen().filter("Exception").isEmpty())
            std::fprintf(stderr, "warning: the write did not complete: %s\n",
                driver.seen().join("; ").toStdString().c_str());
    }
    {
        ConfigureBaseID dialog(document.get(), document->remoteControl());
        dialog.show();
        auto* subId = dialog.findChild<QLineEdit*>("lineEdit_3");
        subId->setText("4B");  // the standard gateway's is 00
        mek::test::ModalDriver driver;
        driver.thenPress(QMessageBox::Yes);
        meter.start();
        dialog.findChild<QPushButton*>("setID")->click();
        waitUntil(stepsEnded, 60000);
        const double stall = meter.stop();
        std::printf("GUI stall during Base ID write: %.0f ms\n", stall);
        if (placement.gateway().status().restarts != 2 || driver.answered() != 1
            || placement.gateway().state().idBase[2] != 0x4B)
            std::fprintf(stderr, "warning: the Base ID write did not complete: %s\n",
                driver.seen().join("; ").toStdString().c_str());
    }
    {
        // Next, then Add while the page slides in; the gateway holds its
        // answer to the learn command 900 ms, and the slide ends meanwhile.
        // Add needs a free slot on the first page: the write filled them all.
        placement.gateway().configure([](GatewayState& state) { state.channels[0].links.back() = Bytes(4, 0xFF); });
        RemoteControl* session = document->remoteControl().get();
        SessionStepRunner::of(*session).start(document.get(),
            [session] {
                session->readChannelLinks(0, true);
                return QVariant();
            },
            [](const QFuture<QVariant>&) {});
        waitUntil(stepsEnded, 10000);
        Display display(document.get(), document->remoteControl());
        display.show();
        waitUntil(stepsEnded, 10000);
        auto* pages = display.findChild<SlidingStackedWidget*>("stackedWidget");
        GatewayFault hold;
        hold.kind = GatewayFault::HOLD;
        hold.propertyId = RemoteControl::REMOTE_COMMAND_PROPERTY;
        hold.holdMs = 900;
        meter.start();
        display.findChild<QToolButton*>("buttonNext")->click();
        placement.gateway().injectFault(hold);
        display.findChild<QToolButton*>("buttonAdd")->click();
        waitUntil([&] { return stepsEnded() && !pages->isAnimating(); }, 10000);
        const double stall = meter.stop();
        std::printf("GUI stall during learn-mode commands: %.0f ms\n", stall);
        if (display.learnMode() != 1 || placement.gateway().status().selectedChannel != 1)
            std::fprintf(stderr, "warning: the learn-mode commands did not complete\n");
        display.reject();
        waitUntil([&] { return stepsEnded() && !display.isVisible(); }, 10000);
    }
    document->form().stopSession->click();
    waitUntil(settled, 10000);
    document->setAccessPort(-1);
    waitUntil(settled, 10000);
    document.reset();
    port->close();
}

} // namespace

int main(int argc, char** argv)
{
    // Nothing the benchmark sends may leave the machine: a network of its own
    // where the privilege allows (the knxd leg makes its namespaces inside it).
    std::string whyNot;
    if (!lumora::test::isolateProcessNetwork(&whyNot))
        std::printf("(runs in the host's network: %s; every peer is in process or in a namespace)\n", whyNot.c_str());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The link document's port manager reads and writes settings: a folder of the run's own.
    QTemporaryDir settingsDir;
    qputenv("XDG_CONFIG_HOME", settingsDir.path().toUtf8());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName("solvane_transfer_bench");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("Configuration transfer, median of %d runs; TP1 at %.0f telegrams/s\n", repetitions, TP1_TELEGRAMS_PER_SECOND);
    report("Standard", GatewayState::standard(), repetitions);
    report("Full", fullGateway(), repetitions);
    reportGuiStalls();
    mek::MultiAccessPortManager::instance()->shutdown();
    return 0;
}
