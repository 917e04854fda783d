/*
 * Checks how an APDU becomes a frame object: getApci extracts the service code, and
 * Factory::create picks a class from the code and the length or falls back to a plain Buffer. A
 * table drives both, with classOf reading the chosen class back from the object's own description.
 * The remaining tests cover the logging of unsupported codes, viewing against copying, APDUs too
 * short for a code, and the layouts of the secure and generic frames.
 */
#include "frame/knx/APCILong.h"
#include "frame/knx/APCIShort.h"
#include "frame/knx/Factory.h"
#include "frame/knx/LPDU.h"
#include "frame/knx/SecureApdu.h"
#include "support/PrintedName.h"
#include "utility/PropertyCollection.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <gtest/gtest.h>

#include <mutex>

using lumora::frame::Buffer;
using lumora::frame::BufferTooSmallException;
using lumora::frame::OutOfBoundsException;
using lumora::utility::PropertyCollection;
namespace knx = lumora::frame::knx;

namespace {

using Bytes = std::vector<uint8_t>;

/// Keeps the texts logged to it.
class RecordingChannel : public Poco::Channel
{
public:
    void log(const Poco::Message& message) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _texts.push_back(message.getText());
    }
    // Returns a copy made under the lock, so the caller can read it while another thread logs.
    std::vector<std::string> texts()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _texts;
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _texts;
};

// Pads the head with zeros up to size, so a row can state just a code and a length: {0x03, 0xD5}
// with 6 gives 03 D5 00 00 00 00. A size below the head's length would cut it.
Bytes apduOf(std::initializer_list<uint8_t> head, std::size_t size)
{
    Bytes bytes(head);
    bytes.resize(size, 0);
    return bytes;
}

/// The class name the factory's object describes ("" for a plain buffer).
std::string classOf(const Bytes& apdu)
{
    // the object views the bytes: they outlive it here
    const std::shared_ptr<Buffer> frame =
        knx::Factory::create(Buffer(apdu.data(), static_cast<uint32_t>(apdu.size()), true), false);
    EXPECT_TRUE(frame);
    PropertyCollection properties;
    frame->toProperties(properties);
    // A plain Buffer describes its data and size but no name, so the default turns the fallback
    // into an empty string.
    return properties.getPropertyOrDefault("frame.name", std::string()).toString();
}

struct DecisionCase
{
    Bytes apdu;
    uint16_t code;
    std::string frameName;
};

// gtest finds this through argument-dependent lookup, so it must stay in the namespace of
// DecisionCase. Switching back to std::dec keeps the byte count from printing in hexadecimal.
void PrintTo(const DecisionCase& row, std::ostream* out)
{
    *out << "APCI 0x" << std::hex << std::uppercase << row.code << std::dec << " over " << row.apdu.size()
         << " bytes -> " << (row.frameName.empty() ? "plain buffer" : row.frameName);
}

class FactoryDecision : public ::testing::TestWithParam<DecisionCase>
{
};

} // namespace

TEST_P(FactoryDecision, picksTheClassByCodeAndLength)
{
    const DecisionCase& c = GetParam();
    // 0x01 0x85 holds the ten bits 0x185, and 0x185 >> 6 is 6; 0x42 0x0C gives 8 because the top
    // six bits are dropped first. 0x01 0xC8 stays whole as 0x1C8.
    EXPECT_EQ(c.code, knx::getApci(Buffer(c.apdu)));
    EXPECT_EQ(c.frameName, classOf(c.apdu));
}

