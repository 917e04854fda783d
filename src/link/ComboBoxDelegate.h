#ifndef Solvane_Link_ComboBoxDelegate_INCLUDED
#define Solvane_Link_ComboBoxDelegate_INCLUDED

#include <QStyledItemDelegate>

#include <map>

/// Edits the conflict editor's action cells with a combo box of the two
/// choices ("Use from local", "Use from device") that opens dropped down;
/// an editable action cell is drawn as a closed combo box.
class ComboBoxDelegate : public QStyledItemDelegate
{
public:
    explicit ComboBoxDelegate(QObject* parent = nullptr);
    ~ComboBoxDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::map<int, QString> _choices;
};

#endif
