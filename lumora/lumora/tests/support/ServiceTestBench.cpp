/*
 * Builds the surroundings for service tests that run once per route. The constructor makes a port,
 * either inside a started kernel bench or alone, and puts a service port and a scripted device on
 * it. parent() and configure() then point services at that device, and sentApplicationTpdus()
 * shows what they sent.
 */
#include "support/ServiceTestBench.h"

#include "connector/SdkKeys.h"

#include <gtest/gtest.h>

namespace lumora {
namespace test {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ServiceRoute.
void PrintTo(const ServiceRoute& route, std::ostream* os)
{
    *os << route.name;
}

std::vector<ServiceRoute> allServiceRoutes()
{
    return {{true, false, "KernelIndividual"}, {true, true, "KernelConnected"}, {false, false, "DirectIndividual"},
        {false, true, "DirectConnected"}};
}

std::vector<ServiceRoute> quickTimeoutRoutes()
{
    return {{true, false, "KernelIndividual"}, {false, false, "DirectIndividual"}, {false, true, "DirectConnected"}};
}

// GoogleTest accepts only letters, digits and underscores here, and each name must be unique
// within the suite.
std::string routeName(const ::testing::TestParamInfo<ServiceRoute>& info)
{
    return info.param.name;
}

ServiceTestBench::ServiceTestBench(const ServiceRoute& route) : _route(route)
{
    if (route.viaKernel)
    {
        _kernelBench.reset(new KernelTestBench(kernel::TransportTimeouts()));
        _kernelBench->start();
        _port = _kernelBench->portPtr();
        _servicePort = std::make_shared<services::ServicePort>(&_kernelBench->kernel(), _port);
    }
    else
    {
        _port = std::make_shared<TestKnxPort>();
        _servicePort = std::make_shared<services::ServicePort>(nullptr, _port);
    }
    _device.reset(new ScriptedRemoteDevice(*_port, DEVICE));
}

ServiceTestBench::~ServiceTestBench()
{
    // The service port was given a pointer to the kernel, so it goes before the kernel bench. The
    // rules are cleared before the device that installed them goes.
    _servicePort.reset();
    _port->clearRules();
    _device.reset();
    _kernelBench.reset();
}

std::unique_ptr<services::DeviceService> ServiceTestBench::parent(unsigned int timeoutMs) const
{
    std::unique_ptr<services::DeviceService> service(new services::DeviceService(_servicePort));
    configure(*service, timeoutMs);
    return service;
}

void ServiceTestBench::configure(services::DeviceService& service, unsigned int timeoutMs) const
{
    service.setIndividualAddress(DEVICE);
    service.setConnectionOriented(_route.connected);
    service.setProperty(keys::INPUT_TIMEOUT, timeoutMs);
}

std::vector<Bytes> ServiceTestBench::sentApplicationTpdus() const
{
    std::vector<Bytes> tpdus;
    for (const Bytes& frame : _port->sentFrames())
    {
        // Bit 7 of the TPCI is set in control telegrams such as T_Connect (0x80) and clear in
        // data, connected or not. The first octet of a connected TPDU still carries its sequence
        // number.
        if (cemi::messageCode(frame) == cemi::L_DATA_REQ && cemi::destination(frame) == DEVICE
            && (cemi::tpci(frame) & 0x80) == 0)
            tpdus.push_back(cemi::tpdu(frame));
    }
    return tpdus;
}

Bytes answerApdu(uint16_t apci, const Bytes& data)
{
    return cemi::apdu(0x00, apci, data);
}

} // namespace test
} // namespace lumora
