#include "lumora/access/connection/AccessPortSettingsDialog.h"

#include "support/ClippedText.h"
#include "support/ModalDriver.h"
#include "support/WindowClicks.h"

#include "access/core/PortKeys.h"
#include "access/ip/tunneling/TunnelingPort.h"
#include "connector/SdkKeys.h"
#include "support/TestKnxPort.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace mek {
namespace {

namespace keys = lumora::keys;
using Bytes = std::vector<unsigned char>;

/// What the user presses in the opened editor before the address.
enum class FirstKey
{
    SelectAll, ///< Ctrl+A
    Home,
    None ///< types over what the editor opened with
};

class AccessPortSettingsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { port = std::make_shared<lumora::test::TestKnxPort>(); }

    QStringList rowNames(AccessPortSettingsDialog& dialog)
    {
        QStringList names;
        for (const auto& row : dialog.portSettings()->propertyModel()->properties())
            names << row->name();
        return names;
    }

    Property::Ptr row(AccessPortSettingsDialog& dialog, const QString& name)
    {
        for (const auto& row : dialog.portSettings()->propertyModel()->properties())
            if (row->name() == name)
                return row;
        return Property::Ptr();
    }

    // Shows the dialog as the active window and opens the individual
    // address's editor with the user's clicks, one right after the other,
    // through the window system: the presses after the one that opens the
    // editor land in the editor, as they do on the screen.
    QLineEdit* openAddressEditor(AccessPortSettingsDialog& dialog, int clicks)
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        PropertyEditor* table = dialog.portSettings();
        const int addressRow = rowNames(dialog).indexOf("Individual Address");
        EXPECT_NE(addressRow, -1);
        const QModelIndex cell = table->propertyModel()->index(addressRow, 1);
        table->scrollTo(cell);
        test::clickThroughWindow(*table->viewport(), table->visualRect(cell).center(), clicks);
        if (!QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }, 2000))
            return nullptr;
        return qobject_cast<QLineEdit*>(QApplication::focusWidget());
    }

    // Opens the individual address's editor with a click and a double click
    // and types into it (the first key, then the keys and Return); returns
    // once the editor has closed, as the table commits what was typed only
    // after the Return key has returned.
    void typeAddress(AccessPortSettingsDialog& dialog, FirstKey first, const QString& keys, int clicks = 3)
    {
        QLineEdit* editor = openAddressEditor(dialog, clicks);
        ASSERT_NE(nullptr, editor) << "the address opens no line editor";
        if (first == FirstKey::SelectAll)
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        else if (first == FirstKey::Home)
            QTest::keyClick(editor, Qt::Key_Home);
        QTest::keyClicks(editor, keys);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) == nullptr; }, 2000))
            << "the editor stayed open after Return";
    }

    std::shared_ptr<lumora::test::TestKnxPort> port;
};

TEST_F(AccessPortSettingsDialogTest, plainSettingsOfAnOpenPort)
{
    port->open();
    AccessPortSettingsDialog dialog(false);
    dialog.setPort(port);
    EXPECT_EQ(rowNames(dialog),
        (QStringList{"Mask Version", "Serial Number", "Media Types", "Individual Address", "Manufacturer"}));
    EXPECT_EQ(row(dialog, "Mask Version")->displayText(), "0x07B0 = Twisted Pair System B");
    EXPECT_TRUE(row(dialog, "Serial Number")->isReadOnly());
    EXPECT_TRUE(row(dialog, "Manufacturer")->isReadOnly());
    EXPECT_FALSE(row(dialog, "Individual Address")->isReadOnly());
    EXPECT_EQ(dialog.windowTitle(), "Interface Settings");
    dialog.show();
    test::saveScreenshot(&dialog, "AccessPortSettingsDialog");
    port->close();
}

TEST_F(AccessPortSettingsDialogTest, advancedRowsOfferOnlySupportedLayersAndNoRfRowsOffRf)
{
    port->open();
    port->setProperty(keys::KNX_SUPPORTED_LAYERS, 3u);
    AccessPortSettingsDialog dialog(true);
    dialog.setPort(port);
    EXPECT_EQ(rowNames(dialog).mid(0, 3), (QStringList{"Route Transport Packets", "Layer", "Protocol"}));
    const auto layer = row(dialog, "Layer");
    ASSERT_EQ(layer->choices().size(), 2);
    EXPECT_EQ(layer->choices().at(1).first, "Busmon");
    EXPECT_FALSE(row(dialog, "Domain Address RF"));
    port->close();
}

