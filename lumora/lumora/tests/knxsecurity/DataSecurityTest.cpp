#include "knxsecurity/DataSecurity.h"

#include "frame/FrameException.h"
#include "knxsecurity/Keyring.h"
#include "knxsecurity/KeyringManager.h"
#include "knxsecurity/KnxCrypt.h"
#include "knxsecurity/KnxSecurityException.h"
#include "support/SecureVectors.h"
#include "support/Tshark.h"
#include "utility/ValueText.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using lumora::knxsecurity::DataSecurity;
using lumora::knxsecurity::Keyring;
using lumora::knxsecurity::KeyringManager;
using lumora::utility::hexStringToBytes;

namespace {

using Bytes = std::vector<uint8_t>;

// The KNX Data Security application note's group telegram (group key of 0/4/0).
using lumora::test::datasecure::GROUP_KEY;
using lumora::test::datasecure::SECURED;
using lumora::test::datasecure::SEQUENCE;
// The same telegram in plain: A_GroupValue_Response 74 29 29, standard frame.
const Bytes PLAIN = hexStringToBytes("29 00 BC E0 40 09 04 00 04 00 40 74 29 29");

const Bytes TOOL_KEY_DEVICE = hexStringToBytes("10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F");
const Bytes TOOL_KEY_OTHER = hexStringToBytes("20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F");
// L_Data.req 1.1.1 -> 1.1.5 (individual), A_PropertyValue_Read object 0 property 11.
const Bytes PLAIN_TO_DEVICE = hexStringToBytes("11 00 B0 60 11 01 11 05 05 03 D5 00 0B 10 01");

std::string messageOf(const std::function<void()>& operation)
{
    try
    {
        operation();
    }
    catch (const Poco::Exception& e)
    {
        return e.message();
    }
    return "no exception";
}

Bytes withByte(Bytes bytes, std::size_t index, uint8_t value)
{
    bytes[index] = value;
    return bytes;
}

/// A keyring in the registry: group key of 0/4/0, tool key of device 1.1.5,
/// and device 1.1.9 with another tool key.
class DataSecurityTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto keyring = std::make_shared<Keyring>();
        keyring->setGroupKey(0x0400, GROUP_KEY);
        Keyring::Device device;
        device.toolKey = TOOL_KEY_DEVICE;
        keyring->addDevice(0x1105, device);
        Keyring::Device other;
        other.toolKey = TOOL_KEY_OTHER;
        keyring->addDevice(0x1109, other);
        KeyringManager::instance().addKeyring("site", keyring);
        _keyring = KeyringManager::instance().getKeyring("site");
        ASSERT_TRUE(_keyring);
    }

    void TearDown() override { KeyringManager::instance().removeKeyring("site"); }

    std::shared_ptr<Keyring> _keyring;
};

} // namespace

TEST_F(DataSecurityTest, encryptGivesThePublishedTelegram)
{
    EXPECT_EQ(SECURED, DataSecurity::encrypt(PLAIN, _keyring->getGroupKey(0x0400), SEQUENCE));
}

TEST_F(DataSecurityTest, decryptAndUnwrapThePublishedTelegram)
{
    const Bytes decrypted = DataSecurity::decrypt(SECURED, *_keyring, 0);
    // Still wrapped, algorithm cleared, payload plain and the MAC field holding the plain tag.
    EXPECT_EQ(hexStringToBytes("29 00 3C E0 40 09 04 00 11 03 F1 00 00 24 46 CF EF 4A 00 40 74 29 29 67 4B 9A 6D"),
        decrypted);
    EXPECT_EQ(withByte(PLAIN, 2, 0x3C), DataSecurity::unwrapFrame(decrypted));
}

