/*
 * Checks how two channel lists are compared and how their differences are shown, chosen and
 * copied. Small spec builders make pairs of channels, which go first through the plain comparison
 * functions, then row by row through the table model, and last through the dialog with real
 * clicks. In these sessions model 0 holds the device's channels and model 1 the local reference,
 * and an applied action copies from 0 to 1. The last fixture runs the dialog against the simulated
 * gateway, where abort also changes the reference's channel count.
 */
#include "link/ConflictEditor.h"
#include "link/ConflictEditorDialog.h"
#include "link/ConflictModel.h"

#include "support/LinkFixture.h"
#include "support/RemoteSessionBench.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QIcon>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace solvane::test;

// Without an argument this is a four-slot sensor whose first slot is linked. Passing a shorter
// list changes the slot count, which is itself a configuration difference.
ChannelSpec sensor(std::vector<Bytes> links = {LINK_A, FREE, FREE, FREE})
{
    return {Channel::MODE_SENSOR, 0xA5, 0x02, 0x05, 0x00, "Temp", 2, std::move(links), {}, {}};
}

// Gives each channel it secures the same four-byte RLC, so two secured specs differ by their key
// alone until withRlc is applied. withRlc has to wrap secure, not the reverse, because secure
// overwrites spec.rlc.
ChannelSpec secure(ChannelSpec spec, Bytes key)
{
    spec.flags |= Channel::FLAG_SECURE;
    spec.rlc = counting(4, 0x10);
    spec.key = std::move(key);
    return spec;
}

// The flags decide whether the slot values count: with 0x01 a differing link is a conflict, with
// 0x00 the same difference is ignored.
ChannelSpec actuator(uint8_t flags)
{
    return {Channel::MODE_ACTUATOR, 0xD2, 0x01, 0x12, flags, "Light", 1, {FREE, FREE}, {}, {}};
}

struct ConflictCase
{
    std::string name;
    ChannelSpec local;
    ChannelSpec remote;
    // Expected kind: 0 no conflict, 1 configuration, 2 links, 3 security. One number is returned
    // even if several things differ, so the order of the checks matters: a differing link together
    // with a differing key gives 2.
    int conflict;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ConflictCase; without it a failing parameter would be printed as raw bytes.
void PrintTo(const ConflictCase& c, std::ostream* os) { *os << c.name; }

class ChannelConflictTest : public ::testing::TestWithParam<ConflictCase>
{
};

TEST_P(ChannelConflictTest, conflictKind)
{
    const ConflictCase& c = GetParam();
    EXPECT_EQ(c.conflict, channelConflict(makeChannel(c.local), makeChannel(c.remote)));
}

// Like the helpers after it, this takes the spec by value and returns the changed copy, so calls
// can be nested and the argument of the caller stays as it was.
ChannelSpec withType(ChannelSpec spec, uint8_t type)
{
    spec.type = type;
    return spec;
}
ChannelSpec withMode(ChannelSpec spec, uint8_t mode)
{
    spec.mode = mode;
    return spec;
}
ChannelSpec withTitle(ChannelSpec spec, std::string title)
{
    spec.title = std::move(title);
    return spec;
}
ChannelSpec withRlc(ChannelSpec spec, Bytes rlc)
{
    spec.rlc = std::move(rlc);
    return spec;
}

// Near misses stand beside the real conflicts. A different TYPE alone gives 0, while mode, title
// and slot count give 1. For security the mode decides: two keys on a secure actuator give 3, the
// same two keys on a secure sensor give 0. An RLC of three bytes against one of four is a
// difference too, with equal keys. The lambdas change one slot of a fresh spec in place.
const ConflictCase CONFLICT_CASES[] = {
    {"Equal", sensor(), sensor(), 0},
    {"OnlyTypeDiffers", sensor(), withType(sensor(), 0x07), 0},
    {"ModeDiffers", sensor(), withMode(sensor(), Channel::MODE_CONTROL), 1},
    {"TitleDiffers", sensor(), withTitle(sensor(), "Hall"), 1},
    {"SlotCountDiffers", sensor({LINK_A, FREE}), sensor(), 1},
    {"SensorLinkDiffers", sensor({LINK_B, FREE, FREE, FREE}), sensor(), 2},
    {"ActuatorWithLinksLinkDiffers", [] { auto a = actuator(0x01); a.links[0] = LINK_A; return a; }(), actuator(0x01), 2},
    {"ActuatorWithoutLinksSlotValuesIgnored", [] { auto a = actuator(0x00); a.links[0] = LINK_A; return a; }(),
        actuator(0x00), 0},
    {"SecureActuatorKeyDiffers", secure(actuator(0x00), counting(16, 1)), secure(actuator(0x00), counting(16, 2)), 3},
    {"SecureActuatorRlcOfOtherLength", secure(actuator(0x00), counting(16, 1)),
        withRlc(secure(actuator(0x00), counting(16, 1)), counting(3, 0x10)), 3},
    {"SecureSensorSecurityIgnored", secure(sensor(), counting(16, 1)), secure(sensor(), counting(16, 2)), 0},
    {"LinksBeforeSecurity", [] { auto a = secure(actuator(0x01), counting(16, 1)); a.links[1] = LINK_B; return a; }(),
        secure(actuator(0x01), counting(16, 2)), 2},
};

// The case name becomes part of the test name, so it must be unique in the table and made of
// letters and digits, without spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Channels, ChannelConflictTest, ::testing::ValuesIn(CONFLICT_CASES),
    [](const ::testing::TestParamInfo<ConflictCase>& info) { return info.param.name; });

