/*
 * Checks MemoryRead and MemoryWrite against DeviceMemory, a byte array that answers the read and
 * write telegrams of the bench's device. A test creates the bench, attaches the memory, prepares
 * its content or spoils its answers, and then runs the service and looks at outputs, sent
 * telegrams and stored bytes. The answer handlers and the test share one locked state. The last
 * test checks input limits alone and sends nothing.
 */
#include "services/device/MemoryRead.h"
#include "services/device/MemoryWrite.h"

#include "connector/SdkKeys.h"
#include "services/ServicesException.h"
#include "support/ServiceTestBench.h"

#include <gtest/gtest.h>

#include <mutex>

namespace lumora {
namespace services {
namespace {

using namespace test::service_test_names;

/// The memory of the scripted device: reads answer from it, writes change
/// it (answered only in verify mode). shapeAnswer may spoil read answers.
class DeviceMemory
{
public:
    using Shape = std::function<void(uint8_t& count, uint16_t& address, Bytes& data)>;

    // The handlers capture the shared state rather than this, so they stay valid for as long as
    // the bench keeps them, even after this object is gone.
    DeviceMemory(ServiceTestBench& bench, bool verifyMode = false) : _state(std::make_shared<State>())
    {
        auto state = _state;
        bench.device().setAnswer(A_MEMORY_READ, [state](const Bytes& tpdu) {
            // The lock allows the handler to run on another thread than the test that sets or
            // reads the memory.
            std::lock_guard<std::mutex> lock(state->mutex);
            // The count sits in the low six bits of the second byte, the address follows with its
            // high byte first: 0x04, 0x01, 0x04 asks for 4 bytes at 0x0104.
            uint8_t count = tpdu.at(1) & 0x3F;
            uint16_t address = static_cast<uint16_t>((tpdu.at(2) << 8) | tpdu.at(3));
            Bytes data(state->bytes.begin() + address, state->bytes.begin() + address + count);
            // Shaping works on copies, so a spoiled answer leaves the stored bytes alone. Count
            // and data can be changed separately, which makes contradictory answers possible.
            if (state->shape)
                state->shape(count, address, data);
            return response(count, address, data);
        });
        bench.device().setAnswer(A_MEMORY_WRITE, [state, verifyMode](const Bytes& tpdu) {
            std::lock_guard<std::mutex> lock(state->mutex);
            const uint8_t count = tpdu.at(1) & 0x3F;
            const uint16_t address = static_cast<uint16_t>((tpdu.at(2) << 8) | tpdu.at(3));
            Bytes data(tpdu.begin() + 4, tpdu.end());
            // A read-only memory drops the bytes without telling the sender, which a read-back can
            // then detect.
            if (!state->readOnly)
                std::copy(data.begin(), data.end(), state->bytes.begin() + address);
            ++state->writes;
            // Empty bytes stand for no answer. In verify mode the answer repeats the bytes
            // received, not those stored.
            return verifyMode ? response(count, address, data) : Bytes();
        });
    }

    // Ignores the read-only flag, so a test can still plant content. The range is not checked:
    // address plus size must stay within the array.
    void set(uint16_t address, const Bytes& data)
    {
        std::lock_guard<std::mutex> lock(_state->mutex);
        std::copy(data.begin(), data.end(), _state->bytes.begin() + address);
    }
    Bytes get(uint16_t address, std::size_t count) const
    {
        std::lock_guard<std::mutex> lock(_state->mutex);
        return Bytes(_state->bytes.begin() + address, _state->bytes.begin() + address + count);
    }
    // The shape applies to later read answers until another replaces it. It runs while the mutex
    // is held, so it must not call set or get, which would lock the same mutex again.
    void shapeAnswers(Shape shape)
    {
        std::lock_guard<std::mutex> lock(_state->mutex);
        _state->shape = std::move(shape);
    }
    void setReadOnly(bool readOnly)
    {
        std::lock_guard<std::mutex> lock(_state->mutex);
        _state->readOnly = readOnly;
    }

private:
    struct State
    {
        std::mutex mutex;
        // The 64 extra bytes keep reads that start near the top inside the array: 63 bytes from
        // 0xFFFF end at index 0x1003D.
        Bytes bytes = Bytes(0x10000 + 64, 0);
        Shape shape;
        bool readOnly = false;
        int writes = 0;
    };

