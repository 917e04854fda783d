/*
 * Checks the property grid on two levels: how a Property turns its value into text, and how the
 * model and delegate of PropertyEditor show, edit and store that value. The parameterized suite
 * calls displayText on a bare Property. The fixture tests put rows into the editor's model, and
 * many go through edit(), which creates, fills and writes back an editor widget in that order,
 * then read the result from the Property they still hold. Two tests provoke a failed address
 * conversion, one of them with a focus change in a running dialog.
 */
#include "property/PropertyEditor.h"

#include "core/BoxQueue.h"
#include "core/VariantBridge.h"
#include "support/ModalDriver.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace mek {
namespace {

using Bytes = std::vector<unsigned char>;

Property::Ptr makeProperty(int type, const Poco::Dynamic::Var& value)
{
    auto property = std::make_shared<Property>();
    property->setName("p");
    property->setType(type);
    // With false the value is stored without firing valueChanged.
    property->setValue(value, false);
    return property;
}

struct TextCase
{
    const char* name;
    int type;
    Poco::Dynamic::Var value;
    // A QLineEdit::EchoMode; 0 is Normal, so cases that pass 0 are unmasked.
    int echoMode;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the bytes
// of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class PropertyDisplayText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(PropertyDisplayText, perValueKind)
{
    auto property = makeProperty(GetParam().type, GetParam().value);
    property->setEchoMode(GetParam().echoMode);
    property->setChoices({{"Link Layer", QVariant(1u)}, {"Busmon", QVariant(2u)}});
    EXPECT_EQ(property->displayText(), GetParam().expected);
}

// Hex 171 is 10 * 16 + 11, so 0xAB, and 9 gets no leading zero. A byte array has a space after
// each byte, the last one included. Address 0x1101 splits into 4 bits of area, 4 bits of line and
// 8 bits of device, hence 1.1.1. An empty Var, or a string where Hex or ByteArray needs something
// else, gives an empty text and no exception. Masked text has one U+25CF per character, so abc
// gives three and an empty string none.
INSTANTIATE_TEST_SUITE_P(Kinds, PropertyDisplayText,
    ::testing::Values(TextCase{"enumKnown", Property::Enum, 2u, 0, "Busmon"},
        TextCase{"enumUnknown", Property::Enum, 7u, 0, "???"},
        TextCase{"int", Property::Int, 42, 0, "42"},
        TextCase{"hex", Property::Hex, 171, 0, "0xAB"},
        TextCase{"hexSmall", Property::Hex, 9, 0, "0x9"},
        TextCase{"hexNotNumber", Property::Hex, std::string("abc"), 0, ""},
        TextCase{"byteArray", Property::ByteArray, Bytes{0x01, 0x02, 0x0A}, 0, "01 02 0A "},
        TextCase{"byteArrayWrongType", Property::ByteArray, std::string("01"), 0, ""},
        TextCase{"individualAddress", Property::IndividualAddress, 0x1101u, 0, "1.1.1 = 0x1101"},
        TextCase{"textMasked", Property::Text, std::string("abc"), QLineEdit::PasswordEchoOnEdit,
            QString(3, QChar(0x25CF))},
        TextCase{"textMaskedEmpty", Property::Text, std::string(), QLineEdit::PasswordEchoOnEdit, ""},
        TextCase{"textPlain", Property::Text, std::string("abc"), QLineEdit::Normal, "abc"},
        TextCase{"ipAddress", Property::IpAddress, std::string("10.0.0.1"), 0, "10.0.0.1"},
        TextCase{"double", Property::Double, 1.5, 0, "1.5"},
        TextCase{"empty", Property::Int, Poco::Dynamic::Var(), 0, ""}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

class PropertyEditorTest : public ::testing::Test
{
protected:
    // The tester listens to the model's signals and checks its consistency as rows come and
    // change, so each fixture test also covers indexes and row counts.
    void SetUp() override { tester = std::make_unique<QAbstractItemModelTester>(editor.propertyModel()); }

    // The returned pointer is the object the model works on, so a test can change the row or read
    // what an edit stored without asking the model.
    Property::Ptr add(int type, const Poco::Dynamic::Var& value)
    {
        auto property = makeProperty(type, value);
        editor.propertyModel()->addProperty(property);
        return property;
    }

    /// Opens the row's editor the way the view does, lets fill act on it and writes it back.
    bool edit(int row, const std::function<void(QWidget*)>& fill)
    {
        PropertyModel* model = editor.propertyModel();
        const QModelIndex index = model->index(row, 1);
        QAbstractItemDelegate* delegate = editor.itemDelegate();
        // The widget is a child of editor but owned here; deleting it first also takes it out of
        // the parent's child list, so it is not deleted twice.
        std::unique_ptr<QWidget> widget(delegate->createEditor(&editor, QStyleOptionViewItem(), index));
        if (!widget)
            return false;
        delegate->setEditorData(widget.get(), index);
        // An ASSERT that fails inside fill leaves just the lambda: setModelData still runs and
        // edit() still returns true, while the test is already marked as failed.
        fill(widget.get());
        delegate->setModelData(widget.get(), model, index);
        return true;
    }

    PropertyEditor editor;
    // Declared after editor, so it is destroyed before the editor whose model it watches.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(PropertyEditorTest, headersAndInvalidRowsAreGreyAndNotEditable)
{
    auto row = add(Property::Int, 5);
    // An invalid row keeps its value 5 but shows an empty text, is grey and refuses editing in
    // both columns.
    row->setValid(false);
    PropertyModel* model = editor.propertyModel();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Property Name");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Value");
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), "");
    EXPECT_EQ(model->data(model->index(0, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::gray));
    EXPECT_FALSE(model->flags(model->index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model->flags(model->index(0, 0)).testFlag(Qt::ItemIsEditable));
}

TEST_F(PropertyEditorTest, setDataOnlyForEditRoleInValueColumn)
{
    add(Property::Int, 5);
    PropertyModel* model = editor.propertyModel();
    QSignalSpy changed(model, &PropertyModel::propertyChanged);
    // Three refusals: a wrong role, the name column, and an invalid index. None may emit
    // propertyChanged. The later calls without a role use the default, Qt::EditRole.
    EXPECT_FALSE(model->setData(model->index(0, 1), 6, Qt::DisplayRole));
    EXPECT_FALSE(model->setData(model->index(0, 0), 6));
    EXPECT_FALSE(model->setData(QModelIndex(), 6));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(model->setData(model->index(0, 1), 6));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model->properties()[0]->value().convert<int>(), 6);
}

TEST_F(PropertyEditorTest, updateDataOnEmptyModelEmitsNothing)
{
    QSignalSpy spy(editor.propertyModel(), &QAbstractItemModel::dataChanged);
    editor.propertyModel()->updateData();
    EXPECT_EQ(spy.count(), 0);
    add(Property::Int, 1);
    editor.propertyModel()->updateData();
    // The count is the total since the spy was made, so 1 also shows that adding the row emitted
    // no dataChanged.
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(PropertyEditorTest, enumEditorListsChoicesAndStoresThePick)
{
    auto row = add(Property::Enum, 9u);
    row->setChoices({{"Link Layer", QVariant(1u)}, {"Busmon", QVariant(2u)}, {"Later", QVariant(2u)}});
    EXPECT_EQ(row->displayText(), "???");
    ASSERT_TRUE(edit(0, [](QWidget* widget) {
        auto* box = qobject_cast<QComboBox*>(widget);
        ASSERT_TRUE(box);
        ASSERT_EQ(box->count(), 3);
        EXPECT_EQ(box->itemText(0), "Link Layer (1)");
        EXPECT_EQ(box->currentIndex(), -1);
        box->setCurrentIndex(0);
    }));
    EXPECT_EQ(row->value().convert<unsigned int>(), 1u);
    // Two choices share the value 2; the display text comes from the last match, Later, not from
    // Busmon.
    row->setValue(2u, false);
    EXPECT_EQ(row->displayText(), "Later");
}

TEST_F(PropertyEditorTest, autoByteVectorWithOddDigitsEndsInSingleDigitByte)
{
    auto row = add(Property::Auto, Bytes{0xAA});
    ASSERT_TRUE(edit(0, [](QWidget* widget) {
        auto* line = qobject_cast<QLineEdit*>(widget);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text(), "AA ");
        // Spaces do not separate bytes here: the digits are joined to 123 and paired from the
        // left, giving 0x12 and then the lone 3 as 0x03.
        line->setText("1 2 3");
    }));
    EXPECT_EQ(row->value().extract<Bytes>(), (Bytes{0x12, 0x03}));
}

TEST_F(PropertyEditorTest, autoUnsignedKeepsItsTypeAndRange)
{
    auto row = add(Property::Auto, static_cast<unsigned short>(3671));
    ASSERT_TRUE(edit(0, [](QWidget* widget) {
        auto* spin = qobject_cast<QSpinBox*>(widget);
        ASSERT_TRUE(spin);
        // The limit comes from the stored type: 16 bits without a sign end at 65535.
        EXPECT_EQ(spin->maximum(), 65535);
        EXPECT_EQ(spin->value(), 3671);
        spin->setValue(3672);
    }));
    EXPECT_EQ(row->value().type(), typeid(unsigned short));
    // Unlike convert, extract throws when the held type differs, so the edit must write back an
    // unsigned short and not the spin box's int.
    EXPECT_EQ(row->value().extract<unsigned short>(), 3672);
}

TEST_F(PropertyEditorTest, byteArrayEditorUsesMaskOfSizeGroups)
{
    auto row = add(Property::ByteArray, Bytes{1, 2});
    row->setSize(6);
    ASSERT_TRUE(edit(0, [](QWidget* widget) {
        auto* line = qobject_cast<QLineEdit*>(widget);
        ASSERT_TRUE(line);
        // Size 6 gives six HH groups. In a Qt input mask > turns letters to upper case, H takes a
        // hex digit, and the character after the semicolon marks blanks.
        EXPECT_EQ(line->inputMask(), ">HH HH HH HH HH HH ;_");
        line->setText("0A0B0C");
    }));
    // The three groups left blank add no bytes, so the array may end up shorter than the size.
    EXPECT_EQ(row->value().extract<Bytes>(), (Bytes{0x0A, 0x0B, 0x0C}));
}

TEST_F(PropertyEditorTest, individualAddressEditedAsDottedText)
{
    auto row = add(Property::IndividualAddress, 0x1101u);
    ASSERT_TRUE(edit(0, [](QWidget* widget) {
        auto* line = qobject_cast<QLineEdit*>(widget);
        ASSERT_TRUE(line);
        line->setText("1.2.3");
    }));
    // 1.2.3 packs as 1 << 12 | 2 << 8 | 3, which is 0x1203.
    EXPECT_EQ(row->value().convert<unsigned int>(), 0x1203u);
}

TEST_F(PropertyEditorTest, maskedTextEditorShowsTheRealText)
{
    auto row = add(Property::Text, std::string("pwd"));
    row->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    row->setSize(20);
    ASSERT_TRUE(edit(0, [](QWidget* widget) {
        auto* line = qobject_cast<QLineEdit*>(widget);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->echoMode(), QLineEdit::PasswordEchoOnEdit);
        EXPECT_EQ(line->maxLength(), 20);
        // Masking is left to the line edit's echo mode; the editor must hold the real text, or
        // writing back would store the mask characters. The size becomes the maximum length.
        EXPECT_EQ(line->text(), "pwd");
        line->setText("new");
    }));
    EXPECT_EQ(row->value().convert<std::string>(), "new");
}

TEST_F(PropertyEditorTest, failedConversionShowsBoxAndKeepsValue)
{
    auto row = add(Property::IndividualAddress, 0x1101u);
    test::ModalDriver driver;
    // Queued before the edit because the box runs inside edit(); the driver's timer presses OK
    // from the box's own event loop.
    driver.thenPress(QMessageBox::Ok);
    ASSERT_TRUE(edit(0, [](QWidget* widget) {
        auto* line = qobject_cast<QLineEdit*>(widget);
        // Without a mask the line edit accepts any text, so the malformed address reaches the
        // conversion.
        line->setInputMask(QString());
        line->setText("x.y");
    }));
    EXPECT_EQ(driver.answered(), 1);
    EXPECT_EQ(row->value().convert<unsigned int>(), 0x1101u);
}

// In the port settings (a dialog run through the box door) the person types
// a value and goes to another application: the view takes the value as the
// dialog loses the keyboard. Its error waits for the person's return, and
// then comes over the dialog, which is still open.
TEST_F(PropertyEditorTest, failedConversionTakenAsTheWindowLosesTheKeyboardWaitsForTheReturn)
{
    auto row = add(Property::IndividualAddress, 0x1101u);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    // This makes the dialog the parent of editor, which is a member of the fixture.
    layout->addWidget(&editor);
    QStringList seen;
    bool dialogOpenUnderTheBox = false;
    // Plays the person: each 10 ms it looks for a visible message box, notes its text and whether
    // the dialog is still open, and closes it. It also fires inside nested event loops, so a modal
    // box cannot block the test.
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            {
                seen << box->windowTitle() + "|" + box->text();
                dialogOpenUnderTheBox = dialog.isVisible();
                box->done(QMessageBox::Ok);
            }
    });
    person.start(10);
    // Starts as true so that the test fails if the steps below stop before they measure it.
    bool shownWhileAway = true;
    // Runs once the event loop started by BoxQueue::exec is turning, as that call blocks until the
    // dialog closes.
    QTimer::singleShot(0, &dialog, [&] {
        // The dialog goes however this ends.
        const std::shared_ptr<void> closes(nullptr, [&](void*) { dialog.reject(); });
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        static_cast<QAbstractItemView&>(editor).edit(editor.propertyModel()->index(0, 1));
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(line) << "no line editor has the keyboard";
        line->setInputMask(QString());
        // The area has 4 bits, so 15 is the highest.
        line->setText("16.0.1");  // no area 16
        // The window system takes the keyboard from the dialog.
        QWindowSystemInterface::handleWindowActivated(nullptr);
        // Leaves the 10 ms timer many chances to notice a box that comes too early.
        QTest::qWait(200);
        shownWhileAway = !seen.isEmpty();
        QWindowSystemInterface::handleWindowActivated(dialog.windowHandle());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 5000)) << "the error was never told";
    });
    BoxQueue::exec(dialog);
    layout->removeWidget(&editor);
    // Takes editor back before the dialog is destroyed; as its child it would be deleted there and
    // then again with the fixture.
    editor.setParent(nullptr);
    EXPECT_FALSE(shownWhileAway) << "the box came while no window of the program had the keyboard";
    // Comparing the whole list also proves that the error came exactly once.
    EXPECT_EQ(QStringList{"Exception|Exception: Invalid Address Bytes"}, seen);
    EXPECT_TRUE(dialogOpenUnderTheBox) << "the box came only after the settings had gone";
    EXPECT_EQ(row->value().convert<unsigned int>(), 0x1101u);
}

TEST_F(PropertyEditorTest, valueChangedFiresOnEveryNotifiedSet)
{
    auto row = add(Property::Int, 1);
    int calls = 0;
    row->valueChanged.connect([&](const Poco::Dynamic::Var&) { ++calls; });
    row->setValue(1, true);
    row->setValue(1, true);
    row->setValue(2, false);
    // The second set of 1 changes nothing yet still counts; the set with false does not, so 2 of 3
    // calls notify.
    EXPECT_EQ(calls, 2);
}

TEST_F(PropertyEditorTest, screenshot)
{
    add(Property::Hex, 0x00C5);
    auto masked = add(Property::Text, std::string("secret"));
    masked->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    add(Property::ByteArray, Bytes{0x00, 0xFA, 0x12, 0x34, 0x56, 0x78});
    add(Property::Int, 3)->setValid(false);
    editor.resize(400, 200);
    // saveScreenshot returns an empty path when the folder or the image could not be written.
    EXPECT_FALSE(test::saveScreenshot(&editor, "PropertyEditor").isEmpty());
}

} // namespace
} // namespace mek