TEST_F(DataSecurityTest, toolKeyOfDestinationThenSourceThenOverride)
{
    const Bytes secured = DataSecurity::encrypt(PLAIN_TO_DEVICE, TOOL_KEY_DEVICE, Bytes{0, 0, 0, 0, 0, 9});
    EXPECT_EQ(0x90, secured[11]); // tool access, authenticated encryption, S-A_Data
    EXPECT_EQ(0x30, secured[2]);  // NPDU length 17: extended frame
    EXPECT_EQ(PLAIN_TO_DEVICE, withByte(DataSecurity::unwrapFrame(DataSecurity::decrypt(secured, *_keyring, 0)), 2, 0xB0));

    // A response from the device to an unknown client: the source's key.
    Bytes fromDevice = PLAIN_TO_DEVICE;
    std::swap(fromDevice[4], fromDevice[6]);
    std::swap(fromDevice[5], fromDevice[7]);
    const Bytes response = DataSecurity::encrypt(fromDevice, TOOL_KEY_DEVICE, Bytes{0, 0, 0, 0, 0, 10});
    EXPECT_FALSE(DataSecurity::decrypt(response, *_keyring, 0).empty());
    // With an override the source's key is not looked up: 1.1.9's key fails the MAC.
    EXPECT_EQ("DataSecurity::decryptFrame failed", messageOf([&] { DataSecurity::decrypt(response, *_keyring, 0x1109); }));
    // An override without a key in the keyring finds nothing.
    EXPECT_TRUE(DataSecurity::decrypt(response, *_keyring, 0x1177).empty());
}

TEST_F(DataSecurityTest, wrongMacFails)
{
    // Source, TPCI, SCF (system broadcast), sequence number, payload, MAC.
    for (std::size_t i : {4u, 5u, 9u, 11u, 13u, 20u, 26u})
    {
        const Bytes changed = withByte(SECURED, i, static_cast<uint8_t>(SECURED[i] ^ 0x08));
        EXPECT_EQ("DataSecurity::decryptFrame failed", messageOf([&] { DataSecurity::decrypt(changed, *_keyring, 0); }))
            << "byte " << i;
    }
    EXPECT_EQ("DataSecurity::decryptFrame failed",
        messageOf([&] { DataSecurity::decryptFrame(SECURED, TOOL_KEY_DEVICE); }));
}

TEST_F(DataSecurityTest, framesThatAreNotSecuredGiveNothingFromDecrypt)
{
    const std::vector<Bytes> frames = {
        PLAIN,
        hexStringToBytes("29 00 BC E0 40 09 04 00 00 00"),                               // no APDU
        hexStringToBytes("29 00 BC E0 40 09 04 00 0B 03 F1 10 00 24 46 CF EF 4A C0 85 E7"), // 0x3F1, 12 bytes
        // A 13-byte APDU that is no secure APDU (A_GroupValue_Write with 11 data bytes).
        hexStringToBytes("29 00 3C E0 40 09 04 00 0C 00 80 10 00 24 46 CF EF 4A C0 85 E7 09"),
        withByte(SECURED, 0, 0x2A),                                                   // no L_Data message code
        withByte(SECURED, 11, 0x20),                                                  // unknown algorithm
        withByte(SECURED, 7, 0x05),                                                   // no group key for 0/5/0
        hexStringToBytes("2B 00 CC"),                                                 // bus-monitor acknowledgement
        hexStringToBytes("2B 00"),                                                    // bus-monitor frame cut short
        Bytes()};
    for (const Bytes& frame : frames)
        EXPECT_TRUE(DataSecurity::decrypt(frame, *_keyring, 0).empty()) << lumora::utility::toHexString(frame);
}

TEST_F(DataSecurityTest, decryptsABusMonitorIndication)
{
    // L_Busmon.ind with 3 bytes of status information and the raw extended frame plus checksum.
    Bytes monitor = hexStringToBytes("2B 03 03 01 05");
    monitor.insert(monitor.end(), SECURED.begin() + 2, SECURED.end());
    monitor.push_back(0x77);
    const Bytes decrypted = DataSecurity::decrypt(monitor, *_keyring, 0);
    EXPECT_EQ(withByte(PLAIN, 2, 0x3C), DataSecurity::unwrapFrame(decrypted));
}