    // Count and data are taken as given, without comparing them, so that shaped answers can
    // disagree with themselves.
    static Bytes response(uint8_t count, uint16_t address, const Bytes& data)
    {
        Bytes fields{static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
        fields.insert(fields.end(), data.begin(), data.end());
        return answerApdu(static_cast<uint16_t>(A_MEMORY_RESPONSE | (count & 0x3F)), fields);
    }

    std::shared_ptr<State> _state;
};

// Returns the bare message, without the exception's name in front. Exceptions of a type other than
// E pass through and fail the calling test.
template <typename E>
std::string failureOf(const std::function<void()>& run)
{
    try
    {
        run();
    }
    catch (const E& e)
    {
        return e.message();
    }
    return "no failure";
}

class MemoryServicesTest : public ::testing::TestWithParam<test::ServiceRoute>
{
};

TEST_P(MemoryServicesTest, readReturnsTheBytes)
{
    ServiceTestBench bench(GetParam());
    DeviceMemory memory(bench);
    memory.set(0x0104, {0x00, 0x83, 0x12, 0x34});
    auto parent = bench.parent();
    MemoryRead read(*parent);
    EXPECT_TRUE(read.read(DEVICE, 0x0104, 4));
    const MemoryRead_Out out(read);
    EXPECT_EQ(0x0104u, out.getAddress());
    EXPECT_EQ(4, out.getNumber());
    EXPECT_EQ((Bytes{0x00, 0x83, 0x12, 0x34}), out.getData());

    const std::vector<Bytes> sent = bench.sentApplicationTpdus();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0x02, sent[0][0] & 0x03);
    // The count 4 is merged into the request code, so 0x02 and 0x04 are followed by the address
    // bytes 0x01 and 0x04.
    EXPECT_EQ((Bytes{0x04, 0x01, 0x04}), Bytes(sent[0].begin() + 1, sent[0].end()));
}

TEST_P(MemoryServicesTest, readChecksTheAnswer)
{
    ServiceTestBench bench(GetParam());
    DeviceMemory memory(bench);
    auto parent = bench.parent();
    MemoryRead read(*parent);
    const auto run = [&] { read.read(DEVICE, 0x60, 2); };

    // Count 0 without data is how the device refuses a read. The service stores the 0 as its
    // number output before it throws.
    memory.shapeAnswers([](uint8_t& count, uint16_t&, Bytes& data) {
        count = 0;
        data.clear();
    });
    EXPECT_EQ(" (e.g. Memory access denied)", failureOf<NegativeResponseException>(run));
    EXPECT_EQ(0, MemoryRead_Out(read).getNumber());

    memory.shapeAnswers([](uint8_t&, uint16_t& address, Bytes&) { ++address; });
    EXPECT_EQ("Address mismatch", failureOf<DeviceErrorException>(run));
    // The output holds the address from the answer, 0x61, and not the requested 0x60.
    EXPECT_EQ(0x61u, MemoryRead_Out(read).getAddress());

    // This answer is consistent in itself, one byte announced and one sent, but two were
    // requested.
    memory.shapeAnswers([](uint8_t& count, uint16_t&, Bytes& data) {
        count = 1;
        data.resize(1);
    });
    EXPECT_EQ("Number mismatch", failureOf<DeviceErrorException>(run));

    // A truncated answer must not pass as two bytes read.
    memory.shapeAnswers([](uint8_t&, uint16_t&, Bytes& data) { data.resize(1); });
    EXPECT_EQ("Data size mismatch, get: 1 expected: 2", failureOf<DeviceErrorException>(run));
}

TEST_P(MemoryServicesTest, writeWithoutVerificationSendsOneTelegram)
{
    ServiceTestBench bench(GetParam());
    DeviceMemory memory(bench);
    auto parent = bench.parent();
    MemoryWrite write(*parent);
    // With this input off there is no read-back, although the last argument asks for the data to
    // be verified.
    write.setProperty(keys::INPUT_VERIFY_PRINCIPLE_WRITTING, false);
    EXPECT_TRUE(write.write(DEVICE, 0x0200, {0xDE, 0xAD}, false, true));
    const std::vector<Bytes> sent = bench.sentApplicationTpdus();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ((Bytes{0x82, 0x02, 0x00, 0xDE, 0xAD}), Bytes(sent[0].begin() + 1, sent[0].end()));
    // The device does not answer this write, so write may return before the telegram has arrived;
    // reading the memory without waiting would be a race.
    ASSERT_TRUE(bench.port().waitUntilDelivered(1000));
    EXPECT_EQ((Bytes{0xDE, 0xAD}), memory.get(0x0200, 2));
}

TEST_P(MemoryServicesTest, writeIsVerifiedByReadingBack)
{
    ServiceTestBench bench(GetParam());
    DeviceMemory memory(bench);
    auto parent = bench.parent();
    MemoryWrite write(*parent);
    EXPECT_TRUE(write.write(DEVICE, 0x0200, {0x01, 0x02, 0x03}, false, true));
    const std::vector<Bytes> sent = bench.sentApplicationTpdus();
    ASSERT_EQ(2u, sent.size());
    // Two telegrams carry the count 3: the write as 0x80 + 3, then the read-back as 0x03.
    EXPECT_EQ(0x83, sent[0][1]);
    EXPECT_EQ(0x03, sent[1][1]);
    // The read-back fills the usual read outputs on the write service itself, so MemoryRead_Out
    // can be used on it.
    EXPECT_EQ((Bytes{0x01, 0x02, 0x03}), MemoryRead_Out(write).getData());

    // From here writes have no effect, so the read-back finds the 0x00 planted below instead of
    // the 0x03 sent.
    memory.setReadOnly(true);
    memory.set(0x0200, {0x01, 0x02, 0x00});
    EXPECT_EQ("Data mismatch, get: 01 02 00 expected: 01 02 03",
        failureOf<DeviceErrorException>([&] { write.write(DEVICE, 0x0200, {0x01, 0x02, 0x03}, false, true); }));
    // Without data verification only the address is compared.
    EXPECT_TRUE(write.write(DEVICE, 0x0200, {0x01, 0x02, 0x03}, false, false));
}

TEST_P(MemoryServicesTest, writeInVerifyModeChecksTheDevicesAnswer)
{
    ServiceTestBench bench(GetParam());
    DeviceMemory memory(bench, true);
    auto parent = bench.parent();
    MemoryWrite write(*parent);
    EXPECT_TRUE(write.write(DEVICE, 0x0300, {0x11, 0x22}, true, true));
    // The device's answer to the write takes the place of the read-back, so one telegram is
    // enough.
    EXPECT_EQ(1u, bench.sentApplicationTpdus().size());
    EXPECT_EQ((Bytes{0x11, 0x22}), MemoryRead_Out(write).getData());
}

INSTANTIATE_TEST_SUITE_P(Routes, MemoryServicesTest, ::testing::ValuesIn(test::allServiceRoutes()), test::routeName);

TEST(MemoryServicesValidationTest, addressAndSizeAreCheckedBeforeSending)
{
    ServiceTestBench bench(test::ServiceRoute{false, false, "DirectIndividual"});
    auto parent = bench.parent();
    MemoryRead read(*parent);
    MemoryWrite write(*parent);
    // Both helpers set the inputs and call validateInputs alone, so no device has to be scripted.
    const auto readFailure = [&](uint32_t address, int number, int maxApdu) {
        read.setProperty(keys::INPUT_ADDRESS, address);
        read.setProperty(keys::INPUT_NUMBER, number);
        read.setProperty(keys::INPUT_MAX_APDU_LENGTH, maxApdu);
        return failureOf<InvalidInputParameterException>([&] { read.validateInputs(); });
    };
    const auto writeFailure = [&](uint32_t address, std::size_t size, int maxApdu) {
        write.setProperty(keys::INPUT_ADDRESS, address);
        write.setProperty(keys::INPUT_DATA, Bytes(size, 0x01));
        write.setProperty(keys::INPUT_MAX_APDU_LENGTH, maxApdu);
        return failureOf<InvalidInputParameterException>([&] { write.validateInputs(); });
    };
    // An APDU length of 15 leaves room for 12 data bytes. A length of 254 would leave far more,
    // but the count has six bits, which caps it at 63. The address limit applies to the start
    // address, so 0xFFFF passes with 12 bytes.
    EXPECT_EQ("no failure", readFailure(0xFFFF, 12, 15));
    EXPECT_EQ("MemoryRead: input.Address is too large (address=65536, max=65535)", readFailure(0x10000, 1, 15));
    EXPECT_EQ("MemoryRead: input.Number (number=13, min=1 max=12)", readFailure(0, 13, 15));
    EXPECT_EQ("MemoryRead: input.Number (number=0, min=1 max=12)", readFailure(0, 0, 15));
    EXPECT_EQ("no failure", readFailure(0, 63, 254));
    EXPECT_EQ("MemoryRead: input.Number (number=64, min=1 max=63)", readFailure(0, 64, 254));

    EXPECT_EQ("no failure", writeFailure(0xFFFF, 12, 15));
    EXPECT_EQ("MemoryWrite: input.Address is too large (address=65536, max=65535)", writeFailure(0x10000, 1, 15));
    EXPECT_EQ("MemoryWrite: input.Data (data.size=13, min=1 max=12)", writeFailure(0, 13, 15));
    EXPECT_EQ("MemoryWrite: input.Data (data.size=0, min=1 max=12)", writeFailure(0, 0, 15));
    EXPECT_EQ("no failure", writeFailure(0, 63, 254));
    EXPECT_TRUE(bench.port().sentFrames().empty());
}

} // namespace
} // namespace services
} // namespace lumora
