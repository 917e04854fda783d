/*
 * Exercises the process-wide registry that maps text ids to shared keyrings. The fixture clears
 * the one instance around every test, since entries left behind would be seen by the next one. The
 * tests follow a keyring from registration through lookup to removal, record the events raised on
 * the way, and change a keyring through the pointer the registry hands out.
 */
#include "knxsecurity/KeyringManager.h"

#include <gtest/gtest.h>

#include <thread>

using lumora::knxsecurity::Keyring;
using lumora::knxsecurity::KeyringManager;

namespace {

/// The registry is process-wide: every test leaves it empty.
class KeyringManagerTest : public testing::Test
{
protected:
    void SetUp() override { KeyringManager::instance().removeAllKeyrings(); }
    void TearDown() override { KeyringManager::instance().removeAllKeyrings(); }
};

} // namespace

TEST_F(KeyringManagerTest, emptyRegistryFindsNothing)
{
    KeyringManager& manager = KeyringManager::instance();
    EXPECT_FALSE(manager.hasKeyrings());
    EXPECT_FALSE(manager.getKeyring(""));
    EXPECT_FALSE(manager.getKeyring("site"));
    EXPECT_TRUE(manager.getKeyrings().empty());
}

TEST_F(KeyringManagerTest, instanceIsOneObjectForConcurrentFirstCalls)
{
    KeyringManager* seen[4] = {};
    std::vector<std::thread> threads;
    // Every thread writes only its own array element, so no lock is needed; the joins below must
    // come before the elements are read.
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = &KeyringManager::instance(); });
    for (auto& thread : threads)
        thread.join();
    for (auto* manager : seen)
        EXPECT_EQ(&KeyringManager::instance(), manager);
}

TEST_F(KeyringManagerTest, registersFindsByIdAndRemoves)
{
    KeyringManager& manager = KeyringManager::instance();
    std::vector<std::pair<int, std::string>> events;
    auto connection = manager.getEventSignal().connect(
        [&](int event, std::string id) { events.emplace_back(event, id); });

    auto site = std::make_shared<Keyring>();
    auto office = std::make_shared<Keyring>();
    manager.addKeyring("site", site);
    manager.addKeyring("office", office);
    EXPECT_TRUE(manager.hasKeyrings());
    EXPECT_EQ(site, manager.getKeyring("site"));
    EXPECT_EQ(office, manager.getKeyring("office"));
    // Ids are case-sensitive: "Site" is not "site".
    EXPECT_FALSE(manager.getKeyring("Site"));
    EXPECT_EQ("office", manager.getKeyrings().begin()->first); // byte-wise order

    manager.removeKeyring("site");
    manager.removeKeyring("site"); // gone already: no event
    EXPECT_FALSE(manager.getKeyring("site"));
    // A count of 1 means that the registry has given up its own share.
    EXPECT_EQ(1, site.use_count()); // a holder keeps its keyring alive
    // "office" is still registered here. Its removal is reported by the single EVENT_ALL_REMOVED
    // with an empty id, not by an EVENT_REMOVED of its own.
    manager.removeAllKeyrings();
    EXPECT_FALSE(manager.hasKeyrings());
    // The lambda refers to the local events vector, while TearDown calls removeAllKeyrings once
    // more after that vector is gone. The connection must therefore end here.
    connection.disconnect();

    const std::vector<std::pair<int, std::string>> expected = {
        {KeyringManager::EVENT_ADDED, "site"}, {KeyringManager::EVENT_ADDED, "office"},
        {KeyringManager::EVENT_REMOVED, "site"}, {KeyringManager::EVENT_ALL_REMOVED, ""}};
    EXPECT_EQ(expected, events);
}

TEST_F(KeyringManagerTest, sequenceNumbersPerDeviceAndTunnelThroughTheRegistry)
{
    auto keyring = std::make_shared<Keyring>();
    Keyring::Device device;
    device.sequenceNumber = {0, 0, 0, 0, 0, 7};
    keyring->addDevice(0x1105, device);
    Keyring::TunnelingInterface tunnel;
    // The tunnel has an address of its own; 0x1105 in the next call is the device that hosts it.
    tunnel.address = 0x11F0;
    keyring->addTunnelingInterface(0x1105, tunnel);
    KeyringManager::instance().addKeyring("site", keyring);

    auto found = KeyringManager::instance().getKeyring("site");
    ASSERT_TRUE(found);
    // The lookup returns the registered object and not a copy, so numbers set through found must
    // show up in keyring.
    found->setSequenceNumber(0x11F0, {0, 0, 0, 0, 1, 0});
    found->setSequenceNumber(0x1105, {0, 0, 0, 0, 0, 8});
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0, 1, 0}), keyring->getSequenceNumber(0x11F0));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0, 0, 8}), keyring->getSequenceNumber(0x1105));
}
