#ifndef Mek_Core_MdiArea_INCLUDED
#define Mek_Core_MdiArea_INCLUDED

#include <QMdiArea>
#include <QPixmap>

namespace mek {

/// The multiple-document area: dark grey background with a picture in its
/// top-right corner (20 pixels from the top and right edges). A maximized
/// sub-window (every one in the tabbed view) is never smaller than its
/// document's minimum size: where the area is smaller, it scrolls (with the
/// scroll bar policies the window sets) instead of squeezing the document's
/// controls over each other. GUI thread only.
class MdiArea : public QMdiArea
{
    Q_OBJECT

public:
    explicit MdiArea(QWidget* parent = nullptr);

    void setBackgroundPixmap(const QPixmap& pixmap);
    const QPixmap& backgroundPixmap() const { return _backgroundPixmap; }

protected:
    void paintEvent(QPaintEvent* event) override;
    /// Keeps the minimum size of a sub-window in step with its document
    /// (layout changes, e.g. longer texts after a language change) and its
    /// state; then QMdiArea's own handling.
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QPixmap _backgroundPixmap;
};

} // namespace mek

#endif
