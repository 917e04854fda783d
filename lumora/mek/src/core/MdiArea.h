#ifndef Mek_Core_MdiArea_INCLUDED
#define Mek_Core_MdiArea_INCLUDED

#include <QMdiArea>
#include <QPixmap>

namespace mek {

/// The multiple-document area: dark grey background with a picture in its
/// top-right corner (20 pixels from the top and right edges).
class MdiArea : public QMdiArea
{
    Q_OBJECT

public:
    explicit MdiArea(QWidget* parent = nullptr);

    void setBackgroundPixmap(const QPixmap& pixmap);
    const QPixmap& backgroundPixmap() const { return _backgroundPixmap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap _backgroundPixmap;
};

} // namespace mek

#endif
