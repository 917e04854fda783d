/*
 * Plays a KNX gateway in memory: cEMI frames go in through receive, and the frames that answer
 * them come back as its result. receive settles addressing and the transport connection,
 * application decodes, logs and dispatches the request, and the property handlers read or change
 * the GatewayState. Injected faults can suppress, refuse, alter or delay an answer; a delayed one
 * leaves later through the sender, on a thread of its own. One mutex guards the state, the log,
 * the faults and the transport; the private helpers that receive calls count on it being held,
 * while the sender is called without it.
 */
#include "support/GatewaySimulator.h"

#include "ravo2/GatewayFamily.h"
#include "ravo2/GatewayProperties.h"
#include "support/ApciCodes.h"
#include "support/CemiTelegrams.h"

#include <algorithm>

namespace ravo2 {
namespace test {

namespace cemi = lumora::test::cemi;
namespace apci = lumora::test::apci;

namespace {

// A title is read in two elements of this size, so characters past the twentieth are not reported:
// "Window contact hall" becomes "Window con" and "tact hall" plus one zero byte.
constexpr uint8_t TITLE_ELEMENT_SIZE = 10;

// High byte first: 0x11F0 becomes 11 F0.
Bytes word(uint16_t value)
{
    return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

Bytes titleElement(const std::string& title, std::size_t offset)
{
    // The element starts as zeros, so a title that ends early is padded, and an offset past its
    // end ("Light" at offset 10) gives ten zeros.
    Bytes element(TITLE_ELEMENT_SIZE, 0);
    for (std::size_t i = 0; i < TITLE_ELEMENT_SIZE && offset + i < title.size(); ++i)
        element[i] = static_cast<uint8_t>(title[offset + i]);
    return element;
}

// A link of nothing but 0xFF marks an empty slot; propertyWrite compares against this value to
// recognise one.
Bytes freeSlot()
{
    return Bytes(property::LINK_SIZE, 0xFF);
}

// The TPDU answer with the TPCI bits of the transport service.
Bytes withTpci(Bytes apdu, uint8_t tpci)
{
    // The first byte is shared: its low two bits are the top of the ten-bit APCI and must survive.
    // With tpci 0x44 and a first byte of 0x03 the result is 0x47.
    apdu.at(0) = static_cast<uint8_t>((tpci & 0xFC) | (apdu[0] & 0x03));
    return apdu;
}

} // namespace

GatewayState GatewayState::standard()
{
    GatewayState state;
    state.serialNumber = {0x01, 0xB4, 0x10, 0x20, 0x30, 0x40};
    state.manufacturer = family::MANUFACTURER_CODE;
    state.version = family::FIRST_SECURITY_CAPABLE_VERSION;
    state.downloadCounter = 7;
    // The first capable id makes securityCapable() true, so the device name and the channel flags
    // can be read in this state.
    state.appId = family::APPLICATION_IDS[family::FIRST_SECURITY_CAPABLE_APPLICATION];
    state.appVersion = 0x21;
    state.remainingCycles = 10;
    state.idBase = {0xFF, 0x80, 0x00, 0x00};
    state.name = "Solvane R76 simulated";

    SimulatedChannel sensor;
    sensor.mode = 1;
    sensor.title = "Window contact hall";
    sensor.rorg = 0xD5;
    sensor.func = 0x00;
    sensor.type = 0x01;
    sensor.icon = 3;
    // The list's length is the number of slots the channel has, free ones included: four here, two
    // of them taken.
    sensor.links = {{0x01, 0x82, 0x3A, 0x10}, {0x01, 0x82, 0x3A, 0x11}, freeSlot(), freeSlot()};
    SimulatedChannel actuator;
    actuator.mode = 2;
    actuator.title = "Light";
    actuator.rorg = 0xA5;
    actuator.func = 0x38;
    actuator.type = 0x08;
    actuator.icon = 1;
    actuator.flags = 0x01;
    actuator.links = {freeSlot(), freeSlot()};
    // Left at its defaults, but it still takes the third place: a channel's position decides its
    // link property, so the control channel answers at CHANNEL_LINKS + 3.
    SimulatedChannel unused;
    SimulatedChannel control;
    control.mode = 3;
    control.title = "Secure switch";
    control.rorg = 0xF6;
    control.func = 0x02;
    control.type = 0x01;
    control.flags = 0x02;  // secure
    control.links = {freeSlot()};
    for (uint8_t i = 0; i < 20; ++i)
        control.security[i] = static_cast<uint8_t>(0x40 + i);
    state.channels = {sensor, actuator, unused, control};

    for (uint8_t device = 0; device < 2; ++device)
    {
        Bytes record(property::DEVICE_RECORD_SIZE);
        // Record 0 counts up from 0x10 and record 1 from 0x20, so the two differ in each byte.
        for (std::size_t i = 0; i < record.size(); ++i)
            record[i] = static_cast<uint8_t>(0x10 * (device + 1) + i);
        state.secureDevices.push_back(record);
    }
    return state;
}

bool GatewayState::securityCapable() const
{
    // Capability goes by position in the id list: ids before the first capable one, and ids that
    // are not in the list, count as not capable.
    const auto& ids = family::APPLICATION_IDS;
    return std::find(ids.begin() + family::FIRST_SECURITY_CAPABLE_APPLICATION, ids.end(), appId) != ids.end();
}

GatewaySimulator::GatewaySimulator(uint16_t address, GatewayState state) : _address(address), _state(std::move(state))
{
}

GatewaySimulator::~GatewaySimulator()
{
    {
        // A held answer is dropped: whatever would carry it may be going too.
        std::lock_guard<std::mutex> lock(_mutex);
        // _closing makes the releaser discard its frames, and _releaseHeld ends its wait, which
        // would otherwise last until the bound.
        _closing = true;
        _releaseHeld = true;
    }
    // Woken and joined after the lock is given up: the releaser needs the mutex to come out of its
    // wait, so joining under it would deadlock.
    _holdChanged.notify_all();
    if (_releaser.joinable())
        _releaser.join();
}

// send works on a copy of the sender, so a send already under way may still use the previous one.
void GatewaySimulator::setSender(Sender sender)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _sender = std::move(sender);
}

// Takes effect at the next restart; a silence that has begun keeps its end.
void GatewaySimulator::setRestartTime(std::chrono::milliseconds time)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _restartTime = time;
}

// A watchdog deadline that is already set stays as it is.
void GatewaySimulator::setWatchdog(std::chrono::milliseconds time)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _watchdog = time;
}

