/*
 * Checks the function property command and state read against a scripted device, over all service
 * routes, and then the input limits without a device. answerFunction installs an answer that
 * echoes object and property and appends a given tail; the service splits that tail into a return
 * code and data. The script must be in place before command or read is called.
 */
#include "services/device/FunctionPropertyCommand.h"
#include "services/device/FunctionPropertyStateRead.h"

#include "connector/SdkKeys.h"
#include "services/ServicesException.h"
#include "support/ServiceTestBench.h"

#include <gtest/gtest.h>

namespace lumora {
namespace services {
namespace {

using namespace test::service_test_names;

// The gateway's remote-control command: object 6, property 155.
const uint8_t REMOTE_OBJECT = 6;
const uint8_t REMOTE_PROPERTY = 155;

/// The device answers requestApci with object, property, then tail.
void answerFunction(ServiceTestBench& bench, uint16_t requestApci, const Bytes& tail)
{
    // Bytes 2 and 3 of the request are object and property. The tail is captured by value because
    // the answer is built after this function has returned.
    bench.device().setAnswer(requestApci, [tail](const Bytes& tpdu) {
        Bytes data{tpdu.at(2), tpdu.at(3)};
        data.insert(data.end(), tail.begin(), tail.end());
        return answerApdu(A_FUNCTION_PROPERTY_STATE_RESPONSE, data);
    });
}

class FunctionPropertyTest : public ::testing::TestWithParam<test::ServiceRoute>
{
};

TEST_P(FunctionPropertyTest, remoteControlCommandSendsCommandAndParameter)
{
    ServiceTestBench bench(GetParam());
    // The first tail byte is the return code 0x00, the rest is the data, so the output data is
    // just 0x01.
    answerFunction(bench, A_FUNCTION_PROPERTY_COMMAND, {0x00, 0x01});
    FunctionPropertyCommand command(bench.servicePort());
    bench.configure(command);
    EXPECT_TRUE(command.command(DEVICE, REMOTE_OBJECT, REMOTE_PROPERTY, {0x01, 0x00}));
    EXPECT_EQ(0, FunctionPropertyCommand_Out(command).getReturnCode());
    EXPECT_EQ((Bytes{0x01}), command.getProperty(keys::OUTPUT_DATA).extract<Bytes>());
    EXPECT_EQ(REMOTE_OBJECT, command.getAs<int>(keys::OUTPUT_OBJECT_INDEX));
    EXPECT_EQ(REMOTE_PROPERTY, command.getAs<int>(keys::OUTPUT_PROPERTY_ID));

    const std::vector<Bytes> sent = bench.sentApplicationTpdus();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0x02, sent[0][0] & 0x03);
    // Together with the two low bits checked above, 0x02 and 0xC7 form the request code 0x2C7;
    // object, property and the two data bytes follow.
    EXPECT_EQ((Bytes{0xC7, REMOTE_OBJECT, REMOTE_PROPERTY, 0x01, 0x00}), Bytes(sent[0].begin() + 1, sent[0].end()));
}

TEST_P(FunctionPropertyTest, stateReadReturnsReturnCodeAndData)
{
    ServiceTestBench bench(GetParam());
    answerFunction(bench, A_FUNCTION_PROPERTY_STATE_READ, {0x07, 0xAB, 0xCD});
    auto parent = bench.parent();
    FunctionPropertyStateRead read(*parent);
    EXPECT_TRUE(read.read(DEVICE, 5, 60, {0x02}));
    const FunctionPropertyStateRead_Out out(read);
    // A non-zero return code is the caller's to judge.
    EXPECT_EQ(0x07, out.getReturnCode());
    EXPECT_EQ((Bytes{0xAB, 0xCD}), out.getData());
    ASSERT_EQ(1u, bench.sentApplicationTpdus().size());
    EXPECT_EQ(0xC8, bench.sentApplicationTpdus()[0][1]);
}

TEST_P(FunctionPropertyTest, answerWithoutReturnCodeIsANegativeResponse)
{
    ServiceTestBench bench(GetParam());
    // With an empty tail the answer ends after object and property. The service throws, but has
    // already stored those two outputs, as the checks after the throw show.
    answerFunction(bench, A_FUNCTION_PROPERTY_COMMAND, {});
    FunctionPropertyCommand command(bench.servicePort());
    bench.configure(command);
    EXPECT_THROW(command.command(DEVICE, REMOTE_OBJECT, REMOTE_PROPERTY, {0x05, 0x00}), NegativeResponseException);
    EXPECT_EQ(REMOTE_OBJECT, command.getAs<int>(keys::OUTPUT_OBJECT_INDEX));
    EXPECT_EQ(REMOTE_PROPERTY, command.getAs<int>(keys::OUTPUT_PROPERTY_ID));
}

INSTANTIATE_TEST_SUITE_P(Routes, FunctionPropertyTest, ::testing::ValuesIn(test::allServiceRoutes()), test::routeName);

TEST(FunctionPropertyValidationTest, commandMayBeEmptyStateReadMayNotAndBothStopAtTheLimit)
{
    ServiceTestBench bench(test::ServiceRoute{false, false, "DirectIndividual"});
    auto parent = bench.parent();
    FunctionPropertyCommand command(*parent);
    FunctionPropertyStateRead read(*parent);
    struct Case
    {
        std::size_t size;
        bool commandValid;
        bool readValid;
    };
    // The sizes sit on the edges: 0 separates the two services, 12 is the largest size both accept
    // and 13 the first both refuse.
    for (const Case& c : {Case{0, true, false}, Case{12, true, true}, Case{13, false, false}})
    {
        // The casts give both pointers the common base type, which a braced list in a range-for
        // needs.
        for (DeviceService* service : {static_cast<DeviceService*>(&command), static_cast<DeviceService*>(&read)})
        {
            // The input is set directly and validateInputs called on its own, so the check runs
            // without a request being made.
            service->setProperty(keys::INPUT_DATA, Bytes(c.size, 0x01));
            const bool expectValid = service == &command ? c.commandValid : c.readValid;
            // Stays empty when validation passes; a rejection puts the name of the offending input
            // here.
            std::string message;
            try
            {
                service->validateInputs();
            }
            catch (const InvalidInputParameterException& e)
            {
                message = e.message();
            }
            EXPECT_EQ(expectValid ? "" : "input.Data", message) << c.size;
        }
    }
    command.setProperty(keys::INPUT_PROPERTY_ID, 0);
    EXPECT_THROW(command.validateInputs(), InvalidInputParameterException);
}

} // namespace
} // namespace services
} // namespace lumora
