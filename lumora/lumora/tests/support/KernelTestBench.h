#ifndef Lumora_Tests_Support_KernelTestBench_INCLUDED
#define Lumora_Tests_Support_KernelTestBench_INCLUDED

#include "access/core/KnxPacket.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "kernel/core/KernelManager.h"
#include "support/CemiTelegrams.h"
#include "support/TestKnxPort.h"

#include <functional>
#include <memory>

namespace lumora {
namespace test {

/// A kernel (KernelManager) built on a TestKnxPort, with the telegrams and
/// bounded waits that kernel tests use. Construction builds the layers with
/// the given transport timeouts; start starts the kernel; the destructor
/// stops it before the port goes. A scoped receive queue on the kernel
/// (upward) collects everything the kernel delivers from construction on.
class KernelTestBench
{
public:
    static constexpr uint16_t DEVICE = 0x1101;
    static constexpr long WAIT_MS = 5000;

    explicit KernelTestBench(const kernel::TransportTimeouts& timeouts, bool withTransportLayer = true);
    ~KernelTestBench();

    void start();

    TestKnxPort& port() { return *_port; }
    const TestKnxPort::Ptr& portPtr() const { return _port; }
    kernel::KernelManager& kernel() { return *_kernel; }
    connector::ScopedQueueConnectorRxQueue& delivered() { return *_delivered; }

    /// The queue connector send of the kernel (no confirmation wait).
    void sendRaw(const Bytes& frame);

    /// L_Data.req T_Connect, T_Disconnect, or T_Data_Connected with an
    /// A_PropertyValue_Read (sequence 0; the transport layer numbers it).
    static Bytes connectRequest(uint16_t to);
    static Bytes disconnectRequest(uint16_t to);
    static Bytes dataRequest(uint16_t to);
    /// An L_Data.ind from a partner with the given TPCI octet (and APDU for data).
    static Bytes partnerTelegram(uint16_t from, uint8_t tpci, bool data);

    /// The frames sent to the port that match, in order.
    std::vector<Bytes> sentMatching(const Matcher& match) const;
    /// Polls the sent frames until count of them match; false after timeoutMs.
    bool waitForSentMatching(const Matcher& match, std::size_t count, long timeoutMs = WAIT_MS) const;
    /// The next delivered telegram that matches; empty after timeoutMs.
    Bytes nextDelivered(const Matcher& match, long timeoutMs = WAIT_MS);

private:
    TestKnxPort::Ptr _port;
    std::unique_ptr<kernel::KernelManager> _kernel;
    std::unique_ptr<connector::ScopedQueueConnectorRxQueue> _delivered;
};

/// Matchers over the TPCI octet of a frame's control telegram (whole octet
/// compared, sequence number included) and over the message code.
Matcher tpciIs(uint8_t tpci);

} // namespace test
} // namespace lumora

#endif
