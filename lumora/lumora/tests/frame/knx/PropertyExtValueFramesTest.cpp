/*
 * Six extended property value services share the same first ten bytes and differ in what follows:
 * nothing, open data, or a single return code. The decode rows therefore use the same bytes 2-9
 * and build their expectations with one helper, which adds the part specific to the service. The
 * class rows do the same for initialize, deriving most results from one template in which the low
 * service code byte is replaced.
 */
#include "frame/knx/PropertyExtValueFrames.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// Builds the expected values for a frame whose bytes 2-9 are 0x00, 0x0B, 0x00, 0x11, 0x01, 0xF1,
// 0x23, 0x45. A row with other bytes there can't use it, since those values are fixed here.
std::vector<ApduExpectedValue> header(uint16_t apci, std::initializer_list<ApduExpectedValue> tail)
{
    // Bytes 4-6 split into twelve bits each: 0x00, 0x11, 0x01 gives instance 0x001 and property id
    // 0x101.
    std::vector<ApduExpectedValue> values{{"apci", u16(apci)}, {"interface_object_type", u16(11)},
        {"object_instance", u16(1)}, {"property_id", u16(0x101)}, {"nr_of_elem", u8(241)},
        {"start_index", u16(0x2345)}};
    // The service's own fields come last, as in the frame. An empty tail adds nothing, which is
    // how the read row states that it expects no "data".
    values.insert(values.end(), tail.begin(), tail.end());
    return values;
}

// nr_of_elem takes all of byte 7 and start_index all 16 bits of bytes 8-9
const ApduDecodeCase decodeCases[] = {
    // bytes 10-13 only in "frame.data"
    {"PropertyExtValueRead", makeApduFrame<PropertyExtValueRead>,
        {0x01, 0xCC, 0x00, 0x0B, 0x00, 0x11, 0x01, 0xF1, 0x23, 0x45, 0x01, 0x02, 0x03, 0x04}, header(0x1CC, {})},
    {"PropertyExtValueResponse", makeApduFrame<PropertyExtValueResponse>,
        {0x01, 0xCD, 0x00, 0x0B, 0x00, 0x11, 0x01, 0xF1, 0x23, 0x45}, header(0x1CD, {{"data", bytes({})}})},
    {"PropertyExtValueResponse", makeApduFrame<PropertyExtValueResponse>,
        {0x01, 0xCD, 0x00, 0x0B, 0x00, 0x11, 0x01, 0xF1, 0x23, 0x45, 0xAA, 0xBB},
        header(0x1CD, {{"data", bytes({0xAA, 0xBB})}})},
    {"PropertyExtValueWriteCon", makeApduFrame<PropertyExtValueWriteCon>,
        {0x01, 0xCE, 0x00, 0x0B, 0x00, 0x11, 0x01, 0xF1, 0x23, 0x45, 0x01}, header(0x1CE, {{"data", bytes({0x01})}})},
    // TPCI bits leave "apci" alone; bytes 11-12 only in "frame.data"
    {"PropertyExtValueWriteConRes", makeApduFrame<PropertyExtValueWriteConRes>,
        {0xFD, 0xCF, 0x00, 0x0B, 0x00, 0x11, 0x01, 0xF1, 0x23, 0x45, 0x05, 0x06, 0x07},
        header(0x1CF, {{"return_code", u8(5)}})},
    {"PropertyExtValueWriteUnCon", makeApduFrame<PropertyExtValueWriteUnCon>,
        {0x01, 0xD0, 0x00, 0x0B, 0x00, 0x11, 0x01, 0xF1, 0x23, 0x45}, header(0x1D0, {{"data", bytes({})}})},
    {"PropertyExtValueInfoReport", makeApduFrame<PropertyExtValueInfoReport>,
        {0x01, 0xD1, 0x00, 0x0B, 0x00, 0x11, 0x01, 0xF1, 0x23, 0x45, 0x12, 0x34, 0x56},
        header(0x1D1, {{"data", bytes({0x12, 0x34, 0x56})}})},
};
INSTANTIATE_TEST_SUITE_P(PropertyExtValue, ApduDecodeTest, testing::ValuesIn(decodeCases),
    apduCaseName<ApduDecodeCase>);

// "object_instance" needs 6 bytes because its last nibble is in byte 5, which also holds the first
// nibble of "property_id".
const std::vector<ApduFieldExtent> readFields{{"apci", 2}, {"interface_object_type", 4}, {"object_instance", 6},
    {"property_id", 7}, {"nr_of_elem", 8}, {"start_index", 10}};
// "data" has the same number as "start_index": it begins right after it, and a ten-byte frame has
// empty data.
const std::vector<ApduFieldExtent> dataFields{{"apci", 2}, {"interface_object_type", 4}, {"object_instance", 6},
    {"property_id", 7}, {"nr_of_elem", 8}, {"start_index", 10}, {"data", 10, true}};

// initialize gives object instance 1, property id 1, one element from index
// 1; the interface object type, the return code and the data stay.
const std::vector<uint8_t> zeros(10, 0x00);
// The result of initialize on ten zero bytes, apart from byte 1, which still lacks the low half of
// the service code. It must be defined before classCases, whose initialisation reads it through
// initialized().
const std::vector<uint8_t> written{0x01, 0x00, 0x00, 0x00, 0x00, 0x10, 0x01, 0x01, 0x00, 0x01};

// Works for service codes 0x100 to 0x1FF, because byte 0 of the template stays 0x01; 0xCC gives
// 0x1CC. It also assumes a frame that started as zeros.
std::vector<uint8_t> initialized(uint8_t apciLow)
{
    // A copy is changed, so the template stays the same for the next row.
    std::vector<uint8_t> bytes(written);
    bytes[1] = apciLow;
    return bytes;
}

// The response row starts from set bits instead of zeros: 0xFC becomes 0xFD, bytes 4-9 are
// overwritten, and object type 0x1234 and data 0xAA stay. PropertyExtValueWriteConRes is one byte
// longer than the others, as its return code is a fixed field and not open data.
const ApduClassCase classCases[] = {
    {"PropertyExtValueRead", makeApduFrame<PropertyExtValueRead>, 10, readFields, zeros, initialized(0xCC)},
    {"PropertyExtValueResponse", makeApduFrame<PropertyExtValueResponse>, 10, dataFields,
        {0xFC, 0x00, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xAA},
        {0xFD, 0xCD, 0x12, 0x34, 0x00, 0x10, 0x01, 0x01, 0x00, 0x01, 0xAA}},
    {"PropertyExtValueWriteCon", makeApduFrame<PropertyExtValueWriteCon>, 10, dataFields, zeros, initialized(0xCE)},
    {"PropertyExtValueWriteConRes", makeApduFrame<PropertyExtValueWriteConRes>, 11,
        {{"apci", 2}, {"interface_object_type", 4}, {"object_instance", 6}, {"property_id", 7}, {"nr_of_elem", 8},
            {"start_index", 10}, {"return_code", 11}},
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05},
        {0x01, 0xCF, 0x00, 0x00, 0x00, 0x10, 0x01, 0x01, 0x00, 0x01, 0x05}},
    {"PropertyExtValueWriteUnCon", makeApduFrame<PropertyExtValueWriteUnCon>, 10, dataFields, zeros,
        initialized(0xD0)},
    {"PropertyExtValueInfoReport", makeApduFrame<PropertyExtValueInfoReport>, 10, dataFields, zeros,
        initialized(0xD1)},
};
INSTANTIATE_TEST_SUITE_P(PropertyExtValue, ApduClassTest, testing::ValuesIn(classCases), apduCaseName<ApduClassCase>);

} // namespace
