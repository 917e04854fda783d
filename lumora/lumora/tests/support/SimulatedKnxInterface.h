#ifndef Lumora_Tests_Support_SimulatedKnxInterface_INCLUDED
#define Lumora_Tests_Support_SimulatedKnxInterface_INCLUDED

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace lumora {
namespace test {

/// The device inside a simulated KNX interface, at the level of EMI
/// messages: it answers what the host sends in the interface's current
/// protocol and keeps the data local device management reads and writes.
///
///   cEMI: L_Data.req -> L_Data.con; M_PropRead.req -> M_PropRead.con;
///         M_PropWrite.req -> stored, M_PropWrite.con; M_Reset.req -> M_Reset.ind
///   EMI1: L_Data.req -> L_Data.con (0x4E); PC_GetValue.req -> PC_GetValue.con
///         from memory; PC_SetValue.req -> memory written
///   EMI2: L_Data.req -> L_Data.con; T_Connect/T_Disconnect.req -> .con;
///         T_Data_Connected.req -> .con, then .ind with the answer of the
///         application service (memory, property value, device descriptor;
///         A_Restart answers with the reset indication 0xA0); load-state
///         control of object 1 (property 5) answers loading/loaded;
///         PEI_Identify.req -> PEI_Identify.con; PEI_Switch.req -> nothing
///
/// Properties are keyed by (object, property id): the object type for cEMI,
/// the object index for EMI2. A script set with setScript sees each frame
/// first and may answer it itself. Answers go to the sink on the thread that
/// delivered the host's frame. Any thread; one lock.
class SimulatedKnxInterface
{
public:
    using Bytes = std::vector<uint8_t>;
    using Sink = std::function<void(const Bytes& frame)>;
    /// True when the script handled the frame (its answers in out).
    using Script = std::function<bool(const Bytes& frame, std::vector<Bytes>& out)>;

    static constexpr unsigned EMI1 = 1;
    static constexpr unsigned EMI2 = 2;
    static constexpr unsigned CEMI = 4;

    SimulatedKnxInterface();

    void setProtocol(unsigned protocol);
    unsigned getProtocol() const;
    void setSink(Sink sink);
    /// Handles one frame from the host; the answers go to the sink.
    void receiveFromHost(const Bytes& frame);
    /// Handles one frame from the host and returns the answers instead.
    std::vector<Bytes> exchange(const Bytes& frame);

    void setMemory(uint16_t address, const Bytes& bytes);
    Bytes getMemory(uint16_t address, std::size_t length) const;
    /// PC_SetValue and A_Memory_Write at address change nothing.
    void ignoreWritesAt(uint16_t address);
    void setProperty(uint16_t object, uint8_t propertyId, const Bytes& value);
    /// Empty when absent.
    Bytes getProperty(uint16_t object, uint8_t propertyId) const;
    void removeProperty(uint16_t object, uint8_t propertyId);
    void setMaskVersion(uint16_t maskVersion);
    /// Confirmations of L_Data.req carry the error flag when false.
    void setConfirmOk(bool ok);
    /// Frames with this message code get no answer at all.
    void silence(uint8_t messageCode);
    /// Property and memory requests get negative answers (no elements, count 0).
    void setNegativeAnswers(bool on);
    void setScript(Script script);

    /// Every frame the host sent, in order.
    std::vector<Bytes> framesFromHost() const;
    /// The message codes of framesFromHost.
    std::vector<uint8_t> messageCodesFromHost() const;
    /// True once a frame with this code came from the host, false after timeoutMs.
    bool waitForMessageCode(uint8_t messageCode, int timeoutMs) const;
    void clearFrames();

private:
    std::vector<Bytes> answer(const Bytes& frame);
    std::vector<Bytes> answerCemi(const Bytes& frame);
    std::vector<Bytes> answerEmi1(const Bytes& frame);
    std::vector<Bytes> answerEmi2(const Bytes& frame);
    Bytes answerApdu(uint16_t apci, const Bytes& data);

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    unsigned _protocol{CEMI};
    Sink _sink;
    Script _script;
    std::map<uint16_t, uint8_t> _memory;
    std::set<uint16_t> _readOnly;
    std::map<std::pair<uint16_t, uint8_t>, Bytes> _properties;
    uint16_t _maskVersion{0x0705};
    uint8_t _loadState{1};
    bool _confirmOk{true};
    bool _negative{false};
    std::set<uint8_t> _silenced;
    std::vector<Bytes> _fromHost;
};

} // namespace test
} // namespace lumora

#endif
