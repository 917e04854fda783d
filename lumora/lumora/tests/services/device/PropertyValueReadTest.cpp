/*
 * Runs PropertyValueRead against a simulated device and checks its outputs, the telegram it sends
 * and the exceptions it raises. The parameterised suites repeat their tests for each connection
 * route they are given, building a new bench, parent and service each time. For the timeout tests
 * the device is silenced and a port rule supplies a crafted answer that the service has to ignore.
 * The validation tests work on one fixed route and also confirm that rejected input leaves the
 * list of sent frames empty.
 */
#include "services/device/PropertyValueRead.h"

#include "connector/SdkKeys.h"
#include "services/ServicesException.h"
#include "support/ServiceTestBench.h"

#include <gtest/gtest.h>

namespace lumora {
namespace services {
namespace {

using namespace test::service_test_names;
namespace cemi = test::cemi;

const uint8_t PID_SERIAL_NUMBER = 11;

// Turns the outcome of validateInputs() into a string that a table of cases can compare: accepted
// inputs give an empty string, rejected ones the exception's message. The error code is checked
// here, so the callers need not repeat it. Any other exception type passes through and fails the
// test.
std::string validationMessage(DeviceService& service)
{
    try
    {
        service.validateInputs();
    }
    catch (const InvalidInputParameterException& e)
    {
        EXPECT_EQ(0x2005, e.code());
        return e.message();
    }
    return std::string();
}

class PropertyValueReadTest : public ::testing::TestWithParam<test::ServiceRoute>
{
};

// A separate fixture lets these tests run on their own list of routes, because each of them has to
// wait until the response timeout expires.
class PropertyValueReadTimeoutTest : public ::testing::TestWithParam<test::ServiceRoute>
{
};

TEST_P(PropertyValueReadTest, readsTheElementsAndEchoesTheAnswer)
{
    ServiceTestBench bench(GetParam());
    bench.device().setProperty(0, PID_SERIAL_NUMBER, {0x00, 0xFA, 0x01, 0x02, 0x03, 0x04});
    auto parent = bench.parent();
    PropertyValueRead read(*parent);
    EXPECT_TRUE(read.read(DEVICE, 0, PID_SERIAL_NUMBER, 1, 1));

    EXPECT_EQ(0, read.getAs<int>(keys::OUTPUT_OBJECT_INDEX));
    EXPECT_EQ(PID_SERIAL_NUMBER, read.getAs<int>(keys::OUTPUT_PROPERTY_ID));
    EXPECT_EQ(1, read.getAs<int>(keys::OUTPUT_NUMBER_OF_ELEMENTS));
    EXPECT_EQ(1, read.getAs<int>(keys::OUTPUT_START_INDEX));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0xFA, 0x01, 0x02, 0x03, 0x04}), PropertyValueRead_Out(read).getData());
    EXPECT_FALSE(read.getAs<bool>(keys::SERVICE_RUNNING));

    // APCI 0x3D5, object 0, property 11, one element from index 1.
    const std::vector<Bytes> sent = bench.sentApplicationTpdus();
    ASSERT_EQ(1u, sent.size());
    ASSERT_EQ(6u, sent[0].size());
    // Only the two low bits of this byte belong to the ten-bit APCI: 0x3D5 splits into 0x03 here
    // and 0xD5 in the next byte. The upper six bits are transport control and are masked out, so
    // the check holds for connected and connectionless routes alike.
    EXPECT_EQ(0x03, sent[0][0] & 0x03);
    // The last two bytes pack a four-bit element count and a twelve-bit start index: one element
    // from index 1 is 1 << 12 | 1 = 0x1001, sent as 0x10 0x01.
    EXPECT_EQ((Bytes{0xD5, 0x00, PID_SERIAL_NUMBER, 0x10, 0x01}), Bytes(sent[0].begin() + 1, sent[0].end()));
}

TEST_P(PropertyValueReadTest, refusedPropertyFailsWithNegativeResponseAfterTheOutputs)
{
    ServiceTestBench bench(GetParam());
    auto parent = bench.parent();
    PropertyValueRead read(*parent);
    try
    {
        // Property 54 was never set on the bench's device, so the read is refused.
        read.read(DEVICE, 0, 54, 1, 1);
        FAIL() << "expected NegativeResponseException";
    }
    catch (const NegativeResponseException& e)
    {
        EXPECT_EQ(0x200E, e.code());
        EXPECT_EQ("Negative Response", e.displayText());
    }
    // The outputs are filled before the exception leaves read(), so a caller can still see which
    // property was refused. A refusal shows as zero elements with empty data.
    EXPECT_EQ(54, read.getAs<int>(keys::OUTPUT_PROPERTY_ID));
    EXPECT_EQ(0, read.getAs<int>(keys::OUTPUT_NUMBER_OF_ELEMENTS));
    EXPECT_TRUE(PropertyValueRead_Out(read).getData().empty());
    EXPECT_EQ(0x200Eu, read.getAs<unsigned int>(keys::SERVICE_ERROR_CODE));
    EXPECT_TRUE(read.getAs<bool>(keys::SERVICE_RUNNING));
}

INSTANTIATE_TEST_SUITE_P(Routes, PropertyValueReadTest, ::testing::ValuesIn(test::allServiceRoutes()), test::routeName);

/// The device stays silent; rule answers the read in its place.
void answerInsteadOfDevice(ServiceTestBench& bench, std::function<Bytes(const Bytes& sent)> rule)
{
    // An empty answer keeps the simulated device from replying, so the only reply is the one made
    // by the port rule below. That rule receives the sent frame, from which it can take the
    // address to reply to.
    bench.device().setAnswer(test::apci::A_PROPERTY_VALUE_READ, [](const Bytes&) { return Bytes(); });
    bench.port().addRule(test::apciIs(test::apci::A_PROPERTY_VALUE_READ), [rule](const Bytes& sent) { return std::vector<Bytes>{rule(sent)}; });
}

