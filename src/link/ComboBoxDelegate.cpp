/*
 * Shows and edits the action cells of the conflict table as combo boxes. For each edit
 * createEditor fills a new box from _choices, with the text visible and the action number as item
 * data. setEditorData then selects the entry whose number equals the model's edit value, and
 * setModelData writes the chosen number back under the edit role, so the translated texts never
 * reach the model.
 */
#include "link/ComboBoxDelegate.h"

#include "link/ConflictEditor.h"
#include "link/ConflictModel.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QStyle>

ComboBoxDelegate::ComboBoxDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    _choices[UseFromLocal] = conflictActionText(UseFromLocal);
    _choices[UseFromDevice] = conflictActionText(UseFromDevice);
}

ComboBoxDelegate::~ComboBoxDelegate() = default;

void ComboBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The model's editable flag decides which cells get a combo box frame. The base class paints
    // afterwards, so the cell's icon and text lie on top of the frame.
    if (index.column() == ConflictModel::ACTION_COLUMN && (index.flags() & Qt::ItemIsEditable))
    {
        QStyleOptionComboBox box;
        box.state = QStyle::State_Enabled;
        box.rect = option.rect;
        box.palette = option.palette;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawComplexControl(QStyle::CC_ComboBox, &box, painter, option.widget);
        painter->restore();
    }
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* ComboBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* box = new QComboBox(parent);
    // The map is ordered by key, so UseFromLocal (1) is listed before UseFromDevice (2).
    for (const auto& choice : _choices)
        box->addItem(choice.second, choice.first);
    return box;
}

void ComboBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box)
        return;
    // A value without an entry, such as None (0), gives -1, and the box then stays on its first
    // entry.
    const int found = box->findData(index.data(Qt::EditRole), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0)
        box->setCurrentIndex(found);
    box->showPopup();
}

void ComboBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = qobject_cast<QComboBox*>(editor);
    model->setData(index, box ? box->currentData(Qt::UserRole) : QVariant(), Qt::EditRole);
}

void ComboBoxDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
