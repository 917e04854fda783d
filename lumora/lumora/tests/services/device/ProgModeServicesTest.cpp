/*
 * Checks the services around programming mode: finding devices by broadcast, switching the mode of
 * one device, and restarting a device. Broadcast answers come from a rule on the port, because
 * several devices may reply; the switch tests use ProgModeDevice, which answers memory and
 * property telegrams and logs the values written. The scripts must be set before the service runs.
 * Assertions then look at the outputs, the logged writes or the frames sent through the port.
 */
#include "services/device/IndividualAddressProgModeRead.h"
#include "services/device/IndividualAddressProgModeReadSingle.h"
#include "services/device/RestartDeviceType0.h"
#include "services/device/SwitchProgMode.h"

#include "connector/SdkKeys.h"
#include "services/ServicesException.h"
#include "support/ServiceTestBench.h"

#include <gtest/gtest.h>

#include <mutex>

namespace lumora {
namespace services {
namespace {

using namespace test::service_test_names;
namespace cemi = test::cemi;

// Waiting time for the reads that expect answers; where nobody replies the tests pass 50 or 20
// instead.
const unsigned int WAIT_MS = 400;

/// Devices in programming mode answer the broadcast read, in this order.
void answerProgModeRead(ServiceTestBench& bench, const std::vector<uint16_t>& devices)
{
    // The list is captured by value, since the rule fires later, when the read goes out. An
    // address listed twice yields two frames.
    bench.port().addRule(test::apciIs(A_INDIVIDUAL_ADDRESS_READ), [devices](const Bytes&) {
        std::vector<Bytes> answers;
        for (uint16_t device : devices)
            answers.push_back(cemi::lData(cemi::L_DATA_IND, device, 0, true, answerApdu(A_INDIVIDUAL_ADDRESS_RESPONSE, {})));
        return answers;
    });
}

class ProgModeReadTest : public ::testing::TestWithParam<test::ServiceRoute>
{
};

TEST_P(ProgModeReadTest, collectsEveryAnswerInOrderWithDuplicates)
{
    ServiceTestBench bench(GetParam());
    // The addresses are unsorted and 0x1105 occurs twice, so sorting or dropping duplicates would
    // show.
    answerProgModeRead(bench, {0x1105, 0x1101, 0x1105});
    IndividualAddressProgModeRead read(bench.servicePort());
    EXPECT_TRUE(read.read(WAIT_MS));
    EXPECT_EQ((std::vector<uint16_t>{0x1105, 0x1101, 0x1105}),
        IndividualAddressProgModeRead_Out(read).getIndividualAddresses());
    const std::vector<Bytes> sent = bench.port().sentFrames();
    // Must stop the test here, because back() on an empty list is undefined. Looking at the last
    // frame allows for others sent before it.
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(cemi::isGroup(sent.back()));
    // Group address 0 is the broadcast address.
    EXPECT_EQ(0, cemi::destination(sent.back()));
    EXPECT_EQ(0x10, sent.back()[2] & 0x10) << "normal broadcast";
}

TEST_P(ProgModeReadTest, singleReadFindsTheOneDevice)
{
    ServiceTestBench bench(GetParam());
    answerProgModeRead(bench, {0x1203});
    IndividualAddressProgModeReadSingle read(bench.servicePort());
    EXPECT_TRUE(read.read(WAIT_MS));
    EXPECT_EQ(0x1203, IndividualAddressProgModeReadSingle_Out(read).getIndividualAddress());
}

TEST_P(ProgModeReadTest, singleReadFailsWithoutDevice)
{
    ServiceTestBench bench(GetParam());
    // No answer rule is added, so the broadcast stays without reply.
    IndividualAddressProgModeReadSingle read(bench.servicePort());
    try
    {
        read.read(50);
        FAIL() << "expected NoDeviceInProgModeException";
    }
    catch (const NoDeviceInProgModeException& e)
    {
        EXPECT_EQ(0x2009, e.code());
        EXPECT_EQ("No device in programming mode", e.displayText());
    }
}

TEST_P(ProgModeReadTest, singleReadFailsForTwoAnswersAlsoFromOneDevice)
{
    // The second list holds one address twice: answers are counted, not distinct devices, so this
    // fails like two devices do.
    for (const std::vector<uint16_t>& devices : {std::vector<uint16_t>{0x1101, 0x1102}, std::vector<uint16_t>{0x1101, 0x1101}})
    {
        ServiceTestBench bench(GetParam());
        answerProgModeRead(bench, devices);
        IndividualAddressProgModeReadSingle read(bench.servicePort());
        try
        {
            read.read(WAIT_MS);
            // Does not leave the loop, so the second list is tried even if the first one was
            // accepted.
            ADD_FAILURE() << "expected MoreDevicesInProgModeException";
        }
        catch (const MoreDevicesInProgModeException& e)
        {
            EXPECT_EQ(0x200A, e.code());
            EXPECT_EQ("More than one device in programming mode", e.displayText());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, ProgModeReadTest,
    ::testing::Values(test::ServiceRoute{true, false, "Kernel"}, test::ServiceRoute{false, false, "Direct"}),
    test::routeName);

TEST(ProgModeReadSystemBroadcastTest, systemBroadcastClearsTheBroadcastFlag)
{
    ServiceTestBench bench(test::ServiceRoute{false, false, "Direct"});
    IndividualAddressProgModeRead read(bench.servicePort());
    read.setProperty(keys::INPUT_SYSTEM_BROADCAST, true);
    // No device answers, yet this read succeeds; a missing device is an error just for the single
    // read.
    EXPECT_TRUE(read.read(20));
    ASSERT_EQ(1u, bench.port().sentFrames().size());
    EXPECT_EQ(0x00, bench.port().sentFrames()[0][2] & 0x10);
}

/// The programming-mode byte of the scripted device, at 0x60 in memory
/// and, when property based, as PID_PROG_MODE.
class ProgModeDevice
{
public:
    // The handlers share the state through a pointer of their own and lock it, so they do not
    // depend on this object's lifetime or on the calling thread.
    explicit ProgModeDevice(ServiceTestBench& bench) : _state(std::make_shared<State>())
    {
        auto state = _state;
        bench.device().setAnswer(0x200, [state](const Bytes& tpdu) {
            std::lock_guard<std::mutex> lock(state->mutex);
            // Echoes the address bytes and returns the one stored byte, whatever address was asked
            // for.
            return answerApdu(0x241, {tpdu.at(2), tpdu.at(3), state->memoryByte});
        });
        bench.device().setAnswer(0x280, [state](const Bytes& tpdu) {
            std::lock_guard<std::mutex> lock(state->mutex);
            // Byte 4 is the first data byte after the two address bytes. The write is both stored
            // and logged, and gets no answer.
            state->memoryByte = tpdu.at(4);
            state->memoryWrites.push_back(tpdu.at(4));
            return Bytes();
        });
        bench.device().setAnswer(0x3D7, [state](const Bytes& tpdu) {
            std::lock_guard<std::mutex> lock(state->mutex);
            // The value is at byte 6, behind four bytes of addressing. It is logged but does not
            // change the memory byte; the answer echoes the request from byte 2 on.
            state->propertyWrites.push_back(tpdu.at(6));
            return answerApdu(0x3D6, Bytes(tpdu.begin() + 2, tpdu.end()));
        });
    }

    // Sets the starting value without logging it, so memoryWrites shows just what the service
    // sent.
    void setMemoryByte(uint8_t value)
    {
        std::lock_guard<std::mutex> lock(_state->mutex);
        _state->memoryByte = value;
    }
    std::vector<uint8_t> memoryWrites() const
    {
        std::lock_guard<std::mutex> lock(_state->mutex);
        return _state->memoryWrites;
    }
    std::vector<uint8_t> propertyWrites() const
    {
        std::lock_guard<std::mutex> lock(_state->mutex);
        return _state->propertyWrites;
    }

private:
    struct State
    {
        std::mutex mutex;
        uint8_t memoryByte = 0;
        std::vector<uint8_t> memoryWrites;
        std::vector<uint8_t> propertyWrites;
    };
    std::shared_ptr<State> _state;
};

class SwitchProgModeTest : public ::testing::TestWithParam<test::ServiceRoute>
{
};

TEST_P(SwitchProgModeTest, propertyBasedDeviceIsSwitchedThroughItsProperty)
{
    ServiceTestBench bench(GetParam());
    ProgModeDevice device(bench);
    // Giving the device property 54 of object 0 makes the search for a realisation settle on the
    // property.
    bench.device().setProperty(0, 54, {0x80});
    SwitchProgMode switchMode(bench.servicePort());
    bench.configure(switchMode);
    EXPECT_TRUE(switchMode.write(DEVICE, true, SwitchProgMode::REALISATION_UNKNOWN));
    // Switching on sets the lowest bit, and the parity bit turns 0x01 into 0x81.
    EXPECT_EQ((std::vector<uint8_t>{0x81}), device.propertyWrites());
    EXPECT_TRUE(device.memoryWrites().empty());
    // The type found replaces REALISATION_UNKNOWN in the service's own input.
    EXPECT_EQ(1u, switchMode.getAs<unsigned int>(keys::INPUT_REALISATION_TYPE));
}

TEST_P(SwitchProgModeTest, deviceRefusingThePropertyIsSwitchedThroughItsMemoryByte)
{
    ServiceTestBench bench(GetParam());
    ProgModeDevice device(bench);
    device.setMemoryByte(0x00);
    SwitchProgMode switchMode(bench.servicePort());
    bench.configure(switchMode);
    // The device was given no programming-mode property, so the service falls back to the memory
    // byte and records type 2.
    EXPECT_TRUE(switchMode.write(DEVICE, true, SwitchProgMode::REALISATION_UNKNOWN));
    EXPECT_EQ((std::vector<uint8_t>{0x81}), device.memoryWrites());
    EXPECT_EQ(2u, switchMode.getAs<unsigned int>(keys::INPUT_REALISATION_TYPE));

    // Starts from the 0x81 written above: clearing the lowest bit leaves 0x80, whose parity bit is
    // then dropped, giving 0x00. The log keeps both writes.
    EXPECT_TRUE(switchMode.write(DEVICE, false, SwitchProgMode::REALISATION_MEMORY));
    EXPECT_EQ((std::vector<uint8_t>{0x81, 0x00}), device.memoryWrites());
}

TEST_P(SwitchProgModeTest, maskVersionDecidesTheRealisation)
{
    ServiceTestBench bench(GetParam());
    ProgModeDevice device(bench);
    // Answers the descriptor read with mask version 0x0012, for which the service picks the memory
    // byte, type 2.
    bench.device().setAnswer(0x300, [](const Bytes&) { return answerApdu(0x340, {0x00, 0x12}); });
    device.setMemoryByte(0x81);
    SwitchProgMode switchMode(bench.servicePort());
    bench.configure(switchMode);
    EXPECT_TRUE(switchMode.write(DEVICE, false, SwitchProgMode::REALISATION_BY_MASK_VERSION));
    EXPECT_EQ(2u, switchMode.getAs<unsigned int>(keys::INPUT_REALISATION_TYPE));
    EXPECT_EQ((std::vector<uint8_t>{0x00}), device.memoryWrites());
}

INSTANTIATE_TEST_SUITE_P(Routes, SwitchProgModeTest, ::testing::ValuesIn(test::allServiceRoutes()), test::routeName);

TEST(SwitchProgModeValidationTest, unknownRealisationTypeIsRejectedBeforeSending)
{
    ServiceTestBench bench(test::ServiceRoute{false, false, "Direct"});
    SwitchProgMode switchMode(bench.servicePort());
    try
    {
        switchMode.write(DEVICE, true, 4);
        FAIL() << "expected InvalidInputParameterException";
    }
    catch (const InvalidInputParameterException& e)
    {
        EXPECT_EQ("input.RealisationType", e.message());
    }
    EXPECT_TRUE(bench.port().sentFrames().empty());
}

TEST(SwitchProgModeParityTest, memoryByteCarriesTheParityOfItsLowBits)
{
    // Bit 7 makes the number of set bits even and is computed from the low seven alone. 0x01 has
    // one bit and gains it, 0x80 has no low bit and loses it, 0x03 stays, and 0x7F with seven bits
    // becomes 0xFF.
    EXPECT_EQ(0x81, SwitchProgMode::withParity(0x01));
    EXPECT_EQ(0x00, SwitchProgMode::withParity(0x80));
    EXPECT_EQ(0x03, SwitchProgMode::withParity(0x03));
    EXPECT_EQ(0xFF, SwitchProgMode::withParity(0x7F));
}

class RestartDeviceType0Test : public ::testing::TestWithParam<test::ServiceRoute>
{
};

TEST_P(RestartDeviceType0Test, restartIsSentAndAConnectionClosedAfterwards)
{
    ServiceTestBench bench(GetParam());
    RestartDeviceType0 restart(bench.servicePort());
    bench.configure(restart);
    EXPECT_TRUE(restart.restart(DEVICE));

    std::vector<uint8_t> toDevice;  // TPCI/APCI kinds in order: 'R' restart, 'D' T_Disconnect
    for (const Bytes& frame : bench.port().sentFrames())
    {
        // Keeps just the requests to the device, leaving out other message kinds and destinations.
        if (cemi::messageCode(frame) != cemi::L_DATA_REQ || cemi::destination(frame) != DEVICE)
            continue;
        // Frames that are neither a restart nor a disconnect are passed over, such as those that
        // open a connection.
        if (cemi::apci(frame) == 0x380)
            toDevice.push_back('R');
        else if (cemi::tpci(frame) == cemi::tDisconnect())
            toDevice.push_back('D');
    }
    // On a connected route the disconnect must come after the restart; without a connection there
    // is nothing to close.
    const std::vector<uint8_t> expected = GetParam().connected ? std::vector<uint8_t>{'R', 'D'} : std::vector<uint8_t>{'R'};
    EXPECT_EQ(expected, toDevice);
}

TEST(RestartDeviceType0KernelTest, unconfirmedRestartThroughTheKernelStillSucceeds)
{
    ServiceTestBench bench(test::ServiceRoute{true, false, "KernelIndividual"});
    // The port now withholds confirmations. This has to be set before the restart is sent.
    bench.port().setAutoConfirm(false);
    RestartDeviceType0 restart(bench.servicePort());
    bench.configure(restart);
    EXPECT_TRUE(restart.restart(DEVICE));
    // The flag is cleared by a finished run and stays true after a failed one, so the missing
    // confirmation did not count as a failure.
    EXPECT_FALSE(restart.getAs<bool>(keys::SERVICE_RUNNING));
}

TEST(RestartDeviceType0DirectTest, unconfirmedRestartOnTheDirectPathFails)
{
    ServiceTestBench bench(test::ServiceRoute{false, false, "DirectIndividual"});
    bench.port().setAutoConfirm(false);
    RestartDeviceType0 restart(bench.servicePort());
    bench.configure(restart);
    // On this path the missing confirmation ends in a timeout, which callers can also catch as
    // NoResponseFromDeviceException.
    EXPECT_THROW(restart.restart(DEVICE), ResponseTimeoutException);
}

INSTANTIATE_TEST_SUITE_P(Routes, RestartDeviceType0Test, ::testing::ValuesIn(test::allServiceRoutes()), test::routeName);

} // namespace
} // namespace services
} // namespace lumora