// Returns void because FAIL() expands to a plain return, which does not compile in a function that
// returns a value.
void expectNoResponse(PropertyValueRead& read)
{
    try
    {
        read.read(DEVICE, 0, PID_SERIAL_NUMBER, 1, 1);
        FAIL() << "a foreign answer was taken";
    }
    catch (const ResponseTimeoutException& e)
    {
        EXPECT_EQ(0x2004, e.code());
        EXPECT_EQ("No response from device", e.displayText());
    }
}

TEST_P(PropertyValueReadTimeoutTest, answerFromAnotherDeviceIsIgnored)
{
    ServiceTestBench bench(GetParam());
    // Apart from the source address, this answer fits the request: same object, property, count
    // and start index. Nothing but the sender check can reject it.
    answerInsteadOfDevice(bench, [](const Bytes& sent) {
        return cemi::lData(cemi::L_DATA_IND, ServiceTestBench::OTHER_DEVICE, cemi::source(sent), false,
            answerApdu(0x3D6, {0x00, PID_SERIAL_NUMBER, 0x10, 0x01, 0xAA}));
    });
    auto parent = bench.parent(150);
    PropertyValueRead read(*parent);
    expectNoResponse(read);
}

TEST_P(PropertyValueReadTimeoutTest, answerForAnotherPropertyOrStartIndexIsIgnored)
{
    ServiceTestBench bench(GetParam());
    // The sender is right but the property is 12 instead of 11.
    answerInsteadOfDevice(bench, [](const Bytes& sent) {
        return cemi::lData(cemi::L_DATA_IND, DEVICE, cemi::source(sent), false,
            answerApdu(0x3D6, {0x00, PID_SERIAL_NUMBER + 1, 0x10, 0x01, 0xAA}));
    });
    // The second rule varies the other field: the property matches, but 0x10 0x02 means one
    // element from index 2, while index 1 was requested.
    bench.port().addRule(test::apciIs(test::apci::A_PROPERTY_VALUE_READ), [](const Bytes& sent) {
        return std::vector<Bytes>{cemi::lData(cemi::L_DATA_IND, DEVICE, cemi::source(sent), false,
            answerApdu(0x3D6, {0x00, PID_SERIAL_NUMBER, 0x10, 0x02, 0xAA}))};
    });
    auto parent = bench.parent(150);
    PropertyValueRead read(*parent);
    expectNoResponse(read);
}

INSTANTIATE_TEST_SUITE_P(Routes, PropertyValueReadTimeoutTest, ::testing::ValuesIn(test::quickTimeoutRoutes()),
    test::routeName);

TEST(PropertyValueReadValidationTest, inputsAreCheckedAgainstTheElementLimit)
{
    struct Case
    {
        int maxApduLength;
        int propertyId;
        int elements;
        unsigned int startIndex;
        std::string message;
    };
    // The element limit is the smaller of the APDU length less 5 and the largest four-bit count,
    // 15. A length of 15 gives 10; a length of 254 would give 249 and is capped at 15. The start
    // index has twelve bits, so 4095 is the last valid value. An empty message marks a row whose
    // inputs are accepted.
    const Case cases[] = {
        {15, 11, 10, 0, ""},
        {15, 11, 11, 0, "input.NumberOfElements (min=1 max=10)"},
        {15, 11, 0, 0, "input.NumberOfElements (min=1 max=10)"},
        {254, 11, 15, 0, ""},
        {254, 11, 16, 0, "input.NumberOfElements (min=1 max=15)"},
        {15, 0, 1, 0, "input.PropertyId"},
        {15, 11, 1, 4095, ""},
        {15, 11, 1, 4096, "input.StartIndex"},
    };
    ServiceTestBench bench(test::ServiceRoute{false, false, "DirectIndividual"});
    for (const Case& c : cases)
    {
        // A new service for each row keeps the inputs of one row from reaching the next. Inputs
        // not set here keep their defaults, which must be valid for the empty-message rows to
        // pass.
        PropertyValueRead read(bench.servicePort());
        read.setProperty(keys::INPUT_MAX_APDU_LENGTH, c.maxApduLength);
        read.setProperty(keys::INPUT_PROPERTY_ID, c.propertyId);
        read.setProperty(keys::INPUT_NUMBER_OF_ELEMENTS, c.elements);
        read.setProperty(keys::INPUT_START_INDEX, c.startIndex);
        EXPECT_EQ(c.message, validationMessage(read)) << c.maxApduLength << " " << c.elements << " " << c.startIndex;
    }
    EXPECT_TRUE(bench.port().sentFrames().empty());
}

TEST(PropertyValueReadValidationTest, invalidInputIsRecordedAndNothingIsSent)
{
    ServiceTestBench bench(test::ServiceRoute{false, false, "DirectIndividual"});
    PropertyValueRead read(bench.servicePort());
    // The second zero is the property id, which has to be at least 1. read() validates before it
    // sends, and the code of the failure stays readable on the service afterwards.
    EXPECT_THROW(read.read(DEVICE, 0, 0, 1, 1), InvalidInputParameterException);
    EXPECT_EQ(0x2005u, read.getAs<unsigned int>(keys::SERVICE_ERROR_CODE));
    EXPECT_TRUE(bench.port().sentFrames().empty());
}

} // namespace
} // namespace services
} // namespace lumora