// A missing channel on either side counts as a configuration difference, even when both are
// missing. The link and security checks answer false for it, so it is reported as kind 1 and not
// as 2 or 3.
TEST(ConflictEditorTest, missingChannelsAreConfigurationConflicts)
{
    EXPECT_EQ(1, channelConflict(nullptr, makeChannel(sensor())));
    EXPECT_EQ(1, channelConflict(makeChannel(sensor()), nullptr));
    EXPECT_TRUE(configurationDiffers(nullptr, nullptr));
    EXPECT_FALSE(linksDiffer(nullptr, makeChannel(sensor())));
    EXPECT_FALSE(securityDiffers(makeChannel(secure(sensor(), {})), nullptr));
}

// A model without channels counts as unread, as does one just resized, whose new channels start
// unread. A single read channel is enough for false, and MODE_UNUSED is a read state, not an
// unread one.
TEST(ConflictEditorTest, allChannelsUnread)
{
    EXPECT_TRUE(allChannelsUnread(std::make_shared<DeviceModel>()));
    auto model = std::make_shared<DeviceModel>();
    model->resizeChannels(3);
    EXPECT_TRUE(allChannelsUnread(model));
    EXPECT_FALSE(allChannelsUnread(makeModel({withMode(sensor(), Channel::MODE_UNREAD), actuator(0)})));
    EXPECT_FALSE(allChannelsUnread(makeModel({withMode(sensor(), Channel::MODE_UNUSED)})));
}

// The first argument is the reference, the second the working channels, and the working list sets
// the length of the walk. With 8 reference and 12 working channels, numbers 9 to 12 have no
// partner and conflict; the other way round the four surplus reference channels are never looked
// at.
TEST(ConflictEditorTest, hasConflictsWalksTheWorkingChannels)
{
    const std::vector<ChannelSpec> eight(8, sensor());
    const std::vector<ChannelSpec> twelve(12, sensor());
    EXPECT_FALSE(hasConflicts(makeModel(eight), makeModel(eight)->channels()));
    EXPECT_TRUE(hasConflicts(makeModel(eight), makeModel(twelve)->channels())) << "missing reference channels";
    EXPECT_FALSE(hasConflicts(makeModel(twelve), makeModel(eight)->channels())) << "surplus reference channels";
    EXPECT_FALSE(hasConflicts(makeModel({secure(sensor(), counting(16, 1))}),
        makeModel({secure(sensor(), counting(16, 2))})->channels()))
        << "security differences of sensors open no editor";
    EXPECT_TRUE(hasConflicts(makeModel({sensor(), secure(actuator(0), counting(16, 1))}),
        makeModel({sensor(), secure(actuator(0), counting(16, 2))})->channels()));
}

