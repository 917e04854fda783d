#include "access/ip/tunneling/details/KnxNetIpSocketLayer.h"

#include "access/ip/tunneling/KnxNetIpPacket.h"
#include "utility/ValueText.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>

#include <chrono>

namespace lumora {
namespace access {

KnxNetIpSocketLayer::KnxNetIpSocketLayer(KnxNetIpConnector* connector, const std::string& localAddress,
    const std::string& remoteAddress, uint16_t remotePort) :
    KnxNetIpLayer(connector),
    _localAddress(localAddress),
    _remoteAddress(remoteAddress),
    _remotePort(remotePort),
    _receiveBuffer{}
{
}

KnxNetIpSocketLayer::~KnxNetIpSocketLayer() = default;

Poco::Logger& KnxNetIpSocketLayer::logger()
{
    static Poco::Logger& logger = Poco::Logger::get("lumora.access.KnxNetIpSocketLayer");
    return logger;
}

namespace {

/// Counts a socket change for as long as it lasts and wakes the receive
/// thread at its end.
class SocketChange
{
public:
    SocketChange(std::mutex& mutex, std::condition_variable& done, int& changes) :
        _mutex(mutex),
        _done(done),
        _changes(changes)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        ++_changes;
    }
    ~SocketChange()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            --_changes;
        }
        _done.notify_all();
    }
    SocketChange(const SocketChange&) = delete;
    SocketChange& operator=(const SocketChange&) = delete;

private:
    std::mutex& _mutex;
    std::condition_variable& _done;
    int& _changes;
};

} // namespace

void KnxNetIpSocketLayer::open()
{
    const SocketChange change(_changesMutex, _changesDone, _socketChanges);
    Poco::Mutex::ScopedLock sendLock(_sendMutex);
    Poco::Mutex::ScopedLock receiveLock(_receiveMutex);
    Poco::Mutex::ScopedLock addressLock(_addressMutex);
    closeImpl();
    openImpl();
}

void KnxNetIpSocketLayer::close()
{
    const SocketChange change(_changesMutex, _changesDone, _socketChanges);
    Poco::Mutex::ScopedLock sendLock(_sendMutex);
    Poco::Mutex::ScopedLock receiveLock(_receiveMutex);
    Poco::Mutex::ScopedLock addressLock(_addressMutex);
    closeImpl();
}

void KnxNetIpSocketLayer::closeImpl()
{
    socket().close();
}

void KnxNetIpSocketLayer::onTerminate()
{
    close();
}

void KnxNetIpSocketLayer::send(const Bytes& bytes)
{
    try
    {
        Poco::Mutex::ScopedLock lock(_sendMutex);
        notifyTx(std::make_shared<KnxNetIpPacket>(bytes));
        dump("tx", bytes.data(), bytes.size());
        if (bytes.empty())
            throw Poco::RangeException("Empty KNXnet/IP frame");
        sendImpl(bytes);
    }
    catch (const Poco::Exception& e)
    {
        logger().error(Poco::format("Error in send: %s", e.displayText()));
        throw;
    }
}

void KnxNetIpSocketLayer::receive(const connector::Packet::Ptr& packet)
{
    notifyRx(packet);
    forwardUp(packet);
}

bool KnxNetIpSocketLayer::receivePackets(std::vector<connector::Packet::Ptr>& packets)
{
    // The receive thread comes back here as soon as a poll ends; a mutex
    // gives no turn to a waiting thread, so an open or close (a reconnect on
    // the sender's thread) could wait for good. It goes first, and the
    // receive thread waits for its end instead of asking again at once: an
    // open may wait for a TCP connect for seconds. Bounded like a poll, so
    // that a stop of the receive thread is seen as soon.
    {
        std::unique_lock<std::mutex> lock(_changesMutex);
        if (!_changesDone.wait_for(
                lock, std::chrono::milliseconds(POLL_TIMEOUT_MS), [this] { return _socketChanges == 0; }))
            return false;
    }
    try
    {
        Poco::Mutex::ScopedLock lock(_receiveMutex);
        return receivePacketsImpl(packets);
    }
    catch (const Poco::Exception& e)
    {
        logger().error(Poco::format("Error in receive: %s", e.displayText()));
        throw;
    }
}

uint16_t KnxNetIpSocketLayer::getLocalPort()
{
    Poco::Mutex::ScopedLock lock(_addressMutex);
    return socket().address().port();
}

void KnxNetIpSocketLayer::dump(const char* direction, const uint8_t* bytes, std::size_t count) const
{
    if (logger().getLevel() >= Poco::Message::PRIO_DEBUG)
        logger().information(
            Poco::format("KNXNet/IP %s: %s", std::string(direction), utility::toHexString(Bytes(bytes, bytes + count))));
}

} // namespace access
} // namespace lumora
