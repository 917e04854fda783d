/*
 * Tests cEMI frames against exact bytes: link layer data telegrams, the service scaffolds built on
 * them, RF additional information and property management messages. Setters fill a telegram and
 * write turns it into bytes; read goes the other way and leaves a mismatch to isValid. Several
 * fields share a byte, above all the TPCI and the top two APCI bits in byte 9, so many checks make
 * sure that setting one keeps the other.
 */
#include "knx/ApplicationScaffolds.h"
#include "knx/cemi/AdditionalInfo.h"
#include "knx/cemi/Frame.h"
#include "knx/KnxTexts.h"
#include "knx/cemi/M_Prop.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

namespace knx = lumora::knx;
using Bytes = std::vector<uint8_t>;

namespace {

// Starts from an empty vector, so the result holds just the bytes that the telegram wrote.
Bytes writeTelegram(knx::BaseTelegramFormatter& telegram)
{
    Bytes bytes;
    telegram.write(bytes);
    return bytes;
}

} // namespace

TEST(CemiFrameFormatterTest, propertyValueReadWritesItsExactBytes)
{
    knx::PropertyValue_Read_Scaffold telegram;
    telegram.setObjectIndex(0);
    telegram.setPropertyId(11);
    telegram.setNumberOfElements(1);
    telegram.setStartIndex(1);
    // Byte 8 is the length, which leaves out the TPCI byte: 0xD5 and four data bytes make 5. The
    // last two bytes pack the element count 1 into the top four bits and the start index 1 into
    // the other twelve.
    EXPECT_EQ((Bytes{0x11, 0x00, 0xBC, 0x60, 0x00, 0x00, 0x00, 0x00, 0x05, 0x03, 0xD5, 0x00, 0x0B, 0x10, 0x01}),
        writeTelegram(telegram));
    EXPECT_TRUE(telegram.isValid());

    knx::PropertyValue_Read_Scaffold parsed;
    // A fresh object is used so that the values checked below can only come from the bytes.
    parsed.read(writeTelegram(telegram));
    EXPECT_TRUE(parsed.isValid());
    EXPECT_EQ(11, parsed.getPropertyId());
    EXPECT_EQ(1, parsed.getStartIndex());
}

TEST(CemiFrameFormatterTest, longDataMakesAnExtendedFrame)
{
    knx::cemi::L_Data_Req telegram;
    telegram.setApci(0x080);
    // Sixteen data bytes and the second APCI byte make a length of 17, too long for a standard
    // frame. The fourteen bytes further down give 15, which still fits.
    telegram.setData(Bytes(16, 0x11));
    Bytes bytes = writeTelegram(telegram);
    EXPECT_EQ(17, telegram.getLength());
    EXPECT_EQ(0x3C, bytes[2]); // frame type cleared
    EXPECT_EQ(17, bytes[8]);

    knx::cemi::L_Data_Req standard;
    standard.setApci(0x080);
    standard.setData(Bytes(14, 0x11));
    bytes = writeTelegram(standard);
    EXPECT_EQ(15, standard.getLength());
    EXPECT_EQ(0xBC, bytes[2]);
}

TEST(CemiFrameFormatterTest, readsAConnectControlTelegram)
{
    knx::cemi::L_Data telegram;
    // The length is 0 and the frame ends with the TPCI byte, so there is no APCI to read.
    telegram.read(Bytes{0x11, 0x00, 0xB0, 0x60, 0x00, 0x00, 0x11, 0x01, 0x00, 0x80});
    EXPECT_EQ(knx::KIND_T_CONNECT, telegram.getKind());
    EXPECT_FALSE(telegram.isDataTelegram());
    EXPECT_EQ(0x80, telegram.getTpci());
    EXPECT_EQ(0x1101, telegram.getDestination());
    EXPECT_EQ(10, telegram.size()); // the TPCI field is 1 byte

    const struct
    {
        uint8_t tpci;
        int kind;
    } kinds[] = {{0x81, knx::KIND_T_DISCONNECT}, {0xC2, knx::KIND_T_ACK}, {0xC3, knx::KIND_T_NAK},
        {0x40, knx::KIND_T_DATA_CONNECTED}, {0x00, knx::KIND_T_DATA_INDIVIDUAL}};
    for (const auto& k : kinds)
    {
        knx::cemi::L_Data kindTelegram;
        // Only the TPCI byte varies between these frames, so it alone decides the kind.
        kindTelegram.read(Bytes{0x11, 0x00, 0xB0, 0x60, 0x00, 0x00, 0x11, 0x01, 0x00, k.tpci, 0x00});
        EXPECT_EQ(k.kind, kindTelegram.getKind()) << int(k.tpci);
    }
    knx::cemi::L_Data group;
    // 0xE0 in the second control byte has the top bit set, which marks a group address; the frames
    // above have 0x60.
    group.read(Bytes{0x29, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x0A, 0x01, 0x01, 0x00, 0x81});
    EXPECT_EQ(knx::KIND_GROUP, group.getKind());
    EXPECT_TRUE(group.isGroupAddressed());
    EXPECT_FALSE(group.isBroadcast());
    // Group addressing with destination 0 is a broadcast, and the kind follows the destination set
    // after reading.
    group.setDestination(0);
    EXPECT_EQ(knx::KIND_BROADCAST, group.getKind());
}

