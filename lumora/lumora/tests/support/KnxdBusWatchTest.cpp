// The bus watch sees what knxd's bus carries, read in its own frame layout.

#include "support/KnxdBusWatch.h"
#include "support/KnxdServer.h"

#include <chrono>
#include <thread>

using lumora::test::KnxdBusWatch;
using lumora::test::KnxdTest;

namespace {

using Bytes = std::vector<uint8_t>;

/// The telegrams once count have been seen (bounded: at most 5 s).
std::vector<KnxdBusWatch::Telegram> awaitTelegrams(const KnxdBusWatch& watch, std::size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (watch.telegrams().size() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return watch.telegrams();
}

} // namespace

TEST_F(KnxdTest, busWatchSeesEveryTelegramWithItsAddressesAndApplicationData)
{
    KnxdBusWatch watch(knxd().directory() + "/knx.sock");
    knxd().groupSwrite("1/2/3", 1);
    knxd().groupWrite("1/2/4", {0x12, 0x34});

    const std::vector<KnxdBusWatch::Telegram> seen = awaitTelegrams(watch, 2);
    ASSERT_EQ(2u, seen.size());
    EXPECT_TRUE(seen[0].group);
    EXPECT_EQ(0x0A03, seen[0].destination) << "1/2/3";
    EXPECT_EQ(0x1100, seen[0].source & 0xFF00) << "a client of line 1.1";
    // A_GroupValue_Write with its 6-bit value in the APCI's low bits.
    EXPECT_EQ(0x081, seen[0].apci());
    EXPECT_TRUE(seen[0].data().empty());
    EXPECT_EQ(0x0A04, seen[1].destination) << "1/2/4";
    EXPECT_EQ(0x080, seen[1].apci());
    EXPECT_EQ((Bytes{0x12, 0x34}), seen[1].data());
}

TEST(KnxdBusWatchTest, refusesASocketWhereNoKnxdListens)
{
    EXPECT_THROW(KnxdBusWatch("/nonexistent/knx.sock"), std::runtime_error);
}
