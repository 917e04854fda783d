#ifndef Mek_Tests_Support_FakeAccessPort_INCLUDED
#define Mek_Tests_Support_FakeAccessPort_INCLUDED

#include "lumora/access/connection/MultiAccessPortManager.h"

#include "support/TestKnxPort.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace mek {
namespace test {

/// A KNX port without interface for the port managers: its description is
/// its "test.description" property, opening and closing only change its
/// state (an open failure can be scripted).
class FakeAccessPort : public lumora::test::TestKnxPort
{
public:
    using Ptr = std::shared_ptr<FakeAccessPort>;

    explicit FakeAccessPort(const std::string& description = "Fake port");

    std::string getDescription() const override;
    /// The next opens throw Poco::IOException with this text (empty: opening works).
    void failOpen(const std::string& text) { _openFailure = text; }
    /// The next closes take the link down, then run failure, which throws
    /// (empty: closing works). Set it only while the port is not closing.
    void failClose(std::function<void()> failure) { _closeFailure = std::move(failure); }
    /// How many opens succeeded.
    int opens() const { return _opens; }
    /// How many closes ran closeImpl.
    int closes() const { return _closes; }

protected:
    void openImpl() override;
    void closeImpl() override;

private:
    std::string _openFailure;
    std::function<void()> _closeFailure;
    std::atomic<int> _opens{0};
    std::atomic<int> _closes{0};
};

/// A port description as a scan finds it.
lumora::utility::PropertyCollection portDescription(const std::string& type, const std::string& description);

/// A multi-port manager of its own (not the process-wide one), whose scan
/// jobs and scanned ports a test scripts.
class TestPortManager : public MultiAccessPortManager
{
public:
    TestPortManager() = default;
    ~TestPortManager() override;

    /// Each job puts its descriptions into the single-port manager's
    /// tunnelling list (the first job replaces it, later jobs append).
    std::vector<std::vector<lumora::utility::PropertyCollection>> jobs;
    /// When set, the first job throws this Poco::IOException text.
    std::string failSearch;
    /// When set, the first job waits for it (bounded) before it runs.
    std::function<void()> beforeJobs;

    using MultiAccessPortManager::onPortEvent;
    using MultiAccessPortManager::onPortPacket;

    /// Waits (bounded, with the event loop running) until the scan has been taken over.
    bool waitForScan(int timeoutMs = 10000);

protected:
    std::vector<ScanJob> scanJobs() override;
    ConnectorPtr createScannedPort(const std::string& type) override;
};

} // namespace test
} // namespace mek

#endif
