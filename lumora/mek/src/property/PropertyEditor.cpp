#include "property/PropertyEditor.h"

#include "widgets/OpenedEditorSelection.h"

#include <QMouseEvent>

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

// The view opens an editor on the press that makes its cell current, with
// no event to tell; the press it is handling is the one that opened it.
void PropertyEditor::mousePressEvent(QMouseEvent* event)
{
    _press = event;
    QTableView::mousePressEvent(event);
    _press = nullptr;
}

// An address typed from the middle of the old one would merge with its
// digits; the presses of a double click that land in the editor just opened
// would place the cursor there.
bool PropertyEditor::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    QWidget* const open = indexWidget(index);
    if (!QTableView::edit(index, trigger, event))
        return false;
    OpenedEditorSelection::selectOpened(open, indexWidget(index), event ? event : _press);
    return true;
}

} // namespace mek
