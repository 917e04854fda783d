#include "support/FakeAccessPort.h"

#include "lumora/access/connection/AccessPortManager.h"

#include "connector/SdkKeys.h"

#include <Poco/Exception.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace mek {
namespace test {

FakeAccessPort::FakeAccessPort(const std::string& description)
{
    setProperty("test.description", description);
}

std::string FakeAccessPort::getDescription() const
{
    return getPropertyOrDefault("test.description", std::string("Fake port")).convert<std::string>();
}

void FakeAccessPort::openImpl()
{
    // Thrown before the base class opens, so a failed open changes no state and is not counted.
    if (!_openFailure.empty())
        throw Poco::IOException(_openFailure);
    TestKnxPort::openImpl();
    ++_opens;
}

void FakeAccessPort::closeImpl()
{
    TestKnxPort::closeImpl();
    ++_closes;
    // Runs last: even a close that throws has taken the link down and been counted.
    if (_closeFailure)
        _closeFailure();
}

lumora::utility::PropertyCollection portDescription(const std::string& type, const std::string& description)
{
    lumora::utility::PropertyCollection collection;
    collection.setProperty(lumora::keys::PORT_TYPE, type);
    collection.setProperty("test.description", description);
    return collection;
}

TestPortManager::~TestPortManager()
{
    // Called here because jobs, failSearch and beforeJobs, which scan closures read through this,
    // are destroyed before the base destructor runs.
    shutdown();
}

bool TestPortManager::waitForScan(int timeoutMs)
{
    // The take-over runs on the event loop after the task has ended.
    QSignalSpy finished(this, &MultiAccessPortManager::scanFinished);
    return finished.wait(timeoutMs);
}

std::vector<MultiAccessPortManager::ScanJob> TestPortManager::scanJobs()
{
    std::vector<ScanJob> result;
    AccessPortManager* holder = AccessPortManager::instance();
    // The lists are emptied while the jobs are built; the jobs themselves only append.
    holder->clearUsbPorts();
    holder->clearTunnelingPorts();
    holder->clearRoutingPorts();
    for (std::size_t i = 0; i < jobs.size(); ++i)
    {
        const auto descriptions = jobs[i];
        const bool first = i == 0;
        result.push_back([=] {
            if (first && beforeJobs)
                beforeJobs();
            if (first && !failSearch.empty())
                throw Poco::IOException(failSearch);
            // The first description picks the list for its whole job; an empty job adds nothing.
            auto& list = descriptions.empty() || descriptions[0].getAs<std::string>(lumora::keys::PORT_TYPE) != "knx.usb"
                ? holder->tunnelingPorts()
                : holder->usbPorts();
            list.insert(list.end(), descriptions.begin(), descriptions.end());
        });
    }
    return result;
}

ConnectorPtr TestPortManager::createScannedPort(const std::string&)
{
    return std::make_shared<FakeAccessPort>();
}

} // namespace test
} // namespace mek

namespace {

// The process-wide manager stores its settings when it goes; that must
// happen while the tests' temporary settings folder still exists.
class ManagerShutdown : public ::testing::Environment
{
public:
    void TearDown() override { mek::MultiAccessPortManager::instance()->shutdown(); }
};

::testing::Environment* const managerShutdown = ::testing::AddGlobalTestEnvironment(new ManagerShutdown);

} // namespace
