/*
 * Checks the texts made from a Channel: its descriptions by mode, and its configuration record, a
 * Base64 line that decodeChannelConfiguration reads back into an existing channel. The record
 * holds mode, rorg, func, type, slot count and icon in one byte each, then the title. Round trips
 * and hand-written records cover long, short and broken input.
 */
#include "gateway/ChannelText.h"

#include <gtest/gtest.h>

namespace {

Channel::Ptr makeChannel(uint8_t mode, const std::string& title, uint8_t rorg = 0xA5, uint8_t func = 0x02,
    uint8_t type = 0x05)
{
    auto channel = std::make_shared<Channel>();
    channel->mode = mode;
    channel->title = title;
    channel->rorg = rorg;
    channel->func = func;
    channel->type = type;
    return channel;
}

struct DescriptionCase
{
    std::string name;
    uint8_t mode;
    std::string title;
    std::string description;
    std::string shortDescription;
    std::string eep;
};

void PrintTo(const DescriptionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChannelDescriptionTest : public ::testing::TestWithParam<DescriptionCase>
{
};

TEST_P(ChannelDescriptionTest, texts)
{
    const auto& c = GetParam();
    const auto channel = makeChannel(c.mode, c.title);
    EXPECT_EQ(c.description, channelDescription(channel).toStdString());
    EXPECT_EQ(c.description, ChannelText(channel).description().toStdString());
    EXPECT_EQ(c.shortDescription, channelShortDescription(channel).toStdString());
    EXPECT_EQ(c.eep, channelEepText(channel).toStdString());
}

// In the last row the length 5 keeps the zero byte inside the title; without it the string would
// already end at Ab and the row would test nothing.
const DescriptionCase DESCRIPTION_CASES[] = {
    {"Sensor", Channel::MODE_SENSOR, "Kitchen", "Sensor [Kitchen] [A5-02-05]", "Sensor [A5-02-05]", "A5-02-05"},
    {"ActuatorTitleTrimmed", Channel::MODE_ACTUATOR, "  Hall ", "Actuator [Hall] [A5-02-05]", "Actuator [A5-02-05]",
        "A5-02-05"},
    {"Control", Channel::MODE_CONTROL, "Scene", "Control [Scene]", "Control", ""},
    {"UnusedHidesTitle", Channel::MODE_UNUSED, "Old", "Unused", "Unused", ""},
    {"Unread", Channel::MODE_UNREAD, "x", "Unknown", "Unknown", ""},
    {"TitleEndsAtZeroByte", Channel::MODE_CONTROL, std::string("Ab\0cd", 5), "Control [Ab]", "Control", ""},
};

INSTANTIATE_TEST_SUITE_P(Modes, ChannelDescriptionTest, ::testing::ValuesIn(DESCRIPTION_CASES),
    [](const ::testing::TestParamInfo<DescriptionCase>& info) { return info.param.name; });

TEST(ChannelTextTest, nullChannelReadsUnknown)
{
    EXPECT_EQ("Unknown", channelDescription(nullptr).toStdString());
    EXPECT_EQ("Unknown", channelModeText(nullptr).toStdString());
}

TEST(ChannelTextTest, recordWithoutTitleIsSixBytesWithoutPadding)
{
    auto channel = makeChannel(Channel::MODE_SENSOR, "", 0xF6, 0x02, 0x01);
    channel->icon = 3;
    channel->resizeLinks(4);
    // The bytes are 01 F6 02 01 04 03. Six bytes fill two Base64 groups exactly, hence no = at the
    // end.
    EXPECT_EQ("AfYCAQQD", ChannelText(channel).configuration().toStdString());
}

TEST(ChannelTextTest, longRecordStaysOnOneLineAndDecodesBack)
{
    // 6 fixed bytes and 60 of title make 66, or 88 characters, enough for an encoder that wraps at
    // 76 to show a break.
    auto channel = makeChannel(Channel::MODE_ACTUATOR, std::string(60, 'x'));
    channel->icon = 9;
    channel->resizeLinks(300);
    const QString text = ChannelText(channel).configuration();
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_FALSE(text.contains('\r'));

    auto copy = std::make_shared<Channel>();
    copy->title.clear();
    decodeChannelConfiguration(copy, text);
    EXPECT_EQ(channel->title, copy->title);
    EXPECT_EQ(Channel::MODE_ACTUATOR, copy->mode);
    EXPECT_EQ(9, copy->icon);
    // 300 - 256 = 44, so a slot count above 255 doesn't survive the round trip.
    EXPECT_EQ(44u, copy->linkCount()) << "the record keeps the low 8 bits of the slot count";
    EXPECT_EQ(0x05, copy->type);
}

TEST(ChannelTextTest, decodingSkipsLineBreaksOfOlderFiles)
{
    auto channel = makeChannel(Channel::MODE_CONTROL, std::string(50, 'y'));
    QString text = ChannelText(channel).configuration();
    // 56 bytes encode to 76 characters, so 4 follow the break. A decoder that stopped there would
    // lose the last two letters of the title.
    text.insert(72, QStringLiteral("\r\n"));
    auto copy = std::make_shared<Channel>();
    decodeChannelConfiguration(copy, text);
    EXPECT_EQ(channel->title, copy->title);
}

TEST(ChannelTextTest, shortRecordLeavesMissingFieldsAt0xFF)
{
    auto channel = std::make_shared<Channel>();
    // The slot count and icon are missing here, and the 0xFF used for the count gives 255 slots.
    decodeChannelConfiguration(channel, QStringLiteral("AQIDBA==")); // 01 02 03 04
    EXPECT_EQ(Channel::MODE_SENSOR, channel->mode);
    EXPECT_EQ(0x04, channel->type);
    EXPECT_EQ(255u, channel->linkCount());
    EXPECT_EQ(0xFF, channel->icon);
    EXPECT_TRUE(channel->title.empty());
}

TEST(ChannelTextTest, decodingStopsAtTheFirstCharacterThatIsNoBase64)
{
    auto channel = std::make_shared<Channel>();
    // The characters before the ! hold all six fixed bytes, 03 01 02 03 04 05. Those after it
    // encode Temp, so an empty title proves that the ! ends the input and isn't just skipped.
    decodeChannelConfiguration(channel, QStringLiteral("AwECAwQF!VGVtcA=="));
    EXPECT_EQ(Channel::MODE_CONTROL, channel->mode);
    EXPECT_TRUE(channel->title.empty());
}

} // namespace
