/*
 * Covers the one-byte TPDU and NPDU headers: how the TPCI bits split into four fields, how the
 * setters leave each other's bits alone, and how a missing byte is reported. Constructors,
 * accessors and toProperties treat a missing byte differently: the first two throw, with different
 * exception types, while the description carries on with a placeholder.
 */
#include "frame/knx/NPDU.h"
#include "frame/knx/TPDU.h"
#include "support/PrintedName.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using lumora::frame::BufferTooSmallException;
using lumora::frame::OutOfBoundsException;
using lumora::frame::knx::NPDU;
using lumora::frame::knx::TPDU;
using lumora::utility::PropertyCollection;

namespace {

// Bit 7 is the data/control flag, bit 6 the numbered flag, bits 5-2 the sequence number and bits
// 1-0 the control data. For example 0x4C is 0100 1100: data, numbered, sequence 3, control data 0.
struct TpciCase
{
    uint8_t tpci;
    int dataControl;
    int numbered;
    int seqNo;
    int controlData;
};

// Cast to int because a uint8_t would be streamed as a character.
void PrintTo(const TpciCase& row, std::ostream* out)
{
    *out << "TPCI " << int(row.tpci);
}

class TpciDescription : public ::testing::TestWithParam<TpciCase>
{
};

} // namespace

TEST_P(TpciDescription, describesTheFourFields)
{
    const TpciCase& c = GetParam();
    TPDU tpdu(&c.tpci, 1, true);
    PropertyCollection properties;
    tpdu.toProperties(properties);
    EXPECT_EQ("TPDU", properties.getPropertyString("frame.name"));
    EXPECT_EQ(c.dataControl, properties.getAs<int>("data_control_flag"));
    EXPECT_EQ(c.numbered, properties.getAs<int>("numbered"));
    EXPECT_EQ(c.seqNo, properties.getAs<int>("seq_no"));
    EXPECT_EQ(c.controlData, properties.getAs<int>("control_data"));
}

INSTANTIATE_TEST_SUITE_P(Tpci, TpciDescription,
    ::testing::Values(TpciCase{0x80, 1, 0, 0, 0},  // T_Connect
        TpciCase{0x81, 1, 0, 0, 1},                // T_Disconnect
        TpciCase{0xC2, 1, 1, 0, 2},                // T_ACK, sequence 0
        TpciCase{0x4C, 0, 1, 3, 0},                // numbered data, sequence 3
        TpciCase{0x00, 0, 0, 0, 0}),
    lumora::test::PrintedName());

TEST(TPDUTest, sequenceNumberKeepsFourBitsAndNumberedTogglesBitSix)
{
    TPDU tpdu;
    // Only the low four bits are kept: 0x13 becomes 3, and 3 shifted left by two is 0x0C. Without
    // the mask the extra bit would land in the numbered flag.
    tpdu.setSeqNo(0x13);
    EXPECT_EQ(0x0C, tpdu.getByte(0));
    EXPECT_EQ(3, tpdu.getSeqNo());
    tpdu.setNumbered(true);
    EXPECT_EQ(0x4C, tpdu.getByte(0));
    tpdu.setNumbered(false);
    EXPECT_EQ(0x0C, tpdu.getByte(0));
    tpdu.setSeqNo(15);
    EXPECT_EQ(0x3C, tpdu.getByte(0));
}

TEST(TPDUTest, boundsErrors)
{
    const uint8_t byte = 0;
    EXPECT_THROW(TPDU(&byte, 0, true), BufferTooSmallException);
    EXPECT_THROW(NPDU(&byte, 0, false), BufferTooSmallException);
    TPDU tpdu;
    // Assigning an empty buffer gets past the minimum size that the constructor enforces, which is
    // how a TPDU without its byte can exist.
    tpdu.assign(lumora::frame::Buffer());
    EXPECT_THROW(tpdu.getSeqNo(), OutOfBoundsException);
    EXPECT_THROW(tpdu.setNumbered(true), OutOfBoundsException);
    PropertyCollection properties;
    tpdu.toProperties(properties);
    // The description writes "---" for a field it cannot read, where the accessor throws.
    EXPECT_EQ("---", properties.getPropertyString("seq_no"));
    EXPECT_EQ("---", properties.getPropertyString("control_data"));
}

TEST(NPDUTest, lengthIsTheWholeOctet)
{
    PropertyCollection fresh;
    NPDU().toProperties(fresh);
    EXPECT_EQ("NPDU", fresh.getPropertyString("frame.name"));
    EXPECT_EQ(0, fresh.getAs<int>("length"));

    // 0xE5 has its upper bits set, so a getter that masked them off would return less than 229.
    const uint8_t tp1Length = 0xE5;
    NPDU npdu(&tp1Length, 1, true);
    EXPECT_EQ(0xE5, npdu.getLength());

    NPDU empty;
    empty.assign(lumora::frame::Buffer());
    PropertyCollection properties;
    empty.toProperties(properties);
    EXPECT_EQ("---", properties.getPropertyString("length"));
}
