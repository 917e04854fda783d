/*
 * Drives the link table model through its item-model calls and checks what each cell shows, which
 * cells can be edited and where an edit lands. The session holds two device models: the one at
 * index 1 takes the edits, the one at index 0 is what cells are compared with, and a difference
 * shows as bold red text. Most tests change a device model or call setData(), then read data() and
 * flags() again; changes to the layout are followed by rebuildTree(). The last two tests cover
 * session steps, during which the table works on a snapshot.
 */
#include "link/LinkModel.h"

#include "link/ChannelItem.h"
#include "link/LinkValues.h"
#include "support/LinkFixture.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace solvane::test;

const QColor GREY(221, 221, 221);
const QColor PALE_YELLOW(255, 255, 204);

// Builds the two properties that onTelegramReceived() is tested with. The tests below show types 0
// and 1 accepted with a four-byte id, and type 2 ignored.
lumora::utility::PropertyCollection report(int type, const Bytes& id)
{
    lumora::utility::PropertyCollection collection;
    collection.setProperty("raw.TelegramType", type);
    collection.setProperty("raw.Id", id);
    return collection;
}

// The table of channel kinds on a session whose working model equals the
// reference model, checked by the model tester throughout.
class LinkModelTest : public ::testing::Test, protected LinkTableFixture
{
protected:
    // Edits through the table are stored here. Session index 1 is also the model that the tests
    // replace to change the table's rows.
    DeviceModel::Ptr reference() const { return session->model(1); }
    // The side of the comparison that table edits must leave alone; the tests change it directly
    // to provoke a difference.
    DeviceModel::Ptr working() const { return session->model(0); }

    // With parentRow -1 the row is a channel row, otherwise a child of that channel row. A cell
    // without a value also gives "", because an invalid QVariant converts to an empty string.
    QString text(int row, int column, int parentRow = -1) const
    {
        return model->data(cell(row, column, parentRow), Qt::DisplayRole).toString();
    }
    // A cell without a font of its own counts as not bold. 75 is QFont::Bold on the weight scale
    // that ends at 99, so the check depends on that scale.
    bool bold(const QModelIndex& index) const
    {
        const QVariant font = model->data(index, Qt::FontRole);
        return font.isValid() && font.value<QFont>().weight() == 75;
    }
    // Without a foreground value the conversion gives an invalid colour, which differs from red,
    // so unmarked cells return false.
    bool red(const QModelIndex& index) const
    {
        return model->data(index, Qt::ForegroundRole).value<QColor>() == QColor(Qt::red);
    }
    // Returns an invalid QColor when the cell has no background; tests use isValid() on it to tell
    // "no colour" from grey or yellow.
    QColor background(const QModelIndex& index) const
    {
        return model->data(index, Qt::BackgroundRole).value<QColor>();
    }
};

// One expected cell. Rows and columns count from 0, so the row of channel 3 is 2 and the link
// slots ID 1 to ID 4 are columns 6 to 9.
struct CellCase
{
    std::string name;
    int parentRow;  // -1: a channel row
    int row;
    int column;
    std::string text;
    bool editable;
    bool grey;  // grey background, not enabled
    // Defaults to false so that the cases can leave it out: both models start equal, and only a
    // cell without a counterpart differs.
    bool modified = false;  // bold and red
};

// GoogleTest finds this by argument lookup and prints the name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class LinkModelCellTest : public LinkModelTest, public ::testing::WithParamInterface<CellCase>
{
};

TEST_P(LinkModelCellTest, textEditabilityAndGrey)
{
    const CellCase& c = GetParam();
    const QModelIndex index = cell(c.row, c.column, c.parentRow);
    // Stops here on a wrong row or column, since reading an invalid index would only add
    // misleading failures.
    ASSERT_TRUE(index.isValid());
    EXPECT_EQ(c.text, text(c.row, c.column, c.parentRow).toStdString());
    const Qt::ItemFlags flags = model->flags(index);
    EXPECT_EQ(c.editable, flags.testFlag(Qt::ItemIsEditable));
    // The filler column needs its own term: it is disabled without being grey. FillerDisabled
    // (column 10) has grey false and still must lack ItemIsEnabled.
    EXPECT_EQ(!c.grey && c.column != FILLER_COLUMN, flags.testFlag(Qt::ItemIsEnabled));
    EXPECT_EQ(c.grey, background(index) == GREY);
    // Bold and red are checked apart, as they come from two roles and must agree.
    EXPECT_EQ(c.modified, bold(index));
    EXPECT_EQ(c.modified, red(index));
}

