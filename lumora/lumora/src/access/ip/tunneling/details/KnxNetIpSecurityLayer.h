#ifndef Lumora_Access_KnxNetIpSecurityLayer_INCLUDED
#define Lumora_Access_KnxNetIpSecurityLayer_INCLUDED

#include "access/ip/tunneling/details/KnxNetIpLayer.h"

#include <Poco/Logger.h>
#include <Poco/Mutex.h>
#include <Poco/Timer.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace lumora {
namespace frame {
namespace knxnetip {
class KnxNetIpFrame;
}
}
namespace access {

/// The KNX IP Secure session of a secure connection, between the socket
/// layer and the transport layer. open sets the session up (X25519 key
/// exchange by SESSION_REQUEST/RESPONSE, the server's MAC checked with the
/// device authentication code when one is given, the client authenticated by
/// SESSION_AUTHENTICATE/STATUS), then every frame going down is sent inside a
/// SECURE_WRAPPER and every wrapper coming up is opened; a keep-alive
/// SESSION_STATUS goes out every 30 s; close sends SESSION_STATUS close.
///
/// Received wrappers are accepted only with a verified MAC and a sequence
/// information above the last accepted one of the session; anything else is
/// dropped with a warning and the session goes on. Unwrapped frames other
/// than SESSION_RESPONSE are dropped. Session keys are never logged.
///
/// Threads: open, send, close from the connector's threads, under the mutex
/// (open holds it through both 10 s waits, whose answers come on the receive
/// thread, which never takes it); receive on the receive thread; the
/// keep-alive on its timer's thread, under the mutex too.
/// Keep-alive timers: each session has its own. open, close and onTerminate
/// retire the current one, which stops it without waiting for a keep-alive
/// that already fell due: that one may be waiting for the mutex held right
/// there (a deadlock). A retired keep-alive that still runs finds that its
/// session is over and sends nothing; open destroys the retired timers (which
/// waits for them) after it released the mutex. Logger
/// "lumora.access.KnxNetIpSecurityLayer".
class KnxNetIpSecurityLayer : public KnxNetIpLayer
{
public:
    static constexpr long KEEP_ALIVE_PERIOD_MS = 30000;
    static constexpr int SESSION_TIMEOUT_MS = 10000;

    explicit KnxNetIpSecurityLayer(KnxNetIpConnector* connector);
    /// Stops the keep-alive timers (waits for a running keep-alive).
    ~KnxNetIpSecurityLayer() override;

    /// Ends the session: retires the keep-alive, then SESSION_STATUS close;
    /// the send's exception propagates.
    void close() override;
    /// One plain frame inside a SECURE_WRAPPER.
    void send(const Bytes& bytes) override;
    void receive(const connector::Packet::Ptr& packet) override;
    /// Retires the keep-alive timer (never waits: this may run on its thread).
    void onTerminate() override;

    /// The client's KNX serial number for the wrappers (6 bytes or empty).
    void setSerialNumber(const Bytes& serialNumber);
    /// The whole session set-up; see the class comment. The previous
    /// session's keep-alive is retired first, whether or not this one comes
    /// up. Throws
    /// TelegramTimeoutException "Wait for SESSION_RESPONSE" (0x1017),
    /// DeviceAuthenticationCodeInvalidException (0x102B), Poco::TimeoutException,
    /// AuthenticationFailedException (0x102C) or KnxNetIpException (0x100B).
    void open(uint8_t userId, const Bytes& passwordKey, const Bytes& authenticationCodeKey);

    /// Replaces the keep-alive period and the wait for each session answer
    /// (SESSION_RESPONSE, SESSION_STATUS), which are KEEP_ALIVE_PERIOD_MS and
    /// SESSION_TIMEOUT_MS otherwise. Only tests shorten them; before open.
    void setSessionTimes(long keepAlivePeriodMs, int responseTimeoutMs);
    long getKeepAlivePeriod() const { return _keepAlivePeriodMs; }
    int getResponseTimeout() const { return _responseTimeoutMs; }
    /// Called on the keep-alive timer's thread each time a keep-alive falls
    /// due, before the session is locked. Only tests set it (to hold a
    /// keep-alive at that point); before open.
    void setKeepAliveHook(const std::function<void()>& hook);

private:
    void openSession(uint8_t userId, const Bytes& passwordKey, const Bytes& authenticationCodeKey);
    /// Stops the current keep-alive timer without waiting (period 0) and
    /// moves it to the retired ones.
    void retireKeepAlive();
    /// Destroys the retired timers, waiting for a keep-alive of theirs still
    /// under way; never with the mutex held, never on a timer's thread.
    void releaseRetiredKeepAlives();
    bool isCurrentKeepAlive(const Poco::Timer& timer);
    void createSession();
    void authenticate();
    void sessionKeepAlive(Poco::Timer& timer);
    void sendSecure(const Bytes& plainFrame);
    void sendPlain(const Bytes& frame);
    void onSecureWrapper(const frame::knxnetip::KnxNetIpFrame& frame);
    void sendStatus(uint8_t status);
    static Poco::Logger& logger();

    Poco::Mutex _mutex;
    std::atomic<long> _keepAlivePeriodMs;
    std::atomic<int> _responseTimeoutMs;
    Bytes _serialNumber;
    uint8_t _userId;
    Bytes _passwordKey;
    Bytes _authenticationCodeKey;
    Bytes _privateKey;
    Bytes _publicKey;
    Bytes _serverPublicKey;
    uint16_t _sessionId;
    uint64_t _sequenceCounter;
    /// Guards what the receive thread reads of the session.
    std::mutex _receiveMutex;
    Bytes _sessionKey;
    /// Sequence information of the last accepted wrapper; -1 before the first.
    int64_t _lastReceivedSequence;
    /// Guards the two below; held only to swap, stop (period 0) or compare
    /// timers, never while waiting for one.
    std::mutex _timerMutex;
    /// The current session's keep-alive; null without a session.
    std::unique_ptr<Poco::Timer> _keepAliveTimer;
    std::vector<std::unique_ptr<Poco::Timer>> _retiredKeepAlives;
    std::function<void()> _keepAliveHook;
};

} // namespace access
} // namespace lumora

#endif
