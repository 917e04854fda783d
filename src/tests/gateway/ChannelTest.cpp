/*
 * Checks how a Channel keeps its link slots, flags and security data, and when its changed signal
 * fires. A ChangeCounter hooked to that signal turns firings into a number, so a test can tell a
 * real change from a repeated value. The parameterised test derives link use and security from
 * mode and flags. The last tests copy whole channels with assign, first on one thread, then
 * against a concurrent reader.
 */
#include "gateway/Channel.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using Link = Channel::Link;

// Four 0xFF bytes mark an empty slot. A default Link() is something else, a slot without a value
// yet, and doesn't count as empty.
const Link FREE = {0xFF, 0xFF, 0xFF, 0xFF};
const Link A = {0x01, 0x82, 0x3A, 0x10};
const Link B = {0x01, 0x82, 0x3A, 0x11};

struct ChangeCounter
{
    // Changes made before construction aren't counted. count is declared before connection so that
    // it outlives it: members go in reverse order, and scoped_connection disconnects when
    // destroyed.
    explicit ChangeCounter(Channel& channel) : connection(channel.changed.connect([this] { ++count; })) {}
    int count = 0;
    boost::signals2::scoped_connection connection;
};

TEST(ChannelTest, newChannelIsUnreadAndUnused)
{
    Channel channel;
    EXPECT_EQ(Channel::MODE_UNREAD, channel.mode);
    EXPECT_TRUE(channel.isUnread());
    EXPECT_TRUE(channel.isUnused());
    EXPECT_FALSE(channel.isSensor());
    EXPECT_FALSE(channel.isActuator());
    EXPECT_EQ(0u, channel.linkCount());
    EXPECT_TRUE(channel.allLinksEmpty());
    EXPECT_FALSE(channel.hasEmptyLink());
}

TEST(ChannelTest, resizedSlotsHaveNoValueUntilSet)
{
    Channel channel;
    ChangeCounter changes(channel);
    channel.resizeLinks(4);
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ(Link(), channel.link(0));
    EXPECT_FALSE(channel.hasEmptyLink());
    EXPECT_FALSE(channel.allLinksEmpty());
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(channel.setLink(i, FREE));
    EXPECT_TRUE(channel.hasEmptyLink());
    EXPECT_TRUE(channel.allLinksEmpty());
    // Resizing to the present size is no change: 1 signal from the first resize and 4 from setLink
    // make 5.
    channel.resizeLinks(4);
    EXPECT_EQ(5, changes.count);
}

TEST(ChannelTest, linkOffsetOutOfRange)
{
    Channel channel;
    channel.resizeLinks(4);
    ChangeCounter changes(channel);
    // Valid offsets are 0 to 3. A write past them reports false without a signal, while a read
    // throws.
    EXPECT_FALSE(channel.setLink(4, A));
    EXPECT_EQ(0, changes.count);
    try
    {
        channel.link(4);
        FAIL() << "no exception";
    }
    catch (const Poco::Exception& exception)
    {
        EXPECT_EQ("Link offset out of range", exception.message());
    }
}

TEST(ChannelTest, signalsOnlyOnChangeExceptSecurity)
{
    Channel channel;
    channel.resizeLinks(2);
    ChangeCounter changes(channel);
    channel.setLink(0, A);
    channel.setLink(0, A);
    EXPECT_EQ(1, changes.count);
    // Slot 1 has had no value since the resize, so this list equals the stored one and stays
    // silent.
    channel.setLinks({A, Link()});
    EXPECT_EQ(1, changes.count);
    channel.setLinks({A, B});
    EXPECT_EQ(2, changes.count);
    channel.setFlags(0x02);
    channel.setFlags(0x02);
    EXPECT_EQ(3, changes.count);
    channel.setSecurity(ChannelSecurity());
    channel.setSecurity(ChannelSecurity());
    EXPECT_EQ(5, changes.count);
}

struct KindCase
{
    uint8_t mode;
    uint8_t flags;
    bool actuatorWithLinks;
    bool secure;
    const char* name;
};

