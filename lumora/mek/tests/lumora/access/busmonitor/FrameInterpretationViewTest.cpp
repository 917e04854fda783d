/*
 * Checks how a telegram's properties become the three-column tree of names, raw values and
 * interpretations. Most view tests pass properties to setTelegramProperties, flatten the resulting
 * model into indented text lines and compare the whole list, so order and nesting are checked
 * along with the texts. Properties come from built packets, from described bytes or are set by
 * hand. Further tests cover clearing, failing builds and the helpers for repeated fields, value
 * texts and field names.
 */
#include "lumora/access/busmonitor/FrameInterpretationView.h"

#include "lumora/access/busmonitor/FieldItem.h"
#include "lumora/access/busmonitor/FrameInterpretationModel.h"
#include "support/QtPrinters.h"
#include "support/TelegramRows.h"

#include "frame/FrameDescriber.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>

namespace mek {
namespace {

// One line per item: two blanks per level, then "name | raw | interpreted".
void dump(const QAbstractItemModel& model, const QModelIndex& parent, int depth, QStringList& lines)
{
    // Walks the model depth first, so an item is followed directly by its children. The recursion
    // ends where rowCount is 0.
    for (int row = 0; row < model.rowCount(parent); ++row)
    {
        QStringList cells;
        for (int column = 0; column < 3; ++column)
            cells << model.index(row, column, parent).data().toString();
        // The plus binds tighter than the stream operator, so indentation and cells are appended
        // as one entry.
        lines << QString(depth * 2, ' ') + cells.join(" | ");
        // Children hang below column 0; the other columns only carry data.
        dump(model, model.index(row, 0, parent), depth + 1, lines);
    }
}

QStringList tree(const QAbstractItemModel& model)
{
    QStringList lines;
    dump(model, QModelIndex(), 0, lines);
    return lines;
}

// An object-server service as the frame description gives it: header fields
// and the body as hexadecimal text.
TelegramProperties zeboService(uint8_t service, const std::string& name, uint16_t start, uint16_t count,
    const std::string& data)
{
    TelegramProperties properties;
    properties.setProperty("frame.protocol", std::string("zebo"));
    properties.setProperty("frame.name", name);
    properties.setProperty("frame.size", 6u);
    // These header bytes are fixed except for the service. They do not follow start and count, so
    // the first tree line always ends in "00 01 00 02", whatever the arguments are.
    properties.setProperty("frame.data", std::vector<unsigned char>{0xF0, service, 0x00, 0x01, 0x00, 0x02});
    properties.setProperty("main_service", static_cast<unsigned char>(0xF0));
    properties.setProperty("sub_service", service);
    properties.setProperty("start_item", start);
    properties.setProperty("number_of_items", count);
    properties.setProperty("data", data);
    return properties;
}

// GoogleTest makes a new fixture for each test, so no tree is left over from the test before.
class FrameInterpretationViewTest : public ::testing::Test
{
protected:
    QStringList shown() { return tree(*view.model()); }

