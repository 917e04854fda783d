/*
 * Sets up an encrypted session over the layer below and then wraps each outgoing frame and unwraps
 * each incoming one. Set-up runs in a fixed order: key agreement in createSession, client login in
 * authenticate, then the keep-alive timer. Both waits depend on the receive path, which publishes
 * frames through notifyRx to the queues registered here. Sending state is guarded by _mutex, the
 * session key and the last accepted sequence by _receiveMutex, the timers by _timerMutex; the
 * latter two are held only briefly and may be taken while _mutex is held.
 */
#include "access/ip/tunneling/details/KnxNetIpSecurityLayer.h"

#include "access/core/AccessException.h"
#include "access/ip/tunneling/KnxNetIpConnector.h"
#include "access/ip/tunneling/details/KnxNetIpResponseWaiter.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "frame/knxnetip/KnxNetIpFrame.h"
#include "frame/knxnetip/body/SessionRequestBody.h"
#include "frame/knxnetip/body/SessionResponseBody.h"
#include "frame/knxnetip/secure/SecureWrapperBody.h"
#include "frame/knxnetip/secure/SessionAuthenticateBody.h"
#include "frame/knxnetip/secure/SessionStatusBody.h"
#include "knxsecurity/CryptoPrimitives.h"
#include "knxsecurity/IpSecurity.h"
#include "utility/ValueText.h"

#include <Poco/Format.h>

