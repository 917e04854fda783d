/*
 * Acts as a KNX port without hardware. transmit records a sent frame and queues the confirmation,
 * the rule answers and the interface's answers in _pending; the injector thread takes them out one
 * by one and hands them to notifyRx. _mutex guards this state, and _changed wakes the injector as
 * well as tests that wait. Responders and notifyRx run without the lock and may call the port, but
 * matchers run under it and must not call a method that locks.
 */
#include "support/TestKnxPort.h"

#include "access/core/KnxPacket.h"
#include "access/core/PortKeys.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "connector/SdkKeys.h"

#include <Poco/Exception.h>

#include <chrono>

namespace lumora {
namespace test {

TestKnxPort::TestKnxPort()
{
    setProperty(keys::PORT_TYPE, std::string("test.knx"));
    setProperty(keys::KNX_INDIVIDUAL_ADDRESS, static_cast<unsigned>(DEFAULT_INDIVIDUAL_ADDRESS));
    _injector = std::thread([this] { injectorLoop(); });
}

// The flag is set under the lock so that the injector cannot miss it between testing its condition
// and going to sleep. The join lets a delivery under way finish before the members it uses are
// destroyed.
TestKnxPort::~TestKnxPort()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
    }
    _changed.notify_all();
    _injector.join();
}

// A second call replaces a hold that no read has reached yet.
std::shared_ptr<TestKnxPort::PropertyReadHold> TestKnxPort::holdNextRead(const std::string& key)
{
    std::lock_guard<std::mutex> lock(_holdMutex);
    _heldKey = key;
    _hold = std::make_shared<PropertyReadHold>();
    return _hold;
}

Poco::Dynamic::Var TestKnxPort::findProperty(const std::string& key, const Poco::Dynamic::Var& defaultValue) const
{
    // This copy keeps the gates alive during the wait, even if the port goes away.
    std::shared_ptr<PropertyReadHold> hold;
    {
        std::lock_guard<std::mutex> lock(_holdMutex);
        // The swap empties _hold, so just one read is held and later reads of the key pass.
        if (_hold && key == _heldKey)
            hold.swap(_hold);
    }
    if (hold)
    {
        // Nothing of this object is touched after the wait: the port may be
        // half destroyed by then; the collection's own part is still there.
        hold->reached.open();
        hold->release.wait();
    }
    return KnxPort::findProperty(key, defaultValue);
}

void TestKnxPort::setAutoConfirm(bool on)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _autoConfirm = on;
}

// Rules are tried in the order they were added, and each one that matches answers, not the first
// alone. With times 0 a rule never matches.
void TestKnxPort::addRule(Matcher match, Responder answer, int times)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _rules.push_back({std::move(match), std::move(answer), times});
}

void TestKnxPort::clearRules()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _rules.clear();
}

void TestKnxPort::failSends(const std::string& text)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _sendFailure = text;
}

void TestKnxPort::setNegativeConfirm(bool on)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _negativeConfirm = on;
}

void TestKnxPort::setWaitConfirm(bool on)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _waitConfirm = on;
}

void TestKnxPort::setSupportedProtocols(uint32_t protocols)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _supportedProtocols = protocols;
}

void TestKnxPort::setReportedProtocol(uint32_t protocol)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _reportedProtocol = protocol;
    _protocolReported = true;
}

Bytes TestKnxPort::interfaceProperty(uint16_t objectType, uint8_t propertyId) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _interface.property(objectType, propertyId);
}

void TestKnxPort::setInterfaceProperty(uint16_t objectType, uint8_t propertyId, uint8_t elementSize,
    const Bytes& elements)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _interface.setProperty(objectType, propertyId, elementSize, elements);
}

unsigned TestKnxPort::supportedProtocolReads() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _supportedProtocolReads;
}

uint32_t TestKnxPort::readSupportedProtocolsImpl()
{
    std::lock_guard<std::mutex> lock(_mutex);
    ++_supportedProtocolReads;
    return _supportedProtocols;
}

void TestKnxPort::writeProtocolImpl(uint32_t protocol)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _activeProtocol = protocol;
}

uint32_t TestKnxPort::readProtocolImpl()
{
    std::lock_guard<std::mutex> lock(_mutex);
    // A separate flag marks the override, so 0 can be reported as well. Once set, it hides later
    // writes of the protocol.
    return _protocolReported ? _reportedProtocol : _activeProtocol;
}

