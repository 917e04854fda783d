#ifndef Lumora_Tests_Support_ServiceTestBench_INCLUDED
#define Lumora_Tests_Support_ServiceTestBench_INCLUDED

#include "services/DeviceService.h"
#include "services/ServicePort.h"
#include "support/ApciCodes.h"
#include "support/KernelTestBench.h"
#include "support/ScriptedRemoteDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lumora {
namespace test {

/// How a service reaches the test port: through a started kernel manager
/// (with its transport layer) or directly through the port's own stack;
/// connected (T_Data_Connected) or connectionless.
struct ServiceRoute
{
    bool viaKernel;
    bool connected;
    const char* name;
};

/// The route's name in test output.
void PrintTo(const ServiceRoute& route, std::ostream* os);

/// The four routes, for INSTANTIATE_TEST_SUITE_P.
std::vector<ServiceRoute> allServiceRoutes();
/// The routes whose time-outs are short: every route except connected data
/// through the kernel, where the wait is stretched by 9000 ms.
std::vector<ServiceRoute> quickTimeoutRoutes();
/// For test names.
std::string routeName(const ::testing::TestParamInfo<ServiceRoute>& info);

/// A TestKnxPort with a ScriptedRemoteDevice at DEVICE and a service port
/// on it, through a kernel manager or without. The destructor releases the
/// service port, the device and then the kernel and port.
class ServiceTestBench
{
public:
    static constexpr uint16_t DEVICE = 0x1101;
    static constexpr uint16_t OTHER_DEVICE = 0x1105;

    explicit ServiceTestBench(const ServiceRoute& route);
    ~ServiceTestBench();

    TestKnxPort& port() { return *_port; }
    ScriptedRemoteDevice& device() { return *_device; }
    const services::ServicePort::Ptr& servicePort() const { return _servicePort; }
    const ServiceRoute& route() const { return _route; }

    /// A device service on the service port to derive sub-services from:
    /// DEVICE, the route's connection mode and the given response timeout.
    std::unique_ptr<services::DeviceService> parent(unsigned int timeoutMs = 1000) const;
    /// Sets DEVICE, the route's connection mode and the timeout on service.
    void configure(services::DeviceService& service, unsigned int timeoutMs = 1000) const;

    /// The application telegrams (TPDU from the TPCI octet) the port sent
    /// to DEVICE, control telegrams left out.
    std::vector<Bytes> sentApplicationTpdus() const;

private:
    const ServiceRoute _route;
    std::unique_ptr<KernelTestBench> _kernelBench;
    TestKnxPort::Ptr _port;
    std::unique_ptr<ScriptedRemoteDevice> _device;
    services::ServicePort::Ptr _servicePort;
};

/// An application answer (for ScriptedRemoteDevice::setAnswer) with the
/// given APCI and data, TPCI bits left for the device to set.
Bytes answerApdu(uint16_t apci, const Bytes& data);

/// The names that every service test file uses, brought in at once with
/// `using namespace test::service_test_names;`: the bench, its answer
/// helper, the scripted device's address and the APCI codes.
namespace service_test_names {
using test::answerApdu;
using test::Bytes;
using test::ServiceTestBench;
using namespace test::apci;
constexpr uint16_t DEVICE = ServiceTestBench::DEVICE;
} // namespace service_test_names

} // namespace test
} // namespace lumora

#endif