// Moves the silence after a restart and the watchdog forward without waiting. The bound of a held
// answer and the timeout of waitForRequests run on real time and are not affected.
void GatewaySimulator::advanceClock(std::chrono::milliseconds time)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _clockOffset += time;
}

// Needs the mutex held, since advanceClock changes the offset under it.
GatewaySimulator::Clock::time_point GatewaySimulator::now() const
{
    return Clock::now() + _clockOffset;
}

GatewayState GatewaySimulator::state() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _state;
}

// The change runs with the mutex held, so it must not call a method of the simulator that locks,
// such as state() or status().
void GatewaySimulator::configure(const std::function<void(GatewayState&)>& change)
{
    std::lock_guard<std::mutex> lock(_mutex);
    change(_state);
}

GatewayStatus GatewaySimulator::status() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // The watchdog has no timer: its expiry is applied when somebody looks. Without this check a
    // status read after the deadline would still show remote mode on.
    const_cast<GatewaySimulator*>(this)->checkWatchdog();
    return _status;
}

void GatewaySimulator::injectFault(const GatewayFault& fault)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Order matters: takeFault uses the first fault that matches a request.
    _faults.push_back(fault);
}

void GatewaySimulator::clearFaults()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _faults.clear();
}

bool GatewaySimulator::holding() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _holding;
}

void GatewaySimulator::releaseHeld()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_holding)
            return;
        // Reached only while an answer is held, so a release that comes too early is not saved up
        // for the next hold.
        _releaseHeld = true;
    }
    _holdChanged.notify_all();
}

void GatewaySimulator::holdBack(std::vector<Bytes> replies, std::chrono::milliseconds bound)
{
    // The releaser of an earlier hold is past the lock once it cleared
    // _holding (it only sends then), so joining it here cannot wait for us.
    if (_releaser.joinable())
        _releaser.join();
    _held = std::move(replies);
    _holding = true;
    // Cleared before the thread starts; a release left over from an earlier hold would end this
    // one at once.
    _releaseHeld = false;
    _releaser = std::thread([this, bound] {
        std::vector<Bytes> frames;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            // The predicate also catches a release made before the wait begins. When the bound
            // passes without one, the frames go out all the same.
            _holdChanged.wait_for(lock, bound, [this] { return _releaseHeld; });
            if (!_closing)
                frames = std::move(_held);
            _held.clear();
            // Cleared before the frames are sent, so holding() may already be false while they are
            // still on their way to the sender.
            _holding = false;
        }
        send(frames);
    });
}

