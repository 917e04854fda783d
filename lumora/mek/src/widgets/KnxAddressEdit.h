#ifndef Mek_Widgets_KnxAddressEdit_INCLUDED
#define Mek_Widgets_KnxAddressEdit_INCLUDED

#include "widgets/AddressEdit.h"

#include <QFrame>
#include <QLabel>

class QKeyEvent;
class QMouseEvent;

namespace mek {

/// A framed field for a 16-bit KNX address in three parts: an individual
/// address area.line.device (addressType 0) or a group address main/middle/sub
/// (any other type), with keyboard navigation between the parts: Tab and
/// Shift+Tab move to the next and the previous part with its text selected,
/// and leave the field from its last and its first part; "." or "/" moves on
/// to the next part with its text selected, Backspace and Left at the start
/// move back. A "0" typed into a part that shows 0 or nothing moves on to the
/// next part by itself (no digit can follow it); the Tab, "." or "/" typed
/// right after it is taken as that move, so that the focus never goes
/// further than the person asked. A click into a part that is not being
/// edited selects the part, so that the first key types over it; a click
/// into the part being edited places the cursor. A part that got the focus
/// by itself (the window opened or came back, the program set the focus) is
/// not being edited until the person clicks or types into it: their first
/// click selects it. A key goes where the part shows it will: over a part
/// shown selected, after the cursor shown. A part the window's opening or
/// the program gives the focus to comes selected, as one entered by Tab;
/// the window's return shows the part as it was left, its cursor where the
/// person was typing or its selection not yet typed over. Ctrl+A selects
/// the whole address (every part shown selected, the focus in the first
/// part), so that a whole address can be typed over it; the first key over
/// that selection acts on the whole address: Delete or Backspace leaves 0
/// (an emptied part is 0), a digit or a pasted number becomes the first part
/// and empties the others. A whole address pasted into any part replaces the address. A key
/// that a part cannot take is refused with a beep and changes nothing: the
/// part keeps its text and its cursor or selection, and the key typed next
/// goes where the part shows it will (after 16 refused in the line, 0
/// gives 10). The part shows red text and a tip with its range in the
/// address kind shown for as long as it holds what was typed around a
/// refused key: the mark goes when the part is typed anew (emptied, or typed
/// over as a whole) or the address is set from outside the parts. A click
/// or double-click beside the digits (on a separator, a part's margin or the
/// frame) goes to the part nearest to it as a click into that part would,
/// and a double-click selects that part, so that the typing never goes to a
/// part that shows neither a cursor nor a selection.
/// GUI thread only.
class KnxAddressEdit : public QFrame
{
    Q_OBJECT

public:
    explicit KnxAddressEdit(QWidget* parent = nullptr);
    ~KnxAddressEdit() override;

    unsigned short address() const { return _address; }
    int addressType() const { return _addressType; }
    /// Changes the layout; clamped parts can change the address (and emit).
    void setAddressType(int type);
    /// Sets the parts' ranges and separators for the address type.
    void updateRanges();
    /// Writes the parts of the address into the three fields.
    void updateSpinBoxes();
    /// Stores address without emitting (used by the small widget); as
    /// setAddress, takes away the marks of refused keys.
    void storeAddress(unsigned short address);
    AddressEdit* part(int n) const;

signals:
    void addressChanged(ushort address);

public slots:
    /// Shows the address (and emits if it differs); the marks of refused
    /// keys go, as the parts no longer show what was typed.
    void setAddress(ushort address);
    void onValueChangedPart1(int value);
    void onValueChangedPart2(int value);
    void onValueChangedPart3(int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    /// A press beside the parts (the frame, a separator) goes to the nearest part.
    void mousePressEvent(QMouseEvent* event) override;
    /// A double-click beside the parts selects the nearest part.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    /// Widens the parts and the field where the font needs more room.
    void fitParts();
    void onPartChanged(int part, int value);
    /// Stores, shows and reports the address when it differs.
    void changeAddress(unsigned short address);
    unsigned short compose(unsigned int p1, unsigned int p2, unsigned int p3) const;
    unsigned int partOf(unsigned short address, int part) const;
    enum class Cursor
    {
        Start,
        End,
        Selected
    };
    void focusPart(int part, Cursor cursor);
    /// True when the part may hold the text that typing or pasting gives.
    bool fits(int part, const QString& inserted) const;
    /// The navigation and the checks of a key typed into the part; true
    /// when the key was taken here.
    bool keyPressed(int part, const QKeyEvent& key);
    /// Ctrl+V: a whole address replaces the address, a number that fits goes
    /// into the part (true when the paste was taken here).
    bool pasteKey(int part, bool overWhole);
    /// Separators, the "0" that moves on, Backspace, Left and Right at the
    /// ends of the part (true when the key was taken here).
    bool moveKey(int part, const QKeyEvent& key, bool movedOnByZero, bool overWhole);
    /// Refuses a key or a paste: a beep and the mark; the part's text and
    /// cursor stay as they were.
    void refuse(int part);
    /// Shows (red text, a tip with the part's range) or takes away the mark
    /// of a refused key on the part; showing it again renews the tip.
    void setMarked(int part, bool marked);
    /// Ctrl+A: the focus to the first part and every part selected.
    void selectWholeAddress();
    /// Takes the selection of Ctrl+A away from the parts without the focus.
    void endWholeSelection();
    /// Delete or Backspace over the whole selection: the address 0.
    void clearWholeAddress();
    /// A key is about to go over the whole selection into the first part:
    /// the other parts become 0.
    void typeOverWholeAddress();
    /// Takes away the marks of refused keys; a refused number ends with them.
    void clearMarks();
    /// Takes a whole address pasted into the part, or refuses it.
    void pasteAddress(int part, const QString& text);
    /// A click (or double-click) at pos in the frame beside the parts' digits,
    /// taken by the part nearest to it.
    void clickBeside(const QPoint& pos, bool doubleClick);

    AddressEdit* _parts[3];    // owned by the frame
    QLabel* _separators[2];    // owned by the frame
    unsigned short _address = 0x1101;
    int _addressType = 0;
    int _movedOnByZero = 0; // the part a "0" moved on to; a separator typed next is the one meant
    int _clickedInto = 0;   // the part a click is giving the focus to; selected when the click ends
    int _untouched = 0;     // the part whose focus came by itself, not yet clicked or typed into
    int _leftWithWindow = 0; // the part that had the focus when another window took it
    bool _movingFocus = false; // the field itself moves the focus between its parts
    bool _wholeSelected = false; // Ctrl+A selected every part; the typing over them goes on
};

} // namespace mek

#endif
