/*
 * Turns a row's type into an editor widget, fills it from the row and reads it back. createEditor,
 * setEditorData and setModelData each ask the index for the type anew and keep no state between
 * calls, so for each type they must agree on the widget class and on the form of the value. On a
 * commit, editorValue builds the QVariant that setModelData passes to the model. IpAddress, Date
 * and Double get their widgets here, but QStyledItemDelegate fills and reads them. Combo boxes do
 * not wait for the focus to leave: picking an item commits and closes them through commitAndClose.
 */
#include "property/PropertyDelegate.h"

#include "core/BoxQueue.h"
#include "core/HexString.h"
#include "property/AddressEditorKeys.h"
#include "property/PropertyModel.h"
#include "widgets/SpinBox.h"

#include "utility/NumberText.h"
#include "utility/ValueText.h"

#include <Poco/Exception.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegExpValidator>
#include <QSpinBox>

#include <typeinfo>

namespace mek {

namespace {

// The held types that the Auto editor tells apart.
bool holds(const std::string& heldType, const std::type_info& type)
{
    // The text of type_info::name() depends on the compiler, so both sides must come from it; a
    // written-out type name would not match.
    return heldType == type.name();
}

// Each item shows its text with the value in brackets, such as "true (1)", and carries the bare
// value as item data. setEditorData finds the item by that data and editorValue returns it, so the
// shown text can change freely.
QComboBox* choiceBox(QWidget* parent, const PropertyChoices& choices, const PropertyDelegate* delegate)
{
    auto* box = new QComboBox(parent);
    for (const auto& choice : choices)
        box->addItem(QString("%1 (%2)").arg(choice.first, choice.second.toString()), choice.second);
    // activated fires for a pick by the user but not for setCurrentIndex, so filling the box in
    // setEditorData does not commit it.
    QObject::connect(box, QOverload<int>::of(&QComboBox::activated), delegate, &PropertyDelegate::commitAndClose);
    return box;
}

PropertyChoices choicesOf(const QModelIndex& index)
{
    QVariant value = index.data(PropertyModel::ChoicesRole);
    // convert changes value in place, so the return below reads the converted list. Data that is
    // no list of choices gives an empty combo box.
    if (value.userType() != qMetaTypeId<PropertyChoices>() && !value.convert(qMetaTypeId<PropertyChoices>()))
        return PropertyChoices();
    return value.value<PropertyChoices>();
}

QSpinBox* rangedSpinBox(QSpinBox* box, const QModelIndex& index)
{
    // A role without a range gives two invalid QVariants, which read as 0 and pin the box to 0.
    // The struct holds the upper bound first, so the fields are taken by name.
    const auto range = index.data(PropertyModel::RangeRole).value<ValueRange<QVariant>>();
    box->setRange(range.lower.toInt(), range.upper.toInt());
    return box;
}

QString lineText(QWidget* editor)
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    return line ? line->text() : QString();
}

int spinValue(QWidget* editor)
{
    auto* spin = qobject_cast<QSpinBox*>(editor);
    if (!spin)
        return 0;
    // Text still being typed may not have reached value() yet; interpretText settles it first.
    spin->interpretText();
    return spin->value();
}

// Pieces of two characters from the start; a single last digit is a byte of its own.
std::vector<unsigned char> bytesOfText(QString text)
{
    // The pieces are cut by position, so the spaces that setEditorData put between the bytes must
    // go first: "0A 1F 3" becomes "0A1F3" and is cut into "0A", "1F" and "3".
    text.remove(' ');
    std::vector<unsigned char> bytes;
    for (int i = 0; i < text.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(lumora::utility::parseHexNumber(text.mid(i, 2).toStdString())));
    return bytes;
}

/// The person typed into editor: the box answers them there, once they are
/// (the view takes the value also when the editor's window loses the
/// keyboard to another application).
void tellTyped(QWidget* editor, const QString& text)
{
    // The text is captured by value because the box may be shown after this call has returned.
    BoxQueue::answerTyped(editor, [text] { QMessageBox::critical(nullptr, "Exception", text, QMessageBox::Ok); });
}

} // namespace

