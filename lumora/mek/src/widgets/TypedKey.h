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

} // namespace mek

#endif
