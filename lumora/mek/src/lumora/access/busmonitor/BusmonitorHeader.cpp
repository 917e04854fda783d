/*
 * Lets the user hide, show and reorder the telegram table's columns from the header itself. The
 * context menu acts on single columns or on fixed ranges of BusMonitorModel columns. A reorder
 * starts in mouseMoveEvent, which packs the logical index of the section into a QDrag. The drag
 * events then come back to this same header: dragMoveEvent computes the marker line, paintEvent
 * draws it and dropEvent moves the section. _dragSection and _drag link these steps, so _drag must
 * be set before the drag runs. Columns are named by logical index throughout, and visual indexes
 * appear only where positions are compared or a section is moved.
 */
#include "lumora/access/busmonitor/BusmonitorHeader.h"

#include "lumora/access/busmonitor/BusmonitorModel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDrag>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>

namespace mek {

namespace {

// Format key of the drag data. The payload is the logical index in decimal digits, so section 12
// travels as "12".
const char* const SectionFormat = "section";

// A run of neighbouring columns, both ends included. It relies on the column numbers between first
// and last being contiguous and belonging to the same group.
struct ColumnGroup
{
    // Only marked for translation here; createContextMenu passes it through tr(), so a new
    // language takes effect with the next menu.
    const char* title;
    int first;
    int last;
};

// The toggle entries of the context menu, group by group.
const ColumnGroup MenuGroups[] = {
    {QT_TRANSLATE_NOOP("mek::BusmonitorHeader", "-- General Columns --"), BusMonitorModel::PROTOCOL,
        BusMonitorModel::SERVICE},
    {QT_TRANSLATE_NOOP("mek::BusmonitorHeader", "-- KNX Columns --"), BusMonitorModel::SRC_ADDR,
        BusMonitorModel::LL_ACK},
    {QT_TRANSLATE_NOOP("mek::BusmonitorHeader", "-- ZEBO Columns --"), BusMonitorModel::START, BusMonitorModel::NO},
};

// Reads the logical index back from drag data. Null data, an empty payload or text that is not a
// number gives -1.
int sectionOf(const QMimeData* data)
{
    bool ok = false;
    const int section = data ? QString::fromLatin1(data->data(SectionFormat)).toInt(&ok) : -1;
    return ok ? section : -1;
}

// Tests only that a payload is present, not that it is a number; dropEvent checks the parsed value
// itself.
bool carriesSection(const QMimeData* data)
{
    return data && !data->data(SectionFormat).isEmpty();
}

} // namespace

BusmonitorHeader::BusmonitorHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
    // Section drags are this header's own drag and drop.
    setAcceptDrops(true);
    // A header view is a scroll area, whose drag events arrive through the viewport, so the
    // viewport has to accept drops too.
    viewport()->setAcceptDrops(true);
}

BusmonitorHeader::~BusmonitorHeader() = default;

void BusmonitorHeader::setSectionsHidden(int first, int last, bool hide)
{
    for (int column = first; column <= last; ++column)
        setSectionHidden(column, hide);
}

void BusmonitorHeader::showAllKnxSections()
{
    setSectionsHidden(BusMonitorModel::SRC_ADDR, BusMonitorModel::LL_ACK, false);
}

void BusmonitorHeader::hideAllKnxSections()
{
    setSectionsHidden(BusMonitorModel::SRC_ADDR, BusMonitorModel::LL_ACK, true);
}

void BusmonitorHeader::showAllZeboSections()
{
    setSectionsHidden(BusMonitorModel::START, BusMonitorModel::NO, false);
}

void BusmonitorHeader::hideAllZeboSections()
{
    setSectionsHidden(BusMonitorModel::START, BusMonitorModel::NO, true);
}

// Uses the model's UserRole name because the icon columns have no display title and would give a
// nameless menu entry.
QString BusmonitorHeader::columnName(int column) const
{
    return model() ? model()->headerData(column, Qt::Horizontal, Qt::UserRole).toString() : QString();
}

// Builds one of two entries: a plain command that hides the column, or a checkable one that is
// ticked while the column is shown. The owner deletes the action.
QAction* BusmonitorHeader::createSectionAction(int column, bool hide, QObject* owner)
{
    if (hide)
    {
        auto* action = new QAction(QIcon(":/images/delete.png"), tr("Hide '%1' Column").arg(columnName(column)), owner);
        connect(action, &QAction::triggered, this, [this, column] { setSectionHidden(column, true); });
        return action;
    }
    auto* action = new QAction(columnName(column), owner);
    action->setCheckable(true);
    // Set before the connection is made, so that the initial tick does not itself show or hide
    // anything.
    action->setChecked(!isSectionHidden(column));
    connect(action, &QAction::toggled, this, [this, column](bool checked) { setSectionHidden(column, !checked); });
    return action;
}

QMenu* BusmonitorHeader::createContextMenu(int section)
{
    if (section < 0)
        return nullptr;
    auto* menu = new QMenu(this);
    QAction* hide = createSectionAction(section, true, menu);
    // The number column cannot be hidden: it is in none of the MenuGroups, so this menu would
    // offer no entry to bring it back.
    hide->setEnabled(section != BusMonitorModel::NUM);
    menu->addAction(hide);
    menu->addSeparator();
    const QIcon knx(":/images/knx.png");
    const QIcon zebo(":/images/zebo.png");
    menu->addAction(knx, tr("Show All KNX Columns"), this, &BusmonitorHeader::showAllKnxSections);
    menu->addAction(knx, tr("Hide All KNX Columns"), this, &BusmonitorHeader::hideAllKnxSections);
    menu->addAction(zebo, tr("Show All ZEBO Columns"), this, &BusmonitorHeader::showAllZeboSections);
    menu->addAction(zebo, tr("Hide All ZEBO Columns"), this, &BusmonitorHeader::hideAllZeboSections);
    menu->addSeparator();
    for (const ColumnGroup& group : MenuGroups)
    {
        // A disabled action serves as the heading of its group.
        menu->addAction(tr(group.title))->setEnabled(false);
        for (int column = group.first; column <= group.last; ++column)
            menu->addAction(createSectionAction(column, false, menu));
    }
    return menu;
}

