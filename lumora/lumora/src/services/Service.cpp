/*
 * Drives an operation through start, input check, work and finish, keeping inputs, outputs and
 * status in the service's own properties. Derived classes fill in the steps through virtual
 * methods, while execute fixes their order. Poco failures in start and finish are recorded and
 * swallowed; those in the input check and the work are recorded and rethrown. Signals tell
 * observers about states and errors, and an exception from a slot does not reach the run.
 */
#include "services/Service.h"

#include "connector/SdkKeys.h"
#include "knx/AbstractFrame.h"
#include "services/ServicesException.h"
#include "utility/ExceptionText.h"

#include <Poco/Logger.h>
#include <Poco/Timestamp.h>

namespace lumora {
namespace services {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("lumora.services.Service");
    return instance;
}

const std::string OUTPUT_PREFIX("output.");
const std::string INPUT_PREFIX("input.");

} // namespace

Service::Service(ServicePortPtr servicePort) : _servicePort(std::move(servicePort))
{
    initProperties();
}

Service::~Service() = default;

void Service::initProperties()
{
    // One shared moment gives a service that has not run yet equal start and finish times.
    const Poco::Timestamp now;
    setProperty(keys::SERVICE_TYPE, keys::SERVICE_TYPE_NAME);
    setProperty(keys::SERVICE_RUNNING, false);
    setProperty(keys::SERVICE_CANCEL, false);
    setProperty(keys::SERVICE_START_TIMESTAMP, now);
    setProperty(keys::SERVICE_FINISH_TIMESTAMP, now);
    setProperty(keys::SERVICE_ERROR_CODE, 0);
    setProperty(keys::INPUT_TIMEOUT, DEFAULT_TIMEOUT_MS);
    setProperty(keys::INPUT_HOP_COUNT, DEFAULT_HOP_COUNT);
}

bool Service::execute()
{
    // When start returns false, the check and the work are skipped but finish is still called.
    if (start())
    {
        guarded([this] { validateInputs(); });
        // The bool returned by run is dropped here; only an exception marks the work as failed.
        guarded([this] { run(); });
    }
    return finish();
}

bool Service::start()
{
    try
    {
        setProperty(keys::SERVICE_ERROR_CODE, 0);
        // Clears a cancel left from an earlier run, so a cancel request has to be set after this
        // point to count.
        setProperty(keys::SERVICE_CANCEL, false);
        setProperty(keys::SERVICE_RUNNING, true);
        clearOutputs();
        raiseState(0);
        return onStart();
    }
    catch (Poco::Exception& exception)
    {
        setError(exception.code(), exception.displayText());
        return false;
    }
}

bool Service::finish()
{
    bool result = false;
    try
    {
        result = onFinish();
    }
    catch (Poco::Exception& exception)
    {
        setError(exception.code(), exception.displayText());
    }
    if (getPropertyOrDefault(keys::SERVICE_CANCEL, false).convert<bool>())
        raiseState(1);
    raiseState(2);
    // Cleared after the signals, so slots for states 1 and 2 still read the service as running.
    setProperty(keys::SERVICE_RUNNING, false);
    return result;
}

void Service::clearOutputs()
{
    // The keys are gathered first because the loop writes to the same collection. Outputs stay
    // present with an empty value instead of being removed.
    std::vector<std::string> outputs;
    getKeysWithPrefix(OUTPUT_PREFIX, outputs);
    for (const std::string& key : outputs)
        setProperty(key, Poco::Dynamic::Var());
}

ServicePort& Service::getServicePortChecked() const
{
    if (!_servicePort)
        throw ServicePortNotSetException(0x2002);
    return *_servicePort;
}

Service::ServicePortPtr Service::getServicePort() const
{
    return _servicePort;
}

unsigned int Service::getTimeout() const
{
    return getAs<unsigned int>(keys::INPUT_TIMEOUT);
}

void Service::setError(int code, const std::string& text)
{
    try
    {
        // In this property 0 is what start writes for no error, so a failure without a code is
        // stored as 0x2000. The property is written before the signal, so slots can already read
        // it.
        const unsigned int stored = code == 0 ? 0x2000u : static_cast<unsigned int>(code);
        setProperty(keys::SERVICE_ERROR_CODE, stored);
        _errorSignal(static_cast<int>(stored), text);
    }
    catch (...)
    {
        // Recording an error must never hide the error being recorded.
        poco_error_f2(logger(), "Recording service error %d failed: %s", code, utility::currentExceptionText());
    }
}

void Service::copyInputs(const utility::PropertyCollection& source, Service& target)
{
    utility::PropertyCollection inputs;
    source.copyTo(INPUT_PREFIX, inputs);
    target.mergeOverwrite(inputs);
}

void Service::setRunFunction(RunFunction function)
{
    _runFunction = std::move(function);
}

bool Service::onStart()
{
    setProperty(keys::SERVICE_START_TIMESTAMP, Poco::Timestamp());
    return true;
}

bool Service::onFinish()
{
    setProperty(keys::SERVICE_FINISH_TIMESTAMP, Poco::Timestamp());
    return true;
}

void Service::prepareTelegram(knx::AbstractFrame& telegram)
{
    // The reset comes first, as a hop count set before it could be lost.
    telegram.reset();
    telegram.setHopCount(static_cast<uint8_t>(getAs<int>(keys::INPUT_HOP_COUNT)));
}

void Service::validateInputs()
{
}

bool Service::run()
{
    if (!_runFunction)
        return false;
    utility::PropertyCollection result;
    const bool ok = _runFunction(*this, result);
    // Results are merged even when the function returns false, but not when it throws.
    mergeOverwrite(result);
    return ok;
}

void Service::raiseState(int state)
{
    try
    {
        _stateSignal(state);
    }
    catch (...)
    {
        // A slot's failure is the observer's business, not the run's.
        poco_warning_f2(logger(), "State slot for state %d failed: %s", state, utility::currentExceptionText());
    }
}

} // namespace services
} // namespace lumora