std::vector<GatewayRequest> GatewaySimulator::requests() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

void GatewaySimulator::clearRequests()
{
    std::lock_guard<std::mutex> lock(_mutex);
    // waitForRequests counts the entries of this log, so its count starts again from zero.
    _requests.clear();
}

void GatewaySimulator::log(const GatewayRequest& request)
{
    _requests.push_back(request);
    // Called with the mutex held: a waiter gets it back only after receive is done, and so also
    // sees what the request changed.
    _logged.notify_all();
}

// The count is the log's total size, not the number of new requests; returns at once when that
// many are there already, and false when the time runs out.
bool GatewaySimulator::waitForRequests(std::size_t count, long timeoutMs) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    return _logged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return _requests.size() >= count; });
}

std::vector<std::pair<uint8_t, uint8_t>> GatewaySimulator::remoteCommands() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<std::pair<uint8_t, uint8_t>> commands;
    for (const GatewayRequest& request : _requests)
    {
        // Commands that a fault left unanswered or refused are included, as they are logged before
        // the fault applies. Those that came during a silence are not, because their data is not
        // recorded.
        if (request.apci == apci::A_FUNCTION_PROPERTY_COMMAND && request.objectIndex == property::OBJECT_INDEX
            && request.propertyId == property::REMOTE_COMMAND && request.data.size() >= 2)
            commands.emplace_back(request.data[0], request.data[1]);
    }
    return commands;
}

bool GatewaySimulator::silent() const
{
    // The end is exclusive: the gateway answers again from _silentUntil on.
    return now() < _silentUntil;
}

