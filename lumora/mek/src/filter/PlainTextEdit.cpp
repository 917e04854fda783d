/*
 * Turns the loss of keyboard focus in a plain text editor into an editingFinished signal.
 */
#include "filter/PlainTextEdit.h"

namespace mek {

PlainTextEdit::PlainTextEdit(QWidget* parent)
    : QPlainTextEdit(parent)
{
}

void PlainTextEdit::focusOutEvent(QFocusEvent* event)
{
    emit editingFinished();
    QPlainTextEdit::focusOutEvent(event);
}

} // namespace mek
