// The security services: records in 10-byte parts, refusals and their
// clearing, the clear guard.

#include "GatewayServiceChecks.h"

#include "ravo2/Ravo2Keys.h"
#include "ravo2/SecurityChannelDataRead.h"
#include "ravo2/SecurityChannelDataWrite.h"
#include "ravo2/SecurityDeviceDataClear.h"
#include "ravo2/SecurityDeviceDataRead.h"
#include "ravo2/SecurityDeviceDataReadCount.h"
#include "ravo2/SecurityDeviceDataWrite.h"

namespace ravo2 {
namespace test {
namespace {

constexpr uint16_t GATEWAY = GatewayTestBench::GATEWAY;
// The property ids let a fault hit just the requests for one kind of record: 156 for the secure
// devices, 157 for the channels.
constexpr uint8_t SECURE_DEVICES = 156;
constexpr uint8_t CHANNEL_SECURITY = 157;

// Gives count ascending bytes from first. The expected records are runs like this, so a byte's
// value tells its place in the record.
Bytes sequence(uint8_t first, std::size_t count)
{
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

// Makes the gateway refuse a request for the property after letting skip matching ones pass. A
// skip of 1 refuses part 1 of a record whose part 0 went through.
GatewayFault refusal(uint8_t propertyId, int skip = 0)
{
    GatewayFault fault;
    fault.kind = GatewayFault::REFUSE;
    fault.propertyId = propertyId;
    fault.skip = skip;
    return fault;
}

// A refusal must reach the caller with this name and this code, whether it hit a read, a write or
// the clear.
void expectNegativeResponse(const Failure& failure)
{
    EXPECT_EQ("Negative Response", failure.name);
    EXPECT_EQ(0x200E, failure.code);
}

// The channel's record is 20 bytes from 0x40 on: 16 bytes of key, 0x40 to 0x4F, then the rolling
// code, 0x50 to 0x53.
TEST(SecurityChannelDataTest, readsKeyAndRollingCode)
{
    GatewayTestBench bench(directRoute());
    auto service = makeService<SecurityChannelDataRead>(bench);
    service->read(GATEWAY, 3);
    EXPECT_EQ(sequence(0x40, 16), SecurityChannelDataRead_Out(*service).getKey());
    EXPECT_EQ(sequence(0x50, 4), SecurityChannelDataRead_Out(*service).getRlc());
}

// However the gateway cuts the record, the first 16 bytes are the key.
TEST(SecurityChannelDataTest, partsOf16And4BytesGiveTheSameRecord)
{
    GatewayTestBench bench(directRoute());
    // The two faults are used up in the order they are injected, one for each part. The first
    // makes part 0 16 bytes long, the second cuts part 1 to 4, so the total stays 20.
    bench.gateway().injectFault({GatewayFault::WRONG_SIZE, 6, CHANNEL_SECURITY, 1, 0, 6});
    bench.gateway().injectFault({GatewayFault::WRONG_SIZE, 6, CHANNEL_SECURITY, 1, 0, -6});
    auto service = makeService<SecurityChannelDataRead>(bench);
    service->read(GATEWAY, 3);
    // Part 0 came with six extra zero bytes, part 1 six bytes short.
    Bytes key = sequence(0x40, 10);
    // The key is the ten real bytes 0x40 to 0x49 and the six zeros. The rolling code is then all
    // of part 1, 0x4A to 0x4D, because the service joins the parts before it splits them into
    // fields.
    key.insert(key.end(), 6, 0x00);
    EXPECT_EQ(key, SecurityChannelDataRead_Out(*service).getKey());
    EXPECT_EQ(sequence(0x4A, 4), SecurityChannelDataRead_Out(*service).getRlc());
}

TEST(SecurityChannelDataTest, refusedReadLeavesEmptyOutputs)
{
    GatewayTestBench bench(directRoute());
    auto service = makeService<SecurityChannelDataRead>(bench);
    // This read fills the outputs first. Without it the empty outputs below could simply mean that
    // they were never set.
    service->read(GATEWAY, 3);
    // Injected only after the good read, so the skipped request is part 0 of the second read and
    // the refusal meets part 1.
    bench.gateway().injectFault(refusal(CHANNEL_SECURITY, 1));
    expectNegativeResponse(failureOf([&] { service->read(GATEWAY, 3); }));
    EXPECT_TRUE(SecurityChannelDataRead_Out(*service).getKey().empty());
    EXPECT_TRUE(SecurityChannelDataRead_Out(*service).getRlc().empty());
}

// The gateway stores the joined record, key first and rolling code behind it, although it arrived
// in two requests.
TEST(SecurityChannelDataTest, writtenRecordLandsInTheGateway)
{
    GatewayTestBench bench(directRoute());
    makeService<SecurityChannelDataWrite>(bench)->write(GATEWAY, 1, sequence(0x90, 16), sequence(0xB0, 4));
    Bytes record = sequence(0x90, 16);
    const Bytes rlc = sequence(0xB0, 4);
    record.insert(record.end(), rlc.begin(), rlc.end());
    EXPECT_EQ(record, bench.gateway().state().channels[1].security);
}

TEST(SecurityChannelDataTest, refusedWriteEmptiesTheInputs)
{
    GatewayTestBench bench(directRoute());
    bench.gateway().injectFault(refusal(CHANNEL_SECURITY, 1));
    auto service = makeService<SecurityChannelDataWrite>(bench);
    expectNegativeResponse(failureOf([&] { service->write(GATEWAY, 1, sequence(0x90, 16), sequence(0xB0, 4)); }));
    // Part 0 stays written.
    const Bytes security = bench.gateway().state().channels[1].security;
    // Part 0 held the first ten key bytes, 0x90 to 0x99. A refusal does not undo the parts already
    // written, so the channel is left with a partly replaced record.
    EXPECT_EQ(sequence(0x90, 10), Bytes(security.begin(), security.begin() + 10));
    // Running the service again without new inputs fails on the key, which the refused write
    // emptied. A retry has to pass key and rolling code again.
    const Failure again = failureOf([&] { service->execute(); });
    EXPECT_EQ("input.Key", again.message);
}

// The service must accept a return code of 2 on the record's parts and still deliver the full
// 16-byte key.
TEST(SecurityChannelDataTest, anyReturnCodeButZeroIsSuccess)
{
    GatewayTestBench bench(directRoute());
    GatewayFault code2;
    code2.kind = GatewayFault::RETURN_CODE;
    code2.propertyId = CHANNEL_SECURITY;
    code2.returnCode = 2;
    code2.times = -1;
    bench.gateway().injectFault(code2);
    auto service = makeService<SecurityChannelDataRead>(bench);
    EXPECT_TRUE(service->read(GATEWAY, 3));
    EXPECT_EQ(16u, SecurityChannelDataRead_Out(*service).getKey().size());
}

TEST(SecurityDeviceDataTest, countAndRecordsOfTheSecureDevices)
{
    GatewayTestBench bench(directRoute());
    auto count = makeService<SecurityDeviceDataReadCount>(bench);
    count->read(GATEWAY);
    // Stops the test on a wrong count, since the read below relies on a device at index 1.
    ASSERT_EQ(2, SecurityDeviceDataReadCount_Out(*count).getCount());

    auto read = makeService<SecurityDeviceDataRead>(bench);
    read->read(GATEWAY, 1);
    // The 25-byte record runs from 0x20 to 0x38, so the fields follow from their lengths: id 0x20
    // to 0x23, slf 0x24, rolling code 0x25 to 0x28 and key 0x29 to 0x38.
    const SecurityDeviceDataRead_Out out(*read);
    EXPECT_EQ(sequence(0x20, 4), out.getEnoId());
    EXPECT_EQ(0x24, out.getSlf());
    EXPECT_EQ(sequence(0x25, 4), out.getRlc());
    EXPECT_EQ(sequence(0x29, 16), out.getKey());
}

TEST(SecurityDeviceDataTest, countWithoutDataFails)
{
    GatewayTestBench bench(directRoute());
    // Takes away the single count byte, leaving an answer without data. The service must then fail
    // and set no count, not report zero devices.
    bench.gateway().injectFault({GatewayFault::WRONG_SIZE, 6, SECURE_DEVICES, 1, 0, -1});
    auto count = makeService<SecurityDeviceDataReadCount>(bench);
    const Failure failure = failureOf([&] { count->read(GATEWAY); });
    EXPECT_EQ("Out of range", failure.name);
    EXPECT_FALSE(count->hasProperty(keys::OUTPUT_COUNT));
}

TEST(SecurityDeviceDataTest, refusedReadOfAMissingDeviceLeavesEmptyOutputs)
{
    GatewayTestBench bench(directRoute());
    auto read = makeService<SecurityDeviceDataRead>(bench);
    read->read(GATEWAY, 0);
    // The default state has devices 0 and 1, so index 2 is refused without an injected fault. The
    // read before it filled the outputs that must now be empty.
    expectNegativeResponse(failureOf([&] { read->read(GATEWAY, 2); }));
    EXPECT_TRUE(SecurityDeviceDataRead_Out(*read).getEnoId().empty());
    EXPECT_TRUE(SecurityDeviceDataRead_Out(*read).getKey().empty());
}

// After the clear, a write to index 0 has to create the entry again. A separate read service
// fetches it, so the values come from the gateway and not from the writer's own properties.
TEST(SecurityDeviceDataTest, clearThenWriteRebuildsTheList)
{
    GatewayTestBench bench(directRoute());
    makeService<SecurityDeviceDataClear>(bench)->clear(GATEWAY);
    EXPECT_TRUE(bench.gateway().state().secureDevices.empty());
    makeService<SecurityDeviceDataWrite>(bench)->write(
        GATEWAY, 0, {5, 6, 7, 8}, 0x8B, {1, 2, 3, 4}, sequence(0x60, 16));
    auto read = makeService<SecurityDeviceDataRead>(bench);
    read->read(GATEWAY, 0);
    EXPECT_EQ((Bytes{5, 6, 7, 8}), SecurityDeviceDataRead_Out(*read).getEnoId());
    EXPECT_EQ(0x8B, SecurityDeviceDataRead_Out(*read).getSlf());
    EXPECT_EQ(sequence(0x60, 16), SecurityDeviceDataRead_Out(*read).getKey());
}

TEST(SecurityDeviceDataTest, refusalOfTheSecondPartLeavesTheFirstWrittenAndInputsEmpty)
{
    GatewayTestBench bench(directRoute());
    // Part 0 passes and part 1 is refused.
    bench.gateway().injectFault(refusal(SECURE_DEVICES, 1));
    auto write = makeService<SecurityDeviceDataWrite>(bench);
    expectNegativeResponse(
        failureOf([&] { write->write(GATEWAY, 0, {5, 6, 7, 8}, 0x8B, {1, 2, 3, 4}, sequence(0x60, 16)); }));
    // The record would take three requests. Only two were sent, so the write stops at the refusal
    // and never sends part 2.
    EXPECT_EQ(2u, bench.gateway().requests().size());
    // Device 0 existed before. Its id is now the new one from part 0, while the refused part left
    // the rest of the record incomplete.
    const Bytes device = bench.gateway().state().secureDevices[0];
    EXPECT_EQ((Bytes{5, 6, 7, 8}), Bytes(device.begin(), device.begin() + 4));
    for (const std::string* key : {&keys::INPUT_ENO_ID, &keys::INPUT_RLC, &keys::INPUT_KEY})
        EXPECT_TRUE(write->getProperty(*key).extract<Bytes>().empty()) << *key;
    // The id is the first input checked, so it is the one named although the rolling code and key
    // are empty too.
    EXPECT_EQ("input.EnoId", failureOf([&] { write->execute(); }).message);
}

TEST(SecurityDeviceDataTest, refusedClearIsAnError)
{
    GatewayTestBench bench(directRoute());
    bench.gateway().injectFault(refusal(SECURE_DEVICES));
    expectNegativeResponse(failureOf([&] { makeService<SecurityDeviceDataClear>(bench)->clear(GATEWAY); }));
    // Both default devices must still be there: a refused clear removes nothing.
    EXPECT_EQ(2u, bench.gateway().state().secureDevices.size());
}

} // namespace
} // namespace test
} // namespace ravo2