TEST_F(AccessPortSettingsDialogTest, rfInterfaceShowsDomainAddressRows)
{
    port->open();
    port->setProperty(keys::KNX_MEDIA_TYPES, static_cast<unsigned short>(0x12));
    port->setProperty(keys::KNX_RF_DOMAIN_ADDRESS, Bytes{0x00, 0xFA, 0x12, 0x34, 0x56, 0x78});
    AccessPortSettingsDialog dialog(true);
    dialog.setPort(port);
    ASSERT_TRUE(row(dialog, "Domain Address RF"));
    EXPECT_EQ(row(dialog, "Domain Address RF")->displayText(), "00 FA 12 34 56 78 ");
    EXPECT_TRUE(row(dialog, "Filter RF Domain Address"));
    port->close();
}

TEST_F(AccessPortSettingsDialogTest, closedPortShowsOnlyWhatItHolds)
{
    port->setProperty(keys::KNX_SERIAL_NUMBER, Bytes{0, 1, 2, 3, 4, 5});
    AccessPortSettingsDialog dialog(false);
    dialog.setPort(port);
    const QStringList names = rowNames(dialog);
    EXPECT_FALSE(names.contains("Manufacturer"));
    EXPECT_TRUE(names.contains("Serial Number"));
    EXPECT_TRUE(names.contains("Individual Address"));
}

TEST_F(AccessPortSettingsDialogTest, routingPortRows)
{
    port->open();
    port->setProperty(keys::PORT_TYPE, keys::ROUTING_PORT_TYPE);
    AccessPortSettingsDialog plain(false);
    plain.setPort(port);
    EXPECT_FALSE(rowNames(plain).contains("Mask Version"));
    EXPECT_FALSE(row(plain, "Serial Number")->isReadOnly());
    EXPECT_TRUE(row(plain, "Manufacturer")->isReadOnly());
    AccessPortSettingsDialog advanced(true);
    advanced.setPort(port);
    EXPECT_FALSE(row(advanced, "Manufacturer")->isReadOnly());
    port->close();
}

TEST_F(AccessPortSettingsDialogTest, okWithoutChangesWritesNothing)
{
    port->open();
    AccessPortSettingsDialog dialog(true);
    dialog.setPort(port);
    const std::size_t sent = port->sentFrames().size();
    dialog.accept();
    EXPECT_EQ(port->sentFrames().size(), sent);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    port->close();
}

TEST_F(AccessPortSettingsDialogTest, changedAddressIsWrittenAndFailingLayerIsReported)
{
    port->open();
    port->setProperty(keys::KNX_SUPPORTED_LAYERS, 3u);
    AccessPortSettingsDialog dialog(true);
    dialog.setPort(port);
    row(dialog, "Layer")->setValue(4u, true);
    row(dialog, "Individual Address")->setValue(0x1205u, true);
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    dialog.accept();
    ASSERT_EQ(driver.seen().size(), 1);
    EXPECT_TRUE(driver.seen().first().startsWith("Exception|The layer could not write:\n")) << driver.seen().first().toStdString();
    EXPECT_EQ(port->getIndividualAddress(), 0x1205u);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    port->close();
}

// A wait cursor that someone else set (a running port scan's) outlives a
// write that the interface refuses: the dialog shows the error and touches no
// cursor, as it set none.
TEST_F(AccessPortSettingsDialogTest, aFailedWriteLeavesTheCursorThatSomeoneElseSet)
{
    port->open();
    AccessPortSettingsDialog dialog(false);
    dialog.setPort(port);
    typeAddress(dialog, FirstKey::SelectAll, "1.2.5");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return row(dialog, "Individual Address")->value().convert<unsigned int>() == 0x1205u; }, 5000))
        << "the typed address was not taken";
    port->failSends("interface gone");
    QApplication::setOverrideCursor(Qt::BusyCursor);
    test::ModalDriver driver;
    driver.thenPress(QMessageBox::Ok);
    QTest::mouseClick(dialog.findChild<QPushButton*>("buttonOK"), Qt::LeftButton);
    const bool otherCursorKept = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    port->failSends("");
    ASSERT_EQ(driver.seen().size(), 1) << "the failed write was not reported";
    EXPECT_TRUE(driver.seen().front().startsWith("Exception|The individual address could not write:\n"))
        << driver.seen().front().toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(otherCursorKept) << "the other cursor was taken away";
    port->close();
}

