/*
 * Tests how a Keyring stores and looks up keys, sequence numbers, authentication codes and
 * passwords for devices and the tunnels they host. Most lookups tell three cases apart: a stored
 * value, an empty result for a known entry without one, and an exception for an unknown address.
 * The matching has-methods answer false for both of the latter. Individual addresses are written
 * as 16-bit numbers with 4 bits area, 4 bits line and 8 bits device, so 1.1.10 is 0x110A.
 */
#include "knxsecurity/Keyring.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <functional>

using lumora::knxsecurity::Keyring;

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes TOOL_KEY(16, 0xA1);
const Bytes GROUP_KEY(16, 0xB2);
const Bytes SEQUENCE_A = {0, 0, 0, 0, 0, 1};
const Bytes SEQUENCE_B = {0, 0, 0, 0, 0, 2};

// Requires both the exact message and error code 0. FAIL leaves only this helper, so the calling
// test goes on with its next check.
void expectError(const std::function<void()>& operation, const std::string& text)
{
    try
    {
        operation();
        FAIL() << "expected \"" << text << "\"";
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ(text, e.message());
        EXPECT_EQ(0, e.code());
    }
}

/// 1.1.10 is a device with tool key, sequence number and management password;
/// it hosts the tunnels 1.1.11 (user 2) and 1.1.12 (user 3, no password).
/// 1.1.20 hosts tunnel 1.1.21 without being a known device.
class KeyringTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Keyring::Device device;
        device.toolKey = TOOL_KEY;
        device.sequenceNumber = SEQUENCE_A;
        device.managementPassword = "manage";
        _keyring.addDevice(0x110A, device);

        Keyring::TunnelingInterface first;
        first.address = 0x110B;
        first.userId = 2;
        first.password = "tunnel-2";
        first.authenticationCode = "code-11";
        first.sequenceNumber = SEQUENCE_B;
        _keyring.addTunnelingInterface(0x110A, first);
        Keyring::TunnelingInterface second;
        // Password, code and sequence number stay unset on purpose: this tunnel stands for a known
        // entry whose values are absent.
        second.address = 0x110C;
        second.userId = 3;
        _keyring.addTunnelingInterface(0x110A, second);
        Keyring::TunnelingInterface foreign;
        foreign.address = 0x1115;
        foreign.userId = 2;
        foreign.password = "foreign";
        // No addDevice for 0x1114, so lookups have to find this tunnel through its host address
        // alone.
        _keyring.addTunnelingInterface(0x1114, foreign);

        _keyring.setGroupKey(0x0A01, GROUP_KEY);
        _keyring.setBackboneKey("224.0.23.12", GROUP_KEY);
    }

    // gtest builds a new fixture object for each test, so a test may add or change entries without
    // affecting the others.
    Keyring _keyring;
};

} // namespace

TEST_F(KeyringTest, keysOfKnownAndUnknownEntries)
{
    EXPECT_EQ(TOOL_KEY, _keyring.getToolKey(0x110A));
    // 0x110B is known, but only as a tunnel; tool keys are looked up among devices.
    EXPECT_TRUE(_keyring.getToolKey(0x110B).empty());
    EXPECT_EQ(GROUP_KEY, _keyring.getGroupKey(0x0A01));
    EXPECT_TRUE(_keyring.getGroupKey(0x0A02).empty());
    EXPECT_EQ(GROUP_KEY, _keyring.getBackboneKey("224.0.23.12"));
    // Unlike tool and group keys, which read as empty when missing, an unknown backbone address
    // throws.
    expectError([this] { _keyring.getBackboneKey("224.0.23.13"); }, "Backbone key not found");
}

TEST_F(KeyringTest, sequenceNumbersOfDevicesAndTunnels)
{
    EXPECT_EQ(SEQUENCE_A, _keyring.getSequenceNumber(0x110A));
    EXPECT_EQ(SEQUENCE_B, _keyring.getSequenceNumber(0x110B));
    // 0x110C is known but has no number yet: the read gives an empty vector, whereas the unknown
    // 0x1200 below throws.
    EXPECT_TRUE(_keyring.getSequenceNumber(0x110C).empty());
    EXPECT_FALSE(_keyring.hasSequenceNumber(0x110C));
    EXPECT_FALSE(_keyring.hasSequenceNumber(0x1200));
    expectError([this] { _keyring.getSequenceNumber(0x1200); }, "Sequence number not found");

    Keyring::Device empty;
    _keyring.addDevice(0x1201, empty);
    EXPECT_TRUE(_keyring.getSequenceNumber(0x1201).empty());
    EXPECT_FALSE(_keyring.hasSequenceNumber(0x1201));
}

