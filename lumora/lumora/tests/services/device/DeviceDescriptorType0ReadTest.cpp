/*
 * Reads the type 0 device descriptor from a scripted device and checks the mask version, the
 * telegram sent and the failures for bad answers. answerDescriptor sets the script and has to run
 * before read, which sends the request and evaluates the answer.
 */
#include "services/device/DeviceDescriptorType0Read.h"

#include "connector/SdkKeys.h"
#include "services/ServicesException.h"
#include "support/ServiceTestBench.h"

#include <gtest/gtest.h>

namespace lumora {
namespace services {
namespace {

using namespace test::service_test_names;

void answerDescriptor(ServiceTestBench& bench, uint8_t type, const Bytes& descriptor)
{
    // Type and bytes are captured by value because the answer is built later, when the request
    // arrives. The type is OR-ed into the low bits of the response code.
    bench.device().setAnswer(A_DEVICE_DESCRIPTOR_READ, [type, descriptor](const Bytes&) {
        return answerApdu(static_cast<uint16_t>(A_DEVICE_DESCRIPTOR_RESPONSE | type), descriptor);
    });
}

class DeviceDescriptorType0ReadTest : public ::testing::TestWithParam<test::ServiceRoute>
{
};

TEST_P(DeviceDescriptorType0ReadTest, readsTheMaskVersion)
{
    ServiceTestBench bench(GetParam());
    answerDescriptor(bench, 0, {0x07, 0x05});
    auto parent = bench.parent();
    DeviceDescriptorType0Read read(*parent);
    EXPECT_TRUE(read.read(DEVICE));
    // The high byte comes first: 0x07, 0x05 gives 0x0705.
    EXPECT_EQ(0x0705, DeviceDescriptorType0Read_Out(read).getMaskVersion());
    const std::vector<Bytes> sent = bench.sentApplicationTpdus();
    ASSERT_EQ(1u, sent.size());
    // The upper six bits of the first byte are masked off so that one expectation fits all routes;
    // what remains is the request code 0x300.
    EXPECT_EQ((Bytes{0x03, 0x00}), (Bytes{static_cast<uint8_t>(sent[0][0] & 0x03), sent[0][1]}));
}

INSTANTIATE_TEST_SUITE_P(Routes, DeviceDescriptorType0ReadTest, ::testing::ValuesIn(test::allServiceRoutes()),
    test::routeName);

TEST(DeviceDescriptorType0ReadFailureTest, errorTypeOtherTypeAndShortDescriptorFail)
{
    struct Case
    {
        uint8_t type;
        Bytes descriptor;
        int code;
        std::string text;
    };
    // The type is judged before the length: 0x3F is a refusal, 0x02 a mismatch even with two
    // bytes. For type 0, both no byte and one byte are too short.
    const Case cases[] = {
        {0x3F, {}, 0x200E, "Negative Response: Get DeviceDescriptorType::Error"},
        {0x02, {0x00, 0x01}, 0x2006, "Device error: DeviceDescriptorType mismatch"},
        {0x00, {}, 0x2006, "Device error: DeviceDescriptor is invalid"},
        {0x00, {0x07}, 0x2006, "Device error: DeviceDescriptor is invalid"},
    };
    for (const Case& c : cases)
    {
        ServiceTestBench bench(test::ServiceRoute{false, false, "DirectIndividual"});
        answerDescriptor(bench, c.type, c.descriptor);
        auto parent = bench.parent();
        DeviceDescriptorType0Read read(*parent);
        try
        {
            read.read(DEVICE);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "type " << int(c.type) << " accepted";
        }
        catch (const ServicesException& e)
        {
            EXPECT_EQ(c.code, e.code());
            EXPECT_EQ(c.text, e.displayText());
        }
    }
}

} // namespace
} // namespace services
} // namespace lumora
