/*
 * Takes EMI frames as a host sends them and builds a KNX interface's replies from a small store of
 * memory, properties and switches. Each frame goes through exchange, which records it, offers it
 * to the script and, if the script declines and the code is not silenced, has the handler of the
 * current protocol answer it. receiveFromHost does the same and delivers the answers to the sink.
 * One non-recursive mutex guards the state. It is released while script and sink run but held
 * throughout the answer functions, so these must not call the public methods.
 */
#include "support/SimulatedKnxInterface.h"

#include <chrono>

namespace lumora {
namespace test {

namespace {

using Bytes = SimulatedKnxInterface::Bytes;

// cEMI message codes
const uint8_t L_DATA_REQ = 0x11;
const uint8_t L_DATA_CON = 0x2E;
const uint8_t M_PROP_READ_REQ = 0xFC;
const uint8_t M_PROP_READ_CON = 0xFB;
const uint8_t M_PROP_WRITE_REQ = 0xF6;
const uint8_t M_PROP_WRITE_CON = 0xF5;
const uint8_t M_RESET_REQ = 0xF1;
const uint8_t M_RESET_IND = 0xF0;
// EMI1
const uint8_t EMI1_L_DATA_CON = 0x4E;
const uint8_t PC_GET_VALUE_REQ = 0x4C;
const uint8_t PC_GET_VALUE_CON = 0x4B;
const uint8_t PC_SET_VALUE_REQ = 0x46;
// EMI2
const uint8_t T_DATA_CONNECTED_REQ = 0x41;
const uint8_t T_DATA_CONNECTED_IND = 0x89;
const uint8_t T_DATA_CONNECTED_CON = 0x8E;
const uint8_t T_CONNECT_REQ = 0x43;
const uint8_t T_CONNECT_CON = 0x86;
const uint8_t T_DISCONNECT_REQ = 0x44;
const uint8_t T_DISCONNECT_CON = 0x88;
const uint8_t PEI_IDENTIFY_REQ = 0xA7;
const uint8_t PEI_IDENTIFY_CON = 0xA8;
const uint8_t EMI2_RESET_IND = 0xA0;

// application services (10-bit APCI; the 4-bit ones carry 6 data bits)
const uint16_t A_MEMORY_READ = 0x200;
const uint16_t A_MEMORY_RESPONSE = 0x240;
const uint16_t A_MEMORY_WRITE = 0x280;
const uint16_t A_DEVICE_DESCRIPTOR_READ = 0x300;
const uint16_t A_DEVICE_DESCRIPTOR_RESPONSE = 0x340;
const uint16_t A_RESTART = 0x380;
const uint16_t A_PROPERTY_VALUE_READ = 0x3D5;
const uint16_t A_PROPERTY_VALUE_RESPONSE = 0x3D6;
const uint16_t A_PROPERTY_VALUE_WRITE = 0x3D7;

// A property id; answerApdu treats writes to it as load events on object 1 only.
const uint8_t LOAD_STATE_CONTROL = 5;
// Individual address 1.1.255: area and line share the high byte 0x11, the device is the low byte
// 0xFF. It is sent high byte first, as the source of indications and in the PEI_Identify answer.
const uint16_t INTERFACE_ADDRESS = 0x11FF;

// Works on a copy, so the request stays as it was and everything behind the code is echoed. The
// frame must not be empty; exchange returns before the handlers run if it is.
Bytes withCode(Bytes frame, uint8_t code)
{
    frame[0] = code;
    return frame;
}

/// An EMI2 T_Data_Connected.ind from the interface carrying apci and data.
Bytes dataConnectedInd(uint16_t apci, const Bytes& data)
{
    // The length nibble counts the APCI low byte plus the data: 4 data bytes give 0x65, and 14 are
    // the most it can express. For apci 0x3D6 the last two header bytes are 0x43 and 0xD6.
    Bytes frame{T_DATA_CONNECTED_IND, 0xB0, static_cast<uint8_t>(INTERFACE_ADDRESS >> 8),
                static_cast<uint8_t>(INTERFACE_ADDRESS), 0x00, 0x00,
                static_cast<uint8_t>(0x60 | ((1 + data.size()) & 0x0F)), // hop count 6, 4 bits length
                static_cast<uint8_t>(0x40 | ((apci >> 8) & 0x03)),       // TPCI numbered data, APCI high bits
                static_cast<uint8_t>(apci)};
    frame.insert(frame.end(), data.begin(), data.end());
    return frame;
}

} // namespace

SimulatedKnxInterface::SimulatedKnxInterface() = default;

// Changes only how later frames are read; memory, properties and load state carry over from one
// protocol to the next.
void SimulatedKnxInterface::setProtocol(unsigned protocol)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _protocol = protocol;
}

unsigned SimulatedKnxInterface::getProtocol() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _protocol;
}