TEST_F(DataSecurityTest, authenticationOnlyFramesAreVerified)
{
    // Secured with algorithm 000 by the cipher itself: the payload stays plain.
    const Bytes wrapped = DataSecurity::wrapFrame(PLAIN);
    lumora::knxsecurity::KnxCryptBuffer buffer{};
    buffer[0] = static_cast<uint8_t>(wrapped.size());
    std::copy(wrapped.begin(), wrapped.end(), buffer.begin() + 1);
    ASSERT_TRUE(lumora::knxsecurity::KnxCrypt_Encrypt(buffer, GROUP_KEY.data()));
    const Bytes secured(buffer.begin() + 1, buffer.begin() + 1 + buffer[0]);

    const Bytes verified = DataSecurity::decrypt(secured, *_keyring, 0);
    EXPECT_EQ(withByte(PLAIN, 2, 0x3C), DataSecurity::unwrapFrame(verified));
    const Bytes forged = withByte(secured, 20, 0x75); // payload changed in plain
    EXPECT_EQ("DataSecurity::decryptFrame failed", messageOf([&] { DataSecurity::decrypt(forged, *_keyring, 0); }));
}

TEST_F(DataSecurityTest, wrapFrameSetsScfAndFrameType)
{
    const Bytes group = DataSecurity::wrapFrame(hexStringToBytes("11 00 BC E0 11 01 0A 01 01 00 81"));
    EXPECT_EQ(hexStringToBytes("11 00 BC E0 11 01 0A 01 0E 03 F1 00 00 00 00 00 00 00 00 81 00 00 00 00"), group);
    const Bytes individual = DataSecurity::wrapFrame(withByte(PLAIN_TO_DEVICE, 9, 0x43)); // TPCI bits dropped
    EXPECT_EQ(0x80, individual[11]);
    EXPECT_EQ(0x43, individual[9]);   // the frame's TPCI keeps its bits 7-2 ...
    EXPECT_EQ(0x03, individual[18]);  // ... and the inner APDU starts with APCI bits only
    EXPECT_EQ(0x30, individual[2]);   // NPDU length 16: extended

    EXPECT_EQ(SECURED, DataSecurity::wrapFrame(SECURED));
    const Bytes otherApci = withByte(SECURED, 10, 0xF0);
    EXPECT_EQ(otherApci, DataSecurity::unwrapFrame(otherApci));
    // Secure APDUs too short for a payload that is an APDU; an empty payload leaves the TPCI.
    EXPECT_THROW(DataSecurity::unwrapFrame(hexStringToBytes("29 00 3C E0 40 09 04 00 0B 03 F1 10 00 24 46 CF EF 4A 00 00 00")),
        lumora::frame::BufferTooSmallException);
    EXPECT_THROW(DataSecurity::unwrapFrame(hexStringToBytes("29 00 3C E0 40 09 04 00 0D 03 F1 10 00 24 46 CF EF 4A 00 00 00 00 00")),
        lumora::frame::BufferTooSmallException);
    EXPECT_EQ(hexStringToBytes("29 00 3C E0 40 09 04 00 00 03"),
        DataSecurity::unwrapFrame(hexStringToBytes("29 00 3C E0 40 09 04 00 0C 03 F1 10 00 24 46 CF EF 4A 00 00 00 00")));
    const Bytes noApdu = hexStringToBytes("29 00 BC E0 40 09 04 00 00 00");
    EXPECT_EQ(noApdu, DataSecurity::wrapFrame(noApdu));
    EXPECT_EQ(PLAIN, DataSecurity::unwrapFrame(PLAIN));
    EXPECT_EQ("Invalid LPDU", messageOf([] { DataSecurity::wrapFrame(hexStringToBytes("29 00 BC E0 40 09 04 00 04")); }));
    EXPECT_EQ("Invalid LPDU", messageOf([] { DataSecurity::unwrapFrame(withByte(PLAIN, 0, 0x10)); }));
}

