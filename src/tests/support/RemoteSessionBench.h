#ifndef Solvane_Tests_Support_RemoteSessionBench_INCLUDED
#define Solvane_Tests_Support_RemoteSessionBench_INCLUDED

#include "gateway/RemoteControl.h"

#include "support/GatewaySimulator.h"
#include "support/TestKnxPort.h"
#include "support/TestPortGateway.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSignalSpy;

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

/// Polls spy (processing events) until it holds count signals; false after
/// timeoutMs. Signals from timer or receive threads reach the spy directly.
bool waitForCount(const QSignalSpy& spy, int count, int timeoutMs);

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