TEST_F(AccessPortSettingsDialogTest, routingSerialNumberIsPaddedToSixBytes)
{
    port->open();
    port->setProperty(keys::PORT_TYPE, keys::ROUTING_PORT_TYPE);
    AccessPortSettingsDialog dialog(false);
    dialog.setPort(port);
    row(dialog, "Serial Number")->setValue(Bytes{0x00, 0xC5, 0x01}, true);
    test::ModalDriver driver;
    dialog.accept();
    EXPECT_EQ(port->getPropertyOrDefault(keys::KNX_SERIAL_NUMBER, Bytes()).extract<Bytes>(),
        (Bytes{0x00, 0xC5, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(driver.answered(), 0);
    port->close();
}

/// A tunnelling port whose connection state the test sets: the rows read
/// its cached values and never reach a server.
class TunnelingPortWithState : public lumora::access::TunnelingPort
{
public:
    ~TunnelingPortWithState() override { connected = false; }
    bool connected = false;

protected:
    bool isOpenImpl() override { return connected; }
};

TEST_F(AccessPortSettingsDialogTest, secureTunnelingRowsAndSecretsWrittenEveryTime)
{
    auto tunnel = std::make_shared<TunnelingPortWithState>();
    tunnel->setProperty(keys::TUNNELING_SECURITY_IS_TUNNELING_SECURE, true);
    tunnel->setProperty(keys::TUNNELING_SECURITY_USER_ID, static_cast<unsigned char>(2));
    tunnel->setProperty(keys::KNX_IP_ADDITIONAL_INDIVIDUAL_ADDRESSES, std::vector<uint16_t>{0x1102, 0x1103});
    tunnel->setProperty(keys::TUNNELING_SECURITY_PASSWORD, std::string("pw"));
    AccessPortSettingsDialog closed(false);
    closed.setPort(tunnel);
    const auto user = row(closed, "Tunneling User");
    ASSERT_TRUE(user);
    ASSERT_EQ(user->choices().size(), 3);
    EXPECT_EQ(user->choices().at(0).first, "1 (management)");
    EXPECT_EQ(user->choices().at(2).first, "3 (IA=1.1.3)");
    EXPECT_EQ(user->displayText(), "2 (IA=1.1.2)");
    EXPECT_FALSE(user->isReadOnly());
    const auto password = row(closed, "Tunneling Password");
    ASSERT_TRUE(password);
    EXPECT_EQ(password->displayText(), QString(2, QChar(0x25CF)));
    EXPECT_TRUE(row(closed, "Authentication Code (optional)"));
    password->setValue(std::string("new"), true);
    user->setValue(3, true);
    closed.accept();
    EXPECT_EQ(tunnel->getPropertyString(keys::TUNNELING_SECURITY_PASSWORD), "new");
    EXPECT_EQ(tunnel->getUserId(), 3);
    tunnel->connected = true;
    AccessPortSettingsDialog open(false);
    open.setPort(tunnel);
    EXPECT_TRUE(row(open, "Tunneling User")->isReadOnly());
    EXPECT_TRUE(row(open, "Tunneling Password")->isReadOnly());
}

TEST_F(AccessPortSettingsDialogTest, anotherPortOfTheTunnelingTypeHasNoSecurityRows)
{
    port->setProperty(keys::PORT_TYPE, keys::TUNNELING_PORT_TYPE);
    port->setProperty(keys::TUNNELING_SECURITY_IS_TUNNELING_SECURE, true);
    AccessPortSettingsDialog dialog(false);
    dialog.setPort(port);
    EXPECT_FALSE(row(dialog, "Tunneling User"));
    EXPECT_FALSE(row(dialog, "Tunneling Password"));
}

// The interface's address typed into its row as a person does: the row's
// editor opens on a double click with the whole address selected; Ctrl+A,
// Home or nothing, the address, Enter, OK. A full stop ends the part it is
// typed in (its old digits after the cursor go) and selects the next part.
// A stray key is refused and leaves the part selected, so digits typed after
// it replace the part instead of joining the digits before it.
struct TypedAddressCase
{
    std::string name;
    unsigned shown; ///< the interface's address when the dialog opens
    FirstKey first;
    QString keys;
    unsigned written;
};

void PrintTo(const TypedAddressCase& c, std::ostream* os) { *os << c.name; }

class TypedInterfaceAddress : public AccessPortSettingsDialogTest,
                              public ::testing::WithParamInterface<TypedAddressCase>
{
};

TEST_P(TypedInterfaceAddress, isWrittenAsTyped)
{
    const TypedAddressCase& c = GetParam();
    port->open();
    port->setProperty(keys::KNX_INDIVIDUAL_ADDRESS, c.shown);
    AccessPortSettingsDialog dialog(false);
    dialog.setPort(port);
    test::ModalDriver driver; // a refused address shows its box on Return
    typeAddress(dialog, c.first, c.keys);
    if (HasFatalFailure())
        return;
    dialog.accept();
    EXPECT_EQ(QStringList{}, driver.seen());
    EXPECT_EQ(c.written, port->getIndividualAddress());
    port->close();
}

INSTANTIATE_TEST_SUITE_P(Keys, TypedInterfaceAddress,
    ::testing::Values(TypedAddressCase{"WholeAddressAfterSelectAll", 0x11FFu, FirstKey::SelectAll, "1.1.240", 0x11F0u},
        TypedAddressCase{"WholeAddressOverTheOldOne", 0x11FFu, FirstKey::Home, "1.1.240", 0x11F0u},
        TypedAddressCase{"ShortParts", 0x11FFu, FirstKey::SelectAll, "2.3.4", 0x2304u},
        TypedAddressCase{"CommaIsRefused", 0x11FFu, FirstKey::SelectAll, "1,1.1.5", 0x1105u},
        TypedAddressCase{"LetterIsRefused", 0x11FFu, FirstKey::SelectAll, "1.x1.5", 0x1105u},
        TypedAddressCase{"FullStopInTheLastPartIsRefused", 0x11FFu, FirstKey::SelectAll, "1.1.2.40", 0x1128u},
        TypedAddressCase{"ShortPartsOverTwoDigitPartsAfterHome", 0xFFFFu, FirstKey::Home, "1.1.240", 0x11F0u},
        TypedAddressCase{"ShortPartsOverMixedPartsAfterHome", 0xC364u, FirstKey::Home, "1.1.5", 0x1105u},
        TypedAddressCase{"WholePartThenFullStopAfterHome", 0xC364u, FirstKey::Home, "15.1.240", 0xF1F0u},
        TypedAddressCase{"OverTheOpenedEditor", 0xFFFFu, FirstKey::None, "1.1.240", 0x11F0u},
        TypedAddressCase{"ShortPartsOverTheOpenedEditor", 0xC364u, FirstKey::None, "1.1.5", 0x1105u}),
    [](const ::testing::TestParamInfo<TypedAddressCase>& info) { return info.param.name; });

// However the clicks open the editor (a click on the cell, a double click,
// a click and then a double click), it starts with the whole address
// selected (the mask shows a blank for a digit a part lacks) and keeps it so
// through the presses of that click sequence which land in it: what is
// typed replaces the address, also where the old parts have more digits
// than the typed ones.
struct OpeningCase
{
    std::string name;
    int clicks;
    unsigned shown;
    QString keys;
    unsigned written;
};

void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.name; }

class OpenedInterfaceAddress : public AccessPortSettingsDialogTest, public ::testing::WithParamInterface<OpeningCase>
{
};

TEST_P(OpenedInterfaceAddress, startsWholeSelectedAndTakesTheTypedAddress)
{
    const OpeningCase& c = GetParam();
    port->open();
    port->setProperty(keys::KNX_INDIVIDUAL_ADDRESS, c.shown);
    AccessPortSettingsDialog dialog(false);
    dialog.setPort(port);
    test::ModalDriver driver;
    QLineEdit* editor = openAddressEditor(dialog, c.clicks);
    ASSERT_NE(nullptr, editor) << "the address opens no line editor";
    EXPECT_EQ(editor->displayText(), editor->selectedText()) << "cursor at " << editor->cursorPosition();
    QTest::keyClicks(editor, c.keys);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) == nullptr; }, 2000))
        << "the editor stayed open after Return";
    dialog.accept();
    EXPECT_EQ(QStringList{}, driver.seen());
    EXPECT_EQ(c.written, port->getIndividualAddress());
    port->close();
}

