/*
 * Checks the EMI1 and EMI2 message code tests and the byte layout of several telegrams. Each
 * telegram is filled through setters, written to a byte vector and compared with literal bytes;
 * some of those bytes are then read into a second object. Reading and validity are separate steps:
 * a telegram can read to its end and still report isValid() as false.
 */
#include "knx/emi1/Frame.h"
#include "knx/emi2/GenericTControlFrame.h"
#include "knx/emi2/GenericTDataFrame.h"
#include "knx/emi2/PeiTelegrams.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

namespace knx = lumora::knx;
using Bytes = std::vector<uint8_t>;

TEST(EmiTelegramTest, messageCodeChecks)
{
    const uint8_t emi1Codes[] = {0x11, 0x15, 0x21, 0x24, 0x2A, 0x2B, 0x31, 0x35, 0x37, 0x42, 0x4F, 0xA0};
    for (uint8_t code : emi1Codes)
        EXPECT_NO_THROW(knx::emi1::checkMessageCode(code)) << int(code);
    // 0x29 is refused here but accepted by the EMI2 check below, while 0x2A is the other way
    // round, so the two checks cannot share one table.
    for (uint8_t code : {0x29, 0x10, 0x25, 0x34, 0x50, 0xA1})
    {
        try
        {
            knx::emi1::checkMessageCode(code);
            FAIL() << int(code);
        }
        catch (const Poco::InvalidArgumentException& e)
        {
            EXPECT_EQ("Invalid EMI1 code", e.message());
        }
    }
    // The sweep covers all 256 byte values, so adding or dropping an EMI2 code changes the count
    // even if no case names that code.
    int accepted = 0;
    for (int code = 0; code < 256; ++code)
    {
        try
        {
            knx::emi2::checkMessageCode(static_cast<uint8_t>(code));
            ++accepted;
        }
        catch (const Poco::InvalidArgumentException& e)
        {
            EXPECT_EQ("Invalid EMI2 code", e.message());
        }
    }
    EXPECT_EQ(64, accepted);
    EXPECT_NO_THROW(knx::emi2::checkMessageCode(0x29));
    EXPECT_THROW(knx::emi2::checkMessageCode(0x2A), Poco::InvalidArgumentException);
}

TEST(EmiTelegramTest, emi1FrameWritesItsExactBytes)
{
    knx::emi1::L_Data telegram;
    telegram.setMessageCode(0x11);
    telegram.setSource(0x1101);
    telegram.setDestination(0x0A01);
    telegram.setAddressType(1);
    telegram.setApci(0x080);
    telegram.setApciData(1);
    Bytes bytes;
    telegram.write(bytes);
    // 0xE1 packs address type 1 (0x80), hop count 6 (0x60) and length 1. The last two bytes are
    // APCI 0x080 combined with data 1, giving 0x0081. Control byte 0xBC and the hop count are
    // defaults, since the test sets neither.
    EXPECT_EQ((Bytes{0x11, 0xBC, 0x11, 0x01, 0x0A, 0x01, 0xE1, 0x00, 0x81}), bytes);
    knx::emi1::L_Data parsed;
    parsed.read(bytes);
    EXPECT_EQ(1, parsed.getLength());
    EXPECT_TRUE(parsed.isShortDataTelegram());
    EXPECT_EQ(6, parsed.getHopCount());
}

TEST(EmiTelegramTest, tDataFrameTakesItsApciFromThePdu)
{
    knx::emi2::T_Data_Connected_Req telegram;
    auto pdu = std::make_shared<knx::emi2::A_Memory_Read_PDU>();
    pdu->apciData = 2;
    pdu->getDataFormatter().setAddress(0x0104);
    telegram.setApdu(pdu);
    Bytes bytes;
    telegram.write(bytes);
    // The telegram gets no APCI of its own: 0x02 0x02 is the PDU's APCI 0x200 combined with
    // apciData 2. 0x63 holds address type 0, hop count 6 and length 3, counting the second APCI
    // byte and the two address bytes.
    EXPECT_EQ((Bytes{0x41, 0xBC, 0x00, 0x00, 0x00, 0x00, 0x63, 0x02, 0x02, 0x01, 0x04}), bytes);
    EXPECT_TRUE(telegram.isValid());

    knx::emi2::T_Data_Connected_Req parsed;
    auto readPdu = std::make_shared<knx::emi2::A_Memory_Read_PDU>();
    // The PDU must be attached before read(), which fills this shared object; the values are then
    // checked through readPdu.
    parsed.setApdu(readPdu);
    parsed.read(bytes);
    EXPECT_TRUE(parsed.isValid());
    EXPECT_EQ(2, readPdu->apciData);
    EXPECT_EQ(0x0104, readPdu->getDataFormatter().getAddress());

    knx::emi2::T_Data_Connected_Req mismatch;
    mismatch.setApdu(std::make_shared<knx::emi2::A_Memory_Response_PDU>());
    mismatch.read(bytes);
    EXPECT_FALSE(mismatch.isValid()); // every field reads, but the APCI is not the PDU's
}

TEST(EmiTelegramTest, peiTelegrams)
{
    knx::emi2::PEI_Switch_Req request;
    request.setLinkLayer();
    Bytes bytes;
    request.write(bytes);
    EXPECT_EQ((Bytes{0xA9, 0x00, 0x18, 0x34, 0x56, 0x78, 0x0A}), bytes);
    request.setBusmonitor();
    // The vector still holds the previous telegram, so write() has to replace its contents rather
    // than append.
    request.write(bytes);
    EXPECT_EQ((Bytes{0xA9, 0x80, 0x18, 0x34, 0x56, 0x78, 0x0A}), bytes);

    knx::emi2::PEI_Identify_Req identify;
    identify.write(bytes);
    EXPECT_EQ(Bytes{0xA7}, bytes);
    knx::emi2::PEI_Identify_Con confirmation;
    confirmation.read(Bytes{0xA8, 0x11, 0x01, 0x00, 0xFA, 0x12, 0x34, 0x56, 0x78});
    EXPECT_TRUE(confirmation.isValid());
    EXPECT_EQ(0x1101, confirmation.getIndividualAddress());
    EXPECT_EQ((Bytes{0x00, 0xFA, 0x12, 0x34, 0x56, 0x78}), confirmation.getSerialNumber());
    // Same body as before with only the message code changed: the read succeeds and validity alone
    // reports the mismatch.
    confirmation.read(Bytes{0xA7, 0x11, 0x01, 0x00, 0xFA, 0x12, 0x34, 0x56, 0x78});
    EXPECT_FALSE(confirmation.isValid());

    knx::emi2::T_Connect_Req connect;
    connect.setDestination(0x1101);
    connect.write(bytes);
    EXPECT_EQ((Bytes{0x43, 0x00, 0x00, 0x00, 0x11, 0x01}), bytes);
}
