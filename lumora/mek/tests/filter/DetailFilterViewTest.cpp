/*
 * Exercises the per-type filter editors, first alone and then inside a filter list. A factory
 * picks the editor class from the filter type; the editor reads an expression into its widgets and
 * builds a new expression from them. Since that result can differ from the stored text, the
 * fixture tests check that opening a row leaves the model untouched and that a change in the
 * widgets is what writes back. The fixture's four rows are addressed by number throughout.
 */
#include "filter/DetailFilterView.h"

#include "filter/CustomFilterView.h"
#include "filter/DetailFilterForms.h"
#include "filter/FilterExpression.h"
#include "filter/FilterView.h"
#include "support/ModalDriver.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

namespace mek {
namespace {

// Round trips expression -> widgets -> expression, per editor. The editors
// show what they can read and write back their own form of it.
struct RoundTrip
{
    std::string name;
    int type;
    // Text handed to the editor, which may be broken, use a foreign key or have a form the editor
    // cannot read.
    std::string stored;
    // Text the editor builds afterwards. It equals the stored text just where the widgets can
    // represent that text in full and in the same order.
    std::string saved;
};

// Puts the case name and the stored expression into failure messages; GoogleTest finds it by
// argument-dependent lookup.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name << " [" << c.stored << "]"; }

class DetailRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
};

// Uses no model, so the result comes from the editor alone. The view is a child of the stack
// widget and is deleted with it.
TEST_P(DetailRoundTrip, expressionToWidgetsToExpression)
{
    QWidget parent;
    AbstractDetailFilterView* view = createDetailFilterView(&parent, GetParam().type);
    ASSERT_NE(view, nullptr);
    view->setExpression(GetParam().stored);
    EXPECT_EQ(view->expression(), GetParam().saved);
}

// The destination editor reads an address list joined by "and" with the address type. The list
// without the type, or joined by "or", is ignored.
const char* const DEST_GROUP = "destination in [2305] and control_field_2.destination_address_type == 1";
// What the destination editor returns when it could read nothing: an empty list with address type
// 0.
const char* const DEST_EMPTY = "destination in [] and control_field_2.destination_address_type == 0";

// Editors with a fixed table drop values they have no row for and write the rest in table order:
// [46, 7] becomes [46], and not_in [46, 41] becomes [41, 46]. Address lists keep order and
// duplicates but cut values to 16 bits: 70000 - 65536 = 4464. The key is not compared, so the
// editor writes its own. TPDU texts must match exactly; one extra blank selects the first button.
// APCI code 995 comes back twice, as two rows carry it. Custom text passes through verbatim, even
// when invalid.
const RoundTrip ROUND_TRIPS[] = {
    {"mcOne", KnxMessageCode, "message_code in [46]", "message_code in [46]"},
    {"mcNoMatchInTableOrder", KnxMessageCode, "message_code not_in [46, 41]", "message_code not_in [41, 46]"},
    {"mcUnknownCodeDropped", KnxMessageCode, "message_code in [46, 7]", "message_code in [46]"},
    {"mcKeyNotCompared", KnxMessageCode, "source in [16]", "message_code in [16]"},
    {"mcComparisonIgnored", KnxMessageCode, "message_code == 46", "message_code in []"},
    {"mcUnparsable", KnxMessageCode, "message_code in [", "message_code in []"},
    {"sourceTwice", KnxSourceAddress, "source in [4353, 4353]", "source in [4353, 4353]"},
    {"sourceNoMatch", KnxSourceAddress, "source not_in [1]", "source not_in [1]"},
    {"sourceKeyNotCompared", KnxSourceAddress, "destination in [4353]", "source in [4353]"},
    {"sourceIgnoresDestinationForm", KnxSourceAddress, DEST_GROUP, "source in []"},
    {"sourceLow16Bits", KnxSourceAddress, "source in [70000]", "source in [4464]"},
    {"destinationGroup", KnxDestinationAddress, DEST_GROUP, DEST_GROUP},
    {"destinationIndividualNoMatch", KnxDestinationAddress,
        "destination not_in [1, 2] and control_field_2.destination_address_type == 0",
        "destination not_in [1, 2] and control_field_2.destination_address_type == 0"},
    {"destinationPlainListIgnored", KnxDestinationAddress, "destination in [2305]", DEST_EMPTY},
    {"destinationOrChainIgnored", KnxDestinationAddress,
        "destination in [1] or control_field_2.destination_address_type == 1", DEST_EMPTY},
    {"destinationAnyTypeIsGroup", KnxDestinationAddress,
        "destination in [5] and control_field_2.destination_address_type == 7",
        "destination in [5] and control_field_2.destination_address_type == 1"},
    {"hopNoMatch", KnxHopCount, "control_field_2.hop_count not_in [6, 7]", "control_field_2.hop_count not_in [6, 7]"},
    {"hopTableOrder", KnxHopCount, "control_field_2.hop_count in [7, 0]", "control_field_2.hop_count in [0, 7]"},
    {"hopComparisonIgnored", KnxHopCount, "control_field_2.hop_count == 1", "control_field_2.hop_count in []"},
    {"hopOutOfRangeDropped", KnxHopCount, "control_field_2.hop_count in [9]", "control_field_2.hop_count in []"},
    {"tpduUnnumberedData", KnxTpdu, "tpdu.data_control_flag == 0 and tpdu.numbered == 0",
        "tpdu.data_control_flag == 0 and tpdu.numbered == 0"},
    {"tpduNumberedData", KnxTpdu, "tpdu.data_control_flag == 0 and tpdu.numbered == 1",
        "tpdu.data_control_flag == 0 and tpdu.numbered == 1"},
    {"tpduUnnumberedControl", KnxTpdu, "tpdu.data_control_flag == 1 and tpdu.numbered == 0",
        "tpdu.data_control_flag == 1 and tpdu.numbered == 0"},
    {"tpduNumberedControl", KnxTpdu, "tpdu.data_control_flag == 1 and tpdu.numbered == 1",
        "tpdu.data_control_flag == 1 and tpdu.numbered == 1"},
    {"tpduOpen", KnxTpdu, "tpdu.data_control_flag == 1 and tpdu.control_data == 0",
        "tpdu.data_control_flag == 1 and tpdu.control_data == 0"},
    {"tpduClose", KnxTpdu, "tpdu.data_control_flag == 1 and tpdu.control_data == 1",
        "tpdu.data_control_flag == 1 and tpdu.control_data == 1"},
    {"tpduAck", KnxTpdu, "tpdu.data_control_flag == 1 and tpdu.control_data == 2",
        "tpdu.data_control_flag == 1 and tpdu.control_data == 2"},
    {"tpduNack", KnxTpdu, "tpdu.data_control_flag == 1 and tpdu.control_data == 3",
        "tpdu.data_control_flag == 1 and tpdu.control_data == 3"},
    {"tpduExtraBlankIsFirstButton", KnxTpdu, "tpdu.data_control_flag == 1 and  tpdu.control_data == 2",
        "tpdu.data_control_flag == 0 and tpdu.numbered == 0"},
    {"apciTwoServices", KnxApci, "apdu.apci in [2, 0]", "apdu.apci in [0, 2]"},
    {"apciAlphabeticalOrder", KnxApci, "apdu.apci in [14, 6]", "apdu.apci in [6, 14]"},
    {"apciSharedCodeTwice", KnxApci, "apdu.apci in [995]", "apdu.apci in [995, 995]"},
    {"apciNoMatchSecure", KnxApci, "apdu.apci not_in [1009]", "apdu.apci not_in [1009]"},
    {"zeboServiceOrder", ZeboService, "sub_service in [193, 1]", "sub_service in [1, 193]"},
    {"zeboStartDuplicatesKept", ZeboStartItem, "start_item in [5, 5]", "start_item in [5, 5]"},
    {"zeboStartWideValueKept", ZeboStartItem, "start_item in [70000]", "start_item in [70000]"},
    {"zeboCountNoMatch", ZeboNumberOfItems, "number_of_items not_in [3]", "number_of_items not_in [3]"},
    {"interfacePorts", Interface, "mek.port_id in [0, 255]", "mek.port_id in [0, 255]"},
    {"interfaceUnparsable", Interface, "mek.port_id in [x]", "mek.port_id in []"},
    {"customText", Custom, "level == 0", "level == 0"},
    {"customInvalidTextKept", Custom, "level = 0", "level = 0"},
    {"unknownTypeIsCustom", 11, "frame_format like l_ack", "frame_format like l_ack"},
    {"internalIsCustom", InternalLDataCon, "message_code == 46", "message_code == 46"},
};

// The case name becomes part of the test name, so it must be unique and consist of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Editors, DetailRoundTrip, ::testing::ValuesIn(ROUND_TRIPS),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

TEST(DetailFilterFactory, classPerType)
{
    // Types without an editor of their own, such as 11, -3 and the internal ones, fall back to the
    // custom editor.
    const std::pair<int, const char*> classes[] = {{Custom, "mek::CustomFilterView"},
        {KnxMessageCode, "mek::KnxMessageCodeFilterView"}, {KnxSourceAddress, "mek::KnxSourceAddressFilterView"},
        {KnxDestinationAddress, "mek::KnxDestinationAddressFilterView"},
        {KnxHopCount, "mek::KnxHopCountFilterView"}, {KnxTpdu, "mek::KnxTpduFilterView"},
        {KnxApci, "mek::KnxApciFilterView"}, {ZeboService, "mek::ZeboServiceFilterView"},
        {ZeboStartItem, "mek::ZeboStartItemFilterView"}, {ZeboNumberOfItems, "mek::ZeboNumberOfItemsFilterView"},
        {Interface, "mek::InterfaceFilterView"}, {11, "mek::CustomFilterView"}, {-3, "mek::CustomFilterView"},
        {InternalLlAck, "mek::CustomFilterView"}, {InternalLDataCon, "mek::CustomFilterView"}};
    QWidget parent;
    for (const auto& entry : classes)
    {
        AbstractDetailFilterView* view = createDetailFilterView(&parent, entry.first);
        // className() includes the namespace and names the most derived class that has Q_OBJECT.
        EXPECT_STREQ(view->metaObject()->className(), entry.second) << entry.first;
        EXPECT_EQ(view->parent(), &parent);
        if (auto* custom = qobject_cast<CustomFilterView*>(view))
        {
            auto* edit = custom->findChild<QPlainTextEdit*>("editExpression");
            // Custom and unknown types stay editable; the internal types share the class but are
            // read-only.
            EXPECT_EQ(edit->isReadOnly(), isInternalFilterType(entry.first)) << entry.first;
        }
    }
}

// The holder inside a filter list editor.
class DetailHolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order fixes the row numbers used below: 0 is a code list, 1 custom text, 2 has a key
        // that does not belong to its type, and 3 does not parse.
        Filters set;
        set.add(named("message_code in [46]", "codes", KnxMessageCode));
        set.add(named("level == 0", "custom", Custom));
        set.add(named("destination in [4353]", "wrong key", KnxSourceAddress));
        set.add(named("message_code in [", "broken", KnxMessageCode));
        view.setGlobalFilters(set);
    }

    static AbstractFilter::Ptr named(const std::string& expression, const std::string& name, int type)
    {
        AbstractFilter::Ptr filter = parseFilterOrNull(expression);
        // Broken text yields no filter object, so a valid one is parsed to carry the settings. Its
        // expression is then overwritten, which leaves row 3 with text that does not parse.
        if (!filter)
            filter = parseFilterExpression("level == 0");
        filter->settings().expression = expression;
        filter->settings().name = name;
        filter->settings().type = type;
        return filter;
    }

    // Goes through the table's current index, as a user's click would, so the detail view follows
    // by its normal route.
    void show(int row)
    {
        view.tableView()->setCurrentIndex(view.model()->index(row, FilterModel::NameColumn));
    }
    // Reads the text held by the model, which can differ from what the open editor would return.
    std::string stored(int row) const { return view.model()->entry(row).settings.expression; }
    // Gives null when the open editor is of another class or when none is open.
    template <typename T>
    T* editor() const
    {
        return qobject_cast<T*>(view.detailView()->currentView());
    }

    FilterView view;
};

