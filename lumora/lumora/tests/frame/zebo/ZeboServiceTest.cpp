/*
 * Checks the service frame by itself: a six-byte header with two single-byte codes and two 16-bit
 * numbers, followed by the body. The class reads the fields without judging them, so it accepts
 * codes and counts that isValidService may refuse. Missing bytes are handled in two ways: the
 * constructor throws below six bytes, while describing a frame that was cut later marks the fields
 * it cannot read.
 */
#include "frame/zebo/ZeboService.h"
#include "support/FrameDescriptionChecks.h"

#include <gtest/gtest.h>

using lumora::frame::BufferTooSmallException;
using lumora::frame::zebo::ZeboService;
using lumora::test::hexBytes;
using lumora::test::isUnreadable;
using lumora::test::propertyAs;
using lumora::test::propertyBytes;
using lumora::utility::PropertyCollection;

TEST(ZeboServiceTest, needsTheSixByteHeader)
{
    std::vector<uint8_t> bytes = hexBytes("F0 01 00 01 00 05");
    EXPECT_THROW(ZeboService(bytes.data(), 5, true), BufferTooSmallException);
    ZeboService service(bytes.data(), bytes.size(), true);
    PropertyCollection properties;
    service.toProperties(properties);
    EXPECT_EQ("zebo", propertyAs<std::string>(properties, "frame.protocol"));
    EXPECT_EQ("ZeboService", propertyAs<std::string>(properties, "frame.name"));
    EXPECT_EQ(240, propertyAs<uint8_t>(properties, "main_service"));
    EXPECT_EQ(1, propertyAs<uint8_t>(properties, "sub_service"));
    EXPECT_EQ(1, propertyAs<uint16_t>(properties, "start_item"));
    // The header announces five items but no body follows. The count is reported as it stands and
    // the data is just empty.
    EXPECT_EQ(5, propertyAs<uint16_t>(properties, "number_of_items"));
    EXPECT_TRUE(propertyBytes(properties, "data").empty());
    EXPECT_EQ(6u, propertyAs<uint32_t>(properties, "frame.size"));
}

TEST(ZeboServiceTest, bodyIsEverythingAfterTheHeader)
{
    std::vector<uint8_t> bytes = hexBytes("F0 C1 00 02 00 01 00 01 00 01 01");
    ZeboService service(bytes.data(), bytes.size(), false);
    PropertyCollection properties;
    service.toProperties(properties);
    // The header ends at offset 6, so the last five of the eleven bytes are the body, passed on
    // without being split into items.
    EXPECT_EQ(hexBytes("00 01 00 01 01"), propertyBytes(properties, "data"));
    EXPECT_EQ(0xF0, service.getMainService());
    EXPECT_EQ(0xC1, service.getSubService());
}

TEST(ZeboServiceTest, anyMainServiceIsValidAndInitializeWritesTheCodes)
{
    std::vector<uint8_t> bytes = hexBytes("00 85 12 34 56 78 9A");
    ZeboService service(bytes.data(), bytes.size(), true);
    // Main service 00 still counts as valid here, so isValid() does not replace the check of the
    // codes.
    EXPECT_TRUE(service.isValid());
    service.initialize();
    // initialize() sets the main service to F0 and also resets sub service 85 to 00. A caller
    // therefore has to set the sub service afterwards; start item, count and body are kept.
    EXPECT_EQ(hexBytes("F0 00 12 34 56 78 9A"), bytes);
}

TEST(ZeboServiceTest, cutFrameDescribesUnreadableFields)
{
    std::vector<uint8_t> bytes = hexBytes("F0 01 00 01 00 05");
    ZeboService service(bytes.data(), bytes.size(), true);
    // Three bytes remain, F0 01 00. Both codes can be read, but start_item needs the bytes at
    // offsets 2 and 3 and the later fields lie wholly outside.
    service.setSize(3);
    PropertyCollection properties;
    service.toProperties(properties);
    EXPECT_EQ(1, propertyAs<uint8_t>(properties, "sub_service"));
    EXPECT_TRUE(isUnreadable(properties, "start_item"));
    EXPECT_TRUE(isUnreadable(properties, "number_of_items"));
    EXPECT_TRUE(isUnreadable(properties, "data"));
}