void PrintTo(const KindCase& kind, std::ostream* os)
{
    *os << kind.name;
}

class ChannelKindTest : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(ChannelKindTest, flagsDecideLinksAndSecurity)
{
    Channel channel;
    channel.mode = GetParam().mode;
    channel.setFlags(GetParam().flags);
    EXPECT_EQ(GetParam().actuatorWithLinks, channel.isActuatorWithLinks());
    EXPECT_EQ(GetParam().secure, channel.isSecure());
}

// In mode 2, either 0x01 or 0x04 is enough for links, and 0x02 means secure. 0x05 sets both link
// bits, yet has no effect in mode 1.
INSTANTIATE_TEST_SUITE_P(Kinds, ChannelKindTest,
    ::testing::Values(KindCase{2, 0x01, true, false, "ActuatorFlag1"}, KindCase{2, 0x04, true, false, "ActuatorFlag4"},
        KindCase{2, 0x02, false, true, "ActuatorSecure"}, KindCase{1, 0x05, false, false, "SensorFlags5"},
        KindCase{2, 0x00, false, false, "ActuatorNoFlags"}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST(ChannelTest, sameConfigurationIgnoresTypeSlotValuesAndSecurity)
{
    Channel one;
    Channel two;
    for (Channel* channel : {&one, &two})
    {
        channel->mode = 1;
        channel->title = "Hall";
        channel->rorg = 0xD5;
        channel->resizeLinks(2);
    }
    two.type = 7;
    two.setLink(0, A);
    two.setSecurity({{1, 2, 3, 4}, {}});
    EXPECT_TRUE(one.sameConfiguration(two));
    two.setFlags(0x02);
    EXPECT_FALSE(one.sameConfiguration(two));
    two.setFlags(0);
    // With the flags back at 0, 3 slots against 2 is the difference under test.
    two.resizeLinks(3);
    EXPECT_FALSE(one.sameConfiguration(two));
}

TEST(ChannelTest, assignCopiesEverythingAndSignalsLinksAndSecurity)
{
    auto source = std::make_shared<Channel>();
    source->mode = 2;
    source->title = "Light";
    source->rorg = 0xA5;
    source->func = 0x38;
    source->type = 0x08;
    source->icon = 4;
    source->setFlags(0x01);
    source->setLinks({A, FREE});
    source->setSecurity({{9, 9, 9, 9}, Link(16, 7)});

    Channel target;
    ChangeCounter changes(target);
    // The copied flags and plain fields bring no signal of their own. The second assign finds
    // equal links, so it adds one signal instead of two.
    target.assign(source);
    EXPECT_EQ(2, changes.count);  // links, security
    EXPECT_EQ(2, target.mode);
    EXPECT_EQ("Light", target.title);
    EXPECT_EQ(0x08, target.type);
    EXPECT_EQ(4, target.icon);
    EXPECT_EQ(0x01, target.flags());
    EXPECT_EQ(source->links(), target.links());
    EXPECT_EQ(source->security(), target.security());
    target.assign(source);
    EXPECT_EQ(3, changes.count);  // security only
}

// Readers on another thread never see a half-copied slot list.
TEST(ChannelTest, concurrentReadersSeeWholeSlotLists)
{
    // The two lists differ in length and content, so a mix such as A, A matches neither. Both stay
    // unchanged while the thread runs, so the reader can compare against them without a lock.
    auto one = std::make_shared<Channel>();
    one->setLinks({A, A, A, A});
    auto two = std::make_shared<Channel>();
    two->setLinks({B, B});
    Channel shared;
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop)
        {
            // One copy per round serves all the comparisons. An empty list is allowed because
            // shared has no slots until the first assign.
            const auto links = shared.links();
            if (!links.empty() && links != one->links() && links != two->links())
                ++torn;
        }
    });
    for (int i = 0; i < 2000; ++i)
        shared.assign(i % 2 ? one : two);
    stop = true;
    reader.join();
    EXPECT_EQ(0, torn.load());
}

} // namespace
