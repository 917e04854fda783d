#include "property/PropertyEditor.h"

namespace mek {

PropertyEditor::PropertyEditor(QWidget* parent) : QTableView(parent)
{
    setModel(&_model);
    setItemDelegate(&_delegate);
}

PropertyEditor::~PropertyEditor()
{
    // The view must let go of model and delegate before they are destroyed.
    setItemDelegate(nullptr);
    setModel(nullptr);
}

} // namespace mek