// Returns the frames to send back, in order. An empty result means that the frame was not for the
// gateway, needs no answer, or has its answer held for the sender.
std::vector<Bytes> GatewaySimulator::receive(const Bytes& frame)
{
    const uint8_t code = cemi::messageCode(frame);
    // Requests and indications are both taken, so a frame can be handed over as a client sends it
    // or as the bus delivers it.
    if ((code != cemi::L_DATA_REQ && code != cemi::L_DATA_IND) || frame.size() <= cemi::TPCI_OFFSET)
        return {};
    const uint16_t from = cemi::source(frame);
    auto reply = [&](const Bytes& tpdu, bool broadcast = false) {
        return cemi::lData(cemi::L_DATA_IND, _address, broadcast ? 0 : from, broadcast, tpdu);
    };

    std::lock_guard<std::mutex> lock(_mutex);
    // Comes before the request is looked at, so one that arrives after the deadline finds remote
    // mode already off.
    checkWatchdog();
    if (cemi::isGroup(frame))
    {
        // Broadcast: who is in programming mode?
        if (cemi::destination(frame) == 0 && cemi::apci(frame) == apci::A_INDIVIDUAL_ADDRESS_READ && !silent()
            && _state.programmingMode)
        {
            // Logged as it is answered: a test knows the answer is on its way.
            GatewayRequest request;
            request.from = from;
            request.apci = apci::A_INDIVIDUAL_ADDRESS_READ;
            log(request);
            return {reply(cemi::apdu(0x00, apci::A_INDIVIDUAL_ADDRESS_RESPONSE), true)};
        }
        // Other group frames, and the address broadcast during a silence or outside programming
        // mode, leave no trace in the log.
        return {};
    }
    if (cemi::destination(frame) != _address)
        return {};

    const uint8_t tpci = cemi::tpci(frame);
    const Bytes tpdu = cemi::tpdu(frame);
    if (silent())
    {
        // Only data frames are logged during a silence; connects, disconnects and acknowledgements
        // vanish.
        if ((tpci & 0x80) == 0)
        {
            GatewayRequest request;
            request.from = from;
            request.silent = true;
            request.apci = cemi::apci(frame);
            log(request);
        }
        return {};
    }
    // A connect replaces whatever connection there was, with both sequence counters back at 0,
    // while a disconnect counts only from the current peer. Acknowledgements change nothing, so an
    // answer that got lost is not sent again.
    if ((tpci & 0x80) != 0)
    {
        // Transport control: connect, disconnect, acknowledgements of our data.
        if (tpci == cemi::tConnect())
            _transport = {true, from, 0, 0};
        else if (tpci == cemi::tDisconnect() && _transport.peer == from)
            _transport.connected = false;
        return {};
    }
    // Data without a connection has no sequence number and gets no acknowledgement, just the
    // answer.
    if ((tpci & 0x40) == 0)
    {
        const Answer answer = application(from, tpdu, false);
        if (!answer.present)
            return {};
        std::vector<Bytes> replies = {reply(withTpci(cemi::apdu(0x00, answer.apci, answer.data), 0x00))};
        // Zero means not held; application gives a HOLD fault at least 1 ms for that reason.
        if (answer.hold.count() > 0)
        {
            holdBack(std::move(replies), answer.hold);
            return {};
        }
        return replies;
    }

    // Numbered data from anyone but the connected peer is met with a disconnect and is not logged.
    if (!_transport.connected || _transport.peer != from)
        return {reply({cemi::tDisconnect()})};
    // The sequence number sits in bits 2 to 5: 0x4C gives 3.
    const uint8_t sequence = static_cast<uint8_t>(tpci >> 2 & 0x0F);
    // With 3 expected, 2 is a repetition, 3 is carried out, and 4 is refused below without moving
    // the counter. The mask makes 15 the predecessor of 0.
    if (sequence == ((_transport.expected - 1) & 0x0F))
        return {reply({cemi::tAck(sequence)})};  // a repetition: acknowledged again, not answered again
    if (sequence != _transport.expected)
        return {reply({cemi::tNak(sequence)})};
    // Advanced before the request is carried out, because a restart resets the transport and must
    // leave it at its initial values.
    _transport.expected = static_cast<uint8_t>((_transport.expected + 1) & 0x0F);
    // Built first, so even a restart or a request that gets no answer is acknowledged.
    std::vector<Bytes> replies = {reply({cemi::tAck(sequence)})};
    const Answer answer = application(from, tpdu, true);
    if (answer.present)
    {
        // Answers carry the gateway's own counter, which moves only when one is made and wraps
        // from 15 to 0.
        replies.push_back(reply(withTpci(cemi::apdu(0x00, answer.apci, answer.data), cemi::tDataConnected(_transport.next))));
        _transport.next = static_cast<uint8_t>((_transport.next + 1) & 0x0F);
    }
    // The acknowledgement is held along with the answer. A repetition sent meanwhile is
    // acknowledged at once, as the counter has already moved on.
    if (answer.hold.count() > 0)
    {
        holdBack(std::move(replies), answer.hold);
        return {};
    }
    return replies;
}

