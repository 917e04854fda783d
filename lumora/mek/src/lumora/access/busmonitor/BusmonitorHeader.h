#ifndef Mek_Busmonitor_BusmonitorHeader_INCLUDED
#define Mek_Busmonitor_BusmonitorHeader_INCLUDED

#include <QHeaderView>
#include <QLine>
#include <QPointer>

class QAction;
class QDrag;
class QMenu;

namespace mek {

/// The horizontal header of the telegram table: a context menu that hides
/// one column or whole column groups, and section drags that travel as a
/// picture of the section with a red marker where the section will land.
/// Nothing of the column layout is stored.
class BusmonitorHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit BusmonitorHeader(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~BusmonitorHeader() override;

    /// The context menu for a section, as contextMenuEvent runs it (owned by
    /// the caller); none for a negative section.
    QMenu* createContextMenu(int section);
    /// The picture a drag of the section carries.
    QPixmap sectionPicture(int section) const;

public slots:
    void showAllKnxSections();
    void hideAllKnxSections();
    void showAllZeboSections();
    void hideAllZeboSections();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QAction* createSectionAction(int column, bool hide, QObject* owner);
    void setSectionsHidden(int first, int last, bool hide);
    QString columnName(int column) const;
    int positionAlong(const QPoint& position) const;

    int _dragSection = -1;
    QPointer<QDrag> _drag;
    bool _dropIndicator = false;
    QLine _dropLine;
};

} // namespace mek

#endif
