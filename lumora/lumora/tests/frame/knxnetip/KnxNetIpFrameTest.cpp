/*
 * Checks that a KNXnet/IP datagram stays consistent while it is built, changed, validated and
 * reset. A frame is one buffer holding a 6-byte header and then the body, so a change of body also
 * has to rewrite the total length in the header. The tests compare the whole byte string, which
 * shows up a stale length field as well as misplaced body bytes. Validation has two outcomes: a
 * readable header with wrong values gives false, while a header that cannot be read at all throws.
 */
#include "frame/knxnetip/KnxNetIpFrame.h"

#include "frame/knxnetip/KnxNetIpServiceType.h"
#include "support/FrameDescriptionChecks.h"
#include "support/PrintedName.h"

#include <gtest/gtest.h>

using lumora::frame::Buffer;
using lumora::frame::BufferTooSmallException;
using lumora::frame::OutOfBoundsException;
using lumora::frame::knxnetip::KnxNetIpFrame;
using lumora::test::hexBytes;

TEST(KnxNetIpFrameTest, buildsDatagramFromServiceTypeAndBody)
{
    // Eight body bytes after the 6-byte header make 14, which is the 00 0E in the expected length
    // field.
    const std::vector<uint8_t> body = hexBytes("08 01 C0 A8 01 01 0E 57");
    KnxNetIpFrame frame(lumora::frame::knxnetip::DESCRIPTION_REQUEST, body);
    EXPECT_EQ(hexBytes("06 10 02 03 00 0E 08 01 C0 A8 01 01 0E 57"), frame.getVector());
    EXPECT_EQ(14u, frame.size());
    // The storage is reserved beyond the 14 bytes in use: 514 - 14 leaves 500 bytes for a later
    // body to grow into without reallocation.
    EXPECT_EQ(8u + 506u, frame.capacity());
    EXPECT_TRUE(frame.isValid());
    EXPECT_EQ(0x0203, frame.getServiceType());
    EXPECT_EQ(body, frame.getBody().getVector());

    const Buffer bodyBuffer(body);
    KnxNetIpFrame fromBuffer(0x0203, bodyBuffer);
    EXPECT_EQ(frame.getVector(), fromBuffer.getVector());

    KnxNetIpFrame empty(0x0209, std::vector<uint8_t>());
    EXPECT_EQ(hexBytes("06 10 02 09 00 06"), empty.getVector());
    EXPECT_EQ(0u, empty.getBody().size());
    EXPECT_TRUE(empty.isValid());
}

TEST(KnxNetIpFrameTest, setBodyCutsAndGrowsTheDatagram)
{
    KnxNetIpFrame frame(0x0420, std::vector<uint8_t>(20, 0xAA));
    EXPECT_EQ(26u, frame.size());
    frame.setBody(Buffer(hexBytes("01 02 03 04")));
    EXPECT_EQ(10u, frame.size());
    EXPECT_EQ(10, frame.getHeader().getTotalLength());
    EXPECT_EQ(hexBytes("06 10 04 20 00 0A 01 02 03 04"), frame.getVector());

    // Growing past the reserved capacity reallocates and keeps the header.
    frame.setBody(Buffer(std::vector<uint8_t>(600, 0x55)));
    EXPECT_EQ(606u, frame.size());
    EXPECT_EQ(606, frame.getHeader().getTotalLength());
    EXPECT_TRUE(frame.isValid());

    // A body that views the frame itself survives the move of the storage.
    KnxNetIpFrame self(0x0420, hexBytes("04 01 02 00"));
    self.setBody(self.getBody());
    EXPECT_EQ(hexBytes("06 10 04 20 00 0A 04 01 02 00"), self.getVector());
}

TEST(KnxNetIpFrameTest, refusesTotalLengthAbove65535)
{
    // The total length is a 16-bit field that counts the header too, so 65529 body bytes give
    // exactly 65535 and one more byte has to be refused.
    EXPECT_NO_THROW(KnxNetIpFrame(0x0420, std::vector<uint8_t>(65535 - 6)));
    EXPECT_THROW(KnxNetIpFrame(0x0420, std::vector<uint8_t>(65535 - 5)), OutOfBoundsException);

    KnxNetIpFrame frame(0x0420, hexBytes("04 01 02 00"));
    const std::vector<uint8_t> before = frame.getVector();
    // A refused body must leave the old datagram whole, with neither the length field nor the
    // storage changed.
    EXPECT_THROW(frame.setBody(Buffer(std::vector<uint8_t>(70000))), OutOfBoundsException);
    EXPECT_EQ(before, frame.getVector());
}

struct ValidityCase
{
    const char* bytes;
    bool valid;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter;
// without it the struct would be shown as raw bytes.
void PrintTo(const ValidityCase& row, std::ostream* out)
{
    *out << (row.valid ? "valid" : "invalid") << " datagram";
}

class KnxNetIpFrameValidityTest : public ::testing::TestWithParam<ValidityCase>
{
};

TEST_P(KnxNetIpFrameValidityTest, checksVersionHeaderLengthAndTotalLength)
{
    KnxNetIpFrame frame(hexBytes(GetParam().bytes));
    EXPECT_EQ(GetParam().valid, frame.isValid()) << GetParam().bytes;
}

// Each row has 8 bytes, so a total length of 9 or 7 fails: it must match exactly. Version 0x13
// passes and 0x20 does not, so a different low half of that byte is tolerated.
INSTANTIATE_TEST_SUITE_P(Datagrams, KnxNetIpFrameValidityTest,
    ::testing::Values(ValidityCase{"06 10 02 03 00 08 01 02", true},
        ValidityCase{"06 13 02 03 00 08 01 02", true},
        ValidityCase{"06 20 02 03 00 08 01 02", false},
        ValidityCase{"06 10 02 03 00 09 01 02", false},
        ValidityCase{"06 10 02 03 00 07 01 02", false},
        ValidityCase{"08 10 02 03 00 08 01 02", false}),
    lumora::test::PrintedName());

TEST(KnxNetIpFrameTest, malformedHeadersThrowFromIsValid)
{
    EXPECT_THROW(KnxNetIpFrame().isValid(), OutOfBoundsException);
    // A header length of 5 is below the 6-byte minimum, whereas the next two cases claim more
    // header than there are bytes: 6 of 4, and 9 of 6.
    EXPECT_THROW(KnxNetIpFrame(hexBytes("05 10 02 03 00 05")).isValid(), BufferTooSmallException);
    EXPECT_THROW(KnxNetIpFrame(hexBytes("06 10 02 03")).isValid(), OutOfBoundsException);
    EXPECT_THROW(KnxNetIpFrame(hexBytes("09 10 02 03 00 06")).getBody(), OutOfBoundsException);
    EXPECT_THROW(KnxNetIpFrame(hexBytes("05 10 02 03 00 05")).setBody(Buffer(1)), BufferTooSmallException);
}

TEST(KnxNetIpFrameTest, initializeResetsHeaderAndDropsBody)
{
    // The length field says 0x14, 20 bytes, which is the header plus 14 bytes of 0x77.
    std::vector<uint8_t> bytes = hexBytes("06 10 04 20 00 14");
    bytes.resize(20, 0x77);
    KnxNetIpFrame frame(bytes);
    frame.initialize();
    EXPECT_EQ(hexBytes("06 10 04 20 00 06"), frame.getVector());
    // Only the size shrinks to 6; the storage of 20 bytes is kept.
    EXPECT_EQ(20u, frame.capacity());
}