// Carries out one request and logs it once, whatever comes of it; an Answer that is not present
// means that nothing is sent back for it.
GatewaySimulator::Answer GatewaySimulator::application(uint16_t from, const Bytes& tpdu, bool connected)
{
    GatewayRequest request;
    request.from = from;
    request.connected = connected;
    // Ten bits across two bytes: 0x02 0xC7 gives 0x2C7.
    request.apci = static_cast<uint16_t>((tpdu.at(0) & 0x03) << 8 | tpdu.at(1));
    const Bytes data(tpdu.begin() + 2, tpdu.end());
    // The low six bits are ignored when matching, and the log gets the plain A_RESTART code, so
    // variants of the service look the same there.
    if ((request.apci & 0x3C0) == apci::A_RESTART)
    {
        request.apci = apci::A_RESTART;
        log(request);
        restart();
        return {};
    }
    const bool propertyService = request.apci == apci::A_PROPERTY_VALUE_READ || request.apci == apci::A_PROPERTY_VALUE_WRITE;
    const bool functionService
        = request.apci == apci::A_FUNCTION_PROPERTY_COMMAND || request.apci == apci::A_FUNCTION_PROPERTY_STATE_READ;
    // A property service needs object, property and two bytes of count and start index; a function
    // service needs the first two only. Anything shorter, or another service, is logged with its
    // code alone.
    if ((!propertyService && !functionService) || data.size() < (propertyService ? 4u : 2u))
    {
        log(request);
        return {};
    }
    request.objectIndex = data[0];
    request.propertyId = data[1];
    if (propertyService)
    {
        // Four bits of element count, then twelve of start index: 0x10 0x01 means one element from
        // index 1.
        request.elements = static_cast<uint8_t>(data[2] >> 4);
        request.startIndex = static_cast<uint16_t>((data[2] & 0x0F) << 8 | data[3]);
        request.data.assign(data.begin() + 4, data.end());
    }
    else
    {
        request.data.assign(data.begin() + 2, data.end());
    }
    log(request);

    GatewayFault fault;
    // A matching fault is used up here even when its kind has no effect, such as a RETURN_CODE
    // fault on a property service.
    const bool faulty = takeFault(request, fault);
    if (faulty && fault.kind == GatewayFault::NO_ANSWER)
        return {};
    Answer answer;
    if (faulty && fault.kind == GatewayFault::REFUSE)
    {
        answer.present = true;
        answer.apci = functionService ? apci::A_FUNCTION_PROPERTY_STATE_RESPONSE : apci::A_PROPERTY_VALUE_RESPONSE;
        answer.data = {request.objectIndex, request.propertyId};
        // A function answer says no by its return code, a property answer by an element count of 0
        // in the upper four bits beside the start index. The request itself is not carried out.
        if (functionService)
            answer.data.push_back(property::RETURN_CODE_REFUSED);
        else
            answer.data.insert(answer.data.end(), {static_cast<uint8_t>(request.startIndex >> 8 & 0x0F),
                                                      static_cast<uint8_t>(request.startIndex)});
        return answer;
    }
    // From here on the request takes full effect; the faults below change the answer, not what was
    // written.
    if (request.apci == apci::A_PROPERTY_VALUE_READ)
        answer = propertyRead(request);
    else if (request.apci == apci::A_PROPERTY_VALUE_WRITE)
        answer = propertyWrite(request);
    else
        answer = functionProperty(request, request.apci == apci::A_FUNCTION_PROPERTY_COMMAND);
    if (faulty && fault.kind == GatewayFault::RETURN_CODE && functionService && answer.data.size() >= 3)
        answer.data[2] = fault.returnCode;
    if (faulty && fault.kind == GatewayFault::WRONG_SIZE)
    {
        if (fault.sizeDelta > 0)
            answer.data.insert(answer.data.end(), static_cast<std::size_t>(fault.sizeDelta), 0x00);
        else
            answer.data.resize(std::max<std::size_t>(2, answer.data.size() - static_cast<std::size_t>(-fault.sizeDelta)));
    }
    // One answer at a time is held; another meets the gateway answering at once.
    if (faulty && fault.kind == GatewayFault::HOLD && !_holding)
        answer.hold = std::chrono::milliseconds(std::max(1, fault.holdMs));
    return answer;
}

bool GatewaySimulator::takeFault(const GatewayRequest& request, GatewayFault& fault)
{
    for (GatewayFault& candidate : _faults)
    {
        // The fault's data is a prefix to match, and an empty one matches any data. The size is
        // compared first because std::equal reads that many bytes of the request.
        if (candidate.times != 0 && candidate.objectIndex == request.objectIndex
            && candidate.propertyId == request.propertyId && request.data.size() >= candidate.data.size()
            && std::equal(candidate.data.begin(), candidate.data.end(), request.data.begin()))
        {
            // A skipped match ends the search, so later faults do not see this request. With skip
            // 1 and times 2 the first match passes, the next two are faulty, and the rest pass
            // this fault by.
            if (candidate.skip > 0)
            {
                --candidate.skip;
                return false;
            }
            fault = candidate;
            // A negative count is left alone and so has no end; zero means used up.
            if (candidate.times > 0)
                --candidate.times;
            return true;
        }
    }
    return false;
}

