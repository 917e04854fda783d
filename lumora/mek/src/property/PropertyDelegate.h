#ifndef Mek_Property_PropertyDelegate_INCLUDED
#define Mek_Property_PropertyDelegate_INCLUDED

#include <QStyledItemDelegate>

namespace mek {

/// Creates, fills and reads the editor widget of a PropertyModel row by the
/// row's type (combo box, spin boxes, masked line edits). A failed write is
/// shown in a critical "Exception" box and leaves the row unchanged.
class PropertyDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit PropertyDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    /// In an individual address's text: a full stop ends the part it is typed
    /// in and selects the next one; a key that the text cannot take (a full
    /// stop in the last part too) is refused with the part it was typed into
    /// selected. Everything else as the base class.
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    /// Commits and closes the sending editor (a combo box item was picked).
    void commitAndClose(int);

private:
    QVariant editorValue(QWidget* editor, int type, const std::string& heldType) const;
};

} // namespace mek

#endif