// A secured APDU with fewer than two payload bytes (NPDU length 12 or 13)
// is one that decryptFrame, here and in any receiver, refuses: the sender
// must refuse it too instead of reporting success.
TEST_F(DataSecurityTest, encryptRefusesWhatNoReceiverCanDecrypt)
{
    const Bytes key = hexStringToBytes("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF");
    const Bytes sequence = hexStringToBytes("00 00 00 00 01 02");
    const Bytes empty = hexStringToBytes("11 00 BC E0 11 01 0A 01 0C 03 F1 10 00 00 00 00 00 01 00 00 00 00");
    Bytes onePayloadByte = empty;
    onePayloadByte[8] = 0x0D;
    onePayloadByte.insert(onePayloadByte.begin() + 18, 0x80);
    for (const Bytes& frame : {empty, onePayloadByte})
    {
        EXPECT_THROW(DataSecurity::encryptFrame(frame, key, sequence), lumora::knxsecurity::SecurityArgumentException);
        EXPECT_THROW(DataSecurity::encrypt(frame, key, sequence), lumora::knxsecurity::KnxSecurityException);
    }

    // Two payload bytes: NPDU length 14 is the shortest that travels.
    Bytes twoPayloadBytes = onePayloadByte;
    twoPayloadBytes[8] = 0x0E;
    twoPayloadBytes.insert(twoPayloadBytes.begin() + 19, 0x81);
    const Bytes secured = DataSecurity::encryptFrame(twoPayloadBytes, key, sequence);
    EXPECT_EQ(twoPayloadBytes.size(), secured.size());
    EXPECT_NO_THROW(DataSecurity::decryptFrame(secured, key));
}

TEST_F(DataSecurityTest, encryptFrameAndDecryptFrameEdges)
{
    EXPECT_THROW(DataSecurity::encrypt(PLAIN, Bytes(), SEQUENCE), lumora::knxsecurity::SecurityArgumentException);
    EXPECT_THROW(DataSecurity::encrypt(PLAIN, Bytes(15, 1), SEQUENCE), lumora::knxsecurity::SecurityArgumentException);
    EXPECT_THROW(DataSecurity::encryptFrame(PLAIN, GROUP_KEY, SEQUENCE), lumora::frame::BufferTooSmallException);
    EXPECT_THROW(DataSecurity::encrypt(PLAIN, GROUP_KEY, Bytes{1, 2, 3}), lumora::frame::BufferTooSmallException);
    EXPECT_THROW(DataSecurity::decryptFrame(Bytes{0x29}, GROUP_KEY), lumora::knxsecurity::SecurityArgumentException);
    EXPECT_THROW(DataSecurity::decryptFrame(SECURED, Bytes()), lumora::knxsecurity::SecurityArgumentException);
    EXPECT_EQ("DataSecurity::encryptFrame failed",
        messageOf([] { DataSecurity::encryptFrame(withByte(SECURED, 11, 0x15), GROUP_KEY, Bytes()); }));

    // Additional information is dropped on the way through the cipher.
    Bytes withInfo = hexStringToBytes("29 02 06 00");
    withInfo.insert(withInfo.end(), SECURED.begin() + 2, SECURED.end());
    EXPECT_EQ(DataSecurity::decryptFrame(SECURED, GROUP_KEY), DataSecurity::decryptFrame(withInfo, GROUP_KEY));
    EXPECT_EQ("DataSecurity::decryptFrame failed",
        messageOf([&] { DataSecurity::decryptFrame(withByte(withInfo, 1, 0x40), GROUP_KEY); }));

    // An empty sequence number keeps the frame's own.
    const Bytes wrapped = DataSecurity::wrapFrame(PLAIN);
    Bytes numbered = wrapped;
    std::copy(SEQUENCE.begin(), SEQUENCE.end(), numbered.begin() + 12);
    EXPECT_EQ(SECURED, DataSecurity::encryptFrame(numbered, GROUP_KEY, Bytes()));
}

