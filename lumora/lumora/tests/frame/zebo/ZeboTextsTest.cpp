/*
 * Checks the functions that turn numeric codes into display text. Most cases sit at the edges of a
 * table, the last known code and the one behind it, because unknown codes must give a fallback
 * text and not fail. The fallback differs between tables: "Unknown" for commands and filters,
 * "<unknown>" for the others with a fallback. Flags and transmission state are split into bits
 * instead of being looked up as a whole.
 */
#include "frame/zebo/ZeboTexts.h"

#include <gtest/gtest.h>

namespace fz = lumora::frame::zebo;

TEST(ZeboTextsTest, datapointCommandsAndFilters)
{
    EXPECT_EQ("NoCommand", fz::getDatapointCommandText(0));
    EXPECT_EQ("SetNewValueAndSendOnBus", fz::getDatapointCommandText(3));
    EXPECT_EQ("ClearTransmissionState", fz::getDatapointCommandText(5));
    EXPECT_EQ("Unknown", fz::getDatapointCommandText(6));
    EXPECT_EQ("GetAll", fz::getFilterText(0));
    EXPECT_EQ("GetUpdated", fz::getFilterText(2));
    EXPECT_EQ("Unknown", fz::getFilterText(3));
}

TEST(ZeboTextsTest, configFlagsReadBitsSevenDownToTwoThenThePriority)
{
    EXPECT_EQ("U T I W R C Low", fz::getConfigFlagsText(0xFF));
    EXPECT_EQ("- - - - - - System", fz::getConfigFlagsText(0x00));
    // 0x55 is 0101 0101 and 0xAA is 1010 1010. Between them they set each flag bit once with its
    // neighbours clear, so swapped letters would show. The low two bits pick the priority: 01
    // Normal, 10 Urgent.
    EXPECT_EQ("- T - W - C Normal", fz::getConfigFlagsText(0x55));
    EXPECT_EQ("U - I - R - Urgent", fz::getConfigFlagsText(0xAA));
}

TEST(ZeboTextsTest, transmissionStateIgnoresTheHighBits)
{
    // 0x1C is 0001 1100: bits 2 to 4 are all set and the low two are 00, which is Idle/Ok. In 0xE3
    // only the low two bits count, 11 for Request; the upper three are dropped.
    EXPECT_EQ("Transmission=Idle/Ok DataRequest= DataRequest Update= Updated Valid= Valid",
        fz::getTransmissionStateText(0x1C));
    EXPECT_EQ("Transmission=Request DataRequest= Idle/Response Update= NotUpdated Valid= Invalid",
        fz::getTransmissionStateText(0xE3));
    EXPECT_EQ("Transmission=Idle/Error DataRequest= Idle/Response Update= NotUpdated Valid= Invalid",
        fz::getTransmissionStateText(0x01));
    EXPECT_EQ("Transmission=InProgress DataRequest= Idle/Response Update= NotUpdated Valid= Invalid",
        fz::getTransmissionStateText(0x02));
}

TEST(ZeboTextsTest, datapointTypes)
{
    EXPECT_EQ("<disabled>", fz::getDptText(0));
    EXPECT_EQ("DPT 01 - Binary", fz::getDptText(1));
    EXPECT_EQ("DPT 19 - Date & Time", fz::getDptText(19));
    // The codes are not DPT numbers throughout. They match up to 19, then 20 and 31 are unknown,
    // while 32 stands for DPT 20 and 33 for DPT 232.
    EXPECT_EQ("<unknown>", fz::getDptText(20));
    EXPECT_EQ("<unknown>", fz::getDptText(31));
    EXPECT_EQ("DPT 20 - 8-Bit Enum", fz::getDptText(32));
    EXPECT_EQ("DPT 232 - 3-Octet RGB Value", fz::getDptText(33));
    EXPECT_EQ("<unknown>", fz::getDptText(254));
    // 255 has an entry of its own, whose text differs from the fallback that 254 and 256 get.
    EXPECT_EQ("DPT Unknown", fz::getDptText(255));
    EXPECT_EQ("<unknown>", fz::getDptText(256));
}

TEST(ZeboTextsTest, errorCodesServerItemsAndValueTypes)
{
    EXPECT_EQ("No Error", fz::getErrorCodeText(0));
    EXPECT_EQ("Object server is busy", fz::getErrorCodeText(11));
    EXPECT_EQ("<unknown>", fz::getErrorCodeText(12));
    EXPECT_EQ("<unknown>", fz::getServerItemName(0));
    EXPECT_EQ("HardwareType", fz::getServerItemName(1));
    EXPECT_EQ("DeviceFriendlyName", fz::getServerItemName(37));
    EXPECT_EQ("SuspendEnabled", fz::getServerItemName(50));
    EXPECT_EQ("<unknown>", fz::getServerItemName(51));
    EXPECT_EQ("<unknown>", fz::getServerItemName(0xFFFF));
    // The code is a table index and not a size: 7 means one byte and 11 means six.
    EXPECT_EQ("1 bit", fz::getValueTypeText(0));
    EXPECT_EQ("1 byte", fz::getValueTypeText(7));
    EXPECT_EQ("6 bytes", fz::getValueTypeText(11));
    EXPECT_EQ("14 bytes", fz::getValueTypeText(14));
    EXPECT_EQ("<unknown>", fz::getValueTypeText(15));
}
