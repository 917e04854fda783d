/*
 * Supplies combo boxes as cell editors for the active, action and colour columns of the filter
 * table and leaves other columns to Qt's default editors. An editor is created, filled from the
 * model's edit value, and when the user picks an entry commitAndClose asks the view to commit,
 * which leads to setModelData and so to the model. The delegate keeps no state between these
 * calls; they recognise the column from the index and the editor by its type.
 */
#include "filter/FilterView.h"

#include <QColor>
#include <QComboBox>
#include <QPixmap>

namespace mek {

namespace {

// The value goes into the item's user data, where findData and currentData look by default, so the
// visible text can be translated freely.
void addChoice(QComboBox* box, const QString& text, int value)
{
    box->addItem(text, value);
}

QIcon swatch(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// The box is editable so that a colour outside the named ones can be typed. Items carry a QColor
// as data, which lets setEditorData compare colours instead of spellings.
QComboBox* colorEditor(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    for (const QString& name : QColor::colorNames())
    {
        if (name == QLatin1String("transparent"))
            continue;
        const QColor color(name);
        box->addItem(swatch(color), name, color);
    }
    return box;
}

} // namespace

FilterDelegate::FilterDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QWidget* FilterDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
    const QModelIndex& index) const
{
    QComboBox* box = nullptr;
    switch (index.column())
    {
    case FilterModel::ActiveColumn:
        box = new QComboBox(parent);
        addChoice(box, filterActiveText(true), 1);
        addChoice(box, filterActiveText(false), 0);
        break;
    case FilterModel::ActionColumn:
        box = new QComboBox(parent);
        addChoice(box, filterActionText(Drop), Drop);
        addChoice(box, filterActionText(Hide), Hide);
        addChoice(box, filterActionText(Tag), Tag);
        break;
    case FilterModel::ColorColumn:
        box = colorEditor(parent);
        break;
    default:
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    // activated fires on a user's choice but not on setCurrentIndex. A signal for every index
    // change would close the editor as soon as setEditorData filled it.
    connect(box, QOverload<int>::of(&QComboBox::activated), this, &FilterDelegate::commitAndClose);
    return box;
}

void FilterDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = qobject_cast<QComboBox*>(editor);
    const int column = index.column();
    if (box && (column == FilterModel::ActiveColumn || column == FilterModel::ActionColumn))
    {
        // The active state arrives as a bool and is matched as 1 or 0, the values createEditor
        // stored; true finds the first entry.
        box->setCurrentIndex(box->findData(index.data(Qt::EditRole).toInt()));
        return;
    }
    if (box && column == FilterModel::ColorColumn)
    {
        // Compared by colour, so two names of one colour select whichever comes first: "cyan"
        // shows as "aqua".
        const QColor color(index.data(Qt::EditRole).toString());
        int found = -1;
        for (int i = 0; i < box->count() && found < 0; ++i)
        {
            if (box->itemData(i).value<QColor>() == color)
                found = i;
        }
        // A colour without a listed name, such as "#123456", gets an entry of its own so that the
        // box can show it.
        if (found < 0)
        {
            box->addItem(swatch(color), color.name(), color);
            found = box->count() - 1;
        }
        box->setCurrentIndex(found);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void FilterDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = qobject_cast<QComboBox*>(editor);
    const int column = index.column();
    if (box && (column == FilterModel::ActiveColumn || column == FilterModel::ActionColumn))
    {
        model->setData(index, box->currentData(), Qt::EditRole);
        return;
    }
    if (box && column == FilterModel::ColorColumn)
    {
        // The text is taken and not the item data, since a typed colour need not have a QColor
        // behind it.
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void FilterDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
    const QModelIndex& index) const
{
    if (index.column() == FilterModel::ColorColumn)
    {
        // Moves only the left edge, making room for the swatch: a cell at x 200 and 60 wide gets
        // an editor at x 175 and 85 wide.
        editor->setGeometry(option.rect.adjusted(-25, 0, 0, 0));
        return;
    }
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

// Finds the editor through sender(), so it works only as a slot; a direct call does nothing.
void FilterDelegate::commitAndClose(int)
{
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor)
        return;
    // Must precede closeEditor, because the view discards the editor on closing and the choice
    // would go with it.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

} // namespace mek
