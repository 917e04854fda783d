#include "property/AddressEditorKeys.h"

#include "widgets/TypedKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace mek {

namespace {

// The parts of the mask "00.00.000": their places and their largest values.
const int PLACES[3] = {2, 2, 3};
const int MAXIMA[3] = {15, 15, 255};
// The names of the parts and the text of a refused key's tip, as the
// address field gives them.
const char* const CONTEXT = "mek::KnxAddressEdit";
const char* const NAMES[3] = {
    QT_TRANSLATE_NOOP("mek::KnxAddressEdit", "Area"),
    QT_TRANSLATE_NOOP("mek::KnxAddressEdit", "Line"),
    QT_TRANSLATE_NOOP("mek::KnxAddressEdit", "Device")};
// The separator that ends the part of the cursor, -1 in the last part. A
// cursor just after a separator belongs to the part before it: the mask
// moves on by itself once a part is full, and the full stop typed then is
// meant for that part.
int partEnd(const QLineEdit& line)
{
    const int cursor = line.hasSelectedText() ? line.selectionEnd() : line.cursorPosition();
    return line.displayText().indexOf('.', qMax(0, cursor - 1));
}

} // namespace

void AddressEditorKeys::attach(QLineEdit& line)
{
    line.installEventFilter(new AddressEditorKeys(line));
}

AddressEditorKeys::AddressEditorKeys(QLineEdit& line) : QObject(&line), _line(line)
{
    connect(&line, &QLineEdit::textEdited, this, [this] { setMarked(false); });
}

bool AddressEditorKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &_line)
        return false;
    switch (event->type())
    {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        _typed.clear(); // the click places the cursor: the typing begins anew
        return false;
    case QEvent::KeyPress:
    {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (typesACharacter(key))
            return typed(key);
        if (!isModifierKey(key.key()))
            _typed.clear();
        return false;
    }
    default:
        return false;
    }
}

bool AddressEditorKeys::typed(const QKeyEvent& key)
{
    const QChar c = key.text().at(0);
    if (!c.isDigit() && c != '.')
    {
        refuse(); // the mask would drop it, and the next digit would join the ones before it
        return true;
    }
    if (_typed.isEmpty())
        _fromStart = _line.hasSelectedText() ? _line.selectionStart() == 0 : _line.cursorPosition() == 0;
    _typed += c;
    if (c == '.')
    {
        fullStop();
        return true;
    }
    // After the last place the mask drops a digit without a sign; it is
    // kept among the keys typed, which may yet be the address's first part.
    if (!_line.hasSelectedText() && _line.cursorPosition() >= _line.displayText().size())
    {
        QApplication::beep();
        setMarked(true);
        return true;
    }
    return false;
}

// The mask keeps its places: a full stop typed into a part would only move
// the cursor past the next separator, and the digits typed after it would
// overwrite the old ones one by one ("1" over "15" staying 15). The full stop
// ends the part the cursor is in instead: what is left of the part goes, and
// the next part is selected, so that what is typed next replaces it.
//
// Keys typed from a cursor after the address's start that reach a full stop
// with no part left for it, or a second full stop, are a whole address
// begun where a click left the cursor: they go to the first parts.
void AddressEditorKeys::fullStop()
{
    const int end = partEnd(_line);
    if (!_fromStart && (end < 0 || _typed.count('.') >= 2))
    {
        if (!placeTypedFromStart())
            refuse();
        return;
    }
    if (end < 0)
    {
        refuse(); // no part after the last one
        return;
    }
    const int cursor = _line.hasSelectedText() ? _line.selectionEnd() : _line.cursorPosition();
    if (cursor < end)
    {
        _line.setSelection(cursor, end - cursor);
        _line.del(); // the mask blanks the places; they read back as nothing
    }
    const QString shown = _line.displayText();
    int next = shown.indexOf('.', end + 1);
    if (next < 0)
        next = shown.size();
    _line.setSelection(end + 1, next - end - 1);
}

bool AddressEditorKeys::placeTypedFromStart()
{
    QStringList parts = _typed.split('.');
    parts.removeLast(); // after the full stop just typed
    if (parts.size() > 2)
        return false;
    for (int i = 0; i < parts.size(); ++i)
        if (parts[i].isEmpty() || parts[i].size() > PLACES[i] || parts[i].toInt() > MAXIMA[i])
            return false;
    const int count = static_cast<int>(parts.size());
    while (parts.size() < 3)
        parts << QString();
    _line.setText(parts.join('.'));
    int start = 0;
    for (int i = 0; i < count; ++i)
        start += PLACES[i] + 1;
    _line.setSelection(start, PLACES[count]);
    _fromStart = true;
    setMarked(false);
    return true;
}

// The mask would drop the key and the next digit would join the ones before
// it ("1,1" becoming 11): a beep, and the part of the cursor selected, so
// that what is typed next replaces it. A beep alone is gone by the time the
// user looks (and a muted machine gives none): the editor is marked too.
void AddressEditorKeys::refuse()
{
    QApplication::beep();
    const QString shown = _line.displayText();
    const int cursor = _line.cursorPosition();
    const int start = cursor > 0 ? shown.lastIndexOf('.', cursor - 1) + 1 : 0;
    int end = shown.indexOf('.', cursor);
    if (end < 0)
        end = shown.size();
    _line.setSelection(start, end - start);
    setMarked(true);
}

int AddressEditorKeys::cursorPart() const
{
    const int cursor = _line.hasSelectedText() ? _line.selectionStart() : _line.cursorPosition();
    return qMin(3, 1 + static_cast<int>(_line.displayText().left(cursor).count('.')));
}

void AddressEditorKeys::setMarked(bool marked)
{
    if (!marked)
    {
        if (_line.toolTip().isEmpty())
            return;
        _line.setStyleSheet(QString());
        _line.setToolTip(QString());
        return;
    }
    const int part = cursorPart();
    _line.setStyleSheet(REFUSED_KEY_STYLE);
    _line.setToolTip(QCoreApplication::translate(CONTEXT, "%1: 0 to %2")
                         .arg(QCoreApplication::translate(CONTEXT, NAMES[part - 1]))
                         .arg(MAXIMA[part - 1]));
}

} // namespace mek