// The numbers are parent row, row, column. {0, 0, 7} is the first child of channel row 0 in the
// second link column, so it shows the SLF of the device linked in slot 2. For channel security, as
// in {2, 0, 6}, only column 6 holds a value and column 7 is grey.
const CellCase CELL_CASES[] = {
    {"SensorNumber", -1, 0, 0, "1", false, false},
    {"SensorMode", -1, 0, 3, "Sensor", false, false},
    {"SecureRockerShowsVldProfile", -1, 0, 4, "D2-03-00", false, false},
    {"SensorTitleTrimmed", -1, 0, 5, "Hall", false, false},
    {"SensorLink", -1, 0, 6, "01 82 3A 10", true, false},
    {"SensorFreeSlotEditable", -1, 0, 9, "FF FF FF FF", true, false},
    {"BidirectionalActuator", -1, 1, 3, "Actuator (bi)", false, false},
    {"ActuatorEep", -1, 1, 4, "A5-38-08", false, false},
    {"ActuatorWithLinksEditable", -1, 1, 6, "05 06 07 08", true, false},
    {"UnidirectionalActuator", -1, 2, 3, "Actuator (uni)", false, false},
    {"ActuatorWithoutLinksGrey", -1, 2, 6, "FF FF FF FF", false, true},
    {"ActuatorMissingSlotGrey", -1, 2, 8, "", false, true},
    {"Unused", -1, 3, 3, "Unused", false, false},
    {"UnusedNoEep", -1, 3, 4, "", false, false},
    {"UnusedNoTitle", -1, 3, 5, "", false, false},
    {"UnusedLinkGrey", -1, 3, 6, "FF FF FF FF", false, true},
    {"SecureControlNoEep", -1, 4, 4, "", false, false},
    {"ShortSensorEep", -1, 5, 4, "A5-02-05", false, false},
    {"ShortSensorThirdSlotBlank", -1, 5, 8, "", false, true},
    {"ShortSensorFourthSlotBlank", -1, 5, 9, "", false, true},
    {"FillerDisabled", -1, 0, 10, "", false, false},
    {"DeviceSecurityLabel", 0, 0, 3, "Device Security", false, false},
    {"DeviceSecurityKind", 0, 0, 5, "SLF", false, false},
    {"SlfSingleDigit", 0, 0, 6, "3", true, false},
    {"SlfUpperCaseHex", 0, 0, 7, "8B", true, false},
    // No working device has the free slot's id: modified, though blank.
    {"SlfOfFreeSlotGrey", 0, 0, 8, "", false, true, true},
    {"DeviceRlc", 0, 1, 6, "50 51 52 53", true, false},
    {"DeviceKey", 0, 2, 7, "80 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F", true, false},
    {"ChannelSecurityLabel", 2, 0, 3, "Channel Security", false, false},
    {"ChannelRlc", 2, 0, 6, "20 21 22 23", true, false},
    {"ChannelKey", 2, 1, 6, "30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F", true, false},
    {"ChannelSecuritySecondColumnGrey", 2, 1, 7, "", false, true},
};

// The case names become part of the test names, so they must be unique and contain only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, LinkModelCellTest, ::testing::ValuesIn(CELL_CASES),
    [](const ::testing::TestParamInfo<CellCase>& info) { return info.param.name; });