TEST_F(KeyringTest, setSequenceNumberRaisesTheSignalOfItsEntry)
{
    std::vector<uint16_t> devices;
    std::vector<uint16_t> tunnels;
    _keyring.getDeviceSequenceSignal().connect([&](uint16_t address) { devices.push_back(address); });
    _keyring.getInterfaceSequenceSignal().connect([&](uint16_t address) { tunnels.push_back(address); });

    _keyring.setSequenceNumber(0x110A, SEQUENCE_B);
    // The tunnel had no sequence number so far; setting one is enough to make hasSequenceNumber
    // true.
    _keyring.setSequenceNumber(0x110C, SEQUENCE_A);
    _keyring.setSequenceNumber(0x1200, SEQUENCE_A); // unknown: nothing happens

    EXPECT_EQ(SEQUENCE_B, _keyring.getSequenceNumber(0x110A));
    EXPECT_EQ(SEQUENCE_A, _keyring.getSequenceNumber(0x110C));
    EXPECT_TRUE(_keyring.hasSequenceNumber(0x110C));
    EXPECT_FALSE(_keyring.hasSequenceNumber(0x1200));
    // Each signal carries the changed address and fires only for its own kind of entry, so a
    // listener can tell devices from tunnels. The unknown 0x1200 appears in neither list.
    EXPECT_EQ(std::vector<uint16_t>{0x110A}, devices);
    EXPECT_EQ(std::vector<uint16_t>{0x110C}, tunnels);
}

TEST_F(KeyringTest, deviceWinsOverTunnelOfTheSameAddress)
{
    // This tunnel shares the address 0x110A with the device from SetUp, which makes both
    // candidates for the same lookup.
    Keyring::TunnelingInterface twin;
    twin.address = 0x110A;
    twin.sequenceNumber = SEQUENCE_B;
    twin.authenticationCode = "twin-code";
    _keyring.addTunnelingInterface(0x1100, twin);

    EXPECT_EQ(SEQUENCE_A, _keyring.getSequenceNumber(0x110A));
    _keyring.setSequenceNumber(0x110A, Bytes{9, 9, 9, 9, 9, 9});
    // Reads prefer the device, so seeing the new value proves that the write went to the device as
    // well and not to the twin.
    EXPECT_EQ((Bytes{9, 9, 9, 9, 9, 9}), _keyring.getSequenceNumber(0x110A));
    // The device has no code: the interface's is used.
    EXPECT_TRUE(_keyring.hasAuthenticationCode(0x110A));
    EXPECT_EQ("twin-code", _keyring.getAuthenticationCode(0x110A));

    Keyring::Device withCode;
    withCode.authenticationCode = "device-code";
    // Once the device has a code of its own it takes precedence, and the tunnel's code is no
    // longer used.
    _keyring.addDevice(0x110A, withCode);
    EXPECT_EQ("device-code", _keyring.getAuthenticationCode(0x110A));
}

TEST_F(KeyringTest, authenticationCodes)
{
    // Codes are found by the tunnel's own address, whereas passwords are looked up by host address
    // and user id.
    EXPECT_EQ("code-11", _keyring.getAuthenticationCode(0x110B));
    EXPECT_TRUE(_keyring.hasAuthenticationCode(0x110B));
    EXPECT_EQ("", _keyring.getAuthenticationCode(0x110C)); // absent code reads empty
    EXPECT_FALSE(_keyring.hasAuthenticationCode(0x110C));
    expectError([this] { _keyring.getAuthenticationCode(0x1200); }, "Authentication code not found");
}

TEST_F(KeyringTest, passwordsOfManagementAndTunnellingUsers)
{
    EXPECT_EQ("manage", _keyring.getPassword(0x110A, 1));
    EXPECT_TRUE(_keyring.hasPassword(0x110A, 1));
    // The address names the host and the user id selects the tunnel: user 2 on 0x110A leads to
    // 0x110B. User ids count per host, so user 2 on 0x1114 below has a different password.
    EXPECT_EQ("tunnel-2", _keyring.getPassword(0x110A, 2));
    EXPECT_TRUE(_keyring.hasPassword(0x110A, 2));
    EXPECT_EQ("", _keyring.getPassword(0x110A, 3)); // interface without password
    EXPECT_FALSE(_keyring.hasPassword(0x110A, 3));
    EXPECT_EQ("foreign", _keyring.getPassword(0x1114, 2));

    // Known device without an interface of that user: empty text.
    EXPECT_EQ("", _keyring.getPassword(0x110A, 4));
    EXPECT_FALSE(_keyring.hasPassword(0x110A, 4));
    expectError([this] { _keyring.getPassword(0x1200, 2); }, "Tunneling password not found");
    EXPECT_FALSE(_keyring.hasPassword(0x1200, 2));

    // User 1 never looks at interfaces: the host 1.1.20 is no known device.
    Keyring::TunnelingInterface management;
    management.address = 0x1116;
    management.userId = 1;
    // This text would come back if the lookup for user 1 fell through to the interfaces, as the
    // one for authentication codes does.
    management.password = "not-this";
    _keyring.addTunnelingInterface(0x1114, management);
    expectError([this] { _keyring.getPassword(0x1114, 1); }, "Management passwort not found");
    EXPECT_FALSE(_keyring.hasPassword(0x1114, 1));
}