TEST(CemiFrameFormatterTest, shortApciKeepsItsDataBits)
{
    knx::Memory_Read_Scaffold telegram;
    // The data goes into the low six bits of the APCI: 0x200 | 3 is 0x203, written as 0x02 in byte
    // 9 and 0x03 in byte 10. getApci must mask it out again.
    telegram.setApciData(3);
    telegram.setAddress(0x0060);
    const Bytes bytes = writeTelegram(telegram);
    EXPECT_EQ(0x02, bytes[9] & 0x03);
    EXPECT_EQ(0x03, bytes[10]);
    EXPECT_EQ(0x200, telegram.getApci());
    EXPECT_EQ(3, telegram.getApciData());
    EXPECT_EQ((Bytes{0x00, 0x60}), Bytes(bytes.begin() + 11, bytes.end()));

    knx::cemi::L_Data write;
    write.read(Bytes{0x29, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x0A, 0x01, 0x01, 0x00, 0x81});
    EXPECT_EQ(0x080, write.getApci());
    EXPECT_TRUE(write.isShortDataTelegram());
    // With length 3, the value is in the two bytes after the APCI and no longer in its low bits.
    write.read(Bytes{0x29, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x0A, 0x01, 0x03, 0x00, 0x80, 0x12, 0x34});
    EXPECT_FALSE(write.isShortDataTelegram());
}

TEST(CemiFrameFormatterTest, setTpciKeepsTheApciBitsOfDataTelegrams)
{
    knx::cemi::L_Data_Req telegram;
    // For a control telegram the low two bits belong to the TPCI, so 0xC2 must come back whole.
    telegram.setTpci(0xC2);
    EXPECT_EQ(0xC2, telegram.getTpci());
    knx::cemi::L_Data_Req data;
    data.setApci(0x3D5);
    // The top two bits of 0x3D5 are both set and share byte 9 with the TPCI: 0x44 | 0x03 gives the
    // 0x47 expected below. getTpci leaves them out.
    data.setTpci(0x44);
    EXPECT_EQ(0x44, data.getTpci());
    Bytes bytes = writeTelegram(data);
    EXPECT_EQ(0x47, bytes[9]);

    knx::setTpciConnect(data);
    EXPECT_EQ(0x80 | (1 << 2), data.getTpci()); // sequence number kept
    // Individual data is unnumbered, so the sequence number that the connect call kept is cleared
    // here.
    knx::setTpciDataIndividual(data);
    EXPECT_EQ(0x00, data.getTpci());
    knx::setTpciAck(data);
    EXPECT_EQ(knx::KIND_T_ACK, data.getKind());
    EXPECT_EQ(0, data.getAddressType());
}

TEST(CemiFrameFormatterTest, scaffoldsSetTheAddressingTheServiceNeeds)
{
    knx::IndividualAddress_Read_Scaffold read;
    // The scaffold's constructor has already set group addressing, which appears as 0xE0 in byte 3
    // below.
    EXPECT_EQ(1, read.getAddressType());
    const Bytes bytes = writeTelegram(read);
    EXPECT_EQ((Bytes{0x11, 0x00, 0xBC, 0xE0, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00}), bytes);
    knx::DeviceDescriptor_Read_Scaffold descriptor;
    EXPECT_EQ(0, descriptor.getAddressType());
    EXPECT_FALSE(descriptor.isSystemBroadcast());

    knx::PropertyValue_Read_Scaffold wrongService;
    knx::cemi::L_Data_Req other;
    // The payload fits a property read and only the service differs, so isValid has to compare the
    // APCI.
    other.setApci(0x3D6);
    other.setData({0x00, 0x0B, 0x10, 0x01});
    wrongService.read(writeTelegram(other));
    EXPECT_FALSE(wrongService.isValid());
}

