// Every gateway service's requests (service, object, property, number of
// elements, start index, data), as the simulated gateway logged them.

#include "ravo2/ChannelConfigurationRead.h"
#include "ravo2/ChannelLinksRead.h"
#include "ravo2/ChannelLinksWrite.h"
#include "ravo2/DeviceConfigurationRead.h"
#include "ravo2/GatewayFamily.h"
#include "ravo2/IDBaseWrite.h"
#include "ravo2/SecurityChannelDataRead.h"
#include "ravo2/SecurityChannelDataWrite.h"
#include "ravo2/SecurityDeviceDataClear.h"
#include "ravo2/SecurityDeviceDataRead.h"
#include "ravo2/SecurityDeviceDataReadCount.h"
#include "ravo2/SecurityDeviceDataWrite.h"
#include "support/ApciCodes.h"
#include "support/GatewayTestBench.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace ravo2 {
namespace test {
namespace {

using namespace lumora::test::apci;
// The bench's address for its simulated gateway; the cases below send their requests to it.
constexpr uint16_t GATEWAY = GatewayTestBench::GATEWAY;

// The parts of a request that a case predicts. The object index is left out because the test
// checks it separately against 6 for each logged request.
struct Shape
{
    uint16_t apci;
    uint8_t propertyId;
    uint8_t elements;
    uint16_t startIndex;
    Bytes data;
};

// A property read carries no data, so the data part is empty. The start index counts from 1:
// channel 0 is expected at 1, channel 2 at 3.
Shape read(uint8_t pid, uint8_t elements, uint16_t start)
{
    return {A_PROPERTY_VALUE_READ, pid, elements, start, {}};
}

Shape write(uint8_t pid, uint8_t elements, uint16_t start, Bytes data)
{
    return {A_PROPERTY_VALUE_WRITE, pid, elements, start, std::move(data)};
}

// Function property requests have no element count or start index, so both are expected as 0.
// Whatever picks the record and the part travels in the data instead.
Shape state(uint8_t pid, Bytes data)
{
    return {A_FUNCTION_PROPERTY_STATE_READ, pid, 0, 0, std::move(data)};
}

Shape command(uint8_t pid, Bytes data)
{
    return {A_FUNCTION_PROPERTY_COMMAND, pid, 0, 0, std::move(data)};
}

Bytes join(Bytes head, const Bytes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Ascending bytes make a wrongly cut or shifted part visible. sequence(0x80, 16) gives 0x80 to
// 0x8F, and sequence(0x8A, 6) is its tail from the eleventh byte on. The cast makes the values
// wrap after 0xFF.
Bytes sequence(uint8_t first, std::size_t count)
{
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

const Bytes LINK = {0x01, 0x82, 0x3A, 0x20};
const Bytes KEY = sequence(0x80, 16);
const Bytes RLC = {0xA0, 0xA1, 0xA2, 0xA3};
const Bytes ENO_ID = {0x05, 0x11, 0x22, 0x33};

struct ShapeCase
{
    const char* name;
    // Runs against a fresh bench. A case that needs more channels, links or devices than the
    // default state holds must configure the gateway here before it calls the service.
    std::function<void(GatewayTestBench&)> run;
    std::vector<Shape> expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name
// instead of the raw bytes of the struct.
void PrintTo(const ShapeCase& shapeCase, std::ostream* os)
{
    *os << shapeCase.name;
}

// Builds the service directly on the bench's port and lets the bench configure it before the first
// request. The caller owns the result; in the cases it is a temporary that lives until the call on
// it has returned.
template <typename S>
std::unique_ptr<S> service(GatewayTestBench& bench)
{
    std::unique_ptr<S> created(new S(bench.servicePort()));
    bench.configure(*created);
    return created;
}

// The table behind the parameterized test, built once on the first call. Expected requests stand
// in sending order, since the test compares whole lists.
const std::vector<ShapeCase>& shapeCases()
{
    // The last argument of a channel read is a bit mask of attributes: 0x01 asks for property 80,
    // 0x20 for 85, and 0x82 for 81 and 87. Properties 81 and 87 are read one channel at a time and
    // come after the others, so 0x1FF on two channels gives seven reads of two elements and then
    // four of one.
    static const std::vector<ShapeCase> cases = {
        {"DeviceConfiguration", [](GatewayTestBench& b) { service<DeviceConfigurationRead>(b)->read(GATEWAY); },
            {read(51, 1, 1)}},
        {"ChannelModesOf11Channels",
            [](GatewayTestBench& b) {
                b.gateway().configure([](GatewayState& s) { s.channels.resize(12); });
                // A read covers at most 10 channels here, so 11 channels become 10 from start
                // index 1 and a single one from start index 11.
                service<ChannelConfigurationRead>(b)->read(GATEWAY, 0, 11, 0x01);
            },
            {read(80, 10, 1), read(80, 1, 11)}},
        {"ChannelBlocksOf25FromChannel2",
            [](GatewayTestBench& b) {
                // Channels 2 to 26 are read, so the gateway needs 27 of them. The expected start
                // indexes are 3, 13 and 23, with 10, 10 and 5 elements.
                b.gateway().configure([](GatewayState& s) { s.channels.resize(27); });
                service<ChannelConfigurationRead>(b)->read(GATEWAY, 2, 25, 0x20);
            },
            {read(85, 10, 3), read(85, 10, 13), read(85, 5, 23)}},
        {"ChannelTitleParts", [](GatewayTestBench& b) { service<ChannelConfigurationRead>(b)->read(GATEWAY, 1, 1, 0x82); },
            {read(81, 1, 2), read(87, 1, 2)}},
        {"ChannelAllAttributes", [](GatewayTestBench& b) { service<ChannelConfigurationRead>(b)->read(GATEWAY, 0, 2, 0x1FF); },
            {read(80, 2, 1), read(82, 2, 1), read(83, 2, 1), read(84, 2, 1), read(85, 2, 1), read(86, 2, 1), read(88, 2, 1),
                read(81, 1, 1), read(81, 1, 2), read(87, 1, 1), read(87, 1, 2)}},
        {"ThreeLinks", [](GatewayTestBench& b) { service<ChannelLinksRead>(b)->read(GATEWAY, 0, 3); },
            {read(101, 2, 1), read(101, 1, 3)}},
        {"FourLinksOfChannel1",
            [](GatewayTestBench& b) {
                // Channel 1 has its links in property 102, as the property is 101 plus the channel
                // index. Links are read in pairs, so four need start indexes 1 and 3, three end
                // with a single element, and zero links send no request.
                b.gateway().configure([](GatewayState& s) { s.channels[1].links.resize(4, Bytes(4, 0xFF)); });
                service<ChannelLinksRead>(b)->read(GATEWAY, 1, 4);
            },
            {read(102, 2, 1), read(102, 2, 3)}},
        {"NoLinks", [](GatewayTestBench& b) { service<ChannelLinksRead>(b)->read(GATEWAY, 0, 0); }, {}},
        {"WriteOnlyLink2", [](GatewayTestBench& b) { service<ChannelLinksWrite>(b)->write(GATEWAY, 0, {}, LINK, {}, {}); },
            {write(101, 1, 2, LINK)}},
        {"WriteFourLinksOfChannel3",
            [](GatewayTestBench& b) {
                b.gateway().configure([](GatewayState& s) { s.channels[3].links.resize(4, Bytes(4, 0xFF)); });
                // Unlike reads, each link is written by its own request, with the link's number as
                // start index. An empty link is skipped without moving the others, which is why
                // the case before this one writes start index 2 alone.
                service<ChannelLinksWrite>(b)->write(GATEWAY, 3, LINK, LINK, LINK, LINK);
            },
            {write(104, 1, 1, LINK), write(104, 1, 2, LINK), write(104, 1, 3, LINK), write(104, 1, 4, LINK)}},
        {"IdBaseWrite", [](GatewayTestBench& b) { service<IDBaseWrite>(b)->write(GATEWAY, 0x12); },
            {read(53, 1, 1), read(52, 1, 1), write(53, 1, 1, {0xFF, 0x80, 0x12, 0x00})}},
        {"ChannelSecurityRead", [](GatewayTestBench& b) { service<SecurityChannelDataRead>(b)->read(GATEWAY, 0); },
            {state(157, {1, 0}), state(157, {1, 1})}},
        {"ChannelSecurityWrite",
            [](GatewayTestBench& b) { service<SecurityChannelDataWrite>(b)->write(GATEWAY, 3, KEY, RLC); },
            {command(157, join({4, 0}, sequence(0x80, 10))),
                command(157, join(join({4, 1}, sequence(0x8A, 6)), RLC))}},
        {"SecureDeviceCount", [](GatewayTestBench& b) { service<SecurityDeviceDataReadCount>(b)->read(GATEWAY); },
            {state(156, {0})}},
        {"SecureDeviceRead4",
            [](GatewayTestBench& b) {
                // Index 4 needs a fifth device. Each record is 25 bytes: 4 of id, 1 of slf, 4 of
                // rolling code and 16 of key.
                b.gateway().configure([](GatewayState& s) { s.secureDevices.resize(5, Bytes(25, 0x33)); });
                // The request data is the index plus one, then the part number: {5, 0}, {5, 1} and
                // {5, 2}. Three parts of 10, 10 and 5 bytes hold the record, so in the write case
                // below part 0 ends with the key's first byte, 0x80.
                service<SecurityDeviceDataRead>(b)->read(GATEWAY, 4);
            },
            {state(156, {5, 0}), state(156, {5, 1}), state(156, {5, 2})}},
        {"SecureDeviceWrite",
            [](GatewayTestBench& b) { service<SecurityDeviceDataWrite>(b)->write(GATEWAY, 0, ENO_ID, 0x8B, RLC, KEY); },
            {command(156, join({1, 0}, join(join(join(ENO_ID, {0x8B}), RLC), {0x80}))),
                command(156, join({1, 1}, sequence(0x81, 10))), command(156, join({1, 2}, sequence(0x8B, 5)))}},
        {"SecureDeviceClear", [](GatewayTestBench& b) { service<SecurityDeviceDataClear>(b)->clear(GATEWAY); },
            {command(156, Bytes(family::SECURE_DEVICE_CLEAR_GUARD.begin(), family::SECURE_DEVICE_CLEAR_GUARD.end()))}},
    };
    return cases;
}

// Both sides are compared as text, so a failed comparison prints readable requests.
std::string text(const Shape& shape)
{
    std::ostringstream out;
    // The stream keeps its number base, so std::dec has to follow the hexadecimal APCI. The int
    // casts stop the uint8_t values from being printed as characters.
    out << std::hex << shape.apci << " pid " << std::dec << int(shape.propertyId) << " n " << int(shape.elements)
        << " s " << shape.startIndex << " data " << shape.data.size() << ":";
    for (uint8_t byte : shape.data)
        out << " " << std::hex << int(byte);
    return out.str();
}

class RequestShapeTest : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(RequestShapeTest, sendsTheseRequestsToObject6)
{
    // A new bench for each case starts with an empty request log, so nothing from another case can
    // slip into the comparison.
    GatewayTestBench bench(lumora::test::ServiceRoute{false, false, "DirectIndividual"});
    GetParam().run(bench);
    std::vector<std::string> sent;
    for (const GatewayRequest& request : bench.gateway().requests())
    {
        EXPECT_EQ(6, request.objectIndex);
        sent.push_back(text({request.apci, request.propertyId, request.elements, request.startIndex, request.data}));
    }
    std::vector<std::string> expected;
    for (const Shape& shape : GetParam().expected)
        expected.push_back(text(shape));
    // Comparing the whole lists catches a missing, extra or reordered request as well as a wrong
    // one. For NoLinks both lists must be empty.
    EXPECT_EQ(expected, sent);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Services, RequestShapeTest, ::testing::ValuesIn(shapeCases()),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace test
} // namespace ravo2