// Lists a property's value element by element; false means that the gateway does not have the
// property, which a read reports as zero elements.
bool GatewaySimulator::elements(uint8_t objectIndex, uint8_t propertyId, std::vector<Bytes>& out) const
{
    out.clear();
    const GatewayState& s = _state;
    if (objectIndex == property::DEVICE_OBJECT_INDEX)
    {
        switch (propertyId)
        {
        case property::PID_SERIAL_NUMBER:
            out = {s.serialNumber};
            return true;
        case property::PID_MANUFACTURER_ID:
            out = {word(s.manufacturer)};
            return true;
        case property::PID_VERSION:
            out = {word(s.version)};
            return true;
        case property::PID_DOWNLOAD_COUNTER:
            out = {word(s.downloadCounter)};
            return true;
        case 54:  // PID_PROG_MODE
            out = {{static_cast<uint8_t>(s.programmingMode ? 1 : 0)}};
            return true;
        default:
            return false;
        }
    }
    if (objectIndex != property::OBJECT_INDEX)
        return false;
    // One link property per channel, so the range grows with the channel list. It is tested before
    // the fixed ids below and wins over them.
    if (propertyId >= property::CHANNEL_LINKS && propertyId < property::CHANNEL_LINKS + s.channels.size())
    {
        out = s.channels[propertyId - property::CHANNEL_LINKS].links;
        return true;
    }
    switch (propertyId)
    {
    case property::DEVICE_CONFIGURATION:
        out = {{static_cast<uint8_t>(s.channels.size()), s.configMask, static_cast<uint8_t>(s.appId >> 8),
            static_cast<uint8_t>(s.appId), s.appVersion, 0, 0, 0, 0, 0}};
        return true;
    case property::REMAINING_CYCLES:
        out = {{s.remainingCycles}};
        return true;
    case property::ID_BASE:
        out = {s.idBase};
        return true;
    case property::DEVICE_NAME:
        if (!s.securityCapable())
            return false;
        // One element per character, padded with zeros or cut to DEVICE_NAME_SIZE. A request can
        // ask for at most 15 elements, so a longer name takes several reads.
        for (std::size_t i = 0; i < property::DEVICE_NAME_SIZE; ++i)
            out.push_back({static_cast<uint8_t>(i < s.name.size() ? s.name[i] : 0)});
        return true;
    default:
        break;
    }
    if (propertyId < property::CHANNEL_MODE || propertyId > property::CHANNEL_FLAGS)
        return false;
    if (propertyId == property::CHANNEL_FLAGS && !s.securityCapable())
        return false;
    // One element per channel in list order, so start index 4 reads the fourth channel: 0xF6 for
    // CHANNEL_RORG in the standard state.
    for (const SimulatedChannel& channel : s.channels)
    {
        switch (propertyId)
        {
        case property::CHANNEL_MODE: out.push_back({channel.mode}); break;
        case property::CHANNEL_TITLE_1: out.push_back(titleElement(channel.title, 0)); break;
        case property::CHANNEL_RORG: out.push_back({channel.rorg}); break;
        case property::CHANNEL_FUNC: out.push_back({channel.func}); break;
        case property::CHANNEL_TYPE: out.push_back({channel.type}); break;
        case property::CHANNEL_MAX_LINKS: out.push_back({static_cast<uint8_t>(channel.links.size())}); break;
        case property::CHANNEL_ICON: out.push_back({channel.icon}); break;
        case property::CHANNEL_TITLE_2: out.push_back(titleElement(channel.title, TITLE_ELEMENT_SIZE)); break;
        default: out.push_back({channel.flags}); break;
        }
    }
    return true;
}

GatewaySimulator::Answer GatewaySimulator::propertyRead(const GatewayRequest& request)
{
    std::vector<Bytes> all;
    Bytes data;
    uint8_t count = 0;
    if (elements(request.objectIndex, request.propertyId, all))
    {
        if (request.startIndex == 0 && request.elements == 1)
        {
            // Index 0 of a property holds its element count, sent as a two-byte word.
            data = word(static_cast<uint16_t>(all.size()));
            count = 1;
        }
        else if (request.startIndex >= 1 && request.elements >= 1
            && request.startIndex + request.elements - 1u <= all.size())
        {
            for (unsigned i = 0; i < request.elements; ++i)
            {
                const Bytes& element = all[request.startIndex - 1 + i];
                data.insert(data.end(), element.begin(), element.end());
            }
            count = request.elements;
        }
    }
    // The count stays 0 with no data when the range does not fit entirely: of four links, start 3
    // with two elements is answered, start 4 with two is not.
    Answer answer;
    answer.present = true;
    answer.apci = apci::A_PROPERTY_VALUE_RESPONSE;
    answer.data = {request.objectIndex, request.propertyId,
        static_cast<uint8_t>(count << 4 | (request.startIndex >> 8 & 0x0F)), static_cast<uint8_t>(request.startIndex)};
    answer.data.insert(answer.data.end(), data.begin(), data.end());
    return answer;
}