void SimulatedKnxInterface::setSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _sink = std::move(sink);
}

// The sink is copied under the lock and called without it, so it may call back into this object,
// even with the next frame. Without a sink the answers are discarded, but the frame still takes
// effect.
void SimulatedKnxInterface::receiveFromHost(const Bytes& frame)
{
    const std::vector<Bytes> answers = exchange(frame);
    Sink sink;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        sink = _sink;
    }
    if (sink)
    {
        for (const Bytes& a : answers)
            sink(a);
    }
}

std::vector<Bytes> SimulatedKnxInterface::exchange(const Bytes& frame)
{
    std::vector<Bytes> answers;
    Script script;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Recorded before it is handled, so empty, silenced and scripted frames show up too. It
        // also means waitForMessageCode can return before the answer has been built.
        _fromHost.push_back(frame);
        _changed.notify_all();
        // The script runs on a copy outside the lock, so it can call setMemory, setProperty and
        // the like on this object.
        script = _script;
    }
    if (frame.empty())
        return answers;
    if (!script || !script(frame, answers))
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Silencing covers the built-in answers only: a script that returns true still answers a
        // silenced code. A silenced request also has no effect on memory or properties, as its
        // handler is not run.
        if (_silenced.count(frame[0]) == 0)
            answers = answer(frame);
    }
    return answers;
}

std::vector<Bytes> SimulatedKnxInterface::answer(const Bytes& frame)
{
    switch (_protocol)
    {
    case EMI1:
        return answerEmi1(frame);
    case EMI2:
        return answerEmi2(frame);
    case CEMI:
        return answerCemi(frame);
    // A protocol value other than the three constants, such as a combination of them, gets no
    // answers.
    default:
        return {};
    }
}

std::vector<Bytes> SimulatedKnxInterface::answerCemi(const Bytes& frame)
{
    switch (frame[0])
    {
    case L_DATA_REQ:
    {
        Bytes con = withCode(frame, L_DATA_CON);
        // With no additional information the control field is at index 2, with 4 bytes of it at
        // index 6. Its bit 0 is the error flag: 0xBC stays 0xBC on success and becomes 0xBD when
        // _confirmOk is false.
        const std::size_t ctrl1 = 2 + frame[1]; // behind the additional information
        if (ctrl1 < con.size())
            con[ctrl1] = static_cast<uint8_t>(_confirmOk ? (con[ctrl1] & ~0x01) : (con[ctrl1] | 0x01));
        return {con};
    }
    case M_PROP_READ_REQ:
    case M_PROP_WRITE_REQ:
    {
        // The header takes 7 bytes: code, object type (2), object instance, property id, then
        // element count and start index (2). The instance is not part of the key, so the instances
        // of one object type share their values.
        if (frame.size() < 7)
            return {};
        const uint16_t object = static_cast<uint16_t>((frame[1] << 8) | frame[2]);
        const auto key = std::make_pair(object, frame[4]);
        Bytes con(frame.begin(), frame.begin() + 7);
        con[0] = frame[0] == M_PROP_READ_REQ ? M_PROP_READ_CON : M_PROP_WRITE_CON;
        const bool known = _properties.count(key) != 0;
        // Only a read needs the property to exist; a write to an unknown one creates it. Negative
        // mode refuses both before anything is stored.
        if (_negative || (frame[0] == M_PROP_READ_REQ && !known))
        {
            // The count is the high nibble, so 0x10 becomes 0x00, while the start index bits in
            // the low nibble stay.
            con[5] &= 0x0F; // no elements
            con.push_back(0x07); // error code: void DP
            return {con};
        }
        // A read returns the whole stored value: count and start index are echoed from the request
        // but do not select elements. The confirmation of a write is the bare header.
        if (frame[0] == M_PROP_READ_REQ)
        {
            const Bytes& value = _properties[key];
            con.insert(con.end(), value.begin(), value.end());
        }
        else
            _properties[key] = Bytes(frame.begin() + 7, frame.end());
        return {con};
    }
    case M_RESET_REQ:
        return {Bytes{M_RESET_IND}};
    default:
        return {};
    }
}

