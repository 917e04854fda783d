#ifndef Solvane_Link_LinkItemDelegate_INCLUDED
#define Solvane_Link_LinkItemDelegate_INCLUDED

#include <QStyledItemDelegate>

/// Edits the hexadecimal cells of the link table (link ids, keys, rolling
/// codes, SLFs) in a line edit whose input mask fits the value's length,
/// and hands the typed bytes to LinkModel::setData.
class LinkItemDelegate : public QStyledItemDelegate
{
public:
    explicit LinkItemDelegate(QObject* parent = nullptr);
    ~LinkItemDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    /// Fills a line edit once, when it opens; later calls (the view's
    /// repaints of the cell) leave the text the user is typing alone.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    /// A text with a gap between filled groups (a partly cleared mask) can't
    /// be read as bytes: the edit is refused and the stored value stays.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    /// The input mask for the cell's item; empty for cells without one.
    static QString inputMask(const QModelIndex& index);
};

#endif