uint32_t TestKnxPort::readSupportedLayersImpl()
{
    return getLocalDeviceManager().readSupportedLayers();
}

void TestKnxPort::inject(const Bytes& frame)
{
    std::lock_guard<std::mutex> lock(_mutex);
    enqueue(frame);
}

// The caller must hold _mutex. All waiters are woken because the injector and waiting tests share
// one condition; waking a single one could pick the wrong thread.
void TestKnxPort::enqueue(const Bytes& frame)
{
    _pending.push_back(frame);
    _changed.notify_all();
}

std::vector<Bytes> TestKnxPort::sentFrames() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _sent;
}

bool TestKnxPort::waitForSent(std::size_t count, long timeoutMs) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    // Counts the frames sent since the port was made, so it returns at once if enough are already
    // there.
    return _changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return _sent.size() >= count; });
}

bool TestKnxPort::waitUntilDelivered(long timeoutMs) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    // An empty queue is not enough: the last frame has left it while notifyRx is still running,
    // which _delivering shows.
    return _changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
        [&] { return _pending.empty() && !_delivering; });
}

void TestKnxPort::txImpl(connector::Packet::Ptr packet)
{
    bool waitConfirm = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Copied out, because transmit locks the same mutex.
        waitConfirm = _waitConfirm;
    }
    if (!waitConfirm)
    {
        transmit(packet);
        return;
    }
    // Registered before the frame leaves, so an early confirmation is kept.
    connector::ScopedQueueConnectorRxQueue queue(*this);
    transmit(packet);
    KnxPort::waitConfirm(queue, packet);
}

void TestKnxPort::transmit(const connector::Packet::Ptr& packet)
{
    const Bytes frame = packet->getBuffer();
    std::vector<Responder> answers;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Thrown before the frame is recorded, so a failed send appears neither in sentFrames nor
        // in notifyTx.
        if (!_sendFailure.empty())
            throw Poco::IOException(_sendFailure);
        _sent.push_back(frame);
        // Queued first, so the confirmation is delivered ahead of the answers this frame causes.
        // Frames that are not L_Data.req get none.
        if (_autoConfirm && cemi::messageCode(frame) == cemi::L_DATA_REQ)
            enqueue(cemi::confirmationOf(frame, !_negativeConfirm));
        for (Rule& rule : _rules)
        {
            if (rule.remaining != 0 && rule.match(frame))
            {
                answers.push_back(rule.answer);
                // Counted on the match, while the lock is held: times 1 drops to 0 and the next
                // frame finds the rule used up. A negative count is left alone and lasts for ever.
                if (rule.remaining > 0)
                    --rule.remaining;
            }
        }
        _changed.notify_all();
    }
    // Responders run without the lock: they may ask the port for its sent frames.
    std::vector<Bytes> frames;
    for (const Responder& answer : answers)
    {
        for (const Bytes& reply : answer(frame))
            frames.push_back(reply);
    }
    {
        // Rule answers go in before those of the interface objects, under one lock, so no injected
        // frame gets between them.
        std::lock_guard<std::mutex> lock(_mutex);
        for (const Bytes& reply : frames)
            enqueue(reply);
        for (const Bytes& reply : _interface.answer(frame))
            enqueue(reply);
    }
    notifyTx(packet);
}

void TestKnxPort::injectorLoop()
{
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;)
    {
        _changed.wait(lock, [&] { return _stop || !_pending.empty(); });
        // Stopping wins over frames that are still queued; they are not delivered.
        if (_stop)
            return;
        Bytes frame = std::move(_pending.front());
        _pending.pop_front();
        // Set before the lock is released, so waitUntilDelivered cannot see an empty queue and no
        // delivery while the frame is on its way.
        _delivering = true;
        lock.unlock();
        notifyRx(std::make_shared<access::KnxPacket>(frame));
        lock.lock();
        _delivering = false;
        _changed.notify_all();
    }
}

void TestKnxPort::openImpl()
{
    {
        // The lock ends with this block: the negotiation sends through transmit and waits for the
        // injector, and both need the mutex.
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
    }
    // The negotiation talks to the interface: the injector delivers its
    // answers while this thread waits.
    KnxPort::openImpl();
}

void TestKnxPort::closeImpl()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _open = false;
}

bool TestKnxPort::isOpenImpl()
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _open;
}

} // namespace test
} // namespace lumora