// Loading fills the widgets, and their change signals must not count as edits. Row 3 shows the
// risk: its editor would return "message_code in []" and so overwrite the broken text.
TEST_F(DetailHolderTest, openingARowDoesNotMarkPending)
{
    for (int row = 0; row < 4; ++row)
        show(row);
    EXPECT_FALSE(view.model()->isModified());
    EXPECT_EQ(stored(3), "message_code in [");
}

TEST_F(DetailHolderTest, editorChangesReachTheRowAtOnce)
{
    show(0);
    auto* table = view.detailView()->currentView()->findChild<QTableWidget*>("tableWidget");
    ASSERT_NE(table, nullptr);
    // check L-Data.req (0x11), row 1 in ascending code order
    table->item(1, 0)->setCheckState(Qt::Checked);
    // 0x11 is 17, and the list follows the table rows, so it comes before the 46 that was already
    // checked.
    EXPECT_EQ(stored(0), "message_code in [17, 46]");
    EXPECT_TRUE(view.model()->isModified());
    // Each uncheck saves at once, so the row passes through shorter lists until the list is empty.
    for (int row = 0; row < table->rowCount(); ++row)
        table->item(row, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(stored(0), "message_code in []");
    // With nothing checked the filter must still match a telegram with code 46; an empty selection
    // does not shut it out.
    EXPECT_TRUE(view.filters().begin()->get()->matches([] {
        lumora::utility::PropertyCollection p;
        p.setProperty("message_code", 46);
        return p;
    }()));
}

TEST_F(DetailHolderTest, unreadableTextStaysUntilTheEditorChanges)
{
    show(3);
    auto* table = view.detailView()->currentView()->findChild<QTableWidget*>("tableWidget");
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(checkedValues(table).empty());
    EXPECT_EQ(stored(3), "message_code in [");
    table->item(0, 0)->setCheckState(Qt::Checked);
    // The first real change replaces the broken text as a whole with what the widgets hold, here
    // the code 16 of the first row.
    EXPECT_EQ(stored(3), "message_code in [16]");
}

TEST_F(DetailHolderTest, keysAreNotCompared)
{
    show(2);
    EXPECT_STREQ(view.detailView()->currentView()->metaObject()->className(), "mek::KnxSourceAddressFilterView");
    // The stored key is "destination", yet the editor for source addresses takes over the value
    // and reports its own key.
    EXPECT_EQ(view.detailView()->currentView()->expression(), "source in [4353]");
}

TEST_F(DetailHolderTest, noEditorWithoutRow)
{
    show(1);
    // A QPointer becomes null when its object is destroyed. No event loop runs before the check,
    // so the editor has to be deleted immediately, not through deleteLater().
    QPointer<AbstractDetailFilterView> shown = view.detailView()->currentView();
    ASSERT_FALSE(shown.isNull());
    view.detailView()->setCurrent(-1);
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(view.detailView()->currentView(), nullptr);
    // Without an open editor saving has to do nothing, neither crash nor mark the model as
    // modified.
    view.detailView()->saveFilterExpression();
    EXPECT_FALSE(view.model()->isModified());
    // Unlike -1, which means no row, an index beyond the four rows is an error.
    EXPECT_THROW(view.detailView()->setCurrent(9), std::out_of_range);
}

TEST_F(DetailHolderTest, movedFilterKeepsItsEditor)
{
    show(1);
    view.findChild<QToolButton*>("buttonUp")->click();
    // The selection moves along with the filter, from row 1 to row 0.
    ASSERT_EQ(view.tableView()->currentIndex().row(), 0);
    auto* edit = view.detailView()->currentView()->findChild<QPlainTextEdit*>("editExpression");
    ASSERT_NE(edit, nullptr);
    edit->setPlainText("level == 1");
    // The edit must land in the new row. An editor still bound to the old index 1 would overwrite
    // the "codes" filter, which has moved down there.
    EXPECT_EQ(stored(0), "level == 1");
    EXPECT_EQ(stored(1), "message_code in [46]");
    EXPECT_EQ(view.model()->entry(0).settings.name, "custom");
}

TEST_F(DetailHolderTest, telegramPropertiesReachTheEditor)
{
    show(1);
    lumora::utility::PropertyCollection telegram;
    telegram.setProperty("message_code", 41);
    // The editor is already open here, so the list has to forward the telegram to the existing
    // view; the key table then replaces the hint.
    view.setTelegramProperties(telegram);
    auto* custom = editor<CustomFilterView>();
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->findChild<QWidget*>("propertiesView")->isHidden(), false);
}

TEST(DetailFilterScreenshots, everyEditor)
{
    const std::pair<int, std::string> shots[] = {
        {KnxMessageCode, "message_code in [41, 46]"}, {KnxSourceAddress, "source in [4353, 4354]"},
        {KnxDestinationAddress, DEST_GROUP}, {KnxHopCount, "control_field_2.hop_count not_in [6, 7]"},
        {KnxTpdu, "tpdu.data_control_flag == 1 and tpdu.control_data == 2"}, {KnxApci, "apdu.apci in [0, 2]"},
        {ZeboService, "sub_service in [193]"}, {ZeboStartItem, "start_item in [1, 16]"},
        {Custom, "level == 0 and frame.protocol like tag"}};
    for (const auto& shot : shots)
    {
        QWidget parent;
        AbstractDetailFilterView* view = createDetailFilterView(&parent, shot.first);
        view->setExpression(shot.second);
        view->resize(420, 300);
        // Files are named after the class without its namespace. Each shot uses a different editor
        // class, so the names do not collide.
        const QString name = QString::fromLatin1(view->metaObject()->className()).remove("mek::");
        EXPECT_FALSE(test::saveScreenshot(view, name).isEmpty()) << name.toStdString();
    }
}

} // namespace
} // namespace mek
