#ifndef Mek_Tests_Support_ClippedText_INCLUDED
#define Mek_Tests_Support_ClippedText_INCLUDED

#include "widgets/KnxAddressEdit.h"

#include <QLineEdit>
#include <QStringList>

namespace mek {
namespace test {

/// Whether a shown line edit shows its text from the first character: the
/// text before the cursor still starts inside the field. A field that is too
/// narrow for its text scrolls to the cursor, which setText puts at the end.
inline bool showsItsFirstCharacter(QLineEdit& line)
{
    line.repaint();  // the scroll offset is worked out when the field paints
    const int cursor = line.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    return cursor - line.fontMetrics().horizontalAdvance(line.text().left(line.cursorPosition())) >= 0;
}

/// Whether a shown line edit shows its whole text: with the cursor after the
/// last character, the first one still shows, so that 255 does not read as 55.
inline bool showsWholeText(QLineEdit& line)
{
    line.end(false);
    return showsItsFirstCharacter(line);
}

/// The parts of a shown address edit that do not show their whole value, as
/// "part N: TEXT in W pixels". Empty when every digit shows.
inline QStringList clippedParts(const KnxAddressEdit& edit)
{
    QStringList clipped;
    for (int n = 1; n <= 3; ++n)
    {
        QLineEdit& line = *edit.part(n)->editor();
        if (!showsWholeText(line))
            clipped << QString("part %1: %2 in %3 pixels").arg(n).arg(line.text()).arg(line.width());
    }
    return clipped;
}

} // namespace test
} // namespace mek

#endif
