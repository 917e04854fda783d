/*
 * Weighs a background's red, green and blue into one brightness that decides its text colour.
 */
#include "core/TextColor.h"

namespace mek {

unsigned textColorFor(const QColor& color)
{
    const double luminance = (0.299 * color.red() + 0.587 * color.green()) + 0.114 * color.blue();
    return static_cast<unsigned>(luminance);
}

QVariant textColorOn(const QColor& background)
{
    // Pure green gives 149, hence white.
    return textColorFor(background) < WHITE_TEXT_BELOW ? QVariant(QColor(Qt::white)) : QVariant();
}

} // namespace mek