namespace lumora {
namespace access {

namespace {

namespace fk = frame::knxnetip;

// Keeps the send counter within 48 bits: after 281474976710655 it returns to 0.
const uint64_t SEQUENCE_MASK = (uint64_t(1) << 48) - 1;
// Both MACs of the set-up cover the first eight bytes of their frame: the six-byte KNXnet/IP
// header and the first two bytes of the body.
const std::size_t MAC_PREFIX_SIZE = 8;

enum SessionStatus : uint8_t
{
    AUTHENTICATION_SUCCESS = 0,
    AUTHENTICATION_FAILED = 1,
    UNAUTHENTICATED = 2,
    TIMEOUT = 3,
    KEEPALIVE = 4,
    CLOSE = 5
};

bool debugEnabled(Poco::Logger& logger)
{
    // Poco levels grow with verbosity. The callers log at information level, but only behind this
    // test, so decrypted frames are neither formatted nor written unless the logger is set to
    // debug or finer.
    return logger.getLevel() >= Poco::Message::PRIO_DEBUG;
}

} // namespace

KnxNetIpSecurityLayer::KnxNetIpSecurityLayer(KnxNetIpConnector* connector) :
    KnxNetIpLayer(connector),
    _keepAlivePeriodMs(KEEP_ALIVE_PERIOD_MS),
    _responseTimeoutMs(SESSION_TIMEOUT_MS),
    _userId(0),
    _sessionId(0),
    _sequenceCounter(0),
    _lastReceivedSequence(-1)
{
}

KnxNetIpSecurityLayer::~KnxNetIpSecurityLayer()
{
    // The keep-alive callback uses this object, so the timers have to be gone, running callback
    // included, before the members are destroyed.
    retireKeepAlive();
    releaseRetiredKeepAlives();
}

Poco::Logger& KnxNetIpSecurityLayer::logger()
{
    static Poco::Logger& logger = Poco::Logger::get("lumora.access.KnxNetIpSecurityLayer");
    return logger;
}

void KnxNetIpSecurityLayer::setSessionTimes(long keepAlivePeriodMs, int responseTimeoutMs)
{
    _keepAlivePeriodMs = keepAlivePeriodMs;
    _responseTimeoutMs = responseTimeoutMs;
}

void KnxNetIpSecurityLayer::setKeepAliveHook(const std::function<void()>& hook)
{
    _keepAliveHook = hook;
}

void KnxNetIpSecurityLayer::setSerialNumber(const Bytes& serialNumber)
{
    Poco::Mutex::ScopedLock lock(_mutex);
    _serialNumber = serialNumber;
}

void KnxNetIpSecurityLayer::open(uint8_t userId, const Bytes& passwordKey, const Bytes& authenticationCodeKey)
{
    try
    {
        openSession(userId, passwordKey, authenticationCodeKey);
    }
    catch (...)
    {
        // By now unwinding has released _mutex, so a retired keep-alive blocked on it can finish
        // and the release does not wait forever.
        releaseRetiredKeepAlives();
        throw;
    }
    releaseRetiredKeepAlives();
}

void KnxNetIpSecurityLayer::openSession(uint8_t userId, const Bytes& passwordKey, const Bytes& authenticationCodeKey)
{
    // Held for the whole set-up, so a send from another thread waits until the session is up or
    // has failed and cannot use a half-made one.
    Poco::Mutex::ScopedLock lock(_mutex);
    retireKeepAlive();
    _userId = userId;
    _passwordKey = passwordKey;
    _authenticationCodeKey = authenticationCodeKey;
    _privateKey = knxsecurity::generatePrivateKey();
    _publicKey = knxsecurity::x25519PublicKey(_privateKey);
    // Each session counts from 0: the wrapped SESSION_AUTHENTICATE takes sequence 0 and the next
    // frame sent takes 1.
    _sequenceCounter = 0;
    createSession();
    authenticate();
    // Reached only after a successful login, so a failed open leaves no keep-alive running. The
    // first one falls due a full period from now.
    std::lock_guard<std::mutex> timerLock(_timerMutex);
    _keepAliveTimer.reset(new Poco::Timer(_keepAlivePeriodMs, _keepAlivePeriodMs));
    _keepAliveTimer->start(
        Poco::TimerCallback<KnxNetIpSecurityLayer>(*this, &KnxNetIpSecurityLayer::sessionKeepAlive));
}

void KnxNetIpSecurityLayer::retireKeepAlive()
{
    std::lock_guard<std::mutex> lock(_timerMutex);
    if (!_keepAliveTimer)
        return;
    // Period 0 makes the timer end without another round and returns at once, whereas stop would
    // wait for a running callback.
    _keepAliveTimer->restart(0);
    _retiredKeepAlives.push_back(std::move(_keepAliveTimer));
}

void KnxNetIpSecurityLayer::releaseRetiredKeepAlives()
{
    std::vector<std::unique_ptr<Poco::Timer>> retired;
    {
        std::lock_guard<std::mutex> lock(_timerMutex);
        retired.swap(_retiredKeepAlives);
    }
    // Destroying a timer waits for its callback, which may itself need _timerMutex in
    // isCurrentKeepAlive; hence the swap under the lock and the destruction outside it.
    retired.clear();
}

bool KnxNetIpSecurityLayer::isCurrentKeepAlive(const Poco::Timer& timer)
{
    std::lock_guard<std::mutex> lock(_timerMutex);
    // Comparing addresses is enough: a retired timer stays allocated until its callback has
    // returned, so a new timer cannot reuse its address meanwhile.
    return _keepAliveTimer.get() == &timer;
}

void KnxNetIpSecurityLayer::createSession()
{
    fk::SessionRequestBody body;
    body.setPublicKey(_publicKey);
    const fk::KnxNetIpFrame request(fk::SESSION_REQUEST, body);

    // Registered before the request leaves, so that even an immediate answer lands in the queue.
    connector::ScopedQueueConnectorRxQueue queue(*connector());
    fk::KnxNetIpFrame response;
    KnxNetIpResponseWaiter waiter{queue, response, fk::SESSION_RESPONSE};
    // Sent unwrapped, because no session key exists until the response has been evaluated.
    sendPlain(request.getVector());
    try
    {
        waitForKnxNetIpResponse(waiter, _responseTimeoutMs);
    }
    catch (const Poco::TimeoutException&)
    {
        throw TelegramTimeoutException("Wait for SESSION_RESPONSE", 0x1017);
    }
    const frame::AbstractProtocolFrame bodyBytes = response.getBody();
    const fk::SessionResponseBody responseBody(bodyBytes.getData(), bodyBytes.size(), true);
    _sessionId = responseBody.getSecureSessionIdentifier();
    _serverPublicKey = responseBody.getPublicKey().getVector();
    {
        // Key and sequence limit change together under the lock, so the receive thread never pairs
        // the new key with the old session's limit.
        std::lock_guard<std::mutex> lock(_receiveMutex);
        _sessionKey = knxsecurity::IpSecurity::calculateSessionKey(_privateKey, _serverPublicKey);
        _lastReceivedSequence = -1;
    }
    // The session key is a secret: it is never logged, whatever the level.
    if (_authenticationCodeKey.empty())
    {
        logger().warning(Poco::format(
            "Secure session %hu: the KNXnet/IP server is not authenticated (no device authentication code)",
            _sessionId));
        return;
    }
    const Bytes prefix = response.getVector(0, MAC_PREFIX_SIZE);
    const Bytes expected =
        knxsecurity::IpSecurity::calculateMac(prefix, _serverPublicKey, _publicKey, _authenticationCodeKey);
    // A mismatch ends the set-up before authenticate runs, so nothing derived from the password
    // key is sent to this server.
    if (expected != responseBody.getMessageAuthenticationCode())
        throw DeviceAuthenticationCodeInvalidException(0x102B);
}

void KnxNetIpSecurityLayer::authenticate()
{
    fk::SessionAuthenticateBody body;
    body.setUserId(_userId);
    fk::KnxNetIpFrame request(fk::SESSION_AUTHENTICATE, body);
    // This first frame only supplies the MAC prefix. The user id must already be set, because it
    // lies within these eight bytes; the frame is then built again with the MAC in its body.
    const Bytes prefix = request.getVector(0, MAC_PREFIX_SIZE);
    body.setMessageAuthenticationCode(
        knxsecurity::IpSecurity::calculateMac(prefix, _serverPublicKey, _publicKey, _passwordKey));
    request = fk::KnxNetIpFrame(fk::SESSION_AUTHENTICATE, body);

    connector::ScopedQueueConnectorRxQueue queue(*connector());
    fk::KnxNetIpFrame response;
    KnxNetIpResponseWaiter waiter{queue, response, fk::SESSION_STATUS};
    sendSecure(request.getVector());
    // A wrapped answer gets here by way of onSecureWrapper, which reports the decrypted frame to
    // the scoped queues. A timeout propagates unchanged, unlike the one in createSession.
    waitForKnxNetIpResponse(waiter, _responseTimeoutMs);
    const frame::AbstractProtocolFrame bodyBytes = response.getBody();
    const fk::SessionStatusBody status(bodyBytes.getData(), bodyBytes.size(), true);
    switch (status.getStatus())
    {
    case AUTHENTICATION_SUCCESS:
        return;
    case AUTHENTICATION_FAILED:
        throw AuthenticationFailedException(0x102C);
    case UNAUTHENTICATED:
        throw KnxNetIpException("Security session is unauthenticated", 0x100B);
    case KEEPALIVE:
        throw KnxNetIpException("Received session keep alive", 0x100B);
    case CLOSE:
        throw KnxNetIpException("Security session is closed", 0x100B);
    default:
        throw KnxNetIpException("Unknown security session status code", 0x100B);
    }
}

void KnxNetIpSecurityLayer::send(const Bytes& bytes)
{
    // Numbering, encrypting and sending form one step under the mutex; otherwise two threads could
    // take the same sequence number or send their wrappers out of order.
    Poco::Mutex::ScopedLock lock(_mutex);
    sendSecure(bytes);
}

// The caller holds _mutex, which guards the counter, the session id and the serial number.
void KnxNetIpSecurityLayer::sendSecure(const Bytes& plainFrame)
{
    if (debugEnabled(logger()))
        logger().information(Poco::format("KNXNet/IP tx: (decrypted) %s", utility::toHexString(plainFrame)));
    auto plainPacket = std::make_shared<KnxNetIpPacket>(plainFrame);
    plainPacket->setConnectorDescription("SecurityLayer");
    // Observers of sent packets get the plain frame here, before it disappears into the wrapper.
    notifyTx(plainPacket);

    fk::SecureWrapperBody body;
    body.setSecureSessionIdentifier(_sessionId);
    body.setSequenceInformation(_sequenceCounter);
    if (!_serialNumber.empty())
        body.setSerialNumber(_serialNumber);
    body.setMessageTag(0);
    fk::KnxNetIpFrame wrapper(fk::SECURE_WRAPPER, body);
    Bytes key;
    {
        // Only the copy is made under the lock, so encrypting and sending do not hold up the
        // receive thread.
        std::lock_guard<std::mutex> lock(_receiveMutex);
        key = _sessionKey;
    }
    knxsecurity::IpSecurity::encryptSecureWrapper(wrapper, frame::Buffer(plainFrame), key);
    // Used up even when the send below fails.
    _sequenceCounter = (_sequenceCounter + 1) & SEQUENCE_MASK;
    sendPlain(wrapper.getVector());
}

void KnxNetIpSecurityLayer::sendPlain(const Bytes& frame)
{
    forwardDown(frame);
}

void KnxNetIpSecurityLayer::receive(const connector::Packet::Ptr& packet)
{
    const fk::KnxNetIpFrame frame(packet->getBuffer());
    const uint16_t serviceType = frame.getServiceType();
    // SESSION_RESPONSE legitimately arrives unwrapped and is passed over in silence: createSession
    // takes it from its own queue.
    if (serviceType == fk::SECURE_WRAPPER)
        onSecureWrapper(frame);
    else if (serviceType != fk::SESSION_RESPONSE)
        logger().warning(Poco::format("Received unexpected frame %u", static_cast<unsigned>(serviceType)));
}

void KnxNetIpSecurityLayer::onSecureWrapper(const fk::KnxNetIpFrame& frame)
{
    std::shared_ptr<fk::SecureWrapperBody> body;
    try
    {
        body = std::dynamic_pointer_cast<fk::SecureWrapperBody>(frame.createBody());
    }
    catch (const Poco::Exception&)
    {
    }
    // A body that could not be parsed, or is of another type, leaves the pointer null and ends
    // here as well.
    if (!body || !body->isValid())
    {
        logger().warning("Received invalid secure wrapper frame");
        return;
    }
    // Signed, so that the start value -1 compares below sequence 0; 48 bits fit easily.
    const int64_t sequence = static_cast<int64_t>(body->getSequenceInformation());
    Bytes plain;
    {
        // Held across check, decryption and update, so createSession cannot exchange the key in
        // between. With 7 as the last accepted sequence, 7 is dropped and 9 accepted, after which
        // a late 8 is dropped too.
        std::lock_guard<std::mutex> lock(_receiveMutex);
        // A wrapper that is not newer than the last accepted one is a replay.
        if (sequence <= _lastReceivedSequence)
        {
            logger().warning(Poco::format("Dropped replayed secure wrapper (sequence %Ld, last %Ld)",
                static_cast<Poco::Int64>(sequence), static_cast<Poco::Int64>(_lastReceivedSequence)));
            return;
        }
        try
        {
            plain = knxsecurity::IpSecurity::decryptSecureWrapper(frame, _sessionKey);
        }
        catch (const Poco::Exception& e)
        {
            // One forged datagram must not end the session: drop it only.
            logger().warning(Poco::format("Dropped secure wrapper that does not verify: %s", e.displayText()));
            return;
        }
        // Moved on only after successful decryption; an unverified wrapper with a high number
        // would otherwise make the genuine ones after it look old.
        _lastReceivedSequence = sequence;
    }
    if (debugEnabled(logger()))
        logger().information(Poco::format("KNXNet/IP rx (decrypted): %s", utility::toHexString(plain)));
    auto packet = std::make_shared<KnxNetIpPacket>(plain);
    packet->setConnectorDescription("SecurityLayer");
    // Called with _receiveMutex released: a receiver that answers at once comes back through
    // sendSecure, which locks that non-recursive mutex.
    notifyRx(packet);
    // The service type is stored high byte first in bytes 2 and 3, so 0x09 and 0x54 read as
    // 0x0954. The size test keeps short frames from being read past their end. Status frames stop
    // at this layer.
    const bool sessionStatus = plain.size() >= 4 && ((plain[2] << 8) | plain[3]) == fk::SESSION_STATUS;
    if (!sessionStatus)
        forwardUp(packet);
}

void KnxNetIpSecurityLayer::sendStatus(uint8_t status)
{
    fk::SessionStatusBody body;
    body.setStatus(status);
    sendSecure(fk::KnxNetIpFrame(fk::SESSION_STATUS, body).getVector());
}

void KnxNetIpSecurityLayer::sessionKeepAlive(Poco::Timer& timer)
{
    if (_keepAliveHook)
        _keepAliveHook();
    uint16_t sessionId = 0;
    try
    {
        Poco::Mutex::ScopedLock lock(_mutex);
        // Retired while it waited for the mutex: its session is over.
        if (!isCurrentKeepAlive(timer))
            return;
        sessionId = _sessionId;
        sendStatus(KEEPALIVE);
    }
    catch (const Poco::Exception& e)
    {
        logger().error(Poco::format("Error in sessionKeepAlive %s (session id %hu)", e.displayText(), sessionId));
        timer.restart(0); // never stop: that would wait for this very callback
        // The lock ended with the try block, so the neighbours are told without _mutex held.
        // terminate skips this layer itself, whose timer stays current until it is retired.
        terminate();
    }
}

void KnxNetIpSecurityLayer::close()
{
    Poco::Mutex::ScopedLock lock(_mutex);
    // Retired before the close status goes out, so a keep-alive still waiting for the mutex finds
    // itself outdated and sends nothing after it. The timer is destroyed later, since waiting for
    // it here, with the mutex held, could deadlock.
    retireKeepAlive();
    sendStatus(CLOSE);
}

void KnxNetIpSecurityLayer::onTerminate()
{
    // Takes only _timerMutex, so it does not block behind an open that holds _mutex while waiting
    // for an answer.
    retireKeepAlive();
}

} // namespace access
} // namespace lumora