GatewaySimulator::Answer GatewaySimulator::propertyWrite(const GatewayRequest& request)
{
    GatewayState& s = _state;
    bool accepted = false;
    const Bytes& data = request.data;
    const uint16_t start = request.startIndex;
    if (request.objectIndex == property::OBJECT_INDEX && request.propertyId == property::ID_BASE)
    {
        // The EnOcean base id can be written only while write cycles remain.
        accepted = start == 1 && request.elements == 1 && data.size() == property::ID_BASE_SIZE
            && s.remainingCycles > 0;
        if (accepted)
        {
            // Each accepted write costs a cycle, even one that repeats the current id.
            s.idBase = data;
            --s.remainingCycles;
        }
    }
    else if (request.objectIndex == property::OBJECT_INDEX && request.propertyId >= property::CHANNEL_LINKS
        && request.propertyId < property::CHANNEL_LINKS + s.channels.size())
    {
        // A free-slot value for a slot beyond the channel's slots is taken
        // and changes nothing (the session writes four links per channel,
        // however few slots the channel has); any other value there is refused.
        std::vector<Bytes>& links = s.channels[request.propertyId - property::CHANNEL_LINKS].links;
        // The exact size is required before the lambda below cuts the data into links.
        accepted = start >= 1 && request.elements >= 1 && data.size() == request.elements * property::LINK_SIZE;
        auto element = [&data](unsigned i) {
            return Bytes(data.begin() + i * property::LINK_SIZE, data.begin() + (i + 1) * property::LINK_SIZE);
        };
        // All elements are checked before the first is stored, so a refused write changes nothing.
        // For a channel with two slots, four links from index 1 pass if the last two are free-slot
        // values.
        for (unsigned i = 0; accepted && i < request.elements; ++i)
            accepted = start - 1u + i < links.size() || element(i) == freeSlot();
        for (unsigned i = 0; accepted && i < request.elements && start - 1u + i < links.size(); ++i)
            links[start - 1 + i] = element(i);
    }
    else if (request.objectIndex == property::DEVICE_OBJECT_INDEX && request.propertyId == 54)
    {
        accepted = start == 1 && request.elements == 1 && data.size() == 1;
        // Only the lowest bit counts. While the mode is on, receive answers the broadcast for the
        // individual address.
        if (accepted)
            s.programmingMode = (data[0] & 0x01) != 0;
    }
    Answer answer;
    answer.present = true;
    answer.apci = apci::A_PROPERTY_VALUE_RESPONSE;
    const uint8_t count = accepted ? request.elements : 0;
    answer.data = {request.objectIndex, request.propertyId,
        static_cast<uint8_t>(count << 4 | (start >> 8 & 0x0F)), static_cast<uint8_t>(start)};
    // Echoes what was sent, including free-slot values for slots that the channel does not have.
    if (accepted)
        answer.data.insert(answer.data.end(), data.begin(), data.end());
    return answer;
}

// Ends the connection and the session's modes, but keeps the configuration, the request log and
// the faults; programming mode also stays as it was.
void GatewaySimulator::restart()
{
    _silentUntil = now() + _restartTime;
    _transport = Transport();
    // The restart count is carried over from the old status, as the assignment replaces everything
    // else.
    _status = GatewayStatus{false, GatewayStatus::LEARN_OFF, false, 0, _status.restarts + 1};
}

void GatewaySimulator::checkWatchdog()
{
    if (_status.remoteMode && now() > _watchdogDeadline)
        leaveRemoteMode();
}

// Learning and the bus monitor end together with remote mode; the restart count stays.
void GatewaySimulator::leaveRemoteMode()
{
    _status.remoteMode = false;
    _status.learn = GatewayStatus::LEARN_OFF;
    _status.busMonitor = false;
}

// Builds a message that answers no request, as connectionless data; the caller still has to send
// it.
Bytes GatewaySimulator::unsolicited(uint16_t to, const Bytes& message) const
{
    return cemi::lData(cemi::L_DATA_IND, _address, to, false,
        cemi::apdu(0x00, apci::A_USER_MESSAGE_MANUFACTURER_0, message));
}

// Copies the sender under the mutex and calls it after unlocking, so the sender can ask the
// simulator for its state. The caller must not hold the mutex. Without a sender the frames are
// dropped.
void GatewaySimulator::send(const std::vector<Bytes>& frames)
{
    Sender sender;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        sender = _sender;
    }
    if (!sender)
        return;
    for (const Bytes& frame : frames)
        sender(frame);
}

} // namespace test
} // namespace ravo2