// Length separates classes that share a code: 0x3ED is Pl at 13 bytes, Rf at 20 and Ip at 29.
// Restart is split by the second byte instead: 0x80 is type 0, 0x81 type 1 and 0xA1 the type 1
// response. An APDU below the minimum of its class becomes a plain buffer, not an error.
INSTANTIATE_TEST_SUITE_P(Table, FactoryDecision,
    ::testing::Values(DecisionCase{{0x00, 0x80}, 2, "GroupValueWriteShort"},
        DecisionCase{{0x00, 0x80, 0x12}, 2, "GroupValueWrite"},
        DecisionCase{{0x00, 0x41}, 1, "GroupValueResponseShort"},
        DecisionCase{{0x00, 0x40, 0x0C, 0x1A}, 1, "GroupValueResponse"},
        DecisionCase{{0x00, 0x00}, 0, "GroupValueRead"},
        DecisionCase{{0x01, 0x85, 0x01}, 6, "ADCRead"},
        DecisionCase{{0x01, 0x85}, 6, ""}, // below the ADCRead minimum
        DecisionCase{apduOf({0x01, 0xC8}, 6), 0x1C8, "SystemNetworkParameterRead"},
        DecisionCase{apduOf({0x03, 0xD5}, 5), 0x3D5, ""},
        DecisionCase{apduOf({0x03, 0xD5}, 6), 0x3D5, "PropertyValueRead"},
        DecisionCase{{0x03, 0x80}, 14, "RestartType0"},
        DecisionCase{{0x03, 0xA1, 0x00, 0x00, 0x00}, 14, "RestartType1Response"},
        DecisionCase{{0x03, 0xA1, 0x00, 0x00}, 14, ""}, // response chosen, below its minimum of 5
        DecisionCase{{0x03, 0x81, 0x01, 0x00}, 14, "RestartType1"},
        DecisionCase{apduOf({0x03, 0xED}, 13), 0x3ED, "DomainAddressSerialNumberResponsePl"},
        DecisionCase{apduOf({0x03, 0xED}, 20), 0x3ED, "DomainAddressSerialNumberResponseRf"},
        DecisionCase{apduOf({0x03, 0xED}, 29), 0x3ED, "DomainAddressSerialNumberResponseIp"},
        DecisionCase{apduOf({0x03, 0xEE}, 12), 0x3EE, "DomainAddressSerialNumberWriteIp"},
        DecisionCase{apduOf({0x03, 0xEE}, 14), 0x3EE, "DomainAddressSerialNumberWriteRf"},
        DecisionCase{apduOf({0x03, 0xE0}, 4), 0x3E0, "DomainAddressWritePl"},
        DecisionCase{apduOf({0x03, 0xE0}, 3), 0x3E0, ""},
        DecisionCase{apduOf({0x03, 0xE0}, 8), 0x3E0, "DomainAddressWriteRf"},
        DecisionCase{apduOf({0x03, 0xE3}, 16), 0x3E3, "DomainAddressSelectiveType1Read"},
        DecisionCase{apduOf({0x02, 0xC9}, 4), 0x2C9, "FunctionPropertyStateResponse_Negative"},
        DecisionCase{apduOf({0x02, 0xC9}, 5), 0x2C9, "FunctionPropertyStateResponse"},
        DecisionCase{{0x42, 0x0C, 0x40, 0x00}, 8, "MemoryRead"},
        DecisionCase{{0x43, 0x00}, 12, "DeviceDescriptorRead"},
        DecisionCase{{0x03, 0x00}, 12, "DeviceDescriptorRead"},
        DecisionCase{{0x01, 0x00}, 0x100, "IndividualAddressRead"},
        DecisionCase{apduOf({0x03, 0xF1}, 12), 0x3F1, ""},
        DecisionCase{apduOf({0x03, 0xF1}, 13), 0x3F1, "SecureApdu"},
        DecisionCase{apduOf({0x03, 0xF0}, 3), 0x3F0, "FileStreamInfoReport"},
        DecisionCase{{0x02, 0xF8}, 0x2F8, "UserMessageManufacturer0"}),
    lumora::test::PrintedName());

TEST(FactoryTest, unsupportedServicesAreLoggedAndDescribedAsPlainBytes)
{
    Poco::Logger& logger = Poco::Logger::get("lumora.frame.knx.Factory");
    Poco::AutoPtr<RecordingChannel> channel(new RecordingChannel);
    // The true makes the AutoPtr take a reference of its own; without it the old channel could be
    // destroyed as soon as setChannel releases it.
    Poco::AutoPtr<Poco::Channel> previous(logger.getChannel(), true);
    const int previousLevel = logger.getLevel();
    logger.setChannel(channel);
    logger.setLevel(Poco::Message::PRIO_WARNING);

    const Bytes unsupported = {0x02, 0xC5, 0x01};
    const std::shared_ptr<Buffer> frame = knx::Factory::create(Buffer(unsupported.data(), 3, true), false);
    // The low ten bits of 0x03 0xE5 are 997 and those of 0x03 0xC4 are 964, while 0x02 0xC5 above
    // gives 709; each create logs once, in this order.
    EXPECT_EQ("", classOf({0x03, 0xE5}));
    EXPECT_EQ("", classOf({0x03, 0xC4}));
    // The logger is global, so it is restored before the ASSERT checks, which could return early
    // and leave the recording channel installed for later tests.
    logger.setChannel(previous);
    logger.setLevel(previousLevel);

    ASSERT_TRUE(frame);
    EXPECT_EQ(typeid(Buffer), typeid(*frame));
    PropertyCollection properties;
    frame->toProperties(properties);
    std::vector<std::string> keys;
    properties.getKeys(keys);
    EXPECT_EQ((std::vector<std::string>{"frame.data", "frame.size"}), keys);
    const std::vector<std::string> texts = channel->texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ("Unsupported APCI 709", texts[0]);
    ASSERT_EQ(3u, texts.size());
    EXPECT_EQ("Unsupported APCI 997", texts[1]);
    EXPECT_EQ("Unsupported APCI 964", texts[2]);
}

TEST(FactoryTest, viewsOrCopiesTheApdu)
{
    Bytes apdu = {0x00, 0x80, 0x12};
    const std::shared_ptr<Buffer> view = knx::Factory::create(Buffer(apdu.data(), 3, true), false);
    const std::shared_ptr<Buffer> copy = knx::Factory::create(Buffer(apdu.data(), 3, true), true);
    EXPECT_EQ(apdu.data(), view->getData());
    EXPECT_NE(apdu.data(), copy->getData());
    apdu[2] = 0x34;
    EXPECT_EQ(0x34, view->getByte(2));
    EXPECT_EQ(0x12, copy->getByte(2));
}

