/*
 * Tests how search responses and their description blocks are parsed and written, and how a device
 * record holds the result. A helper assembles a complete response around a fixed device block, so
 * each test varies just the services, the trailing blocks or the name. Parsed device information
 * is then handed to a record, whose service lists are set separately.
 */
#include "knxnetip-formats/KnxNetIpDeviceRecord.h"
#include "knxnetip-formats/KnxNetIpFrames.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>

using namespace lumora::knx;
using lumora::access::KnxNetIpDeviceRecord;
using lumora::access::ServiceFamilyVersion;
using Bytes = std::vector<uint8_t>;

namespace {

// Joins an 8-byte endpoint, a 54-byte device block, the services and the trailing bytes. Services
// and trailing bytes go in unchecked, so callers can pass malformed blocks while the frame's own
// length stays right.
Bytes searchResponse(const Bytes& services, const Bytes& trailing, const Bytes& name = {'k', 'n', 'x', 'd'})
{
    Bytes body = {0x08, 0x01, 10, 231, 0, 1, 0x0E, 0x57};
    Bytes dib = {54, 0x01, 0x20, 0x01, 0x11, 0xFA, 0x00, 0x07, 0x00, 0xFA, 1, 2, 3, 4, 224, 0, 23, 12, 0x02, 0, 0, 0,
        0, 9};
    Bytes nameBytes(30, 0);
    // The name field has a fixed 30 bytes: a shorter name is padded with zeros and a longer one is
    // cut. With the 24 bytes before it, this makes the 54 in the block's length byte.
    std::copy(name.begin(), name.begin() + std::min<size_t>(name.size(), 30), nameBytes.begin());
    dib.insert(dib.end(), nameBytes.begin(), nameBytes.end());
    body.insert(body.end(), dib.begin(), dib.end());
    body.insert(body.end(), services.begin(), services.end());
    body.insert(body.end(), trailing.begin(), trailing.end());
    Bytes frame = {0x06, 0x10, 0x02, 0x02, static_cast<uint8_t>((body.size() + 6) >> 8),
        static_cast<uint8_t>(body.size() + 6)};
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

} // namespace

TEST(SearchResponseTest, readsBlocksAndKeepsTrailingBlocksRaw)
{
    SearchResponseFrame frame;
    readFrom(frame, searchResponse({0x08, 0x02, 0x02, 0x01, 0x04, 0x01, 0x05, 0x01}, {0x06, 0xFE, 0x00, 0x01, 1, 2}));
    ASSERT_TRUE(frame.isValid());
    auto& body = frame.getBody();
    EXPECT_EQ("10.231.0.1", body.getControlEndpoint().getIpAddress().toString());
    EXPECT_EQ(0x11FA, body.getDeviceInformation().getIndividualAddress());
    EXPECT_EQ("224.0.23.12", body.getDeviceInformation().getMulticastAddress().toString());
    EXPECT_EQ("knxd", body.getDeviceInformation().getFriendlyName());
    // Length 8 less the 2-byte block header leaves three pairs of family and version.
    ASSERT_EQ(3u, body.getSupportedServices().getServices().size());
    EXPECT_EQ(5, body.getSupportedServices().getServices()[2].getFamily());
    EXPECT_EQ((Bytes{0x06, 0xFE, 0x00, 0x01, 1, 2}), body.getAdditionalDibs());

    KnxNetIpDeviceRecord record;
    record.setPort(3671);
    record.setDeviceInformation(body.getDeviceInformation());
    EXPECT_TRUE(record.isProgrammingMode());
    EXPECT_EQ(3671, record.getPort());
    // Device information carries no services, so the record's list stays empty until it is set on
    // its own.
    EXPECT_TRUE(record.getSupportedServices().empty());
    EXPECT_EQ(0x0007, record.getProjectInstallationId());
}

TEST(SearchResponseTest, serviceBlockRulesDecideValidity)
{
    SearchResponseFrame wrongType;
    readFrom(wrongType, searchResponse({0x04, 0x03, 0x02, 0x01}, {}));
    EXPECT_FALSE(wrongType.isValid());
    // Length 5 leaves three bytes after the header, which is not a whole number of pairs. The
    // bytes are all there, so the block is invalid without throwing; the truncated block below
    // promises 8 bytes but has 4, and throws.
    SearchResponseFrame oddLength;
    readFrom(oddLength, searchResponse({0x05, 0x02, 0x02, 0x01, 0x00}, {}));
    EXPECT_FALSE(oddLength.isValid());
    SearchResponseFrame truncated;
    EXPECT_THROW(readFrom(truncated, searchResponse({0x08, 0x02, 0x02, 0x01}, {})), Poco::Exception);
    SearchResponseFrame zeroLength;
    EXPECT_THROW(readFrom(zeroLength, searchResponse({0x00}, {})), Poco::Exception);
}

TEST(DeviceInformationDibTest, friendlyNameIsLatin1AndWrittenWithATerminator)
{
    SearchResponseFrame frame;
    readFrom(frame, searchResponse({0x02, 0x02}, {}, Bytes(30, 0xE4)));
    ASSERT_TRUE(frame.isValid());
    auto& dib = frame.getBody().getDeviceInformation();
    EXPECT_EQ(60u, dib.getFriendlyName().size()); // 30 characters, two UTF-8 bytes each
    EXPECT_EQ("\xC3\xA4", dib.getFriendlyName().substr(0, 2));
    Bytes written;
    writeTo(dib, written);
    ASSERT_EQ(54u, written.size());
    // The block is 54 bytes long and the name starts at offset 24. All 30 characters were read,
    // but writing keeps 29 and ends with a zero at offset 53.
    EXPECT_EQ(0xE4, written[52]);
    EXPECT_EQ(0x00, written[53]);
}

TEST(SupportedServicesDibTest, writtenLengthFollowsTheList)
{
    SupportedServicesDIB dib;
    readFrom(dib, Bytes{0x0A, 0x02, 0x02, 0x01, 0x04, 0x01, 0x05, 0x01, 0x03, 0x01});
    // Shrinks the list from four entries to two, so the fill value goes unused. The written length
    // must come from the list, 2 + 2 * 2 = 6, and not from the 0x0A that was read.
    dib.getServices().resize(2, ServiceFamilyVersion(0, 0));
    Bytes written;
    writeTo(dib, written);
    EXPECT_EQ((Bytes{0x06, 0x02, 0x02, 0x01, 0x04, 0x01}), written);
}

TEST(KnxNetIpDeviceRecordTest, serviceTestsAndIndependentCopies)
{
    KnxNetIpDeviceRecord record;
    EXPECT_FALSE(record.hasService(2));
    EXPECT_THROW(record.getServiceVersion(2), Poco::Exception);
    EXPECT_FALSE(record.isProgrammingMode());
    EXPECT_TRUE(record.getMaskVersion().isNull());

    record.setSupportedServices({{2, 1}, {4, 1}, {2, 2}});
    record.setSecureServices({{9, 1}});
    // Family 2 is listed twice, with versions 1 and 2; the first entry wins.
    EXPECT_EQ(1, record.getServiceVersion(2));
    EXPECT_TRUE(record.hasSecureService(9));
    EXPECT_FALSE(record.hasService(9));
    // Zero is a real mask version, distinct from one that was never set.
    record.setMaskVersion(0);
    EXPECT_FALSE(record.getMaskVersion().isNull());

    KnxNetIpDeviceRecord copy = record;
    copy.setSupportedServices({});
    EXPECT_EQ(3u, record.getSupportedServices().size());
}
