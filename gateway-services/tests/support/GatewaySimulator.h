#ifndef Ravo2_Tests_Support_GatewaySimulator_INCLUDED
#define Ravo2_Tests_Support_GatewaySimulator_INCLUDED

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ravo2 {
namespace test {

using Bytes = std::vector<uint8_t>;

/// One channel of the simulated gateway.
struct SimulatedChannel
{
    uint8_t mode = 0;
    std::string title;  // up to 20 bytes: two title elements of 10
    uint8_t rorg = 0;
    uint8_t func = 0;
    uint8_t type = 0;
    uint8_t icon = 0;
    uint8_t flags = 0;
    std::vector<Bytes> links;  // one 4-byte id per slot, FF FF FF FF free
    Bytes security = Bytes(20, 0);  // key (16), rolling code (4)
};

/// What the simulated gateway holds: object 0 (device data) and object 6
/// (the remote configuration), in the form a test sets and checks.
struct GatewayState
{
    Bytes serialNumber;
    uint16_t manufacturer = 0;
    uint16_t version = 0;
    uint16_t downloadCounter = 0;
    uint16_t appId = 0;
    uint8_t appVersion = 0;
    uint8_t configMask = 0;
    uint8_t remainingCycles = 0;
    Bytes idBase;
    std::string name;  // up to 30 bytes
    std::vector<SimulatedChannel> channels;
    std::vector<Bytes> secureDevices;  // 25-byte records: id, SLF, RLC, key
    bool programmingMode = false;

    /// A security-capable gateway of the family with four channels: a
    /// sensor with two links and two free slots, an actuator with links, an
    /// unused channel and a secure control channel; two secure devices.
    static GatewayState standard();
    /// The state's application is one of the two security-capable ones.
    bool securityCapable() const;
};

/// The gateway's runtime state, as the remote commands leave it.
struct GatewayStatus
{
    enum Learn
    {
        LEARN_OFF = 0,
        LEARN_ADD = 1,
        LEARN_DELETE = 2
    };

    bool remoteMode = false;
    Learn learn = LEARN_OFF;
    bool busMonitor = false;
    int selectedChannel = 0;
    int restarts = 0;
};

/// One application request the gateway received, as logged.
struct GatewayRequest
{
    uint16_t from = 0;
    bool connected = false;
    bool silent = false;        // arrived while the gateway restarted
    uint16_t apci = 0;
    uint8_t objectIndex = 0;
    uint8_t propertyId = 0;
    uint8_t elements = 0;       // property services
    uint16_t startIndex = 0;    // property services
    Bytes data;                 // written or function data
};

/// A fault that the gateway injects into its answers to one property
/// (object index, property id), after answering `skip` such requests
/// normally: no answer at all, an answer whose data is sizeDelta bytes
/// longer (or shorter), a refusal (function property: return code 0;
/// property service: no elements), a function-property answer with
/// another return code, or the right answer held back (HOLD) until the test
/// lets it go (GatewaySimulator::releaseHeld) or holdMs have passed, so that
/// a test sees what its side does while it waits for the gateway.
struct GatewayFault
{
    enum Kind
    {
        NO_ANSWER,
        WRONG_SIZE,
        REFUSE,
        RETURN_CODE,
        HOLD
    };

    Kind kind = NO_ANSWER;
    uint8_t objectIndex = 6;
    uint8_t propertyId = 0;
    int times = 1;        // < 0: for ever
    int skip = 0;
    int sizeDelta = 1;
    uint8_t returnCode = 0;
    int holdMs = 500;     // HOLD: the longest hold
    /// Only requests whose data begins with these bytes (a function
    /// property's after object index and property id, a remote command's
    /// command byte first; a property service's after its element count and
    /// start index); empty: every request to the property.
    Bytes data;
};

/// A simulated gateway of the family, built from the KNX side only: the
/// telegrams it receives are cEMI L_Data frames addressed to it, its
/// answers are L_Data.ind frames to the sender. Placement-free: a placement
/// hands it every frame it sees (receive) and delivers the answers; frames
/// it sends on its own (bus-monitor reports, learn responses) go to the
/// sender function.
///
///   transport   T_Connect / T_Disconnect; numbered data acknowledged (T_ACK)
///               and answered as numbered data; connectionless data answered
///               connectionless; numbered data without connection: T_Disconnect
///   property    A_PropertyValue_Read/Write of objects 0 and 6 (writes echoed
///               exactly: ID base while write cycles remain, links (a free
///               slot beyond the channel's slots taken, changes nothing), prog mode);
///               start index 0 answers the element count
///   function    A_FunctionPropertyCommand / _State_Read on 155 (remote
///               commands, watchdog), 156 (secure devices), 157 (channel
///               security); return code 1 success, 0 refusal
///   restart     A_Restart: silent for the restart time, then as after boot
///   broadcast   A_IndividualAddress_Read answered (and logged) in programming mode
///
/// A held answer (GatewayFault::HOLD) is not returned by receive: a thread
/// of the simulator sends it (with the acknowledgement of connected data)
/// through the sender once released, so the placement's sending thread goes
/// on meanwhile. One answer is held at a time; the destructor drops a held
/// answer and joins that thread.
///
/// Thread-safe: one lock; the sender is called without it.
class GatewaySimulator
{
public:
    using Sender = std::function<void(const Bytes& frame)>;
    using Clock = std::chrono::steady_clock;

    static constexpr uint16_t DEFAULT_ADDRESS = 0x1105;

    explicit GatewaySimulator(uint16_t address = DEFAULT_ADDRESS, GatewayState state = GatewayState::standard());
    ~GatewaySimulator();
    GatewaySimulator(const GatewaySimulator&) = delete;
    GatewaySimulator& operator=(const GatewaySimulator&) = delete;

    uint16_t address() const { return _address; }
    /// The gateway answers at this individual address from now on (its
    /// placement got another one); state and status stay.
    void setAddress(uint16_t address) { _address = address; }

    /// Frames the gateway sends on its own go here (none until set).
    void setSender(Sender sender);
    /// How long the gateway stays silent after A_Restart (default 500 ms).
    void setRestartTime(std::chrono::milliseconds time);
    /// Remote mode ends when no keep-alive came for this long (default 30 s).
    void setWatchdog(std::chrono::milliseconds time);
    /// Moves the gateway's clock forward by time, at once: the watchdog and
    /// the silence after a restart run out without a test waiting for them.
    void advanceClock(std::chrono::milliseconds time);

    /// Handles one frame (L_Data.req or .ind); the answers, in order.
    std::vector<Bytes> receive(const Bytes& frame);

    GatewayState state() const;
    /// Changes the held state under the gateway's lock.
    void configure(const std::function<void(GatewayState&)>& change);
    GatewayStatus status() const;

    void injectFault(const GatewayFault& fault);
    void clearFaults();
    /// True while an answer is held back (GatewayFault::HOLD).
    bool holding() const;
    /// Sends the held answer now (nothing when none is held).
    void releaseHeld();
    std::vector<GatewayRequest> requests() const;
    void clearRequests();
    /// True once at least count requests were logged; false after timeoutMs.
    bool waitForRequests(std::size_t count, long timeoutMs) const;
    /// The (command, parameter) pairs of the remote commands received, in order.
    std::vector<std::pair<uint8_t, uint8_t>> remoteCommands() const;

    /// An EnOcean device tries to teach in (learn add: takes the first free
    /// slot of the selected channel) or out (learn delete: frees its slot);
    /// the gateway leaves learn mode and sends a positive or negative
    /// response to whoever started learn mode. False (nothing sent) outside
    /// learn mode.
    bool teachIn(const Bytes& enoId);
    /// Sends a bus-monitor record (record type and the 10 field bytes 4-13)
    /// to whoever switched the bus monitor on; false while it is off.
    bool report(uint8_t recordType, const Bytes& fields);

    /// The 14 bytes of a report message.
    static Bytes reportMessage(uint8_t messageType, uint8_t recordType, const Bytes& fields);

private:
    struct Transport
    {
        bool connected = false;
        uint16_t peer = 0;
        uint8_t expected = 0;
        uint8_t next = 0;
    };
    struct Answer
    {
        bool present = false;
        uint16_t apci = 0;
        Bytes data;
        std::chrono::milliseconds hold{0};  // HOLD: the longest hold
    };

    Answer application(uint16_t from, const Bytes& tpdu, bool connected);
    Answer propertyRead(const GatewayRequest& request);
    Answer propertyWrite(const GatewayRequest& request);
    Answer functionProperty(const GatewayRequest& request, bool command);
    uint8_t remoteCommand(uint16_t from, const Bytes& data, Bytes& result);
    uint8_t secureDevices(const Bytes& data, bool command, Bytes& result);
    uint8_t channelSecurity(const Bytes& data, bool command, Bytes& result);
    bool elements(uint8_t objectIndex, uint8_t propertyId, std::vector<Bytes>& out) const;
    bool takeFault(const GatewayRequest& request, GatewayFault& fault);
    void restart();
    void checkWatchdog();
    bool silent() const;
    /// The gateway's clock: the steady clock plus what advanceClock added.
    Clock::time_point now() const;
    void leaveRemoteMode();
    Bytes unsolicited(uint16_t to, const Bytes& message) const;
    void send(const std::vector<Bytes>& frames);
    /// Under the lock: replies go out from the releaser thread later.
    void holdBack(std::vector<Bytes> replies, std::chrono::milliseconds bound);

    std::atomic<uint16_t> _address;
    void log(const GatewayRequest& request);

    mutable std::mutex _mutex;
    mutable std::condition_variable _logged;
    GatewayState _state;
    GatewayStatus _status;
    Transport _transport;
    std::vector<GatewayFault> _faults;
    std::vector<GatewayRequest> _requests;
    uint16_t _monitorPeer = 0;
    uint16_t _learnPeer = 0;
    Clock::time_point _silentUntil;
    Clock::time_point _watchdogDeadline;
    std::chrono::milliseconds _restartTime{500};
    std::chrono::milliseconds _watchdog{30000};
    Clock::duration _clockOffset{0};
    Sender _sender;
    std::vector<Bytes> _held;
    bool _holding = false;
    bool _releaseHeld = false;
    bool _closing = false;
    std::condition_variable _holdChanged;
    std::thread _releaser;
};

} // namespace test
} // namespace ravo2

#endif
