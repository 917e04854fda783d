/*
 * Runs a plain Service, built with a null port, through its life: defaults, execute, setError and
 * copyInputs. A typical test hangs a SignalLog on the service, sets a run function, calls execute
 * and then compares the stored properties with the signals logged. The log has to be connected
 * first, or it misses what the call raises. State 0 marks the start of a run, 1 a cancel and 2 the
 * finish; errors travel through a separate signal with code and text.
 */
#include "services/Service.h"

#include "connector/SdkKeys.h"
#include "services/ServicesException.h"

#include <Poco/Timestamp.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using lumora::services::Service;
namespace keys = lumora::keys;

namespace {

/// Records the state and error signals of a service.
struct SignalLog
{
    // Both slots capture this and nothing disconnects them, so a log must stay at its address and
    // no signal may be raised once it is gone.
    explicit SignalLog(Service& service)
    {
        service.getStateSignal().connect([this](int state) { states.push_back(state); });
        service.getErrorSignal().connect([this](int code, const std::string& text) {
            errorCodes.push_back(code);
            errorTexts.push_back(text);
        });
    }

    std::vector<int> states;
    std::vector<int> errorCodes;
    std::vector<std::string> errorTexts;
};

} // namespace

TEST(ServiceTest, freshServiceHasTheDefaultKeys)
{
    // Taken before the service is built, so the comparisons below hold even if both fall on the
    // same clock tick.
    const Poco::Timestamp before;
    Service service(nullptr);
    EXPECT_EQ("Service", service.getPropertyString(keys::SERVICE_TYPE));
    EXPECT_FALSE(service.getAs<bool>(keys::SERVICE_RUNNING));
    EXPECT_FALSE(service.getAs<bool>(keys::SERVICE_CANCEL));
    EXPECT_EQ(0, service.getAs<int>(keys::SERVICE_ERROR_CODE));
    EXPECT_EQ(1000u, service.getTimeout());
    EXPECT_EQ(6, service.getAs<int>(keys::INPUT_HOP_COUNT));
    // Time stamps start at the time of construction, not empty.
    EXPECT_GE(service.getProperty(keys::SERVICE_START_TIMESTAMP).extract<Poco::Timestamp>(), before);
    EXPECT_GE(service.getProperty(keys::SERVICE_FINISH_TIMESTAMP).extract<Poco::Timestamp>(), before);
}

TEST(ServiceTest, successfulRunRaisesStartAndFinishAndMergesTheResult)
{
    Service service(nullptr);
    SignalLog log(service);
    service.setRunFunction([](Service&, lumora::utility::PropertyCollection& result) {
        // The value goes into the result collection, not into the service; that it can be read
        // from the service after execute shows the merge.
        result.setProperty("output.Value", 42);
        return true;
    });
    EXPECT_TRUE(service.execute());
    EXPECT_EQ((std::vector<int>{0, 2}), log.states);
    EXPECT_TRUE(log.errorCodes.empty());
    EXPECT_FALSE(service.getAs<bool>(keys::SERVICE_RUNNING));
    EXPECT_EQ(42, service.getAs<int>("output.Value"));
}

TEST(ServiceTest, withoutRunFunctionTheRunDoesNothingAndSucceeds)
{
    Service service(nullptr);
    EXPECT_TRUE(service.execute());
    EXPECT_FALSE(service.getAs<bool>(keys::SERVICE_RUNNING));
}

TEST(ServiceTest, failedRunIsRecordedRethrownAndLeavesRunningTrue)
{
    Service service(nullptr);
    SignalLog log(service);
    // The return type must be spelled out: a body that just throws would be deduced as void, which
    // does not fit a run function returning bool.
    service.setRunFunction([](Service&, lumora::utility::PropertyCollection&) -> bool {
        throw lumora::services::DeviceErrorException("Address mismatch", 0x2006);
    });
    try
    {
        service.execute();
        FAIL() << "expected DeviceErrorException";
    }
    catch (const lumora::services::DeviceErrorException& e)
    {
        EXPECT_EQ("Device error: Address mismatch", e.displayText());
    }
    // A failed run skips the finish: the running flag stays true and state 2 is missing from the
    // log.
    EXPECT_TRUE(service.getAs<bool>(keys::SERVICE_RUNNING));
    EXPECT_EQ(0x2006u, service.getAs<unsigned int>(keys::SERVICE_ERROR_CODE));
    EXPECT_EQ((std::vector<int>{0}), log.states);
    ASSERT_EQ(1u, log.errorCodes.size());
    EXPECT_EQ(0x2006, log.errorCodes[0]);
    EXPECT_EQ("Device error: Address mismatch", log.errorTexts[0]);
}

