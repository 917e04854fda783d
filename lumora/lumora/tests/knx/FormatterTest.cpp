/*
 * Exercises the building blocks of telegram parsing, from bounds-checked byte access up to whole
 * telegrams. Buffer is a view that writes through to the caller's vector, and the formatters read
 * from such a view and return the number of bytes they consumed. A telegram chains its formatters,
 * so a wrong count in one would shift the fields after it.
 */
#include "knx/BaseTelegramFormatter.h"
#include "knx/BitField.h"
#include "knx/FunctionPropertyFormatters.h"
#include "knx/GenericTelegram.h"
#include "knx/GreedyFormatter.h"
#include "knx/TupleFormatter.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

using lumora::knx::BaseTelegramFormatter;
using lumora::knx::Buffer;
using lumora::knx::GreedyFormatter;
using Bytes = std::vector<uint8_t>;

namespace {

// A telegram with raw payload: message code then any bytes.
using RawTelegram = lumora::knx::GenericTelegram<BaseTelegramFormatter, 0x42, 1, 1>;
using AnyCodeTelegram = lumora::knx::GenericTelegram<BaseTelegramFormatter, 0x00, 1, 0>;

} // namespace

TEST(FormatterTest, bufferChecksEveryPosition)
{
    Bytes bytes = {1, 2, 3};
    Buffer view(bytes);
    EXPECT_EQ(0x0203, view.getWordAt(1));
    try
    {
        // Index 2 exists, but a word also needs index 3, so the check must cover both bytes.
        view.getWordAt(2);
        FAIL();
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ("Invalid Buffer", e.message());
        EXPECT_EQ(0, e.code());
    }
    Bytes empty;
    EXPECT_THROW(Buffer(empty).getAt(0), Poco::Exception);
    // A null source leaves the target as it was, even with a length of 3.
    view.setRange(0, nullptr, 3); // nothing
    EXPECT_EQ(1, bytes[0]);
}

TEST(FormatterTest, greedyFormatterHonoursItsMaximum)
{
    Bytes bytes = {1, 2, 3, 4, 5};
    GreedyFormatter greedy;
    greedy.maxLength = 1;
    EXPECT_EQ(1, greedy.read(Buffer(bytes)));
    EXPECT_EQ(Bytes{1}, greedy.data);
    // Reading an empty buffer must clear the byte left by the previous read, or a reused formatter
    // would report stale data.
    EXPECT_EQ(0, greedy.read(Buffer()));
    EXPECT_TRUE(greedy.data.empty());
    // -1 lifts the limit, so all five bytes are taken.
    greedy.maxLength = -1;
    EXPECT_EQ(5, greedy.read(Buffer(bytes)));
}

TEST(FormatterTest, telegramsReadAndWriteTheirChildrenInOrder)
{
    RawTelegram telegram;
    EXPECT_THROW(telegram.read(Bytes{}), Poco::Exception);

    telegram.setData({0xAA, 0xBB});
    Bytes out(10, 0xEE);
    EXPECT_EQ(3, telegram.write(out));
    EXPECT_EQ((Bytes{0x42, 0xAA, 0xBB}), out); // a longer vector is cut

    RawTelegram other;
    // A foreign message code does not make read throw; the mismatch shows only in isValid, which
    // callers have to ask.
    other.read(Bytes{0x43, 0x01});
    EXPECT_FALSE(other.isValid()); // another message code
    AnyCodeTelegram any;
    any.read(Bytes{0x43, 0x01});
    EXPECT_TRUE(any.isValid());
    EXPECT_EQ(Bytes{0x01}, any.getData());
}

TEST(FormatterTest, bitFieldsAreMostSignificantFirst)
{
    Bytes bytes = {0xA5, 0x00};
    Buffer view(bytes);
    // Byte 0, bit offset 4, length 12: the field covers the low nibble of 0xA5 and all of the next
    // byte.
    lumora::knx::writeBits(view, 0, 4, 12, 0xFFF);
    EXPECT_EQ((Bytes{0xAF, 0xFF}), bytes); // high nibble of byte 0 kept
    EXPECT_EQ(0xFFFu, lumora::knx::readBits(view, 0, 4, 12));
    EXPECT_EQ(0xAu, lumora::knx::readBits(view, 0, 0, 4));
    EXPECT_EQ(0xAFFFu, lumora::knx::readBits(view, 0, 0, 16));
    lumora::knx::writeBits(view, 0, 0, 16, 0x1234);
    EXPECT_EQ((Bytes{0x12, 0x34}), bytes);
    // Eight bits from bit 4 of byte 1 would run into byte 2, which a two-byte buffer does not
    // have.
    EXPECT_THROW(lumora::knx::readBits(view, 1, 4, 8), Poco::Exception);

    lumora::knx::PropertyValue_Read_Tuple_Formatter tuple;
    // 0x2FFF splits into a 4-bit field of 2 and a 12-bit field of 0xFFF, which is 4095.
    Bytes packed = {0x2F, 0xFF};
    EXPECT_EQ(2, tuple.read(Buffer(packed)));
    EXPECT_EQ(2u, tuple.fields[0]);
    EXPECT_EQ(4095u, tuple.fields[1]);
}

TEST(FormatterTest, functionPropertyStateResponseHasAnOptionalReturnCode)
{
    struct Case
    {
        Bytes bytes;
        bool hasReturnCode;
        uint8_t returnCode;
        Bytes data;
    };
    // The third byte, if there is one, is the return code and the rest is data. A return code of 0
    // that was received must differ from a missing one, which is why hasReturnCode is checked
    // beside the value.
    const Case cases[] = {{{0x06, 0x9B}, false, 0, {}}, {{0x06, 0x9B, 0x05}, true, 5, {}},
        {{0x06, 0x9B, 0x00, 0x01, 0x02}, true, 0, {0x01, 0x02}}};
    for (const Case& c : cases)
    {
        lumora::knx::FunctionPropertyState_Response_Formatter formatter;
        Bytes bytes = c.bytes;
        EXPECT_EQ(static_cast<int>(bytes.size()), formatter.read(Buffer(bytes)));
        EXPECT_EQ(c.hasReturnCode, formatter.hasReturnCode());
        EXPECT_EQ(c.returnCode, formatter.getReturnCode());
        EXPECT_EQ(c.data, formatter.getData());
        EXPECT_EQ(0x9B, formatter.getPropertyId());
    }
}
