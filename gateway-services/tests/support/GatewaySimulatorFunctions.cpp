// The function properties of the simulated gateway: remote commands (155),
// secure devices (156), channel security (157), and the learn and report
// messages it sends on its own.

#include "support/GatewaySimulator.h"

#include "ravo2/BusMonitorConstants.h"
#include "ravo2/GatewayFamily.h"
#include "ravo2/GatewayProperties.h"
#include "support/ApciCodes.h"

#include <algorithm>

namespace ravo2 {
namespace test {

namespace apci = lumora::test::apci;

namespace {

// Return codes go out as the third byte of a function property answer. 1 means the request was
// carried out, REFUSED that nothing was changed.
constexpr uint8_t OK = 1;
constexpr uint8_t REFUSED = property::RETURN_CODE_REFUSED;

// Remote commands: command byte, parameter byte (then three zero bytes).
constexpr uint8_t COMMAND_REMOTE = 0;
constexpr uint8_t COMMAND_SELECT = 1;
constexpr uint8_t COMMAND_LEARN_ADD = 2;  // parameter 0; slot + 1: send that link
constexpr uint8_t COMMAND_LEARN_DELETE = 3;
constexpr uint8_t COMMAND_CLEAR_LINKS = 4;
constexpr uint8_t COMMAND_LEAVE_LEARN = 5;
constexpr uint8_t COMMAND_BUS_MONITOR = 225;
constexpr uint8_t REMOTE_LEAVE = 0;
constexpr uint8_t REMOTE_ENTER = 1;
constexpr uint8_t REMOTE_KEEP_ALIVE = 2;

// Part p of a record of the given size: its offset and length.
bool partOf(std::size_t recordSize, uint8_t part, std::size_t& offset, std::size_t& length)
{
    // Parts are counted from 0. The last one is shorter when the record size is no multiple of
    // PART_SIZE, and a part that would begin at or past the end is refused, which also keeps the
    // subtraction below from wrapping.
    offset = std::size_t(part) * property::PART_SIZE;
    if (offset >= recordSize)
        return false;
    length = std::min<std::size_t>(property::PART_SIZE, recordSize - offset);
    return true;
}

// A state read returns part [index + 1, part] of records; a command writes
// it. The record at records.size() may be created by a write of part 0.
uint8_t recordPart(std::vector<Bytes>& records, std::size_t recordSize, const Bytes& data, bool command,
    bool mayAppend, Bytes& result)
{
    // The record number counts from 1, so 0 is refused before the unsigned subtraction below could
    // wrap. Records must hold at least recordSize bytes, because the copies go by recordSize and
    // not by the length of the record itself.
    if (data.size() < 2 || data[0] == 0)
        return REFUSED;
    const std::size_t index = data[0] - 1u;
    std::size_t offset = 0;
    std::size_t length = 0;
    if (!partOf(recordSize, data[1], offset, length))
        return REFUSED;
    // With two records held, a write to [3, 0] appends the third. [3, 1] and [4, 0] are refused,
    // so records grow without gaps and each starts with its first part.
    const bool append = mayAppend && command && index == records.size() && data[1] == 0;
    if (index >= records.size() && !append)
        return REFUSED;
    if (!command)
    {
        result.assign(records[index].begin() + offset, records[index].begin() + offset + length);
        return OK;
    }
    // A write must bring exactly the bytes of its part. Checked before the append, so that a
    // refused write leaves no empty record behind.
    if (data.size() != 2 + length)
        return REFUSED;
    // The new record has its full size at once, filled with zeros, so the later parts arrive as
    // ordinary writes to an existing record.
    if (append)
        records.push_back(Bytes(recordSize, 0));
    std::copy(data.begin() + 2, data.end(), records[index].begin() + offset);
    return OK;
}

} // namespace

// Takes no lock although it works on _status and _state, so the caller must hold _mutex. The
// answer is present for refusals too: an unknown object or property id yields code 0 without
// result bytes.
GatewaySimulator::Answer GatewaySimulator::functionProperty(const GatewayRequest& request, bool command)
{
    Bytes result;
    uint8_t code = REFUSED;
    if (request.objectIndex == property::OBJECT_INDEX)
    {
        switch (request.propertyId)
        {
        case property::REMOTE_COMMAND:
            if (command)
                code = remoteCommand(request.from, request.data, result);
            else
            {
                code = OK;
                // The selected channel is reported counting from 1, as the select command takes
                // it, while _status holds it from 0.
                result = {static_cast<uint8_t>(_status.remoteMode), static_cast<uint8_t>(_status.learn),
                    static_cast<uint8_t>(_status.busMonitor), static_cast<uint8_t>(_status.selectedChannel + 1)};
            }
            break;
        case property::SECURE_DEVICES:
            code = secureDevices(request.data, command, result);
            break;
        case property::CHANNEL_SECURITY:
            code = channelSecurity(request.data, command, result);
            break;
        default:
            break;
        }
    }
    Answer answer;
    answer.present = true;
    answer.apci = apci::A_FUNCTION_PROPERTY_STATE_RESPONSE;
    answer.data = {request.objectIndex, request.propertyId, code};
    answer.data.insert(answer.data.end(), result.begin(), result.end());
    return answer;
}

uint8_t GatewaySimulator::remoteCommand(uint16_t from, const Bytes& data, Bytes& result)
{
    if (data.size() < 2)
        return REFUSED;
    const uint8_t command = data[0];
    const uint8_t parameter = data[1];
    // Set ahead of the checks, so a refused command also echoes its command and parameter. Only
    // data shorter than two bytes is refused without an echo.
    result = {command, parameter};
    if (command == COMMAND_REMOTE)
    {
        // Leaving is accepted whether or not remote mode is on.
        if (parameter == REMOTE_LEAVE)
        {
            leaveRemoteMode();
            return OK;
        }
        // A keep-alive only prolongs a running remote mode and cannot start one. Entering again
        // while it runs is accepted and just renews the deadline.
        if (parameter != REMOTE_ENTER && (parameter != REMOTE_KEEP_ALIVE || !_status.remoteMode))
            return REFUSED;
        _status.remoteMode = true;
        _watchdogDeadline = now() + _watchdog;
        return OK;
    }
    // Everything else only in remote mode.
    if (!_status.remoteMode)
        return REFUSED;
    const int channelCount = static_cast<int>(_state.channels.size());
    // configure can change the channels after one was selected, so the index is checked again
    // before a command uses it.
    const bool channelSelected = _status.selectedChannel >= 0 && _status.selectedChannel < channelCount;
    switch (command)
    {
    case COMMAND_SELECT:
        // Parameter 4 of four channels selects index 3; 0 and 5 are refused and keep the former
        // selection.
        if (parameter == 0 || parameter > channelCount)
            return REFUSED;
        _status.selectedChannel = parameter - 1;
        return OK;
    case COMMAND_LEARN_ADD:
        if (!channelSelected)
            return REFUSED;
        if (parameter == 0)
        {
            _status.learn = GatewayStatus::LEARN_ADD;
            // teachIn sends its response to this address, so the latest tool to start learn mode
            // gets it.
            _learnPeer = from;
            return OK;
        }
        {
            // Send link: the slot must hold a link.
            const auto& links = _state.channels[_status.selectedChannel].links;
            // Parameter 3 means slot index 2. It is refused when the channel has fewer slots or
            // the slot holds FF FF FF FF.
            const std::size_t slot = parameter - 1u;
            return slot < links.size() && links[slot] != Bytes(property::LINK_SIZE, 0xFF) ? OK : REFUSED;
        }
    case COMMAND_LEARN_DELETE:
        if (parameter != 0 || !channelSelected)
            return REFUSED;
        _status.learn = GatewayStatus::LEARN_DELETE;
        _learnPeer = from;
        return OK;
    case COMMAND_CLEAR_LINKS:
        if (parameter != 1 || !channelSelected)
            return REFUSED;
        // Slots are overwritten rather than erased, so the channel keeps its slot count and
        // teachIn finds them free.
        for (Bytes& link : _state.channels[_status.selectedChannel].links)
            link.assign(property::LINK_SIZE, 0xFF);
        return OK;
    case COMMAND_LEAVE_LEARN:
        _status.learn = GatewayStatus::LEARN_OFF;
        return OK;
    case COMMAND_BUS_MONITOR:
        if (parameter > 1)
            return REFUSED;
        _status.busMonitor = parameter == 1;
        // Stored when switching off as well; report checks busMonitor before it uses the address.
        _monitorPeer = from;
        return OK;
    default:
        return REFUSED;
    }
}

uint8_t GatewaySimulator::secureDevices(const Bytes& data, bool command, Bytes& result)
{
    if (!_state.securityCapable())
        return REFUSED;
    const auto& guard = family::SECURE_DEVICE_CLEAR_GUARD;
    // The whole data must equal the guard. This comparison comes before recordPart, which would
    // read the first guard bytes as record number and part.
    if (command && data == Bytes(guard.begin(), guard.end()))
    {
        _state.secureDevices.clear();
        return OK;
    }
    // A single zero byte reads the number of devices. recordPart would refuse it, as it needs two
    // bytes and a record number above 0.
    if (!command && data == Bytes{0})
    {
        result = {static_cast<uint8_t>(_state.secureDevices.size())};
        return OK;
    }
    return recordPart(_state.secureDevices, property::DEVICE_RECORD_SIZE, data, command, true, result);
}

uint8_t GatewaySimulator::channelSecurity(const Bytes& data, bool command, Bytes& result)
{
    if (!_state.securityCapable())
        return REFUSED;
    // recordPart needs a plain list of records, so it works on a copy that is written back
    // afterwards. Appending is not allowed here, so the list keeps one entry per channel and the
    // indexes match; after a read or a refusal the copy is unchanged.
    std::vector<Bytes> records;
    for (const SimulatedChannel& channel : _state.channels)
        records.push_back(channel.security);
    const uint8_t code = recordPart(records, property::CHANNEL_RECORD_SIZE, data, command, false, result);
    for (std::size_t i = 0; i < records.size(); ++i)
        _state.channels[i].security = records[i];
    return code;
}

bool GatewaySimulator::teachIn(const Bytes& enoId)
{
    Bytes frame;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Run before the learn state is read, so that an expired watchdog counts even if no frame
        // came in since.
        checkWatchdog();
        if (_status.learn == GatewayStatus::LEARN_OFF || _status.selectedChannel < 0
            || _status.selectedChannel >= static_cast<int>(_state.channels.size()))
            return false;
        auto& links = _state.channels[_status.selectedChannel].links;
        // Adding looks for a free slot, deleting for the device's own id. Adding does not look for
        // the id first, so a device taught in twice takes two slots; deleting frees the first
        // match.
        const Bytes wanted = _status.learn == GatewayStatus::LEARN_ADD ? Bytes(property::LINK_SIZE, 0xFF) : enoId;
        auto slot = std::find(links.begin(), links.end(), wanted);
        const bool ok = slot != links.end();
        if (ok)
            *slot = _status.learn == GatewayStatus::LEARN_ADD ? enoId : Bytes(property::LINK_SIZE, 0xFF);
        // Learn mode ends on failure too, so each further teach-in needs a new learn command. The
        // result true only says that a response was sent, not that a slot changed.
        _status.learn = GatewayStatus::LEARN_OFF;
        frame = unsolicited(_learnPeer,
            reportMessage(ok ? BusMonitorConstants::MESSAGE_POSITIVE_RESPONSE : BusMonitorConstants::MESSAGE_NEGATIVE_RESPONSE,
                0, Bytes(10, 0)));
    }
    // Sent after the block has released _mutex, so a sender that calls back into the simulator
    // does not deadlock.
    send({frame});
    return true;
}

bool GatewaySimulator::report(uint8_t recordType, const Bytes& fields)
{
    Bytes frame;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        checkWatchdog();
        if (!_status.busMonitor)
            return false;
        frame = unsolicited(_monitorPeer, reportMessage(BusMonitorConstants::MESSAGE_RECORD, recordType, fields));
    }
    send({frame});
    return true;
}

// Four header bytes, the manufacturer code high byte first, then the fields: 10 field bytes make
// the 14 of a report. The resize pads shorter fields with zeros and cuts longer ones off.
Bytes GatewaySimulator::reportMessage(uint8_t messageType, uint8_t recordType, const Bytes& fields)
{
    Bytes message = {static_cast<uint8_t>(family::MANUFACTURER_CODE >> 8),
        static_cast<uint8_t>(family::MANUFACTURER_CODE), messageType, recordType};
    message.insert(message.end(), fields.begin(), fields.end());
    message.resize(BusMonitorConstants::REPORT_SIZE, 0);
    return message;
}

} // namespace test
} // namespace ravo2