TEST(ConflictEditorTest, actionTexts)
{
    EXPECT_EQ("None", conflictActionText(None).toStdString());
    EXPECT_EQ("Use from local", conflictActionText(UseFromLocal).toStdString());
    EXPECT_EQ("Use from device", conflictActionText(UseFromDevice).toStdString());
    // 7 stands for a value outside the three actions; it gets a text of its own.
    EXPECT_EQ("Unknown", conflictActionText(7).toStdString());
}

// One row per situation of the editor: reference (local) against working (remote).
const std::vector<ChannelSpec> LOCAL = {
    sensor(),                                     // 1 configuration differs (mode)
    sensor({LINK_B, FREE, FREE, FREE}),           // 2 a link differs
    secure(actuator(0x00), counting(16, 1)),      // 3 secure actuator, key differs
    secure(sensor(), counting(16, 1)),            // 4 secure sensor, links equal, RLC differs
    sensor(),                                     // 5 equal
    actuator(0x00),                               // 6 equal, neither links nor secure
    withType(sensor(), 0x09),                     // 7 only TYPE differs
};
// Paired with LOCAL by index, so both lists must keep the same length and order. Row 4, for
// example, has the same key on both sides and differs in the RLC alone, which starts at 0x10
// locally and at 0x90 here.
const std::vector<ChannelSpec> REMOTE = {
    withMode(sensor(), Channel::MODE_CONTROL),
    sensor(),
    secure(actuator(0x00), counting(16, 2)),
    withRlc(secure(sensor(), counting(16, 1)), counting(4, 0x90)),
    sensor(),
    actuator(0x00),
    sensor(),
};

