#ifndef Lumora_Tests_Support_ApduFrameTestSuite_INCLUDED
#define Lumora_Tests_Support_ApduFrameTestSuite_INCLUDED

// Table-driven tests shared by every KNX application frame class.
//
// A family's test file lists its rows and instantiates the two suites:
//
//   const ApduDecodeCase decodeCases[] = {
//       {"PropertyValueResponse", makeApduFrame<PropertyValueResponse>,
//           {0x43, 0xD6, 0x01, 0x0E, 0x10, 0x01, 0x12, 0x34},
//           {{"apci", u16(0x3D6)}, {"object_index", u8(1)}, ..., {"data", bytes({0x12, 0x34})}}},
//   };
//   INSTANTIATE_TEST_SUITE_P(PropertyValue, ApduDecodeTest, testing::ValuesIn(decodeCases), apduCaseName);
//
//   const ApduClassCase classCases[] = {
//       {"PropertyValueWrite", makeApduFrame<PropertyValueWrite>, 6,
//           {{"apci", 2}, {"object_index", 3}, ..., {"data", 6, true}},
//           {0x00, 0x00, 0x07, 0x0E, 0xFF, 0xFF, 0xAA, 0xBB},   // before initialize
//           {0x03, 0xD7, 0x07, 0x0E, 0x10, 0x01, 0xAA, 0xBB}},  // after initialize
//   };
//   INSTANTIATE_TEST_SUITE_P(PropertyValue, ApduClassTest, testing::ValuesIn(classCases), apduCaseName);
//
// ApduDecodeTest: bytes in, "frame.*" and every key with its exact type and
// value out, and no other key. ApduClassTest: the minimum length (one byte
// short refused with 0x7002, exactly the minimum described without "---"),
// "---" for exactly the fields lost by shortening, initialize (it turns the
// row's bytes before into its bytes after, and a second call changes nothing;
// OutOfBounds on a shortened frame with the earlier writes kept), and view
// versus owned copy. Expected values are written out from the frame
// formats, never taken from the layout tables under test.

#include "frame/AbstractProtocolFrame.h"

#include <Poco/Dynamic/Var.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace lumora {
namespace test {

using ApduFrameMaker = std::unique_ptr<frame::AbstractProtocolFrame> (*)(const uint8_t*, size_t, bool);

template <class Frame>
std::unique_ptr<frame::AbstractProtocolFrame> makeApduFrame(const uint8_t* data, size_t size, bool attach)
{
    return std::make_unique<Frame>(data, size, attach);
}

/// Dynamic values of exactly the kind a description must hold.
Poco::Dynamic::Var u8(unsigned value);
Poco::Dynamic::Var u16(unsigned value);
Poco::Dynamic::Var u32(uint32_t value);
Poco::Dynamic::Var bytes(std::vector<uint8_t> value);
Poco::Dynamic::Var text(const char* value);

/// One key of a description and its value.
struct ApduExpectedValue
{
    std::string key;
    Poco::Dynamic::Var value;
};

/// Bytes in, "frame.name" and every key from "apci" on out (in wire order).
struct ApduDecodeCase
{
    std::string className;
    ApduFrameMaker make;
    std::vector<uint8_t> bytes;
    std::vector<ApduExpectedValue> fields;
};

/// Where a field ends: the byte count a frame needs for the field to be read.
/// For a run to the end (run true) that is the run's first byte.
struct ApduFieldExtent
{
    std::string key;
    uint32_t needs;
    bool run = false;
};

/// One class: minimum length, every field's extent, an initialize example.
struct ApduClassCase
{
    std::string className;
    ApduFrameMaker make;
    uint32_t minimumLength;
    std::vector<ApduFieldExtent> fields; ///< every key from "apci" on
    std::vector<uint8_t> beforeInitialize; ///< at least the minimum length
    std::vector<uint8_t> afterInitialize;  ///< the same bytes after initialize
};

/// Readable names in failure messages.
void PrintTo(const ApduDecodeCase& row, std::ostream* out);
void PrintTo(const ApduClassCase& row, std::ostream* out);

/// Asserts that actual holds the type and value of expected.
void expectSameValue(const Poco::Dynamic::Var& actual, const Poco::Dynamic::Var& expected, const std::string& key);

template <class Case>
std::string apduCaseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.className + "_" + std::to_string(info.index);
}

class ApduDecodeTest : public testing::TestWithParam<ApduDecodeCase>
{
};

class ApduClassTest : public testing::TestWithParam<ApduClassCase>
{
};

} // namespace test
} // namespace lumora

#endif
