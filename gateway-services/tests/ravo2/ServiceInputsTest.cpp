// The input checks of the gateway services, and what every service takes
// over from its caller's device-service keys.

#include "GatewayServiceChecks.h"

#include "connector/SdkKeys.h"
#include "ravo2/ChannelConfigurationRead.h"
#include "ravo2/ChannelLinksRead.h"
#include "ravo2/ChannelLinksWrite.h"
#include "ravo2/DeviceConfigurationRead.h"
#include "ravo2/Ravo2Keys.h"
#include "ravo2/SecurityChannelDataWrite.h"
#include "ravo2/SecurityDeviceDataWrite.h"
#include "services/device/PropertyValueRead.h"
#include "support/ApciCodes.h"

namespace ravo2 {
namespace test {
namespace {

constexpr uint16_t GATEWAY = GatewayTestBench::GATEWAY;
// The values from here to ID have the lengths the services accept: 4 bytes for a link, 16 for a
// key, 4 for a rolling code and 4 for an id. A case swaps in a bad value for the input it is
// about.
const Bytes LINK = {0x05, 0x00, 0x00, 0x42};
const Bytes KEY(16, 0x11);
const Bytes RLC(4, 0x22);
const Bytes ID(4, 0x33);

// One refused call: the failure it must raise and how far the service got before raising it.
struct InputCase
{
    const char* name;
    std::function<void(GatewayTestBench&)> run;
    std::string error;        // Poco name of the failure
    std::string message;    // the failure's message begins with it
    std::size_t requestsBefore;  // requests the gateway got before the failure
};

// Keeps GoogleTest's output to the case name instead of a byte dump of the struct.
void PrintTo(const InputCase& inputCase, std::ostream* os)
{
    *os << inputCase.name;
}

const std::string INVALID = "Invalid input parameter";

// The cases, built once on the first call. The channel limits come from 32 channels with indexes 0
// to 31: index 32 is refused, and so are 10 channels from 23, since 23 + 10 = 33.
const std::vector<InputCase>& inputCases()
{
    static const std::vector<InputCase> cases = {
        {"ChannelCountZero", [](GatewayTestBench& b) { makeService<ChannelConfigurationRead>(b)->read(GATEWAY, 0, 0, 1); },
            INVALID, "input.Count", 0},
        {"ChannelsPastThe32nd",
            [](GatewayTestBench& b) { makeService<ChannelConfigurationRead>(b)->read(GATEWAY, 23, 10, 1); }, INVALID,
            "input.Count", 0},
        {"LinksReadChannel32", [](GatewayTestBench& b) { makeService<ChannelLinksRead>(b)->read(GATEWAY, 32, 2); },
            INVALID, "input.ChannelIndex", 0},
        {"LinksReadWithoutCount",
            [](GatewayTestBench& b) {
                // The properties are set by hand because read() takes the count as an argument. A
                // missing input fails as "Not found", not as an invalid parameter.
                auto service = makeService<ChannelLinksRead>(b);
                service->setProperty(keys::INPUT_CHANNEL_INDEX, 1);
                service->execute();
            },
            "Not found", "input.LinkCount", 0},
        {"LinksWriteChannel32",
            [](GatewayTestBench& b) { makeService<ChannelLinksWrite>(b)->write(GATEWAY, 32, LINK, {}, {}, {}); },
            INVALID, "input.ChannelIndex", 0},
        {"LinksWriteShortLink3AfterTwoWrites",
            [](GatewayTestBench& b) {
                // Links 1 and 2 can only be written if channel 0 has room for them, hence the
                // resize.
                b.gateway().configure([](GatewayState& s) { s.channels[0].links.resize(4, Bytes(4, 0xFF)); });
                // Each link is checked just before its own write. The 3-byte third link therefore
                // fails after two requests have gone out, and those two links stay written.
                makeService<ChannelLinksWrite>(b)->write(GATEWAY, 0, LINK, LINK, {1, 2, 3}, LINK);
            },
            INVALID, "input.Link3", 2},
        {"ChannelKeyOf15", [](GatewayTestBench& b) {
             makeService<SecurityChannelDataWrite>(b)->write(GATEWAY, 0, Bytes(15, 1), RLC); },
            INVALID, "input.Key", 0},
        {"ChannelRlcOf5", [](GatewayTestBench& b) {
             makeService<SecurityChannelDataWrite>(b)->write(GATEWAY, 0, KEY, Bytes(5, 1)); },
            INVALID, "input.Rlc", 0},
        {"ChannelKeyAsText",
            [](GatewayTestBench& b) {
                auto service = makeService<SecurityChannelDataWrite>(b);
                // The text has 16 characters, the right length for a key, so only its type can be
                // the reason for the refusal.
                service->setProperty(keys::INPUT_KEY, std::string("0123456789abcdef"));
                service->setProperty(keys::INPUT_RLC, RLC);
                service->execute();
            },
            "Bad cast exception", "Can not convert", 0},
        {"DeviceIdOf3", [](GatewayTestBench& b) {
             // All three byte inputs are wrong here, yet the id is named. The next case corrects
             // the id and gets the rolling code, the one after corrects that too and gets the key,
             // which pins the order of the checks.
             makeService<SecurityDeviceDataWrite>(b)->write(GATEWAY, 0, Bytes(3, 1), 0, Bytes(3, 1), Bytes(3, 1)); },
            INVALID, "input.EnoId", 0},
        {"DeviceRlcOf3", [](GatewayTestBench& b) {
             makeService<SecurityDeviceDataWrite>(b)->write(GATEWAY, 0, ID, 0, Bytes(3, 1), Bytes(3, 1)); },
            INVALID, "input.Rlc", 0},
        {"DeviceKeyOf17", [](GatewayTestBench& b) {
             makeService<SecurityDeviceDataWrite>(b)->write(GATEWAY, 0, ID, 0, RLC, Bytes(17, 1)); },
            INVALID, "input.Key", 0},
        {"AddressZero", [](GatewayTestBench& b) { makeService<DeviceConfigurationRead>(b)->read(0); }, INVALID,
            "input.IndividualAddress", 0},
    };
    return cases;
}

class ServiceInputsTest : public ::testing::TestWithParam<InputCase>
{
};

TEST_P(ServiceInputsTest, refusesBadInputs)
{
    GatewayTestBench bench(directRoute());
    const Failure failure = failureOf([&] { GetParam().run(bench); });
    EXPECT_EQ(GetParam().error, failure.name);
    // A position of 0 means the message begins with the expected text. The full message is printed
    // when it does not.
    EXPECT_EQ(0u, failure.message.find(GetParam().message)) << failure.message;
    // Shows when the check happens. With 0 expected, the service must refuse the input before it
    // sends anything to the gateway.
    EXPECT_EQ(GetParam().requestsBefore, bench.gateway().requests().size());
}

// The prefix puts these cases under Inputs/ServiceInputsTest, apart from the plain tests below
// that share the suite name.
INSTANTIATE_TEST_SUITE_P(Inputs, ServiceInputsTest, ::testing::ValuesIn(inputCases()),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

TEST(ServiceInputsTest, lastChannelsOfTheRangeAreAccepted)
{
    GatewayTestBench bench(directRoute());
    bench.gateway().configure([](GatewayState& s) { s.channels.resize(32); });
    // The upper edge of the range: 22 + 10 = 32 is still accepted, one channel less than the
    // refused case in the table. Ten modes fit into one request.
    makeService<ChannelConfigurationRead>(bench)->read(GATEWAY, 22, 10, 0x01);
    EXPECT_EQ(1u, bench.gateway().requests().size());
}

TEST(ServiceInputsTest, withoutAnAddressTheServiceAddresses1101)
{
    GatewayTestBench bench(directRoute());
    // Built without makeService, which would have set the gateway's address.
    DeviceConfigurationRead service(bench.servicePort());
    // The simulated gateway does not answer for 0x1101, so a short timeout keeps the wait for the
    // failure brief.
    service.setProperty(lumora::keys::INPUT_TIMEOUT, 100u);
    EXPECT_THROW(service.execute(), Poco::Exception);
    const auto sent = bench.bench().sentApplicationTpdus();  // those to 0x1101
    ASSERT_EQ(1u, sent.size());
    // The APCI is ten bits wide: the low two bits of the first byte, then the whole second byte.
    // Bytes 0x03 and 0xD5, for example, give 0x3D5.
    EXPECT_EQ(lumora::test::apci::A_PROPERTY_VALUE_READ, ((sent[0][0] & 0x03) << 8) | sent[0][1]);
    EXPECT_TRUE(bench.gateway().requests().empty());
}

TEST(ServiceInputsTest, callerTimeoutAppliesToEveryRequest)
{
    GatewayTestBench bench(directRoute());
    // Property 51 is the one DeviceConfigurationRead asks for, so its request runs into the
    // timeout.
    bench.gateway().injectFault({GatewayFault::NO_ANSWER, 6, 51, -1});
    auto service = makeService<DeviceConfigurationRead>(bench, 150);
    const Failure failure = failureOf([&] { service->read(GATEWAY); });
    EXPECT_EQ(0x2004, failure.code);
    // Each request of a gateway service is a sub-service made from it, so it
    // waits as long as the caller said, not the request's default.
    lumora::services::PropertyValueRead request(*service);
    // A sub-service built from the service must take over both the 150 ms and the gateway's
    // address.
    EXPECT_EQ(150u, request.getProperty(lumora::keys::INPUT_TIMEOUT).convert<unsigned>());
    EXPECT_EQ(GATEWAY, request.getIndividualAddress());
}

class ServiceRouteTest : public ::testing::TestWithParam<lumora::test::ServiceRoute>
{
};

// Connection-oriented callers make every request of the service connected.
TEST_P(ServiceRouteTest, requestsFollowTheCallersConnectionMode)
{
    GatewayTestBench bench(GetParam());
    auto service = makeService<ChannelConfigurationRead>(bench, 3000);
    // Mask 0x03 on two channels gives three requests: one for both modes and one title read for
    // each channel. That way the connection mode is checked on more than the first request.
    service->read(GATEWAY, 0, 2, 0x03);
    EXPECT_EQ((Bytes{1, 2}), ChannelConfigurationRead_Out(*service).getModes());
    const auto requests = bench.gateway().requests();
    ASSERT_EQ(3u, requests.size());
    for (const GatewayRequest& request : requests)
        EXPECT_EQ(GetParam().connected, request.connected);
}

// Connected data straight to the port (no kernel, so no T_Connect) is what
// a real device answers with T_Disconnect; the gateway does the same, so
// that route is left out.
std::vector<lumora::test::ServiceRoute> gatewayRoutes()
{
    // Keeps each kernel route, connected or not, and of the direct ones those without a
    // connection.
    std::vector<lumora::test::ServiceRoute> routes;
    for (const lumora::test::ServiceRoute& route : lumora::test::allServiceRoutes())
    {
        if (route.viaKernel || !route.connected)
            routes.push_back(route);
    }
    return routes;
}

INSTANTIATE_TEST_SUITE_P(Routes, ServiceRouteTest, ::testing::ValuesIn(gatewayRoutes()), lumora::test::routeName);

} // namespace
} // namespace test
} // namespace ravo2
