#ifndef Mek_Widgets_TypedKey_INCLUDED
#define Mek_Widgets_TypedKey_INCLUDED

#include <QKeyEvent>

namespace mek {

/// Whether a key press types a character into a field: printable text with
/// neither Ctrl, Alt nor Meta held (those make it a shortcut). A modifier's
/// own press types nothing.
inline bool typesACharacter(const QKeyEvent& key)
{
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint()
        && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

/// Whether the key is a modifier's own (Shift, Ctrl, Alt, Meta, AltGr): its
/// press comes before the key it modifies and is no key of its own.
inline bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr;
}

/// The style of a field that refused a key: red text, its selection drawn
/// red too, for a refused key can leave the text shown selected.
constexpr const char* REFUSED_KEY_STYLE = "color: red; selection-color: white; selection-background-color: red";

} // namespace mek

#endif
