#ifndef Mek_Core_TextColor_INCLUDED
#define Mek_Core_TextColor_INCLUDED

// The text colour on a coloured row or cell. The telegram table and the
// filter list colour rows the same way, so both take the rule from here.

#include <QColor>
#include <QVariant>

namespace mek {

/// Text on a background whose luminance is below this is drawn white.
constexpr unsigned WHITE_TEXT_BELOW = 186;

/// Luminance 0 to 255 of a colour: trunc((0.299 R + 0.587 G) + 0.114 B),
/// in double precision and in that order.
unsigned textColorFor(const QColor& color);

/// White on a background darker than WHITE_TEXT_BELOW; an empty variant
/// (the view's default text colour) otherwise.
QVariant textColorOn(const QColor& background);

} // namespace mek

#endif