void BusmonitorHeader::contextMenuEvent(QContextMenuEvent* event)
{
    // A click beyond the last section gives a negative index, for which no menu is made.
    QMenu* menu = createContextMenu(logicalIndexAt(event->pos()));
    if (!menu)
        return;
    menu->exec(event->globalPos());
    delete menu;
}

int BusmonitorHeader::positionAlong(const QPoint& position) const
{
    return orientation() == Qt::Horizontal ? position.x() : position.y();
}

// Renders a label that is never shown on screen, sized like the section. The two icon columns have
// no title text, so they are drawn with their icon instead.
QPixmap BusmonitorHeader::sectionPicture(int section) const
{
    QLabel label;
    label.setFrameShape(QFrame::StyledPanel);
    QFont font("Segoe UI");
    font.setPointSize(9);
    label.setFont(font);
    label.setStyleSheet("QLabel { background: white }");
    label.setFixedSize(sectionSize(section), height());
    if (section == BusMonitorModel::PROTOCOL)
        label.setPixmap(QPixmap(":/images/protocol.png"));
    else if (section == BusMonitorModel::DIRECTION)
        label.setPixmap(QPixmap(":/images/direction.png"));
    else if (model())
        label.setText(model()->headerData(section, orientation(), Qt::DisplayRole).toString());
    QPixmap picture(label.size());
    label.render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return picture;
}

void BusmonitorHeader::mouseMoveEvent(QMouseEvent* event)
{
    // The split cursor means the mouse is on a resize handle; that movement is left to the base
    // class, which resizes the section.
    if (event->buttons() == Qt::LeftButton && cursor().shape() != Qt::SplitHCursor)
    {
        _dragSection = logicalIndexAt(positionAlong(event->pos()));
        if (_dragSection < 0 || event->pos().y() < 0 || event->pos().y() > height())
        {
            event->ignore();
            return;
        }
        const QPixmap picture = sectionPicture(_dragSection);
        auto* data = new QMimeData;
        data->setData(SectionFormat, QByteArray::number(_dragSection));
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->setPixmap(picture);
        drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
        // Marks the drag as this header's own; dragEnterEvent refuses any drag that arrives while
        // this is null.
        _drag = drag;
        // Returns only when the drag has ended, so the drag and drop handlers below run during
        // this call.
        drag->exec(Qt::CopyAction | Qt::MoveAction);
        _drag = nullptr;
    }
    QHeaderView::mouseMoveEvent(event);
    event->accept();
}

// The base class paints first so that the marker lies on top of the sections. The flag is cleared
// after one painting; dragMoveEvent sets it again for as long as the marker is wanted.
void BusmonitorHeader::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    if (_dropIndicator)
    {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QBrush(Qt::red, Qt::Dense1Pattern), 5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        painter.drawLine(_dropLine);
        _dropIndicator = false;
    }
    event->accept();
}

void BusmonitorHeader::dragEnterEvent(QDragEnterEvent* event)
{
    if (!_drag)
    {
        event->ignore();
        return;
    }
    _drag->setDragCursor(QPixmap(":/images/aero_arrow.png"), Qt::MoveAction);
    QHeaderView::dragEnterEvent(event);
    event->accept();
}

// Places the marker on the edge where the section will land. Dragging from visual index 2 to a
// section at index 5 that starts at 300 and is 80 wide puts it at 380, the right edge. Dragging to
// index 1 puts it at that section's left edge. Over the dragged section itself no marker is set.
void BusmonitorHeader::dragMoveEvent(QDragMoveEvent* event)
{
    if (!carriesSection(event->mimeData()))
    {
        event->ignore();
        return;
    }
    const int position = positionAlong(event->pos());
    const int target = visualIndexAt(position);
    const int shown = logicalIndex(target);
    int x = -1;
    if (shown >= 0)
        x = target > visualIndex(_dragSection) ? sectionViewportPosition(shown) + sectionSize(shown)
                                               : sectionViewportPosition(shown);
    if (logicalIndexAt(position) != _dragSection && x != -1)
    {
        _dropIndicator = true;
        _dropLine = QLine(x, 0, x, height());
    }
    // Requested even without a new marker, so that one drawn earlier disappears.
    viewport()->update();
    QHeaderView::dragMoveEvent(event);
    event->accept();
}

void BusmonitorHeader::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (_drag)
        _drag->setDragCursor(QPixmap(":/images/nodrop_16x16.png"), Qt::MoveAction);
    QHeaderView::dragLeaveEvent(event);
    event->accept();
}

void BusmonitorHeader::dropEvent(QDropEvent* event)
{
    if (!carriesSection(event->mimeData()))
    {
        event->ignore();
        return;
    }
    // The payload is a logical index, but moveSection works on visual ones, hence the translation
    // below. Moving visual index 2 to 5 shifts the sections at 3, 4 and 5 one place to the left.
    const int section = sectionOf(event->mimeData());
    const int target = visualIndexAt(event->pos().x());
    // A drop outside every section names no target: the order stays.
    if (section >= 0 && target >= 0)
        moveSection(visualIndex(section), target);
    QHeaderView::dropEvent(event);
    event->accept();
}

} // namespace mek
