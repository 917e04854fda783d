#ifndef Lumora_Services_Service_INCLUDED
#define Lumora_Services_Service_INCLUDED

// Device services.
//
// Service                 one KNX management operation: "input." keys in, execute, "output." keys out
// DeviceService           a service addressed to one device's individual address
// BroadcastService        a service sent to all devices
// ServicePort             what services send through (kernel manager or the port's stack)
// ResponseMatcher         one wait for an answer on a scoped receive queue
// ServicesException ...   the services exception family (0x20xx)
// device/*                the device services (property, function property, descriptor,
//                         memory, programming mode, restart)
//
// Calling sequence: fill inputs -> execute: start (state 0) -> validateInputs -> run
//   (prepareTelegram, ServicePort send, wait for the answer on a scoped queue,
//   outputs written) -> finish (state 1 when cancelled, state 2).
// Threads: a service runs on the thread that calls execute; answers reach its
// scoped queue on the port's, the port stack's or the kernel's receive thread.
// Ownership: users own services; services share their service port; a
// service port shares its KNX port and points at the kernel manager (not owned).

#include "utility/PropertyCollection.h"

#include <boost/signals2/signal.hpp>

#include <Poco/Exception.h>

#include <functional>
#include <memory>
#include <string>

namespace lumora {
namespace knx {
class AbstractFrame;
}
namespace services {

class ServicePort;

/// A KNX management operation packaged as a property collection: the caller
/// fills its "input." keys, executes it once on a service port and reads the
/// results from its "output." keys. A service is executed by one thread at a
/// time and may be executed again with the inputs left as they were.
///
/// A failed run records the failure ("service.error_code", error signal) and
/// throws it to the caller of execute; "service.running" then stays true.
class Service : public utility::PropertyCollection
{
public:
    using ServicePortPtr = std::shared_ptr<ServicePort>;
    /// 0 run started, 1 run was cancelled, 2 run finished.
    using StateSignal = boost::signals2::signal<void(int)>;
    /// Raised by nothing in this library; there for clients.
    using ProgressSignal = boost::signals2::signal<void(int, int, int)>;
    using ErrorSignal = boost::signals2::signal<void(int, const std::string&)>;
    /// Installed run work: (the service, a result collection) -> success.
    using RunFunction = std::function<bool(Service&, utility::PropertyCollection&)>;

    static constexpr unsigned int DEFAULT_TIMEOUT_MS = 1000;
    static constexpr int DEFAULT_HOP_COUNT = 6;

    /// Stores the service port (may be empty) and writes the default keys.
    explicit Service(ServicePortPtr servicePort);
    ~Service() override;

    /// Runs the life cycle: start, validateInputs, run, finish. Returns the
    /// result of onFinish (false when it threw). Poco exceptions of
    /// validateInputs and run are recorded and rethrown unchanged (finish
    /// is then skipped); other exceptions pass unrecorded.
    bool execute();

    /// The service port; ServicePortNotSetException (0x2002) when empty.
    ServicePort& getServicePortChecked() const;
    /// A copy of the service-port pointer (used by sub-service constructors).
    ServicePortPtr getServicePort() const;
    /// "input.timeout" in milliseconds.
    unsigned int getTimeout() const;

    /// Records an error: "service.error_code" := code (0x2000 for code 0,
    /// unsigned) and the error signal. Never throws.
    void setError(int code, const std::string& text);

    /// Copies every "input." entry of source into target (overwriting).
    static void copyInputs(const utility::PropertyCollection& source, Service& target);

    /// Installs the work of the default run (nothing in this library does).
    void setRunFunction(RunFunction function);

    StateSignal& getStateSignal() { return _stateSignal; }
    ProgressSignal& getProgressSignal() { return _progressSignal; }
    ErrorSignal& getErrorSignal() { return _errorSignal; }

protected:
    /// Writes "service.start_timestamp"; returns true.
    virtual bool onStart();
    /// Writes "service.finish_timestamp"; returns true.
    virtual bool onFinish();
    /// Resets the request telegram (message code, APCI, addressing of its
    /// service) and sets its hop count to "input.hop_count".
    virtual void prepareTelegram(knx::AbstractFrame& telegram);
    /// Checks the inputs; the base accepts everything.
    virtual void validateInputs();
    /// Does the work; the base calls the installed run function (false
    /// without one) and merges its result collection into the service.
    virtual bool run();

    /// Raises the state signal; exceptions of slots are swallowed.
    void raiseState(int state);

private:
    void initProperties();
    bool start();
    bool finish();
    void clearOutputs();
    template <typename F>
    void guarded(F&& step);

    ServicePortPtr _servicePort;
    StateSignal _stateSignal;
    ProgressSignal _progressSignal;
    ErrorSignal _errorSignal;
    RunFunction _runFunction;
};

// inlines

template <typename F>
void Service::guarded(F&& step)
{
    try
    {
        step();
    }
    catch (Poco::Exception& exception)
    {
        setError(exception.code(), exception.displayText());
        throw;
    }
}

} // namespace services
} // namespace lumora

#endif
