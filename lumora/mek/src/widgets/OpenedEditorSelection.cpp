/*
 * Holds a freshly opened line edit's text selected while the click sequence that opened it runs
 * out. select() selects the text and, after a mouse press, installs an event filter that swallows
 * the sequence's further presses. The first foreign press or key removes the filter and goes on to
 * the editor.
 */
#include "widgets/OpenedEditorSelection.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

namespace mek {

void OpenedEditorSelection::select(QLineEdit& editor, const QEvent* opening)
{
    // A key that opened the editor has been typed into it already, over the
    // text the view selected.
    if (opening && opening->type() == QEvent::KeyPress)
        return;
    editor.selectAll();
    if (opening
        && (opening->type() == QEvent::MouseButtonPress || opening->type() == QEvent::MouseButtonDblClick))
        editor.installEventFilter(new OpenedEditorSelection(editor, *static_cast<const QMouseEvent*>(opening)));
}

void OpenedEditorSelection::selectOpened(QWidget* before, QWidget* now, const QEvent* opening)
{
    // The cast gives null for a null or different widget, so nothing is selected then.
    auto* editor = qobject_cast<QLineEdit*>(now);
    if (editor && editor != before)
        select(*editor, opening);
}

OpenedEditorSelection::OpenedEditorSelection(QLineEdit& editor, const QMouseEvent& press)
    : QObject(&editor), _editor(editor)
{
    remember(press);
}

bool OpenedEditorSelection::continues(const QMouseEvent& press) const
{
    // Time and distance count from the last press, not the first: with a 400 ms interval, presses
    // at 1000, 1300 and 1600 all belong together.
    return press.timestamp() - _time <= static_cast<unsigned long>(QApplication::doubleClickInterval())
        && (press.globalPos() - _position).manhattanLength() <= QApplication::startDragDistance();
}

void OpenedEditorSelection::remember(const QMouseEvent& press)
{
    _time = press.timestamp();
    _position = press.globalPos();
}

void OpenedEditorSelection::end()
{
    _editor.removeEventFilter(this);
    // Deletion waits for the event loop because eventFilter is still running on this object.
    deleteLater();
}

bool OpenedEditorSelection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &_editor)
        return false;
    switch (event->type())
    {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    {
        const auto& press = *static_cast<QMouseEvent*>(event);
        if (!continues(press))
        {
            end(); // a click of its own: it places the cursor
            return false;
        }
        remember(press);
        _editor.selectAll();
        // Taking the press here stops the editor from placing its cursor, which would drop the
        // selection.
        return true;
    }
    case QEvent::MouseMove:
        // The hand shaking on a press of the sequence selects nothing.
        return static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
    case QEvent::KeyPress:
        end();
        return false;
    default:
        return false;
    }
}

} // namespace mek