TEST(ServiceTest, errorCodeZeroIsRecordedAsTheFamilyCode)
{
    Service service(nullptr);
    SignalLog log(service);
    // Code 0 would read as "no error", so it is replaced by 0x2000 in both the property and the
    // signal.
    service.setError(0, "x");
    EXPECT_EQ(0x2000u, service.getAs<unsigned int>(keys::SERVICE_ERROR_CODE));
    EXPECT_EQ((std::vector<int>{0x2000}), log.errorCodes);
}

TEST(ServiceTest, foreignExceptionsPassUnrecorded)
{
    Service service(nullptr);
    SignalLog log(service);
    service.setRunFunction([](Service&, lumora::utility::PropertyCollection&) -> bool {
        throw std::runtime_error("not ours");
    });
    // An exception from outside the services family still reaches the caller, but raises no error
    // signal and leaves the error code at 0.
    EXPECT_THROW(service.execute(), std::runtime_error);
    EXPECT_TRUE(log.errorCodes.empty());
    EXPECT_EQ(0, service.getAs<int>(keys::SERVICE_ERROR_CODE));
}

TEST(ServiceTest, cancelledRunRaisesStateOneBeforeTwo)
{
    Service service(nullptr);
    SignalLog log(service);
    service.setRunFunction([](Service& self, lumora::utility::PropertyCollection&) {
        // The flag is set from inside the run because execute clears an earlier cancel when it
        // starts.
        self.setProperty(keys::SERVICE_CANCEL, true);
        return true;
    });
    service.execute();
    EXPECT_EQ((std::vector<int>{0, 1, 2}), log.states);
}

TEST(ServiceTest, secondRunStartsWithEmptyOutputsErrorZeroAndNoCancel)
{
    Service service(nullptr);
    // Leftovers of an earlier run are planted by hand: an output, a cancel request and an error
    // code.
    service.setProperty("output.Data", std::vector<unsigned char>{1, 2});
    service.setProperty(keys::SERVICE_CANCEL, true);
    service.setError(0x2004, "No response from device");
    // The starting values are ones the checks below reject, so a run function that is not called
    // fails the test.
    bool outputEmptyDuringRun = false;
    bool cancelClearedDuringRun = false;
    int errorCodeDuringRun = -1;
    service.setRunFunction([&](Service& self, lumora::utility::PropertyCollection&) {
        // The key must survive with an empty value; asking for emptiness alone would not show that
        // it is still there.
        outputEmptyDuringRun = self.hasProperty("output.Data") && self.isPropertyEmpty("output.Data");
        cancelClearedDuringRun = !self.getAs<bool>(keys::SERVICE_CANCEL);
        errorCodeDuringRun = self.getAs<int>(keys::SERVICE_ERROR_CODE);
        return true;
    });
    service.execute();
    EXPECT_TRUE(outputEmptyDuringRun);
    EXPECT_TRUE(cancelClearedDuringRun);
    EXPECT_EQ(0, errorCodeDuringRun);
}

TEST(ServiceTest, throwingSlotsDoNotDisturbTheRun)
{
    Service service(nullptr);
    // Exceptions from slots must stop at the signal, so neither execute nor setError passes them
    // on.
    service.getStateSignal().connect([](int) { throw std::runtime_error("slot"); });
    service.getErrorSignal().connect([](int, const std::string&) { throw std::runtime_error("slot"); });
    EXPECT_TRUE(service.execute());
    EXPECT_NO_THROW(service.setError(0x2006, "x"));
}

TEST(ServiceTest, serviceWithoutPortReportsServicePortNotSet)
{
    Service service(nullptr);
    try
    {
        // With a null port the checked getter throws instead of handing the null back.
        service.getServicePortChecked();
        FAIL() << "expected ServicePortNotSetException";
    }
    catch (const lumora::services::ServicePortNotSetException& e)
    {
        EXPECT_EQ(0x2002, e.code());
        EXPECT_EQ("Service port not set", e.displayText());
    }
}

TEST(ServiceTest, copyInputsCopiesOnlyInputKeysAndOverwrites)
{
    Service source(nullptr);
    source.setProperty("input.IndividualAddress", 0x1234);
    source.setProperty(keys::INPUT_TIMEOUT, 250u);
    source.setProperty("output.Data", 7);
    Service target(nullptr);
    target.setProperty("input.IndividualAddress", 0x1101);
    // The address 0x1101 in the target gives way to 0x1234, and the timeout becomes 250 instead of
    // the default 1000, while the output key stays behind.
    Service::copyInputs(source, target);
    EXPECT_EQ(0x1234, target.getAs<int>("input.IndividualAddress"));
    EXPECT_EQ(250u, target.getTimeout());
    EXPECT_FALSE(target.hasProperty("output.Data"));
    EXPECT_EQ("Service", target.getPropertyString(keys::SERVICE_TYPE));
}
