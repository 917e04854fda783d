#ifndef Lumora_Tests_Support_ScriptedRemoteDevice_INCLUDED
#define Lumora_Tests_Support_ScriptedRemoteDevice_INCLUDED

#include "support/ApciCodes.h"
#include "support/TestKnxPort.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace lumora {
namespace test {

/// A remote KNX device scripted on a TestKnxPort: it answers the telegrams
/// that the port sends to its individual address as a device's transport
/// and application layers would.
///
///   sent to the device                 answered with (L_Data.ind from the device)
///   T_Connect                          nothing (refuseConnect: T_Disconnect)
///   T_Data_Connected, sequence n       T_ACK n (ackMode Nak: T_NAK n; Ignore: nothing),
///                                      then the application answer, if any, as
///                                      T_Data_Connected with the device's own sequence
///   T_Data_Individual                  the application answer as T_Data_Individual
///   A_PropertyValue_Read obj/pid       A_PropertyValue_Response with the stored value
///                                      (count 0 when none is stored)
///   other APCI with an answer set      that answer
///
/// The answers go to the sender of the request (its source address). All
/// rules stay installed while the object lives; the port must outlive it.
class ScriptedRemoteDevice
{
public:
    enum class AckMode
    {
        Ack,
        Nak,
        Ignore
    };
    /// The application answer to a data telegram: APCI and data (without TPCI).
    using ApplicationAnswer = std::function<Bytes(const Bytes& requestTpdu)>;

    static constexpr uint16_t A_PROPERTY_VALUE_READ = apci::A_PROPERTY_VALUE_READ;
    static constexpr uint16_t A_PROPERTY_VALUE_RESPONSE = apci::A_PROPERTY_VALUE_RESPONSE;

    ScriptedRemoteDevice(TestKnxPort& port, uint16_t address);

    uint16_t getAddress() const { return _address; }
    void setAckMode(AckMode mode);
    void setRefuseConnect(bool refuse);
    /// The value of a property (object index, property id): one element at start index 1.
    void setProperty(uint8_t objectIndex, uint8_t propertyId, const Bytes& value);
    /// Answers requests with this APCI; the answer's first two bytes carry
    /// the response APCI (as apdu() builds them, TPCI bits ignored).
    void setAnswer(uint16_t requestApci, ApplicationAnswer answer);
    /// Number of T_Data_Connected telegrams the device received.
    int getConnectedDataCount() const;

private:
    struct State
    {
        std::mutex mutex;
        AckMode ackMode = AckMode::Ack;
        bool refuseConnect = false;
        uint8_t sequence = 0;
        int connectedData = 0;
        std::map<std::pair<uint8_t, uint8_t>, Bytes> properties;
        std::map<uint16_t, ApplicationAnswer> answers;
    };

    static std::vector<Bytes> onConnect(const std::shared_ptr<State>& state, uint16_t self, const Bytes& sent);
    static std::vector<Bytes> onConnectedData(const std::shared_ptr<State>& state, uint16_t self, const Bytes& sent);
    static std::vector<Bytes> onIndividualData(const std::shared_ptr<State>& state, uint16_t self, const Bytes& sent);
    static bool applicationAnswer(State& state, const Bytes& sent, Bytes& answer);

    TestKnxPort& _port;
    const uint16_t _address;
    std::shared_ptr<State> _state;
};

} // namespace test
} // namespace lumora

#endif
