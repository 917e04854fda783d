/*
 * Tests PropertyValueWrite against a simulated device that answers a write by echoing it,
 * optionally altered by a tamper function. The service compares that echo with what it sent, so an
 * altered echo leads to a data mismatch, or to a negative response when the element count is zero.
 * The route suite builds a new bench for each test and must install the echo before it calls
 * write(). The validation suite calls validateInputs() directly on a single route.
 */
#include "services/device/PropertyValueWrite.h"

#include "connector/SdkKeys.h"
#include "services/ServicesException.h"
#include "support/ServiceTestBench.h"

#include <gtest/gtest.h>

namespace lumora {
namespace services {
namespace {

using namespace test::service_test_names;

const uint8_t OBJECT = 6;
const uint8_t PROPERTY = 200;

/// The device echoes a write with the response APCI; tamper changes the echo.
void echoWrites(ServiceTestBench& bench, std::function<void(Bytes&)> tamper = nullptr)
{
    bench.device().setAnswer(0x3D7, [tamper](const Bytes& tpdu) {
        // Drops the two bytes that hold the transport bits and the APCI. What remains is object,
        // property, two bytes of count and start index, then the written data from offset 4. A
        // tamper function edits this copy in place; a null one tests false and leaves the echo
        // exact.
        Bytes data(tpdu.begin() + 2, tpdu.end());
        if (tamper)
            tamper(data);
        return answerApdu(0x3D6, data);
    });
}

class PropertyValueWriteTest : public ::testing::TestWithParam<test::ServiceRoute>
{
};

TEST_P(PropertyValueWriteTest, writesTheDataAndAcceptsTheEcho)
{
    ServiceTestBench bench(GetParam());
    echoWrites(bench);
    auto parent = bench.parent();
    PropertyValueWrite write(*parent);
    EXPECT_TRUE(write.write(DEVICE, OBJECT, PROPERTY, 2, 3, Bytes{0x12, 0x34}, true));
    EXPECT_EQ((Bytes{0x12, 0x34}), write.getProperty(keys::OUTPUT_DATA).extract<Bytes>());
    EXPECT_EQ(2, write.getAs<int>(keys::OUTPUT_NUMBER_OF_ELEMENTS));
    EXPECT_EQ(3, write.getAs<int>(keys::OUTPUT_START_INDEX));

    const std::vector<Bytes> sent = bench.sentApplicationTpdus();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0x03, sent[0][0] & 0x03);
    // Two elements from index 3 are packed as 2 << 12 | 3 = 0x2003, sent as 0x20 0x03 ahead of the
    // data.
    EXPECT_EQ((Bytes{0xD7, OBJECT, PROPERTY, 0x20, 0x03, 0x12, 0x34}), Bytes(sent[0].begin() + 1, sent[0].end()));
}

TEST_P(PropertyValueWriteTest, differentEchoFailsWithDataMismatchUnlessNotVerified)
{
    ServiceTestBench bench(GetParam());
    // Changes the last data byte from 0x34 to 0x35 and leaves the header intact, so only the
    // comparison of the data can fail.
    echoWrites(bench, [](Bytes& data) { data.back() = 0x35; });
    auto parent = bench.parent();
    PropertyValueWrite write(*parent);
    try
    {
        write.write(DEVICE, OBJECT, PROPERTY, 1, 1, Bytes{0x12, 0x34}, true);
        FAIL() << "expected DeviceErrorException";
    }
    catch (const DeviceErrorException& e)
    {
        EXPECT_EQ(0x2006, e.code());
        EXPECT_EQ("Data mismatch, get: 12 35 expected: 12 34", e.message());
    }
    // The output holds what the device answered, not what was written, even though the call threw.
    EXPECT_EQ((Bytes{0x12, 0x35}), write.getProperty(keys::OUTPUT_DATA).extract<Bytes>());
    // With verification off the same altered echo is accepted. The service object is used again
    // after its failure, so an earlier error must not block a later call.
    EXPECT_TRUE(write.write(DEVICE, OBJECT, PROPERTY, 1, 1, Bytes{0x12, 0x34}, false));
}

TEST_P(PropertyValueWriteTest, refusedWriteFailsWithNegativeResponse)
{
    ServiceTestBench bench(GetParam());
    echoWrites(bench, [](Bytes& data) {
        // Four bytes keep the header and cut off the data. Byte 2 was 0x10, the count 1 above the
        // top bits of start index 1; setting it to 0 leaves the index as it was and makes the
        // count zero.
        data.resize(4);
        data[2] = 0x00;  // no elements written
    });
    auto parent = bench.parent();
    PropertyValueWrite write(*parent);
    // Verification is on, yet the zero count is reported as a negative response and not as a data
    // mismatch.
    EXPECT_THROW(write.write(DEVICE, OBJECT, PROPERTY, 1, 1, uint8_t(0x01), true), NegativeResponseException);
    EXPECT_EQ(0, write.getAs<int>(keys::OUTPUT_NUMBER_OF_ELEMENTS));
}

INSTANTIATE_TEST_SUITE_P(Routes, PropertyValueWriteTest, ::testing::ValuesIn(test::allServiceRoutes()), test::routeName);

TEST(PropertyValueWriteValidationTest, dataMustCoverTheElementsAndFitTheApdu)
{
    struct Case
    {
        int maxApduLength;
        int elements;
        std::size_t dataSize;
        std::string message;
    };
    // The data needs at least one byte per element and at most the APDU length less 5: 15 allows
    // 10 bytes, 254 allows 249. In the last row 11 elements with 11 bytes break both limits, and
    // the message names the element count, so that input is checked before the data.
    const Case cases[] = {
        {15, 3, 3, ""},
        {15, 3, 2, "input.Data (size min=3 max=10)"},
        {15, 1, 10, ""},
        {15, 1, 11, "input.Data (size min=1 max=10)"},
        {15, 1, 0, "input.Data (size min=1 max=10)"},
        {254, 1, 249, ""},
        {254, 1, 250, "input.Data (size min=1 max=249)"},
        {15, 11, 11, "input.NumberOfElements (min=1 max=10)"},
    };
    ServiceTestBench bench(test::ServiceRoute{false, false, "DirectIndividual"});
    auto parent = bench.parent();
    for (const Case& c : cases)
    {
        PropertyValueWrite write(*parent);
        write.setProperty(keys::INPUT_MAX_APDU_LENGTH, c.maxApduLength);
        write.setProperty(keys::INPUT_NUMBER_OF_ELEMENTS, c.elements);
        write.setProperty(keys::INPUT_DATA, Bytes(c.dataSize, 0x55));
        // Stays empty when validateInputs() accepts the row, which is what rows with an empty
        // message expect.
        std::string message;
        try
        {
            write.validateInputs();
        }
        catch (const InvalidInputParameterException& e)
        {
            message = e.message();
        }
        EXPECT_EQ(c.message, message) << c.maxApduLength << " " << c.elements << " " << c.dataSize;
    }
}

} // namespace
} // namespace services
} // namespace lumora