TEST_F(DataSecurityTest, syncRequestFrame)
{
    const Bytes first = {1, 2, 3, 4, 5, 6};
    const Bytes challenge = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};
    const Bytes request = DataSecurity::createSyncRequestFrame(0x1101, 0x1105, first, challenge,
        Bytes{0, 0, 0, 0, 0, 3}, true, 5, true);
    EXPECT_EQ(hexStringToBytes("11 00 3C 60 11 01 11 05 18 57 F1 82 00 00 00 00 00 03 "
                               "01 02 03 04 05 06 A1 A2 A3 A4 A5 A6 00 00 00 00"),
        request);
    const Bytes unnumbered = DataSecurity::createSyncRequestFrame(0x1101, 0x1105, first, challenge,
        Bytes{0, 0, 0, 0, 0, 3}, false, 5, false);
    EXPECT_EQ(0x03, unnumbered[9]);
    EXPECT_EQ(0x02, unnumbered[11]);

    const Bytes secured = DataSecurity::encrypt(request, TOOL_KEY_DEVICE, Bytes());
    EXPECT_EQ(0x92, secured[11]);
    EXPECT_EQ(first, Bytes(secured.begin() + 18, secured.begin() + 24));      // sent in plain
    EXPECT_NE(challenge, Bytes(secured.begin() + 24, secured.begin() + 30));  // encrypted
    const Bytes decrypted = DataSecurity::decryptFrame(secured, TOOL_KEY_DEVICE);
    EXPECT_EQ(challenge, Bytes(decrypted.begin() + 24, decrypted.begin() + 30));
    EXPECT_THROW(DataSecurity::createSyncRequestFrame(1, 2, Bytes(5, 0), challenge, first, false, 0, false),
        lumora::frame::BufferTooSmallException);
}

TEST_F(DataSecurityTest, tsharkDecryptsOurTelegrams)
{
    if (!lumora::test::tsharkAvailable())
        GTEST_SKIP() << "tshark is not installed";
    // A group write of another value and sequence number than the published one.
    const Bytes groupWrite = DataSecurity::encrypt(hexStringToBytes("29 00 BC E0 40 09 04 00 03 00 80 0C 65"),
        GROUP_KEY, hexStringToBytes("00 00 5A 00 01 02"));
    // A tool-access property read to device 1.1.5.
    const Bytes toolAccess = DataSecurity::encrypt(PLAIN_TO_DEVICE, TOOL_KEY_DEVICE, hexStringToBytes("00 00 00 00 07 08"));
    const std::string text = lumora::test::tsharkVerbose(
        {lumora::test::wrapCemiInTunnellingRequest(groupWrite), lumora::test::wrapCemiInTunnellingRequest(toolAccess)},
        {"-o", "kip.key_1:" + lumora::utility::toHexString(GROUP_KEY), "-o",
            "kip.key_2:" + lumora::utility::toHexString(TOOL_KEY_DEVICE)});
    EXPECT_NE(std::string::npos, text.find("SeqNrLocal=$00005A000102, MAC OK")) << text;
    EXPECT_NE(std::string::npos, text.find("SeqNrLocal=$000000000708, MAC OK")) << text;
    EXPECT_NE(std::string::npos, text.find("Embedded APDU: $ 03 D5 00 0B 10 01")) << text;
    EXPECT_NE(std::string::npos, text.find("Embedded APDU: $ 00 80 0C 65")) << text;
    EXPECT_NE(std::string::npos, text.find("GroupValueWrite")) << text;
    EXPECT_EQ(std::string::npos, text.find("MAC Error")) << text;
}
