#include "widgets/KnxAddressEdit.h"

#include "utility/KnxAddressFormatter.h"
#include "utility/NumberText.h"
#include "utility/ValueText.h"
#include "widgets/TypedKey.h"

#include <Poco/Exception.h>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <utility>

namespace mek {

namespace lu = lumora::utility;

namespace {

struct Layout
{
    int max[3];
    const char* separator;
    const char* names[3];
};

const Layout INDIVIDUAL{{15, 15, 255}, ".",
    {QT_TRANSLATE_NOOP("mek::KnxAddressEdit", "Area"), QT_TRANSLATE_NOOP("mek::KnxAddressEdit", "Line"),
        QT_TRANSLATE_NOOP("mek::KnxAddressEdit", "Device")}};
const Layout GROUP{{31, 7, 255}, "/",
    {QT_TRANSLATE_NOOP("mek::KnxAddressEdit", "Main group"), QT_TRANSLATE_NOOP("mek::KnxAddressEdit", "Middle group"),
        QT_TRANSLATE_NOOP("mek::KnxAddressEdit", "Sub-group")}};

const Layout& layoutOf(int addressType)
{
    return addressType == 0 ? INDIVIDUAL : GROUP;
}

// The narrowest the parts and the whole field are; wider where the font needs it.
const int PART_WIDTHS[3] = {20, 20, 25};
const int FIELD_WIDTH = 100;
// What a part's line edit takes beside its text: a margin of 2 pixels on each
// side, the cursor after the last digit and the pixel kept after it.
const int TEXT_ROOM = 6;

bool plainTab(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Tab
        && !(key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool deletes(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Delete || key.key() == Qt::Key_Backspace;
}

} // namespace

KnxAddressEdit::KnxAddressEdit(QWidget* parent) : QFrame(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setMaximumSize(FIELD_WIDTH, 20);
    setStyleSheet("background: white");
    for (int i = 0; i < 3; ++i)
    {
        _parts[i] = new AddressEdit(this);
        _parts[i]->setFrame(false);
        _parts[i]->setButtonSymbols(QAbstractSpinBox::NoButtons);
        _parts[i]->setAlignment(Qt::AlignCenter);
        _parts[i]->installEventFilter(this);
        _parts[i]->editor()->installEventFilter(this);
        // Digits typed after a refused key keep the mark; a part emptied is
        // typed anew (as one typed over as a whole, see keyPressed).
        connect(_parts[i]->editor(), &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (text.isEmpty())
                setMarked(i + 1, false);
        });
    }
    // Tab enters the field at its first part and moves on part by part (each
    // selected as it is entered); Tab from the last part leaves the field.
    // While a part has the focus, the field's focus goes to that part (see
    // the focus events in eventFilter).
    setFocusProxy(_parts[0]);
    _parts[2]->setContentsMargins(0, 0, 0, 0);
    for (auto& separator : _separators)
    {
        separator = new QLabel(this);
        separator->setAlignment(Qt::AlignCenter);
        separator->setContentsMargins(0, 0, 0, 0);
        separator->setFixedWidth(6);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_parts[0]);
    layout->addWidget(_separators[0]);
    layout->addWidget(_parts[1]);
    layout->addWidget(_separators[1]);
    layout->addWidget(_parts[2]);
    connect(_parts[0], QOverload<int>::of(&QSpinBox::valueChanged), this, &KnxAddressEdit::onValueChangedPart1);
    connect(_parts[1], QOverload<int>::of(&QSpinBox::valueChanged), this, &KnxAddressEdit::onValueChangedPart2);
    connect(_parts[2], QOverload<int>::of(&QSpinBox::valueChanged), this, &KnxAddressEdit::onValueChangedPart3);
    updateRanges();
}

KnxAddressEdit::~KnxAddressEdit() = default;

AddressEdit* KnxAddressEdit::part(int n) const
{
    if (n < 1 || n > 3)
        throw Poco::Exception("Internal error: KnxAddressEdit unknown edit");
    return _parts[n - 1];
}

void KnxAddressEdit::setAddressType(int type)
{
    _addressType = type;
    updateRanges();
}

void KnxAddressEdit::updateRanges()
{
    const Layout& layout = layoutOf(_addressType);
    for (int i = 0; i < 3; ++i)
        _parts[i]->setRange(0, layout.max[i]);
    for (auto* separator : _separators)
        separator->setText(layout.separator);
    fitParts();
    updateSpinBoxes();
    // A mark that stays names the range of the kind now shown.
    for (int n = 1; n <= 3; ++n)
        if (!part(n)->toolTip().isEmpty())
            setMarked(n, true);
}

// A part narrower than its widest value scrolls it, so that 255 would read as
// 55: each part is as wide as its widest value needs in the font in use.
void KnxAddressEdit::fitParts()
{
    for (int i = 0; i < 3; ++i)
    {
        const QFontMetrics metrics = _parts[i]->editor()->fontMetrics();
        int widest = 0;
        for (int value = 0; value <= _parts[i]->maximum(); ++value)
            widest = qMax(widest, metrics.horizontalAdvance(QString::number(value)));
        _parts[i]->setMaximumWidth(qMax(PART_WIDTHS[i], widest + TEXT_ROOM));
    }
    setMaximumWidth(qMax(FIELD_WIDTH, minimumSizeHint().width()));
}

void KnxAddressEdit::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // The style sheet set while the frame is built changes the style before
    // the parts exist; the constructor fits them once they are laid out.
    if (layout() && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        fitParts();
}

void KnxAddressEdit::updateSpinBoxes()
{
    for (int i = 0; i < 3; ++i)
        _parts[i]->setValue(static_cast<int>(partOf(_address, i + 1)));
}

// An address set from outside the parts (a file, a read, the hex field)
// shows valid parts the user never typed: the marks of refused keys go.
void KnxAddressEdit::setAddress(ushort address)
{
    clearMarks();
    if (address == _address)
        return;
    _address = address;
    updateSpinBoxes();
    emit addressChanged(_address);
}

void KnxAddressEdit::storeAddress(unsigned short address)
{
    clearMarks();
    _address = address;
}

void KnxAddressEdit::clearMarks()
{
    for (int n = 1; n <= 3; ++n)
        setMarked(n, false);
}

void KnxAddressEdit::onValueChangedPart1(int value) { onPartChanged(1, value); }
void KnxAddressEdit::onValueChangedPart2(int value) { onPartChanged(2, value); }
void KnxAddressEdit::onValueChangedPart3(int value) { onPartChanged(3, value); }

unsigned int KnxAddressEdit::partOf(unsigned short address, int part) const
{
    if (part == 3)
        return lu::addressLowByte(address);
    if (_addressType == 0)
        return part == 1 ? lu::individualAddressArea(address) : lu::individualAddressLine(address);
    return part == 1 ? lu::groupAddressMain(address) : lu::groupAddressMiddle(address);
}

unsigned short KnxAddressEdit::compose(unsigned int p1, unsigned int p2, unsigned int p3) const
{
    if (_addressType == 0)
        return lu::makeIndividualAddress(p1, p2, p3);
    return lu::makeGroupAddress(p1, p2, p3);
}

// The other two parts come from the stored address, not from the fields,
// which may be in the middle of being rewritten by updateSpinBoxes.
void KnxAddressEdit::onPartChanged(int part, int value)
{
    unsigned int parts[3] = {partOf(_address, 1), partOf(_address, 2), partOf(_address, 3)};
    parts[part - 1] = static_cast<unsigned int>(value);
    changeAddress(compose(parts[0], parts[1], parts[2]));
}

void KnxAddressEdit::changeAddress(unsigned short address)
{
    if (address == _address)
        return;
    _address = address;
    updateSpinBoxes();
    emit addressChanged(_address);
}

void KnxAddressEdit::focusPart(int n, Cursor cursor)
{
    AddressEdit* target = part(n);
    _movingFocus = true;
    target->setFocus(Qt::OtherFocusReason);
    _movingFocus = false;
    QLineEdit* edit = target->editor();
    if (cursor == Cursor::Selected)
        edit->selectAll();
    else
        edit->setCursorPosition(cursor == Cursor::End ? edit->text().size() : 0);
}

bool KnxAddressEdit::fits(int n, const QString& inserted) const
{
    const QLineEdit* edit = part(n)->editor();
    QString text = edit->text();
    if (edit->hasSelectedText())
        text.replace(edit->selectionStart(), edit->selectedText().size(), inserted);
    else
        text.insert(edit->cursorPosition(), inserted);
    unsigned int value = 0;
    return lu::tryParseUnsignedInteger(text.toStdString(), value)
        && value <= static_cast<unsigned int>(part(n)->maximum());
}

// The key is dropped as QSpinBox drops a digit past its maximum: a
// selection made here would have the next key wipe the digits before the
// refused one.
void KnxAddressEdit::refuse(int n)
{
    QApplication::beep();
    setMarked(n, true);
}

// A beep alone is gone by the time the user looks at the field (and a muted
// machine gives none); the mark stays on the part while it holds the digits
// typed around the refused key, so that a number the person did not get
// ("240" in the line, which keeps 2) never passes unmarked.
void KnxAddressEdit::setMarked(int n, bool marked)
{
    AddressEdit* target = part(n);
    const QString tip =
        marked ? tr("%1: 0 to %2").arg(tr(layoutOf(_addressType).names[n - 1])).arg(target->maximum()) : QString();
    if (tip == target->toolTip())
        return;
    if (marked != !target->toolTip().isEmpty())
        target->setStyleSheet(marked ? REFUSED_KEY_STYLE : "");
    target->setToolTip(tip);
}

void KnxAddressEdit::selectWholeAddress()
{
    focusPart(1, Cursor::Selected);
    // The parts after the first show their selection as well; the typing
    // selects each of them again as it reaches it.
    for (int n = 2; n <= 3; ++n)
        part(n)->editor()->selectAll();
    _wholeSelected = true;
}

// An emptied part is 0 here (as Backspace and "0" in an empty part take it),
// so the emptied address is 0; its first part is selected, so that the
// address typed next replaces it.
void KnxAddressEdit::clearWholeAddress()
{
    endWholeSelection();
    setAddress(0);
    part(1)->editor()->selectAll();
}

// Before the key goes into the first part: the parts after it are emptied,
// as the rest of a selected text is by the key typed over it.
void KnxAddressEdit::typeOverWholeAddress()
{
    endWholeSelection();
    clearMarks(); // every part is typed anew
    changeAddress(compose(partOf(_address, 1), 0, 0));
    part(1)->editor()->selectAll();
}

void KnxAddressEdit::endWholeSelection()
{
    if (!_wholeSelected)
        return;
    _wholeSelected = false;
    for (auto* p : _parts)
        if (!p->hasFocus())
            p->editor()->deselect();
}

void KnxAddressEdit::pasteAddress(int n, const QString& text)
{
    try
    {
        setAddress(lu::KnxAddressFormatter(_addressType != 0).parse(text.toStdString()));
        focusPart(3, Cursor::End); // where typing the whole address would have ended
    }
    catch (const Poco::Exception&)
    {
        refuse(n); // not an address of this field's kind: nothing of it is taken
    }
}

bool KnxAddressEdit::eventFilter(QObject* watched, QEvent* event)
{
    int n = 0;
    for (int i = 0; i < 3; ++i)
        if (watched == _parts[i] || watched == _parts[i]->editor())
            n = i + 1;
    if (n == 0)
        return QFrame::eventFilter(watched, event);
    switch (event->type())
    {
    case QEvent::FocusIn:
    {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A press on the frame or a separator gives the focus to the
        // field's proxy before the frame sees the press: the part being
        // edited keeps it, rather than the first part taking it unseen.
        setFocusProxy(part(n));
        // A click gives the focus on its press, which then places the cursor:
        // the part is selected once the click is over.
        _clickedInto = reason == Qt::MouseFocusReason ? n : 0;
        // The window's return gives the focus back to the part it left, and
        // QLineEdit shows the part as it was left: the cursor where the
        // person was typing, or the selection they had not typed over yet.
        const bool returned = std::exchange(_leftWithWindow, 0) == n && reason == Qt::ActiveWindowFocusReason;
        // A part that the window's opening or return, or the program, gave
        // the focus to is one the person has not begun to edit: their first
        // click into it selects it as if it had come with that click. The
        // person's own ways in (click, Tab, a shortcut, the field moving on
        // as they type) make it the part being edited; a closed popup or
        // menu gives the focus back as it was.
        if (reason == Qt::ActiveWindowFocusReason || (reason == Qt::OtherFocusReason && !_movingFocus))
        {
            _untouched = n;
            // Arriving, it shows its text selected, as a part entered by Tab
            // does: the first key types over what it shows selected.
            if (!returned)
                part(n)->editor()->selectAll();
        }
        else if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason)
            _untouched = 0;
        // The field moves the focus between its parts for no reason of the
        // user's; after a Tab, a click or the window's return the next Tab
        // or separator is a move of its own, not that of a "0".
        if (reason != Qt::OtherFocusReason)
            _movedOnByZero = 0;
        return false;
    }
    case QEvent::FocusOut:
    {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // QLineEdit keeps the part's selection or cursor while another
        // window has the focus; it is shown again when the window returns.
        _leftWithWindow = reason == Qt::ActiveWindowFocusReason ? n : 0;
        const bool staysInField = isAncestorOf(QApplication::focusWidget());
        if (!staysInField)
            setFocusProxy(part(1)); // a click beside the parts enters the field there first
        if (!staysInField && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            endWholeSelection();
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (_untouched == n)
            _clickedInto = n;
        _untouched = 0;
        endWholeSelection();
        return false;
    case QEvent::MouseButtonRelease:
        if (_clickedInto == n)
            part(n)->editor()->selectAll();
        _clickedInto = 0;
        return false;
    case QEvent::KeyPress:
    {
        const auto& key = *static_cast<QKeyEvent*>(event);
        _clickedInto = 0;
        // A modifier's own press comes before the key it modifies (a digit
        // or "/" that needs Shift) and is no key of its own.
        if (isModifierKey(key.key()))
            return false;
        // A key goes where the part shows it will go: over the selection the
        // part showed when its focus came by itself, or after the cursor the
        // part showed when the window returned to it. Either way the person
        // now edits the part.
        _untouched = 0;
        return keyPressed(n, key);
    }
    default:
        return false;
    }
}

void KnxAddressEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
    {
        QFrame::mousePressEvent(event);
        return;
    }
    clickBeside(event->pos(), false);
    event->accept();
}

void KnxAddressEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
    {
        QFrame::mouseDoubleClickEvent(event);
        return;
    }
    clickBeside(event->pos(), true);
    event->accept();
}

// The part nearest to the click takes it as a click into it: one being
// edited places its cursor at the end of its digits nearer the click, any
// other is selected (as a click into it selects it), and a double-click
// selects it.
void KnxAddressEdit::clickBeside(const QPoint& pos, bool doubleClick)
{
    int nearest = 0;
    int nearestDistance = 0;
    for (int n = 1; n <= 3; ++n)
    {
        const QRect shown(part(n)->editor()->mapTo(this, QPoint()), part(n)->editor()->size());
        const int distance = qMax(0, qMax(shown.left() - pos.x(), pos.x() - shown.right()));
        if (nearest == 0 || distance < nearestDistance)
        {
            nearest = n;
            nearestDistance = distance;
        }
    }
    QLineEdit* edit = part(nearest)->editor();
    // The press gave the focus to the field's proxy: to the part being
    // edited, or, from outside the field, to the first part, which this
    // click is not into (_clickedInto).
    const bool editing = edit->hasFocus() && _clickedInto != nearest && _untouched != nearest;
    _clickedInto = 0;
    _untouched = 0;
    _movedOnByZero = 0;
    endWholeSelection();
    if (!edit->hasFocus())
        focusPart(nearest, Cursor::Selected);
    if (doubleClick || !editing)
        edit->selectAll();
    else
    {
        const QPoint inPart = edit->mapFrom(this, pos);
        edit->setCursorPosition(edit->cursorPositionAt(
            QPoint(qBound(0, inPart.x(), edit->width() - 1), qBound(0, inPart.y(), edit->height() - 1))));
    }
}

bool KnxAddressEdit::keyPressed(int n, const QKeyEvent& key)
{
    const QLineEdit* edit = part(n)->editor();
    const bool wholePart = edit->selectedText() == edit->text();
    const bool movedOnByZero = _movedOnByZero == n && wholePart;
    // The key after Ctrl+A (or after a key refused over it) is typed over
    // the whole address.
    const bool overWhole = _wholeSelected && n == 1 && wholePart;
    // Only a key that types ends what the "0" began: where "/" needs Shift,
    // the Shift key's own press comes between the "0" and the "/".
    if (!key.text().isEmpty() || key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)
        _movedOnByZero = 0;
    // Typing goes on over the whole address; any other key ends it.
    if (!typesACharacter(key) && !plainTab(key))
        endWholeSelection();
    if (key.matches(QKeySequence::SelectAll))
    {
        selectWholeAddress();
        return true;
    }
    if (overWhole && deletes(key))
    {
        clearWholeAddress();
        return true;
    }
    // The "0" moved on by itself, as far as the person meant to go: the Tab
    // typed after it is that move, as a separator is.
    if (movedOnByZero && plainTab(key))
        return true;
    if (key.matches(QKeySequence::Paste))
        return pasteKey(n, overWhole);
    if (moveKey(n, key, movedOnByZero, overWhole))
        return true;
    if (typesACharacter(key) && !fits(n, key.text()))
    {
        refuse(n);
        return true;
    }
    if (overWhole && typesACharacter(key))
        typeOverWholeAddress();
    else if (wholePart && typesACharacter(key))
        setMarked(n, false); // the part is typed anew
    return false;
}

bool KnxAddressEdit::pasteKey(int n, bool overWhole)
{
    const QString pasted = QApplication::clipboard()->text().trimmed();
    if (pasted.contains('.') || pasted.contains('/'))
        pasteAddress(n, pasted);
    else if (!fits(n, pasted))
        refuse(n);
    else
    {
        const QLineEdit* edit = part(n)->editor();
        if (overWhole)
            typeOverWholeAddress();
        else if (edit->selectedText() == edit->text())
            setMarked(n, false); // the part is typed anew
        return false;
    }
    return true;
}

bool KnxAddressEdit::moveKey(int n, const QKeyEvent& key, bool movedOnByZero, bool overWhole)
{
    QLineEdit* edit = part(n)->editor();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    if (key.text() == "." || key.text() == "/")
    {
        if (movedOnByZero)
            return true;
        if (n == 3)
            refuse(n);
        else
            focusPart(n + 1, Cursor::Selected);
        return true;
    }
    if (key.text() == "0" && n < 3 && (text.isEmpty() || text == "0"))
    {
        const bool anew = edit->selectedText() == text;
        if (overWhole)
            typeOverWholeAddress();
        edit->setText("0");
        if (anew)
            setMarked(n, false);
        focusPart(n + 1, Cursor::Selected);
        _movedOnByZero = n + 1;
        return true;
    }
    if (key.key() == Qt::Key_Backspace && n > 1 && (text.isEmpty() || cursor == 0))
    {
        if (text.isEmpty())
            edit->setText("0");
        focusPart(n - 1, Cursor::End);
        return true;
    }
    if (key.key() == Qt::Key_Left && n > 1 && cursor == 0)
    {
        focusPart(n - 1, Cursor::End);
        return true;
    }
    if (key.key() == Qt::Key_Right && n < 3 && (text.isEmpty() || cursor == text.size()))
    {
        focusPart(n + 1, Cursor::Start);
        return true;
    }
    return false;
}

} // namespace mek