INSTANTIATE_TEST_SUITE_P(Clicks, OpenedInterfaceAddress,
    ::testing::Values(OpeningCase{"ClickFrom15_15_255", 1, 0xFFFFu, "1.1.240", 0x11F0u},
        OpeningCase{"DoubleClickFrom15_15_255", 2, 0xFFFFu, "1.1.240", 0x11F0u},
        OpeningCase{"ClickThenDoubleClickFrom15_15_255", 3, 0xFFFFu, "1.1.240", 0x11F0u},
        OpeningCase{"ClickFrom12_3_100", 1, 0xC364u, "1.1.5", 0x1105u},
        OpeningCase{"DoubleClickFrom12_3_100", 2, 0xC364u, "1.1.5", 0x1105u},
        OpeningCase{"ClickThenDoubleClickFrom12_3_100", 3, 0xC364u, "1.1.5", 0x1105u}),
    [](const ::testing::TestParamInfo<OpeningCase>& info) { return info.param.name; });

// The table also opens the editor on a key typed on the current cell, and
// that key is the address's first character.
TEST_F(AccessPortSettingsDialogTest, aKeyTypedOnTheCurrentCellBeginsTheAddress)
{
    port->open();
    port->setProperty(keys::KNX_INDIVIDUAL_ADDRESS, 0xC364u);
    AccessPortSettingsDialog dialog(false);
    dialog.setPort(port);
    test::ModalDriver driver;
    QLineEdit* editor = openAddressEditor(dialog, 1);
    ASSERT_NE(nullptr, editor) << "the address opens no line editor";
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) == nullptr; }, 2000));
    QTest::keyClicks(static_cast<QWidget*>(nullptr), "1.1.5");
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) == nullptr; }, 2000))
        << "the editor stayed open after Return";
    dialog.accept();
    EXPECT_EQ(QStringList{}, driver.seen());
    EXPECT_EQ(0x1105u, port->getIndividualAddress());
    port->close();
}