std::vector<Bytes> SimulatedKnxInterface::answerEmi1(const Bytes& frame)
{
    switch (frame[0])
    {
    case L_DATA_REQ:
    {
        // There is no additional information in EMI1, so the control field is always at index 1.
        Bytes con = withCode(frame, EMI1_L_DATA_CON);
        if (con.size() > 1)
            con[1] = static_cast<uint8_t>(_confirmOk ? (con[1] & ~0x01) : (con[1] | 0x01));
        return {con};
    }
    case PC_GET_VALUE_REQ:
    {
        if (frame.size() < 4)
            return {};
        const uint16_t address = static_cast<uint16_t>((frame[2] << 8) | frame[3]);
        Bytes con{PC_GET_VALUE_CON, frame[1], frame[2], frame[3]};
        // The cast wraps the address, so a read reaching 0xFFFF goes on at 0x0000. An address
        // never written reads as 0.
        for (uint16_t i = 0; i < frame[1]; ++i)
            con.push_back(_memory[static_cast<uint16_t>(address + i)]);
        return {con};
    }
    case PC_SET_VALUE_REQ:
    {
        if (frame.size() < 4)
            return {};
        const uint16_t address = static_cast<uint16_t>((frame[2] << 8) | frame[3]);
        // Ends at the announced count or the end of the frame, whichever comes first: count 2 at
        // 0x010D with bytes AA BB CC writes 0x010D and 0x010E and ignores CC.
        for (std::size_t i = 4; i < frame.size() && i - 4 < frame[1]; ++i)
        {
            const uint16_t at = static_cast<uint16_t>(address + i - 4);
            // Protection is per byte, so the neighbours are still written. As the request gets no
            // reply, the host can notice a refused byte only by reading it back.
            if (_readOnly.count(at) == 0)
                _memory[at] = frame[i];
        }
        return {};
    }
    default:
        return {};
    }
}

std::vector<Bytes> SimulatedKnxInterface::answerEmi2(const Bytes& frame)
{
    switch (frame[0])
    {
    case L_DATA_REQ:
    {
        // Same confirmation code as cEMI, but with the control field at index 1 as in EMI1.
        Bytes con = withCode(frame, L_DATA_CON);
        if (con.size() > 1)
            con[1] = static_cast<uint8_t>(_confirmOk ? (con[1] & ~0x01) : (con[1] | 0x01));
        return {con};
    }
    case T_CONNECT_REQ:
        return {withCode(frame, T_CONNECT_CON)};
    case T_DISCONNECT_REQ:
        return {withCode(frame, T_DISCONNECT_CON)};
    case PEI_IDENTIFY_REQ:
        return {Bytes{PEI_IDENTIFY_CON, static_cast<uint8_t>(INTERFACE_ADDRESS >> 8),
                      static_cast<uint8_t>(INTERFACE_ADDRESS), 0x00, 0xC5, 0x00, 0x00, 0x12, 0xAB}};
    case T_DATA_CONNECTED_REQ:
    {
        if (frame.size() < 9)
            return {};
        // The low 2 bits of byte 7 are the top of the APCI and byte 8 is the rest: 0x43 0xD5 gives
        // 0x3D5.
        const uint16_t apci = static_cast<uint16_t>(((frame[7] & 0x03) << 8) | frame[8]);
        const Bytes data(frame.begin() + 9, frame.end());
        std::vector<Bytes> answers{withCode(frame, T_DATA_CONNECTED_CON)};
        // The mask drops the low 6 bits, so 0x380 to 0x3BF all count as a restart. The stored data
        // is left as it is.
        if ((apci & 0x3C0) == A_RESTART)
        {
            answers.push_back(Bytes{EMI2_RESET_IND});
            return answers;
        }
        // A service without a response, such as a memory write, leaves the host with the
        // confirmation alone.
        Bytes response = answerApdu(apci, data);
        if (!response.empty())
        {
            const uint16_t responseApci = static_cast<uint16_t>((response[0] << 8) | response[1]);
            answers.push_back(dataConnectedInd(responseApci, Bytes(response.begin() + 2, response.end())));
        }
        return answers;
    }
    default:
        return {};
    }
}

