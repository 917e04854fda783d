#ifndef Mek_Tests_Support_ClippedText_INCLUDED
#define Mek_Tests_Support_ClippedText_INCLUDED

#include "widgets/KnxAddressEdit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionViewItem>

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

/// The shown buttons below root (root included) that are narrower or lower
/// than they ask to be, so that a push button cuts its text at both ends
/// ("ad Lea") and a tool button shortens it ("..."), as "NAME: TEXT in WxH,
/// needs WxH". Empty when every shown button shows its whole text.
inline QStringList clippedButtons(QWidget& root)
{
    QList<QAbstractButton*> buttons = root.findChildren<QAbstractButton*>();
    if (auto* self = qobject_cast<QAbstractButton*>(&root))
        buttons.prepend(self);
    QStringList clipped;
    for (QAbstractButton* button : buttons)
    {
        const QSize needed = button->sizeHint();
        if (button->isVisible() && (button->width() < needed.width() || button->height() < needed.height()))
            clipped << QString("%1: %2 in %3x%4, needs %5x%6")
                           .arg(button->objectName(), button->text())
                           .arg(button->width())
                           .arg(button->height())
                           .arg(needed.width())
                           .arg(needed.height());
    }
    return clipped;
}

/// The shown labels below root that cannot show their whole text: a
/// word-wrapped one lower than its text needs at its width, which cuts the
/// text at the top and the bottom, any other one narrower or lower than its
/// text; as "NAME: WxH, needs WxH". Empty when every label shows its text whole.
inline QStringList clippedLabels(QWidget& root)
{
    QStringList clipped;
    for (QLabel* label : root.findChildren<QLabel*>())
    {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const QSize needed = label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->sizeHint();
        if (label->width() < needed.width() || label->height() < needed.height())
            clipped << QString("%1: %2x%3, needs %4x%5")
                           .arg(label->objectName())
                           .arg(label->width())
                           .arg(label->height())
                           .arg(needed.width())
                           .arg(needed.height());
    }
    return clipped;
}

/// The lines of a shown plain-text label that its room cuts: a line wider
/// than the label's contents less its margins (the font's elided form of the
/// line differs from the line; blanks at its end take no room), or more
/// lines than the label is high; as
/// "NAME: \"LINE\" needs W of R pixels" or "NAME: N lines need H of R
/// pixels". Empty when the label shows its whole text.
inline QStringList cutLines(const QLabel& label)
{
    QStringList cut;
    const QFontMetrics metrics(label.font());
    const QRect room = label.contentsRect().marginsRemoved(
        QMargins(label.margin(), label.margin(), label.margin(), label.margin()));
    const QStringList lines = label.text().split('\n');
    for (QString line : lines)
    {
        while (line.endsWith(' '))
            line.chop(1);
        if (metrics.elidedText(line, Qt::ElideRight, room.width()) != line)
            cut << QString("%1: \"%2\" needs %3 of %4 pixels")
                       .arg(label.objectName(), line)
                       .arg(metrics.horizontalAdvance(line))
                       .arg(room.width());
    }
    const int height = lines.size() * metrics.lineSpacing() - metrics.leading();
    if (height > room.height())
        cut << QString("%1: %2 lines need %3 of %4 pixels")
                   .arg(label.objectName())
                   .arg(lines.size())
                   .arg(height)
                   .arg(room.height());
    return cut;
}

/// The cells of a column whose display text the view cuts: the room is the
/// cell's text rectangle as the style lays it out, less the text margins the
/// style draws inside it, and a cut text is drawn shortened ("Mar..."); as
/// "ROW: \"TEXT\" needs W of R pixels". Empty when every cell shows its whole text.
inline QStringList cutCells(const QAbstractItemView& view, int column)
{
    QStringList cut;
    const QAbstractItemModel* model = view.model();
    QStyle* style = view.style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    for (int row = 0; row < model->rowCount(); ++row)
    {
        const QModelIndex index = model->index(row, column);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = view.visualRect(index);
        option.text = index.data(Qt::DisplayRole).toString();
        option.features = QStyleOptionViewItem::HasDisplay;
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.textElideMode = view.textElideMode();
        const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &option, &view).width() - 2 * margin;
        if (option.fontMetrics.elidedText(option.text, Qt::ElideRight, room) != option.text)
            cut << QString("%1: \"%2\" needs %3 of %4 pixels")
                       .arg(row)
                       .arg(option.text)
                       .arg(option.fontMetrics.horizontalAdvance(option.text))
                       .arg(room);
    }
    return cut;
}

/// Whether a shown widget draws something red: the mark of a refused key.
inline bool showsRed(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100)
                return true;
        }
    return false;
}

} // namespace test
} // namespace mek

#endif
