#include "core/MdiArea.h"

#include <QPainter>

namespace mek {

MdiArea::MdiArea(QWidget* parent) : QMdiArea(parent)
{
    setBackground(QBrush(Qt::darkGray, Qt::SolidPattern));
}

void MdiArea::setBackgroundPixmap(const QPixmap& pixmap)
{
    _backgroundPixmap = pixmap;
    viewport()->update();
}

void MdiArea::paintEvent(QPaintEvent* event)
{
    QMdiArea::paintEvent(event);
    if (_backgroundPixmap.isNull())
        return;
    QPainter painter(viewport());
    painter.drawPixmap(width() - _backgroundPixmap.width() - 20, 20, _backgroundPixmap);
}

} // namespace mek
