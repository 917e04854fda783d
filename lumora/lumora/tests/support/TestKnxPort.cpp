#include "support/TestKnxPort.h"

#include "access/core/KnxPacket.h"
#include "access/core/PortKeys.h"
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

TestKnxPort::~TestKnxPort()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
    }
    _changed.notify_all();
    _injector.join();
}

void TestKnxPort::setAutoConfirm(bool on)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _autoConfirm = on;
}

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

void TestKnxPort::inject(const Bytes& frame)
{
    std::lock_guard<std::mutex> lock(_mutex);
    enqueue(frame);
}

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
    return _changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return _sent.size() >= count; });
}

bool TestKnxPort::waitUntilDelivered(long timeoutMs) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
        [&] { return _pending.empty() && !_delivering; });
}

void TestKnxPort::txImpl(connector::Packet::Ptr packet)
{
    const Bytes frame = packet->getBuffer();
    std::vector<Responder> answers;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_sendFailure.empty())
            throw Poco::IOException(_sendFailure);
        _sent.push_back(frame);
        if (_autoConfirm && cemi::messageCode(frame) == cemi::L_DATA_REQ)
            enqueue(cemi::confirmationOf(frame));
        for (Rule& rule : _rules)
        {
            if (rule.remaining != 0 && rule.match(frame))
            {
                answers.push_back(rule.answer);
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
        std::lock_guard<std::mutex> lock(_mutex);
        for (const Bytes& reply : frames)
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
        if (_stop)
            return;
        Bytes frame = std::move(_pending.front());
        _pending.pop_front();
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
    std::lock_guard<std::mutex> lock(_mutex);
    _open = true;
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