TEST(FactoryTest, tooShortApduThrows)
{
    const uint8_t byte = 0;
    EXPECT_THROW(knx::getApci(Buffer(&byte, 1, true)), BufferTooSmallException);
    EXPECT_THROW(knx::Factory::create(Buffer(&byte, 1, true), false), BufferTooSmallException);

    // The length byte 0 means that the LPDU ends after the TPCI and has no code. create then
    // returns null, whereas getApci throws; the raw one-byte buffer makes both throw.
    const Bytes tpciOnly = {0x29, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x0A, 0x01, 0x00, 0x00};
    const knx::LPDU lpdu(tpciOnly);
    EXPECT_FALSE(knx::Factory::create(lpdu, false));
    EXPECT_THROW(knx::getApci(lpdu), BufferTooSmallException);
    const Bytes groupWrite = {0x29, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x0A, 0x01, 0x01, 0x00, 0x80};
    EXPECT_EQ(2, knx::getApci(knx::LPDU(groupWrite)));
}

TEST(FactoryTest, secureApduLayout)
{
    Bytes bytes(17, 0);
    bytes[0] = 0x03;
    bytes[1] = 0xF1;
    bytes[2] = 0x10;
    for (int i = 3; i < 17; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    // The fixed parts take 2 + 1 + 6 + 4 = 13 bytes, so 17 leave four for data, at offsets 9 to
    // 12. The 0x10 at offset 2 reads as scf 0, so bit 4 is not part of that value.
    const knx::SecureApdu secure(bytes.data(), 17, true);
    PropertyCollection properties;
    secure.toProperties(properties);
    EXPECT_EQ(0x3F1, properties.getAs<int>("apci"));
    EXPECT_EQ(0, properties.getAs<int>("scf"));
    EXPECT_EQ((Bytes{3, 4, 5, 6, 7, 8}), properties.getProperty("seq_nr").extract<Bytes>());
    EXPECT_EQ((Bytes{9, 10, 11, 12}), properties.getProperty("data").extract<Bytes>());
    EXPECT_EQ((Bytes{13, 14, 15, 16}), properties.getProperty("message_authentication_code").extract<Bytes>());
    EXPECT_THROW(knx::SecureApdu(bytes.data(), 12, true), BufferTooSmallException);

    // Size 13 with room for 15. Two data bytes fit and push the four-byte code back, which carries
    // 0xAA from byte 12 to 14; three would need 16 bytes and throw.
    knx::SecureApdu built(13, 15);
    EXPECT_EQ((Bytes{0x03, 0xF1}), built.getVector(0, 2));
    built.setByte(12, 0xAA); // last byte of the code
    built.setData(Buffer(Bytes{0x55, 0x66}));
    EXPECT_EQ(15u, built.size());
    EXPECT_EQ((Bytes{0x55, 0x66}), built.getData().getVector());
    EXPECT_EQ(0xAA, built.getByte(14));
    EXPECT_THROW(built.setData(Buffer(Bytes{1, 2, 3})), OutOfBoundsException);
    built.setSeqNr(Buffer(Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6}), built.getSeqNr().getVector());
    EXPECT_THROW(built.setSeqNr(Buffer(Bytes{1, 2})), BufferTooSmallException);
    EXPECT_EQ(13u, knx::SecureApdu().size());
}

TEST(FactoryTest, genericApciFrames)
{
    Bytes longForm = {0x47, 0xD5, 0x01, 0x02};
    knx::APCILong apciLong(longForm.data(), 4, true);
    PropertyCollection longProperties;
    apciLong.toProperties(longProperties);
    EXPECT_EQ(0x3D5, longProperties.getAs<int>("apci"));
    EXPECT_EQ((Bytes{0x01, 0x02}), longProperties.getProperty("data").extract<Bytes>());
    // Clears the ten code bits and keeps the upper six and the data: 0x47 0xD5 becomes 0x44 0x00.
    // The frame is a view, so longForm itself changes.
    apciLong.initialize();
    EXPECT_EQ((Bytes{0x44, 0x00, 0x01, 0x02}), longForm);

    Bytes shortForm = {0x42, 0x83, 0x40};
    knx::APCIShort apciShort(shortForm.data(), 3, true);
    PropertyCollection shortProperties;
    apciShort.toProperties(shortProperties);
    // 0x42 0x83 holds the ten bits 0x283: shifted right by 6 that is 10, and the low six bits are
    // 3. initialize later clears the four code bits and leaves those six, giving 0x40 0x03.
    EXPECT_EQ(10, shortProperties.getAs<int>("apci"));
    EXPECT_EQ(3, shortProperties.getAs<int>("data_short"));
    EXPECT_EQ(Bytes{0x40}, shortProperties.getProperty("data").extract<Bytes>());
    apciShort.initialize();
    EXPECT_EQ((Bytes{0x40, 0x03, 0x40}), shortForm);
    const uint8_t one = 0;
    EXPECT_THROW(knx::APCIShort(&one, 1, true), BufferTooSmallException);
    EXPECT_THROW(knx::APCILong(&one, 1, true), BufferTooSmallException);
}
