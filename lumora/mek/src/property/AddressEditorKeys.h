#ifndef Mek_Property_AddressEditorKeys_INCLUDED
#define Mek_Property_AddressEditorKeys_INCLUDED

#include <QObject>
#include <QString>

class QKeyEvent;
class QLineEdit;

namespace mek {

/// The keys typed into the line editor of an individual address (input mask
/// "00.00.000; "), so that what is written is the address typed wherever the
/// clicks that opened the editor left its cursor:
/// - a full stop ends the part it is typed in (the rest of the part goes) and
///   selects the next part;
/// - the keys typed since the cursor was last placed (by a click, an arrow
///   key, Home, Ctrl+A ...) are the address being typed. When they began
///   after the address's start and reach a full stop that the parts left
///   cannot take (in the last part, or the second one typed), they are the
///   address's first parts: they are written there (the parts after them
///   blank, to be typed) and the next part is selected;
/// - a key the text cannot take (a stray character, a full stop after the
///   third part, a digit after the last place) is refused: a beep, the part
///   of the cursor selected (what is typed next replaces it), and a mark in
///   the editor (red text, a tip with the part's range) until the text is
///   edited again.
/// GUI thread only.
class AddressEditorKeys : public QObject
{
public:
    /// Watches the keys typed into line; the watch belongs to line. Install
    /// it before the item view installs its delegate, which then sees the
    /// keys that end the edit (Return, Tab, Escape) first.
    static void attach(QLineEdit& line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AddressEditorKeys(QLineEdit& line);
    /// A key that types a character; true when it was handled here.
    bool typed(const QKeyEvent& key);
    /// The full stop typed: ends the part, places the keys typed, or refuses.
    void fullStop();
    /// Writes the parts typed so far from the address's start; false when
    /// one of them does not fit its part.
    bool placeTypedFromStart();
    void refuse();
    /// The part (1 to 3) of the cursor, or of the selection's end.
    int cursorPart() const;
    void setMarked(bool marked);

    QLineEdit& _line;
    QString _typed;          // digits and full stops typed since the cursor was placed
    bool _fromStart = false; // they began at the address's start
};

} // namespace mek

#endif