TEST(CemiFrameFormatterTest, rfAdditionalInfoValidity)
{
    knx::cemi::RfAdditionalInfo info;
    EXPECT_TRUE(info.isValid());
    // The type byte is 0x03 where 0x02 is expected; the next case has the right type but a length
    // of 7.
    Bytes bytes = {0x03, 0x08, 0x02, 1, 2, 3, 4, 5, 6, 7};
    info.read(knx::Buffer(bytes));
    EXPECT_FALSE(info.isValid());
    bytes = {0x02, 0x07, 0x02, 1, 2, 3, 4, 5, 6, 7};
    info.read(knx::Buffer(bytes));
    EXPECT_FALSE(info.isValid());
    // Length 8 covers one info byte, six serial number bytes and the frame number; with type and
    // length bytes that makes the 10 returned.
    bytes = {0x02, 0x08, 0x02, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(10, info.read(knx::Buffer(bytes)));
    EXPECT_TRUE(info.isValid());
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6}), info.getSerialNumber());
    EXPECT_EQ(7, info.getFrameNumber());
}

TEST(CemiFrameFormatterTest, propertyManagementTelegrams)
{
    knx::cemi::M_PropRead_Req request;
    request.setInterfaceObjectType(0x000B);
    request.setObjectInstance(1);
    request.setPropertyId(0x35);
    request.setNumberOfElements(1);
    request.setStartIndex(1);
    EXPECT_EQ((Bytes{0xFC, 0x00, 0x0B, 0x01, 0x35, 0x10, 0x01}), writeTelegram(request));

    knx::cemi::M_PropRead_Con confirmation;
    // An element count of 0, the high nibble of the sixth byte, marks a negative response, and the
    // data byte then holds the error code.
    confirmation.read(Bytes{0xFB, 0x00, 0x0B, 0x01, 0x35, 0x00, 0x01, 0x07});
    EXPECT_TRUE(confirmation.isValid());
    EXPECT_TRUE(confirmation.isNegativeResponse());
    EXPECT_EQ(Bytes{0x07}, confirmation.getData());
    EXPECT_EQ(knx::getPropertyErrorText(0x07), confirmation.getErrorText());

    knx::cemi::M_PropRead_Con noError;
    // Negative but without data, so there is no error code to look up and getErrorText throws.
    noError.read(Bytes{0xFB, 0x00, 0x0B, 0x01, 0x35, 0x00, 0x01});
    try
    {
        noError.getErrorText();
        FAIL();
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ("Invalid Data Buffer", e.message());
    }
    knx::cemi::M_PropRead_Con positive;
    positive.read(Bytes{0xFB, 0x00, 0x0B, 0x01, 0x35, 0x10, 0x01, 0x00, 0x01});
    EXPECT_FALSE(positive.isNegativeResponse());
    // A positive response has data too, but it is a property value and must not be read as an
    // error code.
    EXPECT_THROW(positive.getErrorText(), Poco::Exception);
}

TEST(CemiFrameFormatterTest, formatterReaderReadsAtConstruction)
{
    // Reading in the constructor allows the telegram to be const.
    const knx::FormatterReader<knx::IndividualAddress_Response_Scaffold> response(
        Bytes{0x29, 0x00, 0xBC, 0xE0, 0x11, 0x05, 0x00, 0x00, 0x01, 0x01, 0x40});
    EXPECT_TRUE(response.isValid());
    EXPECT_EQ(0x1105, response.getSource());
    // Only the last byte differs, turning APCI 0x140 into 0x100; construction still succeeds, so
    // callers must check isValid.
    const knx::FormatterReader<knx::IndividualAddress_Response_Scaffold> request(
        Bytes{0x29, 0x00, 0xBC, 0xE0, 0x11, 0x05, 0x00, 0x00, 0x01, 0x01, 0x00});
    EXPECT_FALSE(request.isValid()); // A_IndividualAddress_Read, not the response
}
