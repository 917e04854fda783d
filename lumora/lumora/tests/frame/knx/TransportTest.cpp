/*
 * Checks validity, description and error handling of Transport frames. Most tests go through
 * describe, which builds a frame from bytes and returns its properties; the others build the frame
 * directly, to describe it twice or to look at what was written before an exception. CONNECTED_IND
 * is the shared sample and is copied before it is altered.
 */
#include "frame/knx/Transport.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using lumora::frame::OutOfBoundsException;
using lumora::frame::knx::Transport;
using lumora::utility::PropertyCollection;

namespace {

using Bytes = std::vector<uint8_t>;

// Message code, additional info length 0, six zero bytes, NPDU length 1 at index 8, then 0x00 and
// 0x80, which together hold the TPCI and the APCI 0x080.
const Bytes CONNECTED_IND = {0x89, 0x00, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0x80};

PropertyCollection describe(const Bytes& bytes)
{
    const Transport frame(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    PropertyCollection properties;
    frame.toProperties(properties);
    return properties;
}

} // namespace

TEST(TransportTest, validityByLengthAndCode)
{
    Bytes bytes(10, 0);
    bytes[0] = 0x4A;
    EXPECT_TRUE(Transport(bytes.data(), 10, true).isValid());
    // Each false case breaks one condition: here the frame is one byte short, and below the length
    // is right but the code 0x11 is not accepted.
    bytes[0] = 0x41;
    EXPECT_FALSE(Transport(bytes.data(), 9, true).isValid());
    bytes[0] = 0x11;
    EXPECT_FALSE(Transport(bytes.data(), 10, true).isValid());
}

TEST(TransportTest, describesConnectedAndIndividualData)
{
    PropertyCollection properties = describe(CONNECTED_IND);
    EXPECT_EQ("Transport", properties.getPropertyString("frame.name"));
    EXPECT_EQ(0x89, properties.getAs<int>("message_code"));
    EXPECT_EQ(0, properties.getAs<int>("additional_info_length"));
    EXPECT_EQ(0, properties.getAs<int>("tpdu.data_control_flag"));
    // The TPCI byte in the sample is 0x00, so this 1 follows from message code 0x89 and not from
    // the bytes. With code 0x94 the same bytes give 0 further down.
    EXPECT_EQ(1, properties.getAs<int>("tpdu.numbered"));
    EXPECT_EQ(1, properties.getAs<int>("npdu.length"));
    EXPECT_EQ("NPDU", properties.getPropertyString("npdu.frame.name"));
    EXPECT_EQ(11u, properties.getAs<uint32_t>("frame.size"));
    EXPECT_EQ("GroupValueWriteShort", properties.getPropertyString("apdu.frame.name"));

    // Ten bytes end with the TPCI, so the second APCI byte is missing and no "apdu." key may
    // appear.
    const Bytes tpciOnly(CONNECTED_IND.begin(), CONNECTED_IND.begin() + 10);
    std::vector<std::string> apduKeys;
    describe(tpciOnly).getKeysWithPrefix("apdu.", apduKeys);
    EXPECT_TRUE(apduKeys.empty());

    Bytes individual = CONNECTED_IND;
    individual[0] = 0x94;
    EXPECT_EQ(0, describe(individual).getAs<int>("tpdu.numbered"));
}

// The numbered flag in the description differs from the stored TPCI bit, so describing must not
// write it back or change other state; a second pass has to give the same text.
TEST(TransportTest, describingLeavesTheFrameUnchanged)
{
    const Transport frame(CONNECTED_IND.data(), static_cast<uint32_t>(CONNECTED_IND.size()), true);
    PropertyCollection first;
    PropertyCollection second;
    frame.toProperties(first);
    frame.toProperties(second);
    EXPECT_EQ(first.toString(), second.toString());
}

TEST(TransportTest, badAdditionalInfoLengthHidesOnlyItsParts)
{
    Bytes bytes(12, 0);
    bytes[0] = 0x41;
    // A length of 200 points far past the 12 bytes. The nested parts are then left out without an
    // exception, while the frame's size and raw data are still described.
    bytes[1] = 200;
    PropertyCollection properties = describe(bytes);
    std::vector<std::string> nested;
    properties.getKeysWithPrefix("additional_info.", nested);
    properties.getKeysWithPrefix("npdu.", nested);
    properties.getKeysWithPrefix("apdu.", nested);
    EXPECT_TRUE(nested.empty());
    EXPECT_TRUE(properties.hasProperty("frame.data"));
    EXPECT_EQ(12u, properties.getAs<uint32_t>("frame.size"));
}

TEST(TransportTest, tooShortFramesThrowFromTheUnguardedReads)
{
    const Bytes one = {0x41};
    PropertyCollection properties;
    EXPECT_THROW(Transport(one.data(), 1, true).toProperties(properties), OutOfBoundsException);
    // Properties are written as they are read, so the message code stays in the collection when
    // the next read throws. With no bytes at all the first read fails and nothing is written.
    EXPECT_EQ(0x41, properties.getAs<int>("message_code"));
    EXPECT_FALSE(properties.hasProperty("additional_info_length"));
    PropertyCollection none;
    EXPECT_THROW(Transport(one.data(), 0, true).toProperties(none), OutOfBoundsException);
    EXPECT_TRUE(none.isEmpty());
}
