#ifndef Mek_Property_PropertyEditor_INCLUDED
#define Mek_Property_PropertyEditor_INCLUDED

#include "property/PropertyDelegate.h"
#include "property/PropertyModel.h"

#include <QTableView>

namespace mek {

/// The table view of the property editor; owns its model and delegate.
class PropertyEditor : public QTableView
{
    Q_OBJECT

public:
    explicit PropertyEditor(QWidget* parent = nullptr);
    ~PropertyEditor() override;

    PropertyModel* propertyModel() { return &_model; }

protected:
    /// As the table view; a line editor that opens has its whole value
    /// selected, and keeps it so through the rest of the click sequence that
    /// opened it, so that what is typed replaces the value.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QMouseEvent* _press = nullptr; // the press being handled; it opens an editor on the current cell's change
    PropertyModel _model;        // owned
    PropertyDelegate _delegate;  // owned
};

} // namespace mek

#endif