struct RowCase
{
    std::string name;
    // Zero-based index into LOCAL and REMOTE; the first column shows it plus one.
    int row;
    // Text of the IDs column: "Modified", "OK", or "-" where the IDs are not compared.
    std::string ids;
    std::string action;
    std::string icon;
    bool editable;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class ConflictModelRowTest : public ::testing::TestWithParam<RowCase>
{
protected:
    // The working model comes first and the reference second; swapping them would exchange the
    // local and remote columns. Each test gets a session of its own.
    std::shared_ptr<RemoteControl> session = makeSession(makeModel(REMOTE), makeModel(LOCAL));
};

// QIcon has no comparison operator, so both icons are rendered at 16 pixels and the images
// compared. An empty path expects no decoration at all.
bool sameIcon(const QVariant& decoration, const std::string& path)
{
    if (path.empty())
        return !decoration.isValid();
    return decoration.value<QIcon>().pixmap(16).toImage() == QIcon(QString::fromStdString(path)).pixmap(16).toImage();
}

TEST_P(ConflictModelRowTest, row)
{
    const RowCase& c = GetParam();
    ConflictModel model(session);
    // Watches the model while it is queried and aborts the test run if the model breaks the rules
    // of the Qt item model interface.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(7, model.rowCount());
    EXPECT_EQ(c.row + 1, model.data(model.index(c.row, 0)).toInt());
    EXPECT_EQ(c.ids, model.data(model.index(c.row, 3)).toString().toStdString());
    EXPECT_EQ(c.action, model.data(model.index(c.row, 4)).toString().toStdString());
    // The edit role carries UseFromDevice for each row, even for equal rows whose displayed action
    // text is empty.
    EXPECT_EQ(UseFromDevice, model.data(model.index(c.row, 4), Qt::EditRole).toInt());
    EXPECT_TRUE(sameIcon(model.data(model.index(c.row, 4), Qt::DecorationRole), c.icon));
    EXPECT_EQ(c.editable, model.flags(model.index(c.row, 4)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.flags(model.index(c.row, 2)).testFlag(Qt::ItemIsEditable));
}

// A row can be edited when its conflict kind is 2 or 3. Row 3 is the exception to what the eye
// expects: its RLC differs, so it shows "Modified" and an action, but channelConflict gives 0 for
// a secure sensor and the choice stays locked. Row 0 is locked because a different configuration
// leaves no choice, and its IDs show "-".
const RowCase ROW_CASES[] = {
    {"ConfigurationDiffers", 0, "-", "Use from device", ":/images/error.png", false},
    {"LinkDiffers", 1, "Modified", "Use from device", ":/images/bullet_edit.png", true},
    {"SecureActuatorKeyDiffers", 2, "Modified", "Use from device", ":/images/bullet_edit.png", true},
    {"SecureSensorRlcDiffersNotEditable", 3, "Modified", "Use from device", ":/images/bullet_edit.png", false},
    {"Equal", 4, "OK", "", ":/images/bullet_valid.png", false},
    {"EqualWithoutLinksOrSecurity", 5, "-", "", ":/images/bullet_valid.png", false},
    {"OnlyTypeDiffers", 6, "OK", "", ":/images/bullet_valid.png", false},
};

INSTANTIATE_TEST_SUITE_P(Rows, ConflictModelRowTest, ::testing::ValuesIn(ROW_CASES),
    [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.name; });

// Also fixes the edges of the model: column 5 and the vertical header have no text, and a cell has
// no child rows, as a flat table requires.
TEST(ConflictModelTest, headersDescriptionsAndAlignment)
{
    auto session = makeSession(makeModel(REMOTE), makeModel(LOCAL));
    ConflictModel model(session);
    const char* headers[] = {"Ch", "Local Configuration", "Remote Configuration", "IDs", "Action"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(headers[c], model.headerData(c, Qt::Horizontal).toString().toStdString());
    EXPECT_FALSE(model.headerData(5, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_EQ("Sensor [Temp] [A5-02-05]", model.data(model.index(0, 1)).toString().toStdString());
    EXPECT_EQ("Control [Temp]", model.data(model.index(0, 2)).toString().toStdString());
    EXPECT_EQ(int(Qt::AlignHCenter | Qt::AlignVCenter), model.data(model.index(0, 3), Qt::TextAlignmentRole).toInt());
    EXPECT_EQ(0, model.rowCount(model.index(0, 0)));
}

TEST(ConflictModelTest, shorterReferenceShowsUnreadLocalChannels)
{
    const std::vector<ChannelSpec> eight(8, sensor());
    const std::vector<ChannelSpec> twelve(12, sensor());
    auto session = makeSession(makeModel(twelve), makeModel(eight));
    ASSERT_TRUE(hasConflicts(session->model(1), session->channels()));
    // Grows the reference from 8 to 12 channels. The four added ones are unread, so their rows
    // show "Unknown" with the error icon until the actions are applied.
    session->copyDeviceConfigurationToReference();
    ASSERT_EQ(12u, session->model(1)->channelCount());
    ConflictModel model(session);
    EXPECT_EQ(12, model.rowCount());
    for (int r = 8; r < 12; ++r)
    {
        EXPECT_EQ("Unknown", model.data(model.index(r, 1)).toString().toStdString());
        EXPECT_EQ("-", model.data(model.index(r, 3)).toString().toStdString());
        EXPECT_TRUE(sameIcon(model.data(model.index(r, 4), Qt::DecorationRole), ":/images/error.png"));
    }
    EXPECT_EQ("OK", model.data(model.index(7, 3)).toString().toStdString());
    // The actions were never touched and still say UseFromDevice, so channels 9 to 12 are filled
    // from the device.
    applyConflictActions(model.actions(), session);
    for (std::size_t i = 8; i < 12; ++i)
        EXPECT_TRUE(session->model(1)->channel(i)->isSensor()) << "channel " << i + 1 << " copied from the device";
}

// Four actions meet seven rows. Row 0 is copied, so its mode becomes MODE_CONTROL; UseFromLocal,
// None and the unknown value 7 leave rows 1 to 3 alone, and the list may be shorter than the
// channel count.
TEST(ConflictModelTest, applyConflictActionsCopiesOnlyUseFromDevice)
{
    auto session = makeSession(makeModel(REMOTE), makeModel(LOCAL));
    applyConflictActions({UseFromDevice, UseFromLocal, None, 7}, session);
    EXPECT_EQ(Channel::MODE_CONTROL, session->model(1)->channel(0)->mode);
    EXPECT_EQ(LINK_B, session->model(1)->channel(1)->link(0)) << "kept local";
    EXPECT_EQ(counting(16, 1), session->model(1)->channel(2)->security().key);
    EXPECT_EQ(counting(4, 0x10), session->model(1)->channel(3)->security().rlc) << "rows without an action keep theirs";
}

class ConflictEditorDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialog = std::make_unique<ConflictEditorDialog>(session);
        view = dialog->findChild<QTableView*>("tableView");
        ASSERT_NE(nullptr, view);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // Clicks the action cell as a user would and returns the combo box this opened, or null if the
    // cell can't be edited. The box belongs to the view. Hidden boxes are skipped, since an editor
    // that was closed can linger as a child of the viewport until Qt deletes it.
    QComboBox* openActionEditor(int row)
    {
        const QModelIndex index = view->model()->index(row, ConflictModel::ACTION_COLUMN);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        for (QComboBox* box : view->viewport()->findChildren<QComboBox*>())
            if (box->isVisible())
                return box;
        return nullptr;
    }

    // Declared before the dialog, so that it is destroyed after the dialog that uses it.
    std::shared_ptr<RemoteControl> session = makeSession(makeModel(REMOTE), makeModel(LOCAL));
    std::unique_ptr<ConflictEditorDialog> dialog;
    QTableView* view = nullptr;
};

TEST_F(ConflictEditorDialogTest, formTexts)
{
    EXPECT_EQ("Conflict Editor Dialog", dialog->windowTitle().toStdString());
    EXPECT_EQ("OK", dialog->findChild<QPushButton*>("buttonClose")->text().toStdString());
    EXPECT_EQ("Abort", dialog->findChild<QPushButton*>("buttonAbort")->text().toStdString());
    // These triggers include the change of the current cell, which is why a single click opens an
    // editor.
    EXPECT_EQ(QAbstractItemView::AllEditTriggers, view->editTriggers());
    EXPECT_EQ((std::vector<int>(7, UseFromDevice)), dialog->actions());
}

TEST_F(ConflictEditorDialogTest, singleClickOpensTheChoicesDroppedDownAndTheChoiceIsApplied)
{
    QComboBox* box = openActionEditor(1);
    ASSERT_NE(nullptr, box);
    ASSERT_EQ(2, box->count());
    EXPECT_EQ("Use from local", box->itemText(0).toStdString());
    EXPECT_EQ("Use from device", box->itemText(1).toStdString());
    EXPECT_EQ(1, box->currentIndex()) << "the row's action";
    EXPECT_TRUE(box->view()->isVisible()) << "the list is dropped down at once";
    box->hidePopup();
    box->setCurrentIndex(0);
    // The target cell is in a column that can't be edited, so the old editor commits and closes
    // and no new one opens. The check of row 0 below relies on that: a box still visible would be
    // returned by openActionEditor.
    view->setCurrentIndex(view->model()->index(4, 1));  // moving on hands the choice over
    EXPECT_EQ(UseFromLocal, dialog->actions()[1]);
    EXPECT_EQ("Use from local", view->model()->index(1, 4).data().toString().toStdString());

    EXPECT_EQ(nullptr, openActionEditor(0)) << "a configuration difference can't be edited";

    QTest::mouseClick(dialog->findChild<QPushButton*>("buttonClose"), Qt::LeftButton);
    EXPECT_EQ(QDialog::Accepted, dialog->result());
    applyConflictActions(dialog->actions(), session);
    EXPECT_EQ(LINK_B, session->model(1)->channel(1)->link(0)) << "local kept";
    EXPECT_EQ(FREE.size(), session->model(0)->channel(1)->link(1).size());
    EXPECT_EQ(LINK_A, session->model(0)->channel(1)->link(0)) << "device unchanged";
    EXPECT_EQ(Channel::MODE_CONTROL, session->model(1)->channel(0)->mode) << "configuration taken from the device";
}

// The session built from the two lists is not in remote mode. The reference is cut to 3 channels
// against 7 in the working model, and abort leaves it at 3.
TEST_F(ConflictEditorDialogTest, abortOutsideRemoteModeKeepsTheReferenceModel)
{
    session->model(1)->resizeChannels(3);
    QTest::mouseClick(dialog->findChild<QPushButton*>("buttonAbort"), Qt::LeftButton);
    EXPECT_EQ(QDialog::Rejected, dialog->result());
    EXPECT_EQ(3u, session->model(1)->channelCount());
}

TEST_F(ConflictEditorDialogTest, screenshot)
{
    // Clears the current cell so that the picture shows none marked.
    view->setCurrentIndex(QModelIndex());
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->grab().save(screenshotPath("conflict-editor.png")));
}

// Against the simulated gateway: a session in remote mode whose local file
// has fewer channels than the gateway.
class ConflictEditorSessionTest : public ::testing::Test
{
protected:
    // Makes two kinds of conflict at once: the reference is shorter than the gateway's four
    // channels, and its first link is replaced by LINK_B. That link also serves as a marker later,
    // showing whether an action was applied.
    void SetUp() override
    {
        bench.startAndRead();
        ASSERT_TRUE(bench.remote().isRemoteMode());
        bench.session()->model(1)->resizeChannels(2);
        bench.session()->model(1)->channel(0)->setLink(0, LINK_B);
    }

    RemoteSessionBench bench;
};

TEST_F(ConflictEditorSessionTest, abortInRemoteModeGivesTheReferenceTheDevicesChannelCount)
{
    const auto session = bench.session();
    ASSERT_TRUE(hasConflicts(session->model(1), session->channels()));
    ConflictEditorDialog dialog(session);
    // exec() blocks in its own event loop, so the click must be queued before it; the timer fires
    // as soon as that loop runs.
    QTimer::singleShot(0, dialog.findChild<QPushButton*>("buttonAbort"), &QPushButton::click);
    EXPECT_EQ(QDialog::Rejected, dialog.exec());
    ASSERT_EQ(4u, session->model(1)->channelCount());
    EXPECT_TRUE(session->model(1)->channel(3)->isUnread()) << "added channels are unread";
    EXPECT_EQ(LINK_B, session->model(1)->channel(0)->link(0)) << "no action applied";
}

// Closing the window ends in the same rejection as the abort button, so the reference again grows
// from 2 to 4 channels.
TEST_F(ConflictEditorSessionTest, closingTheWindowInRemoteModeDoesTheSame)
{
    const auto session = bench.session();
    ConflictEditorDialog dialog(session);
    QTimer::singleShot(0, &dialog, &QDialog::close);
    EXPECT_EQ(QDialog::Rejected, dialog.exec());
    EXPECT_EQ(4u, session->model(1)->channelCount());
}

TEST_F(ConflictEditorSessionTest, acceptingCopiesTheDeviceChannels)
{
    const auto session = bench.session();
    // Brings the reference to the gateway's channel count before the dialog is built, so that its
    // action list has an entry for each of the four channels.
    session->copyDeviceConfigurationToReference();
    ConflictEditorDialog dialog(session);
    QTimer::singleShot(0, dialog.findChild<QPushButton*>("buttonClose"), &QPushButton::click);
    ASSERT_EQ(QDialog::Accepted, dialog.exec());
    // With the default actions untouched, all four channels are copied, LINK_B is overwritten, and
    // the session no longer counts as modified.
    applyConflictActions(dialog.actions(), session);
    EXPECT_FALSE(session->isModified()) << "every channel taken from the gateway";
    EXPECT_FALSE(hasConflicts(session->model(1), session->channels()));
}

} // namespace
