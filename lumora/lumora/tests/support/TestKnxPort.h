#ifndef Lumora_Tests_Support_TestKnxPort_INCLUDED
#define Lumora_Tests_Support_TestKnxPort_INCLUDED

#include "access/core/KnxPort.h"
#include "support/CemiInterfaceObjects.h"
#include "support/CemiTelegrams.h"
#include "support/Eventually.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lumora {
namespace test {

/// A KNX port over a simulated cEMI interface, for port, stack, kernel and
/// service tests.
///
/// txImpl records the cEMI bytes of every sent packet and answers from a
/// small script: each L_Data.req gets an L_Data.con (unless switched off;
/// negative on request), then every rule whose matcher accepts the sent
/// frame adds its answers (indications from a scripted remote device), then
/// the interface objects answer M_PropRead.req, M_PropWrite.req and
/// M_Reset.req. Answers and inject() go through notifyRx on the port's own
/// injector thread, in order, like a real port's receive thread; never on
/// the sender's thread. With setWaitConfirm(true) txImpl waits for the
/// confirmation as a real port does (KnxPort::waitConfirm).
///
/// Opening runs the KNX port's open tail (negotiation over the simulated
/// interface). Waits are bounded: waitForSent and waitUntilDelivered return
/// false after their timeout. The port needs no open; "port.type" is
/// "test.knx", "knx.individual_address" 0x11FF until a test sets another.
class TestKnxPort : public access::KnxPort
{
public:
    using Ptr = std::shared_ptr<TestKnxPort>;
    /// Answers to one sent frame (each a cEMI frame to deliver).
    using Responder = std::function<std::vector<Bytes>(const Bytes& sent)>;

    static constexpr uint16_t DEFAULT_INDIVIDUAL_ADDRESS = 0x11FF;

    TestKnxPort();
    /// Stops the injector thread (pending answers are dropped).
    ~TestKnxPort() override;

    /// Answer every L_Data.req with its L_Data.con (default true).
    void setAutoConfirm(bool on);
    /// Adds a rule; times < 0: for ever, else that many matches.
    void addRule(Matcher match, Responder answer, int times = -1);
    void clearRules();
    /// The next sends throw this Poco::IOException text instead of sending
    /// (empty text: sending works again).
    void failSends(const std::string& text);
    /// L_Data.con with the confirm (error) flag set (default false).
    void setNegativeConfirm(bool on);
    /// txImpl waits for the confirmation through waitConfirm (default false).
    void setWaitConfirm(bool on);
    /// Protocols the interface offers (default cEMI only) and the protocol
    /// it reports as active from now on (before: the one written last).
    void setSupportedProtocols(uint32_t protocols);
    void setReportedProtocol(uint32_t protocol);
    /// The simulated interface's objects; change them only while no
    /// request is under way.
    CemiInterfaceObjects& interfaceObjects() { return _interface; }
    /// One property of the interface, read or set under the port's lock
    /// (safe while requests are under way).
    Bytes interfaceProperty(uint16_t objectType, uint8_t propertyId) const;
    void setInterfaceProperty(uint16_t objectType, uint8_t propertyId, uint8_t elementSize, const Bytes& elements);
    /// Number of times readSupportedProtocolsImpl ran.
    unsigned supportedProtocolReads() const;

    /// Holds one read of a property on the reading thread: reached opens
    /// when the read got there, the read goes on once release opens (or its
    /// wait timed out). The hold outlives the port, so a read held while the
    /// port is destroyed ends safely.
    struct PropertyReadHold
    {
        Gate reached;
        Gate release;
    };
    /// Holds the next read of key made through getPropertyOrDefault.
    std::shared_ptr<PropertyReadHold> holdNextRead(const std::string& key);

    /// Delivers frame through notifyRx on the injector thread.
    void inject(const Bytes& frame);
    /// A copy of everything sent so far, in order.
    std::vector<Bytes> sentFrames() const;
    /// True once at least count frames were sent, false after timeoutMs.
    bool waitForSent(std::size_t count, long timeoutMs) const;
    /// True once every queued answer was delivered, false after timeoutMs.
    bool waitUntilDelivered(long timeoutMs) const;

protected:
    void txImpl(connector::Packet::Ptr packet) override;
    void openImpl() override;
    uint32_t readSupportedProtocolsImpl() override;
    void writeProtocolImpl(uint32_t protocol) override;
    uint32_t readProtocolImpl() override;
    uint32_t readSupportedLayersImpl() override;
    void closeImpl() override;
    bool isOpenImpl() override;
    Poco::Dynamic::Var findProperty(const std::string& key, const Poco::Dynamic::Var& defaultValue) const override;

private:
    struct Rule
    {
        Matcher match;
        Responder answer;
        int remaining;
    };

    void injectorLoop();
    void enqueue(const Bytes& frame);
    void transmit(const connector::Packet::Ptr& packet);

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::vector<Bytes> _sent;
    std::vector<Rule> _rules;
    std::deque<Bytes> _pending;
    bool _delivering = false;
    bool _autoConfirm = true;
    bool _stop = false;
    bool _open = false;
    bool _negativeConfirm = false;
    bool _waitConfirm = false;
    uint32_t _supportedProtocols = 4;
    uint32_t _activeProtocol = 0;
    uint32_t _reportedProtocol = 0;
    bool _protocolReported = false;
    unsigned _supportedProtocolReads = 0;
    CemiInterfaceObjects _interface;
    std::string _sendFailure;
    // Its own lock: reads come under the property collection's lock.
    mutable std::mutex _holdMutex;
    mutable std::string _heldKey;
    mutable std::shared_ptr<PropertyReadHold> _hold;
    std::thread _injector;
};

} // namespace test
} // namespace lumora

#endif