    FrameInterpretationView view;
    // Must stay below the view: it is initialised from the view's model and is destroyed before
    // it. In Fatal mode a breach of the item model rules aborts the test program, so every test
    // here also checks the model's signals and indexes.
    QAbstractItemModelTester tester{view.model(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(FrameInterpretationViewTest, groupWriteShowsEveryLpduFieldWithNestedTransportAndApplicationParts)
{
    // The values follow from the bytes. Control byte BC is 1011 1100: frame type 1, one unused
    // bit, repeat 1, system broadcast 1, priority 3, acknowledge 0, confirm 0. E0 is 1110 0000:
    // address type 1, hop count 6, format 0. Source 0x1101 is 4353 and destination 0x0A03 is 2563.
    // The 00 after the length byte is shown in both Tpdu and Apdu, as they share it; the length
    // byte 03 has no line of its own.
    view.setTelegramProperties(test::groupWritePacket(0x1101, 0x0A03, 0x0C1A)->toPropertyCollection());
    EXPECT_EQ(QStringList({
                  "KNX cEMI | 13 Byte(s) | 29 00 BC E0 11 01 0A 03 03 00 80 0C 1A",
                  "  MessageCode | 0x29 | L-Data.ind",
                  "  AdditionalInfoLength | 0 | ",
                  "  AdditionalInfo | 0 Byte(s) | ",
                  "  ControlField1 | 1 Byte(s) | BC",
                  "    FrameTypeFlag | 1 | ",
                  "    RepeatFlag | 1 | ",
                  "    SystemBroadcastFlag | 1 | ",
                  "    Priority | 3 | ",
                  "    AcknowledgeRequestFlag | 0 | ",
                  "    ConfirmFlag | 0 | ",
                  "  ControlField2 | 1 Byte(s) | E0",
                  "    DestinationAddressType | 1 | ",
                  "    HopCount | 6 | ",
                  "    ExtendedFrameFormat | 0 | ",
                  "  Source | 4353 | ",
                  "  Destination | 2563 | ",
                  "  Tpdu | 1 Byte(s) | 00",
                  "    DataControlFlag | 0 | ",
                  "    Numbered | 0 | ",
                  "    SeqNo | 0 | ",
                  "    ControlData | 0 | ",
                  "  Apdu | 4 Byte(s) | 00 80 0C 1A",
                  "    Apci | 2 | ",
                  "    Data | 2 Byte(s) | 0C 1A",
              }),
        shown());

    // The frame item and its direct children are expanded, nothing deeper exists.
    const QModelIndex frame = view.model()->index(0, 0);
    EXPECT_TRUE(view.isExpanded(frame));
    EXPECT_TRUE(view.isExpanded(view.model()->index(3, 0, frame)));
    EXPECT_EQ("FieldItem", view.interpretationModel()->itemFromIndex(frame)->type());
}

// The text checks for columns 1 and 2 also accept an invalid value, because it converts to an
// empty string. The vertical header and the tooltip role must return no value at all.
TEST_F(FrameInterpretationViewTest, headerNamesOnlyTheFirstColumn)
{
    EXPECT_EQ(3, view.model()->columnCount());
    EXPECT_EQ("Name", view.model()->headerData(0, Qt::Horizontal).toString());
    EXPECT_EQ("", view.model()->headerData(1, Qt::Horizontal).toString());
    EXPECT_TRUE(view.model()->headerData(2, Qt::Horizontal).toString().isEmpty());
    EXPECT_FALSE(view.model()->headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(view.model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

// The body is cut into items by their own length field: two bytes id, one byte state, one byte
// length, then the value. "00 01 00 01 01" has length 1 and takes five bytes; "00 02 00 02 12 34"
// has length 2 and takes six.
TEST_F(FrameInterpretationViewTest, objectServerItemsAreSubTreesNamedByTheirDescription)
{
    view.setTelegramProperties(
        zeboService(0x85, "GetDatapointValue.res", 1, 2, "00 01 00 01 01 00 02 00 02 12 34"));
    EXPECT_EQ(QStringList({
                  "ZEBO | 6 Byte(s) | F0 85 00 01 00 02",
                  "  MainService | 0xF0 | ZEBO",
                  "  SubService | 0x85 | GetDatapointValue.res",
                  "  StartItem | 1 | ",
                  "  NumberOfItems | 2 | ",
                  "  1. Datapoint | 5 Byte(s) | 00 01 00 01 01",
                  "    Id | 1 | ",
                  "    State | 0x00 | Transmission=Idle/Ok DataRequest= Idle/Response Update= NotUpdated Valid= Invalid",
                  "    Length | 1 | ",
                  "    Value | 1 Byte(s) | 01",
                  "  2. Datapoint | 6 Byte(s) | 00 02 00 02 12 34",
                  "    Id | 2 | ",
                  "    State | 0x00 | Transmission=Idle/Ok DataRequest= Idle/Response Update= NotUpdated Valid= Invalid",
                  "    Length | 2 | ",
                  "    Value | 2 Byte(s) | 12 34",
              }),
        shown());
}

TEST_F(FrameInterpretationViewTest, objectServerBodyAsBytesAndWithoutItems)
{
    TelegramProperties bytes = zeboService(0x87, "GetParameterByte.res", 0, 3, "");
    // Replaces the text body with a byte array; the view has to accept both forms.
    bytes.setProperty("data", std::vector<unsigned char>{0x0A, 0x0B, 0x0C});
    view.setTelegramProperties(bytes);
    // mid(5) skips the frame line and the four header fields. Items are numbered from 1 even
    // though the start item is 0.
    EXPECT_EQ(QStringList({"  1. Byte | 10 | ", "  2. Byte | 11 | ", "  3. Byte | 12 | "}), shown().mid(5));

    view.setTelegramProperties(zeboService(0x87, "GetParameterByte.res", 0, 0, "0x0A"));
    // Without items the service carries its error code.
    EXPECT_EQ(QStringList({"  ErrorCode | 10 | Message inconsistent"}), shown().mid(5));
}

// The two halves differ in whether the catalogue has fields for the frame name: without them only
// the frame line appears, with them the properties are shown as children.
TEST_F(FrameInterpretationViewTest, otherProtocolsAreNamedByTheirProtocolText)
{
    // A tunnelling request that carries a group write.
    const std::vector<uint8_t> bytes{0x06, 0x10, 0x04, 0x20, 0x00, 0x15, 0x04, 0x01, 0x00, 0x00, 0x29, 0x00, 0xBC,
        0xE0, 0x11, 0x01, 0x0A, 0x03, 0x01, 0x00, 0x81};
    TelegramProperties properties;
    lumora::frame::describeFrame(properties, bytes.data(), bytes.size(), "KNXnet/IP");
    ASSERT_EQ("KNXnet/IP", properties.getPropertyString("frame.protocol"));
    view.setTelegramProperties(properties);
    // The service frame's own catalogue entry lists no fields.
    EXPECT_EQ(QStringList({"KNXnet/IP | 21 Byte(s) | 06 10 04 20 00 15 04 01 00 00 29 00 BC E0 11 01 0A 03 01 00 81"}),
        shown());

    // A frame type the KNXnet/IP catalogue lists shows its fields in catalogue order.
    TelegramProperties header;
    // Only the six header bytes are described. Protocol and name are then overwritten, as they
    // select the catalogue entry.
    lumora::frame::describeFrame(header, bytes.data(), 6, "none");
    header.setProperty("frame.protocol", std::string("KNXnet/IP"));
    header.setProperty("frame.name", std::string("IPHeader"));
    // Set in the reverse of the expected order, so the result shows that the catalogue decides the
    // order and not the sequence of calls. 0x0420 is 1056 in decimal.
    header.setProperty("total_length", static_cast<unsigned short>(21));
    header.setProperty("service_type", static_cast<unsigned short>(0x0420));
    header.setProperty("header_size", static_cast<unsigned char>(6));
    view.setTelegramProperties(header);
    EXPECT_EQ(QStringList({"KNXnet/IP | 6 Byte(s) | 06 10 04 20 00 15", "  HeaderSize | 6 | ", "  ServiceType | 1056 | ",
                  "  TotalLength | 21 | "}),
        shown());
}

// The tree is filled first, otherwise an empty model would prove nothing.
TEST_F(FrameInterpretationViewTest, anEmptyCollectionClearsTheTree)
{
    view.setTelegramProperties(test::groupWritePacket(0x1101, 0x0A03, 1)->toPropertyCollection());
    view.setTelegramProperties(TelegramProperties());
    EXPECT_EQ(0, view.model()->rowCount());
}

// A reset that began but did not end would leave attached views waiting, so both signals must be
// equally frequent even when the build throws.
TEST_F(FrameInterpretationViewTest, aFailedBuildPassesItsExceptionAndEndsTheReset)
{
    QSignalSpy aboutToReset(view.model(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(view.model(), &QAbstractItemModel::modelReset);
    TelegramProperties properties = test::groupWritePacket(0x1101, 0x0A03, 1)->toPropertyCollection();
    // The frame line needs no message code and is added first; the lookup for the first child then
    // throws. That is why exactly one line remains.
    properties.removeProperty("message_code");
    EXPECT_THROW(view.setTelegramProperties(properties), Poco::NotFoundException);
    EXPECT_EQ(aboutToReset.count(), reset.count());
    // The items added before the failure stay; the next telegram replaces them.
    EXPECT_EQ(QStringList({"KNX cEMI | 13 Byte(s) | 29 00 BC E0 11 01 0A 03 03 00 80 00 01"}), shown());

    // Two blanks between the bytes make the body unparsable, where a single blank is accepted.
    TelegramProperties unparsable = zeboService(0x87, "GetParameterByte.res", 0, 2, "0A  0B");
    EXPECT_THROW(view.setTelegramProperties(unparsable), Poco::SyntaxException);
    EXPECT_EQ(aboutToReset.count(), reset.count());
    // After two failures the model must still be usable: 25 is the number of lines of a complete
    // group write tree.
    view.setTelegramProperties(test::groupWritePacket(0x1101, 0x0A03, 1)->toPropertyCollection());
    EXPECT_EQ(25, shown().size());
}

struct RepeatCase
{
    const char* name;
    // A negative count means that the count property is not set at all, which differs from a
    // stored 0.
    int count;
    QStringList rows;
};

void PrintTo(const RepeatCase& c, std::ostream* os)
{
    *os << c.name;
}

class RepeatedFieldTest : public ::testing::TestWithParam<RepeatCase>
{
};

// Three elements are stored in all cases, so the number of rows can only come from the count under
// "group.#_dp". With 3, the "#" becomes 0, 1 and 2: "group.0_dp" holds 10 and is shown as
// "0Dp=10". A count of 0 or a missing one gives no rows and no exception.
TEST_P(RepeatedFieldTest, repeatsByTheStoredCount)
{
    TelegramProperties properties;
    if (GetParam().count >= 0)
        properties.setProperty("group.#_dp", GetParam().count);
    for (int i = 0; i < 3; ++i)
        properties.setProperty("group." + std::to_string(i) + "_dp", static_cast<unsigned short>(10 + i));
    auto root = std::make_shared<TreeItem>();
    addPropertyItems({"#_dp"}, FieldAttributes(), properties, "group", 6, root);
    QStringList rows;
    for (const auto& child : root->children())
        rows << child->data(0).toString() + "=" + child->data(1).toString();
    EXPECT_EQ(GetParam().rows, rows);
}

INSTANTIATE_TEST_SUITE_P(Counts, RepeatedFieldTest,
    ::testing::Values(RepeatCase{"Three", 3, {"0Dp=10", "1Dp=11", "2Dp=12"}}, RepeatCase{"Zero", 0, {}},
        RepeatCase{"CountAbsent", -1, {}}),
    [](const ::testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

// Attributes are keyed by field name and attribute, such as "field.suffix", so the prefix must
// equal the field name passed to formatFieldValue.
struct ValueCase
{
    const char* name;
    Poco::Dynamic::Var value;
    FieldAttributes attributes;
    const char* raw;
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.name;
}

class FieldValueTest : public ::testing::TestWithParam<ValueCase>
{
};

// 0x1234 is shown as 4660 unless the display mode is "hex"; another mode such as "dec" falls back
// to decimal. A suffix follows the number without a blank. A byte array shows only its length, and
// its suffix is ignored.
TEST_P(FieldValueTest, rawTextFollowsTheFieldAttributes)
{
    EXPECT_EQ(GetParam().raw, formatFieldValue(GetParam().attributes, "field", GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(Values, FieldValueTest,
    ::testing::Values(ValueCase{"Decimal", static_cast<unsigned short>(0x1234), {}, "4660"},
        ValueCase{"Hex", static_cast<unsigned short>(0x1234), {{"field.prefered_display_mode", "hex"}}, "0x1234"},
        ValueCase{"OtherModeIsDecimal", static_cast<unsigned char>(7), {{"field.prefered_display_mode", "dec"}}, "7"},
        ValueCase{"SuffixWithoutBlank", 21u, {{"field.suffix", "ms"}}, "21ms"},
        ValueCase{"ByteArray", std::vector<unsigned char>{1, 2, 3}, {{"field.suffix", "ms"}}, "3 Byte(s)"},
        ValueCase{"Text", std::string("abc"), {}, "abc"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// Columns outside 0 to 2, negative ones included, give an invalid value and must not read past the
// three texts.
TEST(FieldItemTest, showsItsThreeTextsAndNothingElse)
{
    FieldItem item("Name", "Raw", "Interpreted");
    EXPECT_EQ("FieldItem", item.type());
    EXPECT_EQ("Name", item.data(0).toString());
    EXPECT_EQ("Raw", item.data(1).toString());
    EXPECT_EQ("Interpreted", item.data(2).toString());
    EXPECT_FALSE(item.data(3).isValid());
    EXPECT_FALSE(item.data(-1).isValid());
}

TEST(FrameFieldNamesTest, fixedListsForTheThreeKnxFrameShapes)
{
    EXPECT_EQ(8u, frameFieldNames(1, "LPDU").size());
    EXPECT_EQ("checksum", frameFieldNames(1, "Busmonitor").back());
    // The extra parentheses are needed: the preprocessor would otherwise split the macro argument
    // at the commas inside the braces.
    EXPECT_EQ((std::vector<std::string>{"additional_info_length", "additional_info", "apdu"}),
        frameFieldNames(1, "Transport"));
    // An unlisted combination gives an empty list and does not throw.
    EXPECT_TRUE(frameFieldNames(0, "Anything").empty());
}

} // namespace
} // namespace mek
