/*
 * Checks the ten-byte TCP header as a frame of its own: how its fields are described, how the
 * carried service is handed out and which bytes initialize() writes. The frame works directly on
 * the caller's bytes, so getService() returns a view into them and initialize() changes them.
 * Building or describing a frame does not compare its size field with the real number of bytes.
 */
#include "frame/zebo/ZeboService.h"
#include "frame/zebo/ZeboServiceTCP.h"
#include "support/FrameDescriptionChecks.h"

#include <gtest/gtest.h>

using lumora::frame::Buffer;
using lumora::frame::BufferTooSmallException;
using lumora::frame::zebo::ZeboService;
using lumora::frame::zebo::ZeboServiceTCP;
using lumora::test::hexBytes;
using lumora::test::propertyAs;
using lumora::test::propertyBytes;
using lumora::utility::PropertyCollection;

TEST(ZeboServiceTCPTest, describesTheTcpHeader)
{
    // The size field says 16 although ten bytes exist, and the frame is still accepted; nine bytes
    // are one short of the header. Reserved 01 02 03 is read as one number: 65536 + 2 * 256 + 3 =
    // 66051.
    std::vector<uint8_t> bytes = hexBytes("06 20 F0 80 00 10 04 01 02 03");
    EXPECT_THROW(ZeboServiceTCP(bytes.data(), 9, true), BufferTooSmallException);
    ZeboServiceTCP frame(bytes.data(), bytes.size(), true);
    PropertyCollection properties;
    frame.toProperties(properties);
    EXPECT_EQ("zebo", propertyAs<std::string>(properties, "frame.protocol"));
    EXPECT_EQ("ZeboServiceTCP", propertyAs<std::string>(properties, "frame.name"));
    EXPECT_EQ(6, propertyAs<uint8_t>(properties, "header_size"));
    EXPECT_EQ(32, propertyAs<uint8_t>(properties, "version"));
    EXPECT_EQ(61568, propertyAs<uint16_t>(properties, "service_type"));
    EXPECT_EQ(16, propertyAs<uint16_t>(properties, "frame_size"));
    EXPECT_EQ(4, propertyAs<uint8_t>(properties, "structure_length"));
    EXPECT_EQ(66051u, propertyAs<uint32_t>(properties, "reserved"));
    EXPECT_TRUE(propertyBytes(properties, "data").empty());
}

TEST(ZeboServiceTCPTest, serviceViewCarriesTheService)
{
    std::vector<uint8_t> bytes = hexBytes("06 20 F0 80 00 10 04 00 00 00");
    ZeboServiceTCP empty(bytes.data(), bytes.size(), true);
    Buffer none = empty.getService();
    // A header without a service gives an empty view, not an exception. The failure comes when a
    // ZeboService is built on it.
    EXPECT_EQ(0u, none.size());
    EXPECT_THROW(ZeboService(none.getData(), none.size(), true), BufferTooSmallException);

    std::vector<uint8_t> service = hexBytes("F0 01 00 00 00 00");
    // Growing the vector may move its storage, so the earlier frame and view must not be used from
    // here on. A new frame is built on the current bytes.
    bytes.insert(bytes.end(), service.begin(), service.end());
    ZeboServiceTCP frame(bytes.data(), bytes.size(), true);
    Buffer carried = frame.getService();
    EXPECT_EQ(bytes.data() + 10, carried.getData());
    EXPECT_EQ(service, carried.getVector());
    EXPECT_EQ(16, frame.getFrameSize());
    EXPECT_EQ(0xF080, frame.getServiceType());
}

TEST(ZeboServiceTCPTest, initializeRewritesOnlyTheFixedHeaderBytes)
{
    std::vector<uint8_t> bytes = hexBytes("00 00 00 00 12 34 00 56 78 9A BB");
    ZeboServiceTCP frame(bytes.data(), bytes.size(), true);
    frame.initialize();
    // Header size, version, service type and structure length are overwritten. Frame size 12 34,
    // reserved 56 78 9A and the data byte BB stay, so the frame size is left for the caller to
    // set.
    EXPECT_EQ(hexBytes("06 20 F0 80 12 34 04 56 78 9A BB"), bytes);
}
