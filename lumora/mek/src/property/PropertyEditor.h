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

private:
    PropertyModel _model;        // owned
    PropertyDelegate _delegate;  // owned
};

} // namespace mek

#endif