TEST_F(LinkModelTest, rowsAndSecurityChildren)
{
    ASSERT_EQ(6, model->rowCount());
    EXPECT_EQ(11, model->columnCount());
    // Channel 1 has three children for its devices (SLF, RLC, Key), channel 3 has two for the
    // channel itself (RLC, Key), and the others have none.
    const int children[] = {3, 0, 2, 0, 0, 0};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(children[r], model->rowCount(cell(r, 0))) << "channel " << r + 1;
    EXPECT_EQ("RLC", text(1, 5, 0).toStdString());
    EXPECT_EQ("Key", text(2, 5, 0).toStdString());
    EXPECT_EQ("RLC", text(0, 5, 2).toStdString());
    EXPECT_EQ("Key", text(1, 5, 2).toStdString());
}

TEST_F(LinkModelTest, iconsAndSizeHints)
{
    EXPECT_FALSE(model->data(cell(0, 1), Qt::DecorationRole).value<QPixmap>().isNull()) << "secure sensor lock";
    // Channel 4 has the flag set, so this fails if the lock is chosen from the flag without
    // looking at the channel kind.
    EXPECT_FALSE(model->data(cell(3, 1), Qt::DecorationRole).isValid()) << "unused: no lock despite flag bit 1";
    EXPECT_FALSE(model->data(cell(1, 1), Qt::DecorationRole).isValid()) << "not secure";
    EXPECT_FALSE(model->data(cell(0, 2), Qt::DecorationRole).value<QPixmap>().isNull()) << "function icon 3";
    EXPECT_FALSE(model->data(cell(0, 2, 0), Qt::DecorationRole).isValid()) << "security rows have no icons";
    EXPECT_EQ(QSize(60, 35), model->data(cell(0, 2, 0), Qt::SizeHintRole).toSize());
    // The hint comes from column 2 for channel rows and security rows alike, which keeps both
    // equally high; column 3 gives none.
    EXPECT_EQ(QSize(60, 35), model->data(cell(4, 2), Qt::SizeHintRole).toSize());
    EXPECT_FALSE(model->data(cell(4, 3), Qt::SizeHintRole).isValid());
}

