/*
 * Checks how an LPDU reads, describes and changes the bytes of a KNX telegram. Many cases take one
 * constant group write telegram, lengthen it, cut it short or alter it, and compare byte
 * positions, getters and the properties from toProperties. Others build a frame from a message
 * code and resize it with setApdu. The cases also fix what happens when bytes are missing: which
 * calls throw, and which properties are already written by then.
 */
#include "frame/knx/LPDU.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

#include <stdexcept>

using lumora::frame::Buffer;
using lumora::frame::OutOfBoundsException;
using lumora::frame::knx::LPDU;
using lumora::utility::PropertyCollection;

namespace {

using Bytes = std::vector<uint8_t>;

// L_Data.ind 1.1.1 -> 0/10/1 (0x0A01), group value write, short value 0
const Bytes GROUP_WRITE = {0x29, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x0A, 0x01, 0x01, 0x00, 0x80};

// The same telegram with n bytes of additional information (blocks of type 3).
Bytes withAdditionalInfo(const Bytes& frame, const Bytes& info)
{
    // Byte 1 is the length of the additional information, so it is replaced and copying resumes at
    // byte 2. Info 03 01 00 gives 29 03 03 01 00 BC and so on, 14 bytes in all. The frame needs at
    // least two bytes and the info at most 255, or the cast would cut its size.
    Bytes out = {frame[0], static_cast<uint8_t>(info.size())};
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), frame.begin() + 2, frame.end());
    return out;
}

class LpduWithAdditionalInfo : public ::testing::TestWithParam<Bytes>
{
};

} // namespace