// A person clicks the value, pauses (longer than the double-click time)
// and clicks again, once or twice, before typing: the table opens the
// editor on the first click, and the later clicks, a sequence of their own,
// place the cursor in it or select the part under them as in any line
// edit. Whatever part they leave the cursor in, the address typed whole is
// the one written.
struct PausedClicksCase
{
    std::string name;
    unsigned shown;
    int laterClicks; ///< after the pause: 1 a click, 2 a double click
    int place;       ///< the character of the editor's text they land on; -1 the cell's centre
    QString keys;
    unsigned written;
};

void PrintTo(const PausedClicksCase& c, std::ostream* os) { *os << c.name; }

class PausedClicksInterfaceAddress : public AccessPortSettingsDialogTest,
                                     public ::testing::WithParamInterface<PausedClicksCase>
{
};

TEST_P(PausedClicksInterfaceAddress, writesExactlyTheAddressTyped)
{
    const PausedClicksCase& c = GetParam();
    const int pause = 600;
    ASSERT_GT(pause, QApplication::doubleClickInterval()) << "the pause ends the click sequence";
    port->open();
    port->setProperty(keys::KNX_INDIVIDUAL_ADDRESS, c.shown);
    AccessPortSettingsDialog dialog(false);
    dialog.setPort(port);
    test::ModalDriver driver;
    QLineEdit* editor = openAddressEditor(dialog, 1);
    ASSERT_NE(nullptr, editor) << "the address opens no line editor";
    test::pauseBetweenClicks(pause);
    QPoint at = editor->rect().center();
    if (c.place >= 0)
    {
        // Just right of the characters before the place: the cursor lands there.
        const int margin = editor->contentsRect().left() + editor->textMargins().left() + 2;
        at = QPoint(margin + editor->fontMetrics().horizontalAdvance(editor->displayText().left(c.place)) + 1,
            editor->height() / 2);
    }
    test::clickThroughWindow(*editor, at, c.laterClicks);
    ASSERT_EQ(editor, QApplication::focusWidget()) << "the later clicks closed the editor";
    QTest::keyClicks(editor, c.keys);
    const QString typed = editor->displayText();
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) == nullptr; }, 2000))
        << "the editor stayed open after Return";
    dialog.accept();
    EXPECT_EQ(QStringList{}, driver.seen());
    EXPECT_EQ(c.written, port->getIndividualAddress())
        << std::hex << "0x" << port->getIndividualAddress() << " written; the editor showed \""
        << typed.toStdString() << "\"";
    port->close();
}

