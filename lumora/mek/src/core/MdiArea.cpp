#include "core/MdiArea.h"

#include <QEvent>
#include <QMdiSubWindow>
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

bool MdiArea::eventFilter(QObject* object, QEvent* event)
{
    // QMdiArea filters the events of its sub-windows. It fits a maximized one
    // into the viewport whatever its document needs; a minimum size makes it
    // keep the document's size and lets the area scroll. Only while maximized:
    // a minimized or tiled sub-window takes the size the area gives it.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::WindowStateChange)
        if (auto* window = qobject_cast<QMdiSubWindow*>(object))
            window->setMinimumSize(window->isMaximized() ? window->minimumSizeHint() : QSize(0, 0));
    return QMdiArea::eventFilter(object, event);
}

} // namespace mek
