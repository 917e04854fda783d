// What the configuration services read from the gateway, and how they fail.

#include "GatewayServiceChecks.h"

#include "ravo2/ChannelConfigurationRead.h"
#include "ravo2/ChannelLinksRead.h"
#include "ravo2/ChannelLinksWrite.h"
#include "ravo2/DeviceConfigurationRead.h"
#include "ravo2/GatewayFamily.h"
#include "ravo2/IDBaseRead.h"
#include "ravo2/IDBaseWrite.h"
#include "ravo2/Ravo2Keys.h"
#include "services/ServicesException.h"

namespace ravo2 {
namespace test {
namespace {

constexpr uint16_t GATEWAY = GatewayTestBench::GATEWAY;
// What a link slot without a link holds.
const Bytes FREE = {0xFF, 0xFF, 0xFF, 0xFF};

TEST(DeviceConfigurationReadTest, readsChannelCountApplicationAndVersion)
{
    GatewayTestBench bench(directRoute());
    // Set before the read, so that the mask checked below must have come from the gateway.
    bench.gateway().configure([](GatewayState& s) { s.configMask = 0x5C; });
    auto service = makeService<DeviceConfigurationRead>(bench);
    service->read(GATEWAY);
    const DeviceConfigurationRead_Out out(*service);
    EXPECT_EQ(4, out.getMaxChannels());
    EXPECT_EQ(family::APPLICATION_IDS[3], out.getAppId());
    EXPECT_EQ(0x21, out.getVersion());
    EXPECT_EQ(0x5C, service->getAs<int>(keys::OUTPUT_CONFIG_MASK));
    EXPECT_EQ("ravo2.DeviceConfigurationRead", service->getPropertyString("service.type"));
}

struct SizeErrorCase
{
    // Bytes added to the regular ten-byte answer; a negative number shortens it.
    int sizeDelta;
    const char* name;
};

void PrintTo(const SizeErrorCase& sizeCase, std::ostream* os)
{
    *os << sizeCase.name;
}

class DeviceConfigurationSizeTest : public ::testing::TestWithParam<SizeErrorCase>
{
};

TEST_P(DeviceConfigurationSizeTest, answerOfAnotherSizeIsADatatypeSizeError)
{
    GatewayTestBench bench(directRoute());
    // Spoils the answer of function property 51 of object 6, the one this service reads.
    bench.gateway().injectFault({GatewayFault::WRONG_SIZE, 6, 51, 1, 0, GetParam().sizeDelta});
    auto service = makeService<DeviceConfigurationRead>(bench);
    const Failure failure = failureOf([&] { service->read(GATEWAY); });
    EXPECT_EQ("Device error", failure.name);
    EXPECT_EQ(0x2006, failure.code);
    EXPECT_EQ("Datatype size error", failure.message);
    // The code is also left in the service's properties, for callers that look there and not at
    // the exception.
    EXPECT_EQ(0x2006u, service->getAs<unsigned>("service.error_code"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, DeviceConfigurationSizeTest,
    ::testing::Values(SizeErrorCase{-1, "NineBytes"}, SizeErrorCase{1, "ElevenBytes"}),
    [](const ::testing::TestParamInfo<SizeErrorCase>& info) { return std::string(info.param.name); });

// Each list has one entry per channel in channel order, and channel 2 is unused, so its entries
// are zero or empty. Titles arrive in parts of at most ten characters: channel 0's "Window contact
// hall" is entry 0, "Window con", followed by entry 4, "tact hall".
TEST(ChannelConfigurationReadTest, readsEveryAttributeOfTheChannels)
{
    GatewayTestBench bench(directRoute());
    auto service = makeService<ChannelConfigurationRead>(bench);
    service->read(GATEWAY, 0, 4, 0x1FF);
    const ChannelConfigurationRead_Out out(*service);
    EXPECT_EQ((Bytes{1, 2, 0, 3}), out.getModes());
    EXPECT_EQ((Bytes{0xD5, 0xA5, 0, 0xF6}), out.getRorgs());
    EXPECT_EQ((Bytes{0x00, 0x38, 0, 0x02}), out.getFunctions());
    EXPECT_EQ((Bytes{0x01, 0x08, 0, 0x01}), out.getTypes());
    EXPECT_EQ((Bytes{4, 2, 0, 1}), out.getMaxLinks());
    EXPECT_EQ((Bytes{3, 1, 0, 0}), out.getIcons());
    EXPECT_EQ((Bytes{0, 0x01, 0, 0x02}), out.getFlags());
    // First parts of the four titles, then the second parts.
    EXPECT_EQ((std::vector<std::string>{"Window con", "Light", "", "Secure swi", "tact hall", "", "", "tch"}),
        out.getTitles());
    EXPECT_EQ(4, service->getAs<int>(keys::OUTPUT_COUNT));
    EXPECT_EQ(0x1FF, service->getAs<int>(keys::OUTPUT_ATTRIBUTES));
}

TEST(ChannelConfigurationReadTest, titleElementWithoutZeroByteIsTakenWhole)
{
    GatewayTestBench bench(directRoute());
    // Exactly ten characters fill the element and leave no room for a terminating zero, so the
    // reader has to stop at the element's end.
    bench.gateway().configure([](GatewayState& s) { s.channels[0].title = "0123456789"; });
    auto service = makeService<ChannelConfigurationRead>(bench);
    // Mask 0x02 asks for the first title parts only, hence a single entry for the one channel.
    service->read(GATEWAY, 0, 1, 0x02);
    EXPECT_EQ((std::vector<std::string>{"0123456789"}), ChannelConfigurationRead_Out(*service).getTitles());
}

TEST(ChannelConfigurationReadTest, outputsHoldOnlyTheLastRun)
{
    GatewayTestBench bench(directRoute());
    auto service = makeService<ChannelConfigurationRead>(bench);
    service->read(GATEWAY, 0, 4, 0x01);
    // The second run covers only channel 1, whose mode is 2; anything left from the four channels
    // of the first run would make the list longer.
    service->read(GATEWAY, 1, 1, 0x01);
    EXPECT_EQ((Bytes{2}), ChannelConfigurationRead_Out(*service).getModes());
}

TEST(ChannelLinksTest, readsLinksTwoAtATimeAndTheLastAlone)
{
    GatewayTestBench bench(directRoute());
    auto service = makeService<ChannelLinksRead>(bench);
    // Three links take one request for links 1 and 2 and another for link 3. Link numbers start at
    // 1, channel numbers at 0.
    service->read(GATEWAY, 0, 3);
    const ChannelLinksRead_Out out(*service);
    EXPECT_EQ((Bytes{0x01, 0x82, 0x3A, 0x10}), out.getLink(1));
    EXPECT_EQ((Bytes{0x01, 0x82, 0x3A, 0x11}), out.getLink(2));
    EXPECT_EQ(FREE, out.getLink(3));
    // Channel 0 has a fourth slot, but it was not asked for and so gets no output.
    EXPECT_FALSE(service->hasProperty("output.Link.4"));
}

TEST(ChannelLinksTest, twoLinkAnswerOfAnotherSizeIsALinkSizeError)
{
    GatewayTestBench bench(directRoute());
    // Makes the answer one byte short; the read below asks for two links so that the two-link
    // request is used.
    bench.gateway().injectFault({GatewayFault::WRONG_SIZE, 6, 101, 1, 0, -1});
    auto service = makeService<ChannelLinksRead>(bench);
    const Failure failure = failureOf([&] { service->read(GATEWAY, 0, 2); });
    EXPECT_EQ(0x2006, failure.code);
    EXPECT_EQ("Datatype size error: Link", failure.message);
}

TEST(ChannelLinksTest, writtenLinksAreReadBack)
{
    GatewayTestBench bench(directRoute());
    const Bytes link = {0x05, 0x00, 0x00, 0x42};
    // The position of an argument picks the slot: link goes to slot 1, while slot 2, given an
    // empty value, stays free.
    makeService<ChannelLinksWrite>(bench)->write(GATEWAY, 1, link, {}, {}, {});
    EXPECT_EQ((std::vector<Bytes>{link, FREE}), bench.gateway().state().channels[1].links);
    auto read = makeService<ChannelLinksRead>(bench);
    read->read(GATEWAY, 1, 2);
    EXPECT_EQ(link, ChannelLinksRead_Out(*read).getLink(1));
}

TEST(ChannelLinksTest, refusedWriteIsAnError)
{
    GatewayTestBench bench(directRoute());
    // Channel 1 has two slots: the gateway refuses link 3.
    auto service = makeService<ChannelLinksWrite>(bench);
    const Bytes link = {0x05, 0x00, 0x00, 0x42};
    EXPECT_THROW(service->write(GATEWAY, 1, {}, {}, link, {}), lumora::services::ServicesException);
    // The refusal leaves both existing slots as they were.
    EXPECT_EQ((std::vector<Bytes>{FREE, FREE}), bench.gateway().state().channels[1].links);
}

TEST(IDBaseTest, readsIdBaseAndRemainingCycles)
{
    GatewayTestBench bench(directRoute());
    // IDBaseRead is built on a parent service and not on a service port, so makeService does not
    // fit. The parent is declared first and outlives it.
    auto parent = bench.bench().parent();
    bench.configure(*parent);
    IDBaseRead read(*parent);
    read.read(GATEWAY);
    EXPECT_EQ((Bytes{0xFF, 0x80, 0x00, 0x00}), IDBaseRead_Out(read).getId());
    EXPECT_EQ(10, IDBaseRead_Out(read).getRemainingCycles());
}

struct IdSizeCase
{
    // The function property whose answer is spoiled: 53 carries the ID base, 52 the remaining
    // cycles.
    uint8_t propertyId;
    const char* key;
    const char* name;
};

void PrintTo(const IdSizeCase& sizeCase, std::ostream* os)
{
    *os << sizeCase.name;
}

class IDBaseSizeTest : public ::testing::TestWithParam<IdSizeCase>
{
};

TEST_P(IDBaseSizeTest, answerOfAnotherSizeNamesTheOutput)
{
    GatewayTestBench bench(directRoute());
    bench.gateway().injectFault({GatewayFault::WRONG_SIZE, 6, GetParam().propertyId, 1, 0, 1});
    auto parent = bench.bench().parent();
    bench.configure(*parent);
    IDBaseRead read(*parent);
    const Failure failure = failureOf([&] { read.read(GATEWAY); });
    // Unlike the other reads, which fail with 0x2006 and a size text, a wrong size here gives
    // 0x2005 with the output's key as the message.
    EXPECT_EQ("Invalid input parameter", failure.name);
    EXPECT_EQ(0x2005, failure.code);
    EXPECT_EQ(GetParam().key, failure.message);
}

INSTANTIATE_TEST_SUITE_P(Outputs, IDBaseSizeTest,
    ::testing::Values(IdSizeCase{53, "output.ID", "IdBase"}, IdSizeCase{52, "output.RemainingCycle", "Cycles"}),
    [](const ::testing::TestParamInfo<IdSizeCase>& info) { return std::string(info.param.name); });

TEST(IDBaseTest, writeChangesTheThirdByteAndUsesOneCycle)
{
    GatewayTestBench bench(directRoute());
    // The base goes from FF 80 00 00 to FF 80 12 00, and the cycles drop from 10 to 9.
    makeService<IDBaseWrite>(bench)->write(GATEWAY, 0x12);
    const GatewayState state = bench.gateway().state();
    EXPECT_EQ((Bytes{0xFF, 0x80, 0x12, 0x00}), state.idBase);
    EXPECT_EQ(9, state.remainingCycles);
}

TEST(IDBaseTest, writeWithoutRemainingCyclesIsRefusedBeforeSending)
{
    GatewayTestBench bench(directRoute());
    // The service reads the remaining cycles before it writes, so zero stops it without a write
    // request reaching the gateway.
    bench.gateway().configure([](GatewayState& s) { s.remainingCycles = 0; });
    auto service = makeService<IDBaseWrite>(bench);
    const Failure failure = failureOf([&] { service->write(GATEWAY, 0x12); });
    EXPECT_EQ(0x2006, failure.code);
    EXPECT_EQ("No write cycles left for the ID base", failure.message);
    const auto requests = bench.gateway().requests();
    ASSERT_EQ(2u, requests.size());  // the two reads, no write
    // The base still has its initial value, which confirms from the gateway's side that nothing
    // was written.
    EXPECT_EQ((Bytes{0xFF, 0x80, 0x00, 0x00}), bench.gateway().state().idBase);
}

} // namespace
} // namespace test
} // namespace ravo2