INSTANTIATE_TEST_SUITE_P(Clicks, PausedClicksInterfaceAddress,
    ::testing::Values(PausedClicksCase{"DoubleClickFrom1_1_250", 0x11FAu, 2, -1, "12.3.100", 0xC364u},
        PausedClicksCase{"DoubleClickFrom1_1_5", 0x1105u, 2, -1, "12.3.100", 0xC364u},
        PausedClicksCase{"DoubleClickFrom15_15_255", 0xFFFFu, 2, -1, "1.1.240", 0x11F0u},
        PausedClicksCase{"ClickFrom15_15_255", 0xFFFFu, 1, -1, "1.1.240", 0x11F0u},
        PausedClicksCase{"ClickFrom1_1_250", 0x11FAu, 1, -1, "12.3.100", 0xC364u},
        PausedClicksCase{"ClickAtTheStart", 0xFFFFu, 1, 0, "1.1.240", 0x11F0u},
        PausedClicksCase{"ClickIntoTheArea", 0xFFFFu, 1, 1, "1.1.240", 0x11F0u},
        PausedClicksCase{"ClickIntoTheLine", 0xFFFFu, 1, 4, "1.1.240", 0x11F0u},
        PausedClicksCase{"ClickIntoTheDevice", 0xFFFFu, 1, 7, "1.1.240", 0x11F0u},
        PausedClicksCase{"DoubleClickOnTheArea", 0xFFFFu, 2, 1, "1.1.240", 0x11F0u},
        PausedClicksCase{"DoubleClickOnTheLine", 0xFFFFu, 2, 4, "1.1.240", 0x11F0u},
        PausedClicksCase{"DoubleClickOnTheDeviceTypesTheDevice", 0x11FAu, 2, 7, "5", 0x1105u}),
    [](const ::testing::TestParamInfo<PausedClicksCase>& info) { return info.param.name; });

// A key the address editor refuses shows in the editor at once: its text
// turns red, and its tip gives the range of the part the key was typed
// into; a muted machine gives no beep.
TEST_F(AccessPortSettingsDialogTest, aRefusedKeyIsMarkedInTheAddressEditor)
{
    port->open();
    port->setProperty(keys::KNX_INDIVIDUAL_ADDRESS, 0xFFFFu);
    AccessPortSettingsDialog dialog(false);
    dialog.setPort(port);
    for (const auto& refused : {std::make_pair(QString("1,"), QString("Area: 0 to 15")),
             std::make_pair(QString("1.1.2."), QString("Device: 0 to 255"))})
    {
        QLineEdit* editor = openAddressEditor(dialog, 3);
        ASSERT_NE(nullptr, editor) << "the address opens no line editor";
        EXPECT_FALSE(test::showsRed(*editor));
        QTest::keyClicks(editor, refused.first);
        EXPECT_TRUE(test::showsRed(*editor)) << refused.first.toStdString() << " shows no mark";
        EXPECT_EQ(refused.second.toStdString(), editor->toolTip().toStdString());
        test::saveScreenshot(&dialog, "AccessPortSettingsDialogRefusedKey");
        QTest::keyClick(editor, Qt::Key_Escape);
        ASSERT_TRUE(
            QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) == nullptr; }, 2000));
    }
    port->close();
}

// A click into the open editor that comes later, on its own, places the
// cursor as in any line edit.
TEST_F(AccessPortSettingsDialogTest, aLaterClickIntoTheOpenAddressEditorPlacesTheCursor)
{
    port->open();
    AccessPortSettingsDialog dialog(false);
    dialog.setPort(port);
    QLineEdit* editor = openAddressEditor(dialog, 3);
    ASSERT_NE(nullptr, editor) << "the address opens no line editor";
    ASSERT_EQ(editor->displayText(), editor->selectedText());
    test::clickThroughWindow(*editor, QPoint(1, editor->height() / 2), 1);
    EXPECT_EQ("", editor->selectedText().toStdString());
    EXPECT_EQ(0, editor->cursorPosition());
    QTest::keyClick(editor, Qt::Key_Escape);
    port->close();
}

} // namespace
} // namespace mek