QWidget* PropertyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
    const QModelIndex& index) const
{
    // An index without a type reads as 0, which is no Property type and leads to the default
    // editor.
    const int type = index.data(PropertyModel::TypeRole).toInt();
    switch (type)
    {
    case Property::Enum:
        return choiceBox(parent, choicesOf(index), this);
    case Property::Int:
        return rangedSpinBox(new QSpinBox(parent), index);
    case Property::Hex:
        return rangedSpinBox(new HexSpinBox(parent), index);
    case Property::ByteArray:
    {
        auto* line = new QLineEdit(parent);
        const unsigned int size = index.data(PropertyModel::SizeRole).toUInt();
        // The size counts bytes here: 2 gives ">HH HH ;_", two pairs of required hex digits shown
        // in upper case, with "_" where one is still missing.
        line->setInputMask(">" + QString("HH ").repeated(static_cast<int>(size)) + ";_");
        return line;
    }
    case Property::Auto:
    {
        const std::string held = index.data(PropertyModel::ValueTypeNameRole).value<std::string>();
        if (holds(held, typeid(bool)))
            return choiceBox(parent, {{"false", QVariant(QString("0"))}, {"true", QVariant(QString("1"))}}, this);
        // The limit is the largest value of the held type, except that unsigned int stops at
        // 2147483647 because QSpinBox counts in int. -1 stands for a type that gets a line edit
        // instead.
        const int maximum = holds(held, typeid(unsigned char)) ? 255
            : holds(held, typeid(unsigned short))              ? 65535
            : holds(held, typeid(unsigned int))                ? 2147483647
                                                               : -1;
        if (maximum >= 0)
        {
            auto* spin = new QSpinBox(parent);
            spin->setRange(0, maximum);
            return spin;
        }
        auto* line = new QLineEdit(parent);
        if (holds(held, typeid(std::vector<unsigned char>)))
            line->setValidator(new QRegExpValidator(QRegExp("[a-fA-F0-9\\s]{0,}"), line));
        return line;
    }
    case Property::IndividualAddress:
    {
        auto* line = new QLineEdit(parent);
        // "0" in a mask permits a digit without requiring it, so parts shorter than the mask can
        // be entered.
        line->setInputMask("00.00.000; ");
        AddressEditorKeys::attach(*line);
        return line;
    }
    case Property::Text:
    {
        auto* line = new QLineEdit(parent);
        // Here the size counts characters, not bytes as for ByteArray.
        line->setMaxLength(static_cast<int>(index.data(PropertyModel::SizeRole).toUInt()));
        QVariant echo = index.data(PropertyModel::EchoModeRole);
        line->setEchoMode(echo.canConvert<int>() ? static_cast<QLineEdit::EchoMode>(echo.toInt()) : QLineEdit::Normal);
        return line;
    }
    case Property::IpAddress:
    {
        auto* line = new QLineEdit(parent);
        line->setInputMask("000.000.000.000; _");
        return line;
    }
    case Property::Date:
    {
        auto* line = new QLineEdit(parent);
        line->setInputMask("0000-00-00");
        return line;
    }
    case Property::Double:
    {
        auto* spin = new QDoubleSpinBox(parent);
        spin->setDecimals(5);
        const auto range = index.data(PropertyModel::RangeRole).value<ValueRange<QVariant>>();
        spin->setRange(range.lower.toDouble(), range.upper.toDouble());
        return spin;
    }
    default:
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

void PropertyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const int type = index.data(PropertyModel::TypeRole).toInt();
    const QVariant value = index.data(Qt::EditRole);
    // Relies on Enum to Auto being consecutive numbers. These types are told apart by widget,
    // since an Auto row may have a combo box, a spin box or a line edit.
    if (type >= Property::Enum && type <= Property::Auto)
    {
        // findData gives -1 when no choice equals the value; the box then shows no item, and
        // reading it back yields an invalid QVariant.
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentIndex(box->findData(value, Qt::UserRole, Qt::MatchExactly));
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            spin->setValue(value.toInt());
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
        {
            const auto bytes = value.canConvert<std::vector<unsigned char>>()
                ? value.value<std::vector<unsigned char>>()
                : std::vector<unsigned char>();
            line->setText(toHexString(bytes, QString(" ")));
            // setText leaves the cursor at the end; typing should start at the first byte.
            line->setCursorPosition(0);
        }
        return;
    }
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (type == Property::IndividualAddress && line)
    {
        line->setText(QString::fromStdString(lumora::utility::formatIndividualAddress(value.toUInt())));
        line->setCursorPosition(0);
        return;
    }
    if (type == Property::Text && line)
    {
        line->setText(value.toString());
        line->setCursorPosition(0);
        return;
    }
    // The base class writes the value to the widget's user property, such as the text of a line
    // edit or the value of a spin box.
    QStyledItemDelegate::setEditorData(editor, index);
}

// Auto rows choose their editor by the held type, so their number is cast back to that type
// instead of staying the spin box's int. The casts lose nothing, because createEditor limited the
// box to the same type's range.
QVariant PropertyDelegate::editorValue(QWidget* editor, int type, const std::string& held) const
{
    switch (type)
    {
    case Property::Enum:
    {
        auto* box = qobject_cast<QComboBox*>(editor);
        return box ? box->currentData() : QVariant();
    }
    case Property::Int:
    case Property::Hex:
        return spinValue(editor);
    case Property::ByteArray:
        return QVariant::fromValue(fromHexString(lineText(editor), QString(" ")));
    case Property::Auto:
        if (holds(held, typeid(bool)))
        {
            // The items carry the strings "0" and "1"; toBool reads "0" as false and "1" as true.
            auto* box = qobject_cast<QComboBox*>(editor);
            return QVariant(box ? box->currentData().toBool() : false);
        }
        if (holds(held, typeid(unsigned char)))
            return QVariant::fromValue(static_cast<unsigned char>(spinValue(editor)));
        if (holds(held, typeid(unsigned short)))
            return QVariant::fromValue(static_cast<unsigned short>(spinValue(editor)));
        if (holds(held, typeid(unsigned int)))
            return QVariant::fromValue(static_cast<unsigned int>(spinValue(editor)));
        if (holds(held, typeid(std::vector<unsigned char>)))
            return QVariant::fromValue(bytesOfText(lineText(editor)));
        return lineText(editor);
    case Property::IndividualAddress:
        return QVariant::fromValue(
            static_cast<unsigned int>(lumora::utility::parseIndividualAddress(lineText(editor).toStdString())));
    case Property::Text:
        return lineText(editor);
    default:
        return QVariant();
    }
}

void PropertyDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const int type = index.data(PropertyModel::TypeRole).toInt();
    // The types that setEditorData leaves to the base class must be left to it here as well.
    if (type < Property::Enum || (type > Property::IndividualAddress && type != Property::Text))
    {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    try
    {
        const std::string held = index.data(PropertyModel::ValueTypeNameRole).value<std::string>();
        // PropertyModel::setData catches its own exceptions and returns false, so the handlers
        // below serve what reading the editor throws, such as a parse error.
        model->setData(index, editorValue(editor, type, held), Qt::EditRole);
    }
    catch (const Poco::Exception& e)
    {
        // Poco::Exception derives from std::exception and must be caught first: its displayText
        // carries the message, while what() gives only the general name of the exception.
        tellTyped(editor, QString::fromStdString(e.displayText()));
    }
    catch (const std::exception& e)
    {
        tellTyped(editor, QString::fromUtf8(e.what()));
    }
}

void PropertyDelegate::commitAndClose(int)
{
    // sender() is set only while a signal is being delivered, so a direct call does nothing.
    if (auto* widget = qobject_cast<QWidget*>(sender()))
    {
        // The commit must come first, because closing makes the view give up the editor whose
        // value is still to be read. NoHint keeps the view from opening a neighbouring one.
        emit commitData(widget);
        emit closeEditor(widget, QAbstractItemDelegate::NoHint);
    }
}

} // namespace mek