TEST_F(LinkModelTest, headers)
{
    EXPECT_EQ("Channel number", model->headerData(0, Qt::Horizontal).toString().toStdString());
    // Section 9 is the fourth link column: 6 + 3.
    EXPECT_EQ("ID 4", model->headerData(9, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ("EnOcean ID of first link", model->headerData(6, Qt::Horizontal, Qt::ToolTipRole).toString().toStdString());
    EXPECT_EQ("Is channel secure or insecure",
        model->headerData(1, Qt::Horizontal, Qt::WhatsThisRole).toString().toStdString());
    EXPECT_TRUE(model->headerData(10, Qt::Horizontal).toString().isEmpty());
    EXPECT_FALSE(model->headerData(10, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

TEST_F(LinkModelTest, securityRowsNeedASecurityCapableVersion)
{
    // One below the 0x0803 that the last test passes together with its secure devices. The
    // channels still hold their security data, so only the version can remove the child rows.
    reference()->setVersion(0x0802);
    model->rebuildTree();
    for (int r = 0; r < model->rowCount(); ++r)
        EXPECT_EQ(0, model->rowCount(cell(r, 0)));
}

TEST_F(LinkModelTest, withoutReferenceModelTheRowsStayAndAnEmptyModelEmptiesTheTable)
{
    // A missing model and an empty one differ: without a model the six rows stay but show blanks
    // and refuse edits, while a model with no channels gives no rows.
    session->setModel(nullptr, 1);
    model->rebuildTree();
    EXPECT_EQ(6, model->rowCount());
    EXPECT_EQ("", text(0, 3).toStdString()) << "a row whose channel is missing shows nothing";
    EXPECT_FALSE(model->flags(cell(0, 6)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model->setData(cell(0, 6), QVariantList{1, 2, 3, 4}));

    session->setModel(std::make_shared<DeviceModel>(), 1);
    model->rebuildTree();
    EXPECT_EQ(0, model->rowCount());
}

TEST_F(LinkModelTest, editedLinkIsStoredSignalledAndShownBoldRed)
{
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    const QModelIndex id2 = cell(2, 7);  // channel number 3, ID 2
    // Two bytes are accepted, so a link need not have four; the cell then shows just those two.
    ASSERT_TRUE(model->setData(id2, QVariantList{1, 2}));
    ASSERT_EQ(1, changed.count());
    EXPECT_EQ(id2, changed[0][0].toModelIndex());
    // Both corners of the signalled range are the edited cell, so only that cell is repainted.
    EXPECT_EQ(id2, changed[0][1].toModelIndex());
    EXPECT_EQ("01 02", text(2, 7).toStdString());
    EXPECT_EQ((Bytes{1, 2}), reference()->channel(2)->link(1));
    EXPECT_EQ(FREE, working()->channel(2)->link(1)) << "the working model is not edited";
    EXPECT_TRUE(bold(id2));
    EXPECT_TRUE(red(id2));
    EXPECT_FALSE(bold(cell(2, 6)));

    EXPECT_FALSE(model->setData(cell(5, 8), QVariantList{1, 2, 3, 4})) << "slot 3 of a two-slot channel";
    EXPECT_FALSE(model->setData(cell(2, 3), QVariant("x"))) << "not a link column";
    // A write under any role but the default EditRole is refused here, even on a cell that could
    // be edited.
    EXPECT_FALSE(model->setData(cell(1, 6), QVariantList{1}, Qt::DisplayRole));
    // Refused edits must not signal: the count is still the one from the accepted edit.
    EXPECT_EQ(1, changed.count());
}

TEST_F(LinkModelTest, securityValuesAreEditedInTheReferenceModel)
{
    ASSERT_TRUE(model->setData(cell(0, 6, 2), QVariantList{9, 9, 9, 9}));  // channel RLC
    EXPECT_EQ((Bytes{9, 9, 9, 9}), reference()->channel(2)->security().rlc);
    // RLC and key sit in the same security value, so writing one must carry the other over
    // unchanged.
    EXPECT_EQ(counting(16, 0x30), reference()->channel(2)->security().key);
    EXPECT_TRUE(red(cell(0, 6, 2)));
    EXPECT_FALSE(red(cell(1, 6, 2)));

    // An SLF is a single number, so an empty list has to become 0 rather than "no value".
    ASSERT_TRUE(model->setData(cell(0, 6, 0), QVariantList{}));  // SLF of device A from an empty list
    EXPECT_EQ(0, reference()->secureDevice(0)->snapshot().slf);
    EXPECT_EQ("0", text(0, 6, 0).toStdString());
    EXPECT_TRUE(bold(cell(0, 6, 0)));
    // Only the low byte is kept: 0x1FF becomes 0xFF. Column 7 is the second link, so the write
    // reaches secure device 1 and not device 0.
    ASSERT_TRUE(model->setData(cell(0, 7, 0), 0x1FF));
    EXPECT_EQ(0xFF, reference()->secureDevice(1)->snapshot().slf);

    ASSERT_TRUE(model->setData(cell(2, 6, 0), QVariantList{1, 2}));  // key of device A
    EXPECT_EQ((Bytes{1, 2}), reference()->secureDevice(0)->snapshot().key);
    EXPECT_EQ(counting(16, 0x60), working()->secureDevice(0)->snapshot().key);

    EXPECT_FALSE(model->setData(cell(0, 8, 0), 3)) << "no secure device has the free slot's id";
}

TEST_F(LinkModelTest, linkOfAnotherLengthOrMissingSecureDeviceShowsAsModified)
{
    // Three bytes against the four of the reference link: the comparison must cover the length
    // too, not just the shared bytes.
    working()->channel(0)->setLink(1, {1, 2, 3});
    // The reference channel keeps two slots, so even its first link, whose bytes were not touched,
    // shows as modified.
    working()->channel(5)->resizeLinks(3);
    EXPECT_TRUE(red(cell(0, 7)));
    EXPECT_TRUE(bold(cell(0, 7)));
    EXPECT_FALSE(red(cell(0, 6)));
    EXPECT_TRUE(red(cell(5, 6))) << "slot counts differ";

    working()->setSecureDevices({});
    EXPECT_TRUE(red(cell(0, 6, 0))) << "the working model lacks the device";
}

TEST_F(LinkModelTest, telegramHighlightsTheRowsThatLinkTheId)
{
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    model->onTelegramReceived(report(0, LINK_B));
    // The id is read with the first byte highest: 01 82 3A 11 becomes 0x01823A11.
    EXPECT_EQ(static_cast<int32_t>(0x01823A11), model->highlightedId());
    ASSERT_EQ(1, changed.count());
    // One signal spans the whole table, first cell to last column of the last row, but names only
    // the background role so that views need not fetch the texts again.
    EXPECT_EQ((QVector<int>{Qt::BackgroundRole}), changed[0][2].value<QVector<int>>());
    EXPECT_EQ(cell(0, 0), changed[0][0].toModelIndex());
    EXPECT_EQ(cell(5, 10), changed[0][1].toModelIndex());

    EXPECT_EQ(PALE_YELLOW, background(cell(0, 0)));
    EXPECT_EQ(PALE_YELLOW, background(cell(0, 9)));
    EXPECT_FALSE(background(cell(0, 10)).isValid()) << "the filler column";
    EXPECT_FALSE(background(cell(1, 0)).isValid()) << "another channel";
    EXPECT_FALSE(background(cell(0, 3, 0)).isValid()) << "security rows";

    // A new id replaces the highlight of the one before, so row 0 loses its yellow as row 5 gains
    // it.
    model->onTelegramReceived(report(1, {0x0A, 0x0B, 0x0C, 0x0D}));
    EXPECT_EQ(PALE_YELLOW, background(cell(5, 6)));
    EXPECT_EQ(GREY, background(cell(5, 8))) << "grey cells stay grey";
    EXPECT_FALSE(background(cell(0, 0)).isValid());
}

// Each report misses one condition: a type other than 0 or 1, no type, three id bytes, no id, and
// an id held as text instead of bytes. None may signal or change the highlight.
TEST_F(LinkModelTest, reportsThatDoNotQualifyAreIgnored)
{
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    model->onTelegramReceived(report(2, LINK_A));
    lumora::utility::PropertyCollection untyped;
    untyped.setProperty("raw.Id", LINK_A);
    model->onTelegramReceived(untyped);
    model->onTelegramReceived(report(0, {1, 2, 3}));
    lumora::utility::PropertyCollection noId;
    noId.setProperty("raw.TelegramType", 0);
    model->onTelegramReceived(noId);
    lumora::utility::PropertyCollection textId;
    textId.setProperty("raw.TelegramType", 1);
    textId.setProperty("raw.Id", std::string("01 82 3A 10"));
    model->onTelegramReceived(textId);
    EXPECT_EQ(0, changed.count());
    EXPECT_EQ(-1, model->highlightedId());
}

TEST_F(LinkModelTest, highlightEndsWhenNoTelegramFollowsAndRepeatsDoNotRepaint)
{
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    model->onTelegramReceived(report(0, LINK_A));
    model->onTelegramReceived(report(0, LINK_A));
    EXPECT_EQ(1, changed.count()) << "the same id again causes no repaint";
    // Spins the event loop, without which the highlight could not time out, and stops as soon as
    // the id is back to -1.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->highlightedId() == -1; }, 5000));
    EXPECT_EQ(2, changed.count()) << "the end of the highlight repaints once";
    EXPECT_FALSE(background(cell(0, 0)).isValid());

    model->onTelegramReceived(report(0, {0x99, 0x99, 0x99, 0x99}));
    EXPECT_EQ(3, changed.count()) << "an id that no link holds still repaints when it changed";
    // FF FF FF FF read as a signed 32-bit number is -1, the same value that stands for "no
    // highlight", so free slots cannot light up.
    model->onTelegramReceived(report(0, FREE));
    EXPECT_EQ(-1, model->highlightedId()) << "FF FF FF FF is no highlight";
    EXPECT_FALSE(background(cell(0, 8)).isValid()) << "free slots are never highlighted";
}

// A session step rewrites the gateway models on a pool thread; the table
// must neither read them meanwhile nor keep rows of the old layout after.
TEST_F(LinkModelTest, sessionStepFreezesTheTableAndRebuildsItAtTheEnd)
{
    const QString before = text(1, 6);
    model->beginSessionStep();
    EXPECT_TRUE(model->isInSessionStep());
    // Written straight into the device model, as a step does it, so the table's own edit path
    // cannot be what holds the old text.
    reference()->channel(1)->setLink(0, {0xAA, 0xBB, 0xCC, 0xDD});
    EXPECT_EQ(before, text(1, 6)) << "the table shows what it showed when the step began";
    EXPECT_FALSE(bold(cell(1, 6)));
    EXPECT_FALSE(model->flags(cell(1, 6)).testFlag(Qt::ItemIsEditable));
    // Only editing is taken away; the cell stays enabled and does not turn grey.
    EXPECT_TRUE(model->flags(cell(1, 6)).testFlag(Qt::ItemIsEnabled));
    EXPECT_FALSE(model->data(cell(1, 6), Qt::EditRole).isValid());
    EXPECT_FALSE(model->setData(cell(1, 6), QVariantList{1, 2, 3, 4})) << "no edits during a step";
    EXPECT_EQ(GREY, background(cell(2, 6)));
    model->onTelegramReceived(report(0, LINK_A));
    EXPECT_EQ(PALE_YELLOW, background(cell(0, 0))) << "the highlight works on the snapshot";

    session->setModel(makeModel({tableChannels()[1]}), 1);
    model->rebuildTree();
    EXPECT_EQ(6, model->rowCount()) << "the rebuild waits for the end of the step";
    // Steps are counted: this makes two, the next line leaves one, and the rebuild requested above
    // runs only when the count reaches zero.
    model->beginSessionStep();
    model->endSessionStep();
    EXPECT_TRUE(model->isInSessionStep()) << "steps nest";
    EXPECT_EQ(6, model->rowCount());

    model->endSessionStep();
    EXPECT_FALSE(model->isInSessionStep());
    ASSERT_EQ(1, model->rowCount());
    // The single row now shows the new model's channel; the AA BB CC DD link went with the model
    // that was replaced.
    EXPECT_EQ("05 06 07 08", text(0, 6).toStdString());
    EXPECT_TRUE(model->flags(cell(0, 6)).testFlag(Qt::ItemIsEditable));
    model->endSessionStep();  // an unmatched end does nothing
    EXPECT_EQ(1, model->rowCount());
}

TEST_F(LinkModelTest, tableReadsNothingWhileAStepRewritesTheModels)
{
    model->beginSessionStep();
    // Neither session model, so the worker only reads it while it rewrites the other two.
    const auto source = makeModel(tableChannels(), 0x0803, tableSecureDevices());
    source->channel(0)->title = "Rewritten";
    std::atomic<bool> done{false};
    std::thread step([&] {
        for (int i = 0; i < 200; ++i)
        {
            working()->assign(source);
            reference()->assign(source);
            // Switches between three and six channels so that rows the table still shows lose
            // their channel underneath it. The last round (i = 199) leaves three, hence the resize
            // after the loop.
            reference()->resizeChannels(i % 2 ? 3 : 6);
        }
        reference()->resizeChannels(6);
        done = true;
    });
    int reads = 0;
    // The second condition forces at least one full pass even if the worker finishes before this
    // line is reached.
    while (!done || reads == 0)
    {
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                for (int role : {Qt::DisplayRole, Qt::FontRole, Qt::BackgroundRole, Qt::DecorationRole})
                    model->data(cell(r, c), role);
        model->flags(cell(0, 6));
        ++reads;
    }
    // Must come before endSessionStep(), which reads the device models again for the rebuild.
    step.join();
    // The models already hold "Rewritten"; the old title shows that reads still come from the
    // snapshot until the step ends.
    EXPECT_EQ("Hall", text(0, 5).toStdString());
    model->endSessionStep();
    EXPECT_EQ("Rewritten", text(0, 5).toStdString());
}

} // namespace
