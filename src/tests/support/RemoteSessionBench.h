#ifndef Solvane_Tests_Support_RemoteSessionBench_INCLUDED
#define Solvane_Tests_Support_RemoteSessionBench_INCLUDED

#include "gateway/RemoteControl.h"

#include "support/GatewaySimulator.h"
#include "support/TestKnxPort.h"
#include "support/TestPortGateway.h"

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace solvane {
namespace test {

/// A remote session (RemoteControl) bound to an open lumora TestKnxPort with
/// a simulated gateway behind it, at the gateway's address. The restart wait
/// of the session and the gateway's restart time are short (restartWaitMs,
/// a quarter of it), so that a write sequence takes well under a second.
class RemoteSessionBench
{
public:
    explicit RemoteSessionBench(ravo2::test::GatewayState state = ravo2::test::GatewayState::standard(),
        int keepAliveMs = 60000, int restartWaitMs = 200);
    /// Releases the port (leaves remote mode when it is on).
    ~RemoteSessionBench();

    RemoteControl& remote() { return *_remote; }
    /// The same session, for the dialogs that share it.
    const std::shared_ptr<RemoteControl>& session() const { return _remote; }
    /// Starts the session and reads the whole configuration; the reference
    /// model becomes a copy of what was read.
    void startAndRead();
    ravo2::test::GatewaySimulator& gateway() { return _placement.gateway(); }
    const lumora::test::TestKnxPort::Ptr& port() const { return _port; }

private:
    lumora::test::TestKnxPort::Ptr _port;
    ravo2::test::TestPortGateway _placement;
    std::shared_ptr<RemoteControl> _remote;
};

/// The message of the Poco::Exception that action throws; "" when none.
std::string errorOf(const std::function<void()>& action);

/// Records the emissions of one Qt signal from any thread, with their
/// arguments. QSignalSpy appends on the emitting thread without a lock, so a
/// test thread that polls it races with a timer or receive thread; this one
/// locks. The record is shared with the slot, so an emission that is still
/// running when the spy goes does no harm. Every wait is bounded.
template <typename... Args>
class CrossThreadSpy
{
public:
    using Emission = std::tuple<std::decay_t<Args>...>;

    template <typename Sender>
    CrossThreadSpy(Sender* sender, void (Sender::*signal)(Args...)) : _record(std::make_shared<Record>())
    {
        auto record = _record;
        _connection = QObject::connect(sender, signal, [record](Args... args) {
            std::lock_guard<std::mutex> lock(record->mutex);
            record->emissions.emplace_back(args...);
            record->changed.notify_all();
        });
    }
    ~CrossThreadSpy() { QObject::disconnect(_connection); }
    CrossThreadSpy(const CrossThreadSpy&) = delete;
    CrossThreadSpy& operator=(const CrossThreadSpy&) = delete;

    int count() const
    {
        std::lock_guard<std::mutex> lock(_record->mutex);
        return static_cast<int>(_record->emissions.size());
    }
    /// Emission index (std::out_of_range when there is none).
    Emission at(int index) const
    {
        std::lock_guard<std::mutex> lock(_record->mutex);
        return _record->emissions.at(static_cast<std::size_t>(index));
    }
    /// True once count emissions were recorded; false after timeoutMs.
    bool waitForCount(int count, int timeoutMs) const
    {
        std::unique_lock<std::mutex> lock(_record->mutex);
        return _record->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
            [this, count] { return static_cast<int>(_record->emissions.size()) >= count; });
    }

private:
    struct Record
    {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Emission> emissions;
    };

    std::shared_ptr<Record> _record;
    QMetaObject::Connection _connection;
};

/// The gateway's request log in short form, one text per request:
///   "R o/p n@s"  property read (object o, property p, n elements from s)
///   "W o/p n@s"  property write
///   "C p a,b"    function-property command on object 6 (first two data bytes)
///   "S p a,b"    function-property state read on object 6
///   "Restart"    A_Restart
/// A request that arrived while the gateway restarted ends in " (silent)".
std::vector<std::string> describeRequests(const std::vector<ravo2::test::GatewayRequest>& requests);

} // namespace test
} // namespace solvane

#endif
