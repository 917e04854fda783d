/*
 * Runs a RemoteControl session against a simulated gateway on a test port. The constructor places
 * the simulator on the port, binds the session and opens the port; startAndRead then brings the
 * session to a known state with equal working and reference models. The free functions turn errors
 * and recorded requests into short texts that a test can compare.
 */
#include "support/RemoteSessionBench.h"

#include "support/ApciCodes.h"

#include <Poco/Exception.h>

#include <chrono>
#include <sstream>

namespace solvane {
namespace test {

namespace apci = lumora::test::apci;

RemoteSessionBench::RemoteSessionBench(ravo2::test::GatewayState state, int keepAliveMs, int restartWaitMs) :
    _port(std::make_shared<lumora::test::TestKnxPort>()),
    _placement(*_port, std::make_shared<ravo2::test::GatewaySimulator>(ravo2::test::GatewaySimulator::DEFAULT_ADDRESS,
                           std::move(state))),
    _remote(std::make_shared<RemoteControl>(nullptr, keepAliveMs))
{
    // A quarter of the session's wait, so the gateway is back well before the session gives up:
    // with 2000 ms it restarts in 500 ms.
    gateway().setRestartTime(std::chrono::milliseconds(restartWaitMs / 4));
    _remote->setRestartWait(restartWaitMs);
    _remote->setIndividualAddress(gateway().address());
    // Bound before the port opens: binding puts the transport layer into the
    // port's stack, which must not happen while the port delivers telegrams.
    _remote->setServicePort(_port);
    _port->open();  // received packets reach the port's signals only while it is open
}

RemoteSessionBench::~RemoteSessionBench()
{
    // Done in the destructor's body, while the port and the simulator still exist.
    _remote->releaseServicePort();
}

void RemoteSessionBench::startAndRead()
{
    _remote->startSession();
    _remote->readRemainingCycles(true);
    _remote->readIdBase(false);
    _remote->readChannelConfiguration(true);
    _remote->readValues(true);
    // Copied only after all reads, so that the reference equals what was read. If a step throws,
    // slot 1 stays as it was.
    auto reference = std::make_shared<DeviceModel>();
    reference->assign(_remote->model(0));
    _remote->setModel(reference, 1);
}

std::string errorOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const Poco::Exception& e)
    {
        // Other exception types pass through to the caller.
        return e.message();
    }
    return "";
}

std::vector<std::string> describeRequests(const std::vector<ravo2::test::GatewayRequest>& requests)
{
    std::vector<std::string> texts;
    for (const auto& request : requests)
    {
        std::ostringstream text;
        // Widened to unsigned because a stream prints one-byte integers as characters.
        const unsigned object = request.objectIndex;
        const unsigned property = request.propertyId;
        // Missing data bytes read as 0, so short requests can be described too.
        const unsigned a = request.data.size() > 0 ? request.data[0] : 0;
        const unsigned b = request.data.size() > 1 ? request.data[1] : 0;
        switch (request.apci)
        {
        // One element from index 1 of property 5 in object 0 gives "R 0/5 1@1".
        case apci::A_PROPERTY_VALUE_READ:
            text << "R " << object << "/" << property << " " << unsigned(request.elements) << "@" << request.startIndex;
            break;
        case apci::A_PROPERTY_VALUE_WRITE:
            text << "W " << object << "/" << property << " " << unsigned(request.elements) << "@" << request.startIndex;
            break;
        // The object is left out here: property 5 with data 1, 2 gives "C 5 1,2".
        case apci::A_FUNCTION_PROPERTY_COMMAND:
            text << "C " << property << " " << a << "," << b;
            break;
        case apci::A_FUNCTION_PROPERTY_STATE_READ:
            text << "S " << property << " " << a << "," << b;
            break;
        case apci::A_RESTART:
            text << "Restart";
            break;
        default:
            // The hex setting stays on in a stream, but each request has its own.
            text << "APCI 0x" << std::hex << request.apci;
            break;
        }
        if (request.silent)
            text << " (silent)";
        texts.push_back(text.str());
    }
    return texts;
}

} // namespace test
} // namespace solvane