/// The response APDU (2 bytes APCI, then data) to an application service; empty for none.
Bytes SimulatedKnxInterface::answerApdu(uint16_t apci, const Bytes& data)
{
    auto apdu = [](uint16_t responseApci, const Bytes& body) {
        Bytes out{static_cast<uint8_t>(responseApci >> 8), static_cast<uint8_t>(responseApci)};
        out.insert(out.end(), body.begin(), body.end());
        return out;
    };
    // Services from 0x3C0 up use all 10 bits; below that the low 6 bits are data and are masked
    // off. So 0x203 becomes A_MEMORY_READ with shortData 3, while 0x3D5 stays whole.
    const uint16_t service = (apci & 0x3C0) == 0x3C0 ? apci : static_cast<uint16_t>(apci & 0x3C0);
    const uint8_t shortData = apci & 0x3F; // 6 bits
    switch (service)
    {
    case A_MEMORY_READ:
    {
        if (data.size() < 2)
            return {};
        const uint16_t address = static_cast<uint16_t>((data[0] << 8) | data[1]);
        // Negative mode answers with count 0 and just the address. Otherwise a read of 3 bytes is
        // answered with APCI 0x243, the address and the 3 bytes.
        const uint8_t count = _negative ? 0 : shortData;
        Bytes body{data[0], data[1]};
        for (uint16_t i = 0; i < count; ++i)
            body.push_back(_memory[static_cast<uint16_t>(address + i)]);
        return apdu(static_cast<uint16_t>(A_MEMORY_RESPONSE | count), body);
    }
    case A_MEMORY_WRITE:
    {
        if (data.size() < 2)
            return {};
        const uint16_t address = static_cast<uint16_t>((data[0] << 8) | data[1]);
        // The number of bytes written follows from the data itself, not from the count in the low
        // bits of the APCI.
        for (std::size_t i = 2; i < data.size(); ++i)
        {
            const uint16_t at = static_cast<uint16_t>(address + i - 2);
            if (_readOnly.count(at) == 0)
                _memory[at] = data[i];
        }
        return {};
    }
    case A_DEVICE_DESCRIPTOR_READ:
        // The requested descriptor type is echoed in the low 6 bits. The mask version follows high
        // byte first, so the default goes out as 07 05.
        return apdu(static_cast<uint16_t>(A_DEVICE_DESCRIPTOR_RESPONSE | shortData),
                    {static_cast<uint8_t>(_maskVersion >> 8), static_cast<uint8_t>(_maskVersion)});
    case A_PROPERTY_VALUE_READ:
    case A_PROPERTY_VALUE_WRITE:
    {
        if (data.size() < 4)
            return {};
        // The first 4 bytes (object index, property id, element count with start index) are echoed
        // in each of the responses below.
        Bytes body(data.begin(), data.begin() + 4);
        const auto key = std::make_pair(static_cast<uint16_t>(data[0]), data[1]);
        if (service == A_PROPERTY_VALUE_WRITE && !_negative)
        {
            // A load event changes _loadState instead of the property map and is answered with the
            // resulting state. Events other than 1 and 2 leave the state alone.
            if (data[0] == 1 && data[1] == LOAD_STATE_CONTROL && data.size() > 4)
            {
                // load event 1 (start loading) -> state 2 (loading), 2 (load completed) -> 1 (loaded)
                _loadState = data[4] == 1 ? 2 : (data[4] == 2 ? 1 : _loadState);
                body.push_back(_loadState);
                return apdu(A_PROPERTY_VALUE_RESPONSE, body);
            }
            // Execution goes on into the read path below, so the response to a write carries the
            // value just stored.
            _properties[key] = Bytes(data.begin() + 4, data.end());
        }
        if (_negative || _properties.count(key) == 0)
        {
            body[2] &= 0x0F; // no elements, no data
            return apdu(A_PROPERTY_VALUE_RESPONSE, body);
        }
        const Bytes& value = _properties[key];
        body.insert(body.end(), value.begin(), value.end());
        return apdu(A_PROPERTY_VALUE_RESPONSE, body);
    }
    default:
        return {};
    }
}

