#ifndef Mek_Property_PropertyDelegate_INCLUDED
#define Mek_Property_PropertyDelegate_INCLUDED

#include <QStyledItemDelegate>

namespace mek {

/// Creates, fills and reads the editor widget of a PropertyModel row by the
/// row's type (combo box, spin boxes, masked line edits; the keys typed into
/// an individual address's are watched by AddressEditorKeys). A failed write
/// is shown in a critical "Exception" box and leaves the row unchanged.
class PropertyDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit PropertyDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

public slots:
    /// Commits and closes the sending editor (a combo box item was picked).
    void commitAndClose(int);

private:
    QVariant editorValue(QWidget* editor, int type, const std::string& heldType) const;
};

} // namespace mek

#endif