TEST_P(LpduWithAdditionalInfo, everyFieldMovesWithTheAdditionalInfoLength)
{
    const Bytes bytes = withAdditionalInfo(GROUP_WRITE, GetParam());
    const uint32_t n = static_cast<uint32_t>(GetParam().size());
    // With true the frame is a view of these bytes, so they must outlive it. The pointer checks
    // below rely on that.
    LPDU frame(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    EXPECT_TRUE(frame.isValid());
    EXPECT_EQ(n, frame.getAdditionalInfoLength());
    EXPECT_EQ(0x1101, frame.getSourceAddress());
    EXPECT_EQ(0x0A01, frame.getDestinationAddress());
    // The message code, the length byte and n bytes of information come first, which puts the
    // control fields at n + 2 and n + 3, the NPDU length at n + 8 and the TPDU at n + 9.
    EXPECT_EQ(bytes.data() + n + 2, frame.getControlField1().getData());
    EXPECT_EQ(bytes.data() + n + 3, frame.getControlField2().getData());
    EXPECT_EQ(1, frame.getNpdu().getLength());
    EXPECT_EQ(bytes.data() + n + 9, frame.getTpdu().getData());
    EXPECT_TRUE(frame.hasApdu());
    // The APDU begins in the TPDU's first byte, so an NPDU length of 1 goes with two bytes.
    EXPECT_EQ((Bytes{0x00, 0x80}), frame.getApdu(true).getVector());

    PropertyCollection properties;
    frame.toProperties(properties);
    EXPECT_EQ("LPDU", properties.getPropertyString("frame.name"));
    EXPECT_EQ("knx", properties.getPropertyString("frame.protocol"));
    EXPECT_EQ(0x29, properties.getAs<int>("message_code"));
    EXPECT_EQ(static_cast<int>(n), properties.getAs<int>("additional_info_length"));
    EXPECT_EQ(0x1101, properties.getAs<int>("source"));
    EXPECT_EQ(0x0A01, properties.getAs<int>("destination"));
    EXPECT_EQ(1, properties.getAs<int>("npdu.length"));
    EXPECT_EQ(0, properties.getAs<int>("tpdu.data_control_flag"));
    // 0xBC is 1011 1100, and bits 3-2 give priority 3. In 0xE0, 1110 0000, the top bit is the
    // address type and bits 6-4 give hop count 6.
    EXPECT_EQ(3, properties.getAs<int>("control_field_1.priority"));
    EXPECT_EQ(1, properties.getAs<int>("control_field_2.destination_address_type"));
    EXPECT_EQ(6, properties.getAs<int>("control_field_2.hop_count"));
    EXPECT_EQ(bytes.size(), properties.getAs<std::size_t>("frame.size"));
    EXPECT_EQ("GroupValueWriteShort", properties.getPropertyString("apdu.frame.name"));
    EXPECT_EQ((Bytes{0x00, 0x80}), properties.getProperty("apdu.frame.data").extract<Bytes>());
    if (n > 0)
        EXPECT_EQ("Seq=0", properties.getPropertyString("additional_info.0_info.info:description"));
    else
        EXPECT_FALSE(properties.hasProperty("additional_info.#_info"));
}

// A block is a type, a length and that many bytes, so the last value holds two blocks of 3 + 4 = 7
// bytes. Test names come from the size, so a further value needs a size of its own.
INSTANTIATE_TEST_SUITE_P(AdditionalInfo, LpduWithAdditionalInfo,
    ::testing::Values(Bytes{}, Bytes{0x03, 0x01, 0x00}, Bytes{0x03, 0x01, 0x00, 0x04, 0x02, 0x01, 0x2C}),
    [](const ::testing::TestParamInfo<Bytes>& info) { return "Length" + std::to_string(info.param.size()); });

TEST(LPDUTest, twoBytesOfAdditionalInfoMoveTheFieldsByTwo)
{
    const Bytes bytes = withAdditionalInfo(GROUP_WRITE, {0x03, 0x00});
    LPDU frame(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    EXPECT_EQ(0xBC, bytes[4]);
    EXPECT_EQ(0x11, bytes[6]);
    EXPECT_EQ(0x00, bytes[11]);
    // Clears bits 3-2: 1011 1100 becomes 1011 0000.
    frame.getControlField1().setPriority(0);
    EXPECT_EQ(0xB0, bytes[4]); // writes reach the received bytes
}

TEST(LPDUTest, validityByCodeAndLength)
{
    EXPECT_TRUE(LPDU(GROUP_WRITE).isValid());
    Bytes wrongCode = GROUP_WRITE;
    wrongCode[0] = 0x10;
    EXPECT_FALSE(LPDU(wrongCode).isValid());
    // Nine bytes end with the NPDU length at index 8, so the TPCI byte is missing.
    const Bytes nine(GROUP_WRITE.begin(), GROUP_WRITE.begin() + 9);
    EXPECT_FALSE(LPDU(nine).isValid());
    EXPECT_FALSE(LPDU(Bytes{}).isValid());
}

TEST(LPDUTest, buildsATelegramWithSetApdu)
{
    LPDU frame(LPDU::L_DATA_REQ);
    EXPECT_EQ(10u, frame.size());
    EXPECT_EQ(0x00, frame.getByte(2)); // the bytes are zero, whatever the member defaults
    frame.getTpdu().setNumbered(true);
    // The APDU starts at index 9, so three bytes give a size of 9 + 3 = 12 and a length byte of 3
    // - 1 = 2. Its first byte is merged: 0x40 from setNumbered and 0x03 give 0x43.
    frame.setApdu(Buffer(Bytes{0x03, 0x80, 0x0C}));
    EXPECT_EQ(12u, frame.size());
    EXPECT_EQ(2, frame.getByte(8));
    EXPECT_EQ(0x43, frame.getByte(9)); // TPCI bits kept, APCI bits 9-8 from the APDU
    EXPECT_EQ(0x80, frame.getByte(10));
    EXPECT_EQ(0x0C, frame.getByte(11));

    frame.setApdu(Buffer(Bytes{0x00, 0x80, 0x0C}));
    EXPECT_EQ(0x40, frame.getByte(9));
    // A default Buffer removes the APDU but keeps the TPCI byte, still 0x40 in the last
    // comparison.
    frame.setApdu(Buffer());
    EXPECT_EQ(10u, frame.size());
    EXPECT_EQ(0, frame.getByte(8));
    EXPECT_FALSE(frame.hasApdu());

    frame.setSourceAddress(0x1101);
    frame.setDestinationAddress(0x0A01);
    EXPECT_EQ((Bytes{0x11, 0x00, 0x00, 0x00, 0x11, 0x01, 0x0A, 0x01, 0x00, 0x40}), frame.getVector());
}

TEST(LPDUTest, setApduRefusesOneByteAndRespectsTheCapacity)
{
    LPDU frame(LPDU::L_DATA_REQ);
    const Bytes before = frame.getVector();
    EXPECT_THROW(frame.setApdu(Buffer(Bytes{0x00})), std::invalid_argument);
    const uint8_t byte = 0;
    // An empty buffer with a real pointer is refused, unlike the default Buffer.
    EXPECT_THROW(frame.setApdu(Buffer(&byte, 0, true)), std::invalid_argument);
    EXPECT_EQ(before, frame.getVector());

    LPDU received(GROUP_WRITE);
    // Four bytes of APDU need a frame of 13. The one made from 11 received bytes cannot grow,
    // while the one made from a message code goes from 10 to 13.
    EXPECT_THROW(received.setApdu(Buffer(Bytes{0x00, 0x80, 0x01, 0x02})), OutOfBoundsException);
    frame.setApdu(Buffer(Bytes{0x00, 0x80, 0x01, 0x02}));
    EXPECT_EQ(13u, frame.size());
}

TEST(LPDUTest, frameEndingAtItsTpciHasNoApdu)
{
    const Bytes bytes(GROUP_WRITE.begin(), GROUP_WRITE.begin() + 10);
    LPDU frame(bytes);
    EXPECT_FALSE(frame.hasApdu());
    // The one byte is the TPCI; hasApdu() is false because the second APCI byte is missing.
    EXPECT_EQ(1u, frame.getApdu(false).size());
    PropertyCollection properties;
    frame.toProperties(properties);
    std::vector<std::string> apduKeys;
    properties.getKeysWithPrefix("apdu.", apduKeys);
    EXPECT_TRUE(apduKeys.empty());
    EXPECT_TRUE(properties.hasProperty("tpdu.seq_no"));
}

TEST(LPDUTest, shortFramesRaiseFrameExceptionsAndKeepWhatWasDescribed)
{
    // Index 7 ends the destination address, so the nested parts are left out without an exception
    // and frame.data is still written.
    const Bytes eight(GROUP_WRITE.begin(), GROUP_WRITE.begin() + 8);
    LPDU frame8(eight);
    EXPECT_THROW(frame8.getApdu(false), OutOfBoundsException);
    EXPECT_THROW(frame8.getNpdu(), OutOfBoundsException);
    PropertyCollection properties8;
    frame8.toProperties(properties8);
    std::vector<std::string> nested;
    properties8.getKeysWithPrefix("npdu.", nested);
    properties8.getKeysWithPrefix("tpdu.", nested);
    properties8.getKeysWithPrefix("apdu.", nested);
    EXPECT_TRUE(nested.empty());
    EXPECT_EQ(0x0A01, properties8.getAs<int>("destination"));
    EXPECT_TRUE(properties8.hasProperty("frame.data"));

    // One byte fewer cuts the destination itself, and this does throw. Properties written before
    // that point stay in the collection.
    const Bytes seven(GROUP_WRITE.begin(), GROUP_WRITE.begin() + 7);
    LPDU frame7(seven);
    PropertyCollection properties7;
    EXPECT_THROW(frame7.toProperties(properties7), OutOfBoundsException);
    EXPECT_TRUE(properties7.hasProperty("source"));
    EXPECT_TRUE(properties7.hasProperty("control_field_2.hop_count"));
    EXPECT_EQ("LPDU", properties7.getPropertyString("frame.name"));
    EXPECT_FALSE(properties7.hasProperty("destination"));
    EXPECT_FALSE(properties7.hasProperty("frame.data"));

    LPDU one(Bytes{0x29});
    PropertyCollection properties1;
    EXPECT_THROW(one.toProperties(properties1), OutOfBoundsException);
    EXPECT_TRUE(properties1.isEmpty());
    EXPECT_FALSE(one.hasApdu());
}

TEST(LPDUTest, additionalInfoRunningPastTheFrameHidesOnlyItsOwnParts)
{
    Bytes bytes = GROUP_WRITE;
    // Puts the first control field at index 202 of an 11-byte frame. The length is written before
    // the exception, so it can still be read.
    bytes[1] = 200;
    LPDU frame(bytes);
    PropertyCollection properties;
    EXPECT_THROW(frame.toProperties(properties), OutOfBoundsException);
    EXPECT_EQ(200, properties.getAs<int>("additional_info_length"));
    EXPECT_FALSE(properties.hasProperty("additional_info.frame.name"));
    EXPECT_FALSE(frame.hasApdu());
}

TEST(LPDUTest, oneUnreadableOrUnknownPartNeverHidesTheTelegram)
{
    // an APDU of a service without class: plain bytes under "apdu."
    const Bytes unknown = {0x29, 0x00, 0xBC, 0x60, 0x11, 0x01, 0x11, 0x05, 0x01, 0x02, 0xC5};
    PropertyCollection properties;
    LPDU(unknown).toProperties(properties);
    EXPECT_FALSE(properties.hasProperty("apdu.frame.name"));
    EXPECT_EQ((Bytes{0x02, 0xC5}), properties.getProperty("apdu.frame.data").extract<Bytes>());
    EXPECT_EQ(0x1105, properties.getAs<int>("destination"));
    EXPECT_EQ("LPDU", properties.getPropertyString("frame.name"));

    // an APDU too short for its class: plain bytes, the rest described
    const Bytes shortRead = {0x11, 0x00, 0xBC, 0x60, 0x11, 0x01, 0x11, 0x05, 0x02, 0x03, 0xD5, 0x06};
    PropertyCollection shortProperties;
    // After the two APCI bytes just one byte, 06, is left. The raw size is 3 while npdu.length is
    // 2, as the length leaves out the TPCI byte.
    LPDU(shortRead).toProperties(shortProperties);
    EXPECT_EQ(3u, shortProperties.getAs<uint32_t>("apdu.frame.size"));
    EXPECT_FALSE(shortProperties.hasProperty("apdu.frame.name"));
    EXPECT_EQ(2, shortProperties.getAs<int>("npdu.length"));
}

TEST(LPDUTest, assignmentCopiesTheBytesAndRepointsTheMembers)
{
    LPDU frame(LPDU::L_DATA_REQ);
    EXPECT_EQ(0x00, frame.getControlField1().getByte(0));
    Bytes received = GROUP_WRITE;
    const LPDU view(received.data(), static_cast<uint32_t>(received.size()), true);
    // The control fields must follow to the new bytes: the first one reads 0x00 before and 0xBC
    // after. As the frame is now a view, the write below lands in received.
    frame = view;
    EXPECT_EQ(received.data(), frame.getData()); // a view source gives a view
    EXPECT_EQ(0xBC, frame.getControlField1().getByte(0));
    frame.setDestinationAddress(0x0A02);
    EXPECT_EQ(0x02, received[7]);
}