// Does not look at _readOnly, so a test can preset an address that the host cannot change.
// Addresses wrap at 16 bits as they do for host requests.
void SimulatedKnxInterface::setMemory(uint16_t address, const Bytes& bytes)
{
    std::lock_guard<std::mutex> lock(_mutex);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        _memory[static_cast<uint16_t>(address + i)] = bytes[i];
}

Bytes SimulatedKnxInterface::getMemory(uint16_t address, std::size_t length) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    Bytes bytes;
    for (std::size_t i = 0; i < length; ++i)
    {
        // find keeps the map unchanged, as a const method must; a missing address gives 0, just as
        // the host would read it.
        auto it = _memory.find(static_cast<uint16_t>(address + i));
        bytes.push_back(it == _memory.end() ? 0 : it->second);
    }
    return bytes;
}

void SimulatedKnxInterface::ignoreWritesAt(uint16_t address)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _readOnly.insert(address);
}

// One map serves both protocols, so cEMI object type 1 and EMI2 object index 1 meet in the same
// entry when the property id is equal.
void SimulatedKnxInterface::setProperty(uint16_t object, uint8_t propertyId, const Bytes& value)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _properties[std::make_pair(object, propertyId)] = value;
}

Bytes SimulatedKnxInterface::getProperty(uint16_t object, uint8_t propertyId) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _properties.find(std::make_pair(object, propertyId));
    // A property stored with an empty value looks the same as an absent one here, although a host
    // read treats it as known.
    return it == _properties.end() ? Bytes() : it->second;
}

void SimulatedKnxInterface::removeProperty(uint16_t object, uint8_t propertyId)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _properties.erase(std::make_pair(object, propertyId));
}

void SimulatedKnxInterface::setMaskVersion(uint16_t maskVersion)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _maskVersion = maskVersion;
}

void SimulatedKnxInterface::setConfirmOk(bool ok)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _confirmOk = ok;
}

// Codes are only ever added, and they are compared without regard to the protocol in use.
void SimulatedKnxInterface::silence(uint8_t messageCode)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _silenced.insert(messageCode);
}

void SimulatedKnxInterface::setNegativeAnswers(bool on)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _negative = on;
}

// An empty function turns scripting off, since exchange tests it before the call.
void SimulatedKnxInterface::setScript(Script script)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _script = std::move(script);
}

std::vector<Bytes> SimulatedKnxInterface::framesFromHost() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _fromHost;
}

std::vector<uint8_t> SimulatedKnxInterface::messageCodesFromHost() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<uint8_t> codes;
    // An empty frame is listed as 0, which keeps the positions in line with framesFromHost.
    for (const Bytes& frame : _fromHost)
        codes.push_back(frame.empty() ? 0 : frame[0]);
    return codes;
}

// Searches all recorded frames, so one that came before the call satisfies it at once. To wait for
// a new frame, call clearFrames before triggering it.
bool SimulatedKnxInterface::waitForMessageCode(uint8_t messageCode, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const Bytes& frame : _fromHost)
        {
            if (!frame.empty() && frame[0] == messageCode)
                return true;
        }
        return false;
    });
}

void SimulatedKnxInterface::clearFrames()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _fromHost.clear();
}

} // namespace test
} // namespace lumora
