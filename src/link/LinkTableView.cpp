#include "link/LinkTableView.h"

#include "link/LinkItemDelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <map>

namespace {

// On an editor that a click opened: the time stamp and the screen position of
// the last press of the click sequence that opened it.
const char* const CLICK_TIME = "linkEditorClickTime";
const char* const CLICK_POSITION = "linkEditorClickPosition";

bool isClick(const QEvent& event)
{
    return event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick;
}

// A press that the window system would count into the same click sequence:
// soon enough after the last one and about where it was.
bool continuesClicks(const QLineEdit& editor, const QMouseEvent& press)
{
    const QVariant time = editor.property(CLICK_TIME);
    return time.isValid()
        && press.timestamp() - time.toULongLong() <= static_cast<qulonglong>(QApplication::doubleClickInterval())
        && (press.globalPos() - editor.property(CLICK_POSITION).toPoint()).manhattanLength()
        <= QApplication::startDragDistance();
}

void rememberClick(QLineEdit& editor, const QMouseEvent& press)
{
    editor.setProperty(CLICK_TIME, static_cast<qulonglong>(press.timestamp()));
    editor.setProperty(CLICK_POSITION, press.globalPos());
}

} // namespace

LinkTableView::LinkTableView(QWidget* parent) : QTreeView(parent), _delegate(new LinkItemDelegate())
{
    setItemDelegate(_delegate);
    setUniformRowHeights(true);
}

LinkTableView::~LinkTableView()
{
    // The view must let go of the delegate before it is deleted.
    setItemDelegate(nullptr);
    delete _delegate;
}

QString LinkTableView::selectionText() const
{
    const QModelIndexList indexes = selectionModel() ? selectionModel()->selection().indexes() : QModelIndexList();
    int lastColumn = 0;
    for (const QModelIndex& index : indexes)
        lastColumn = std::max(lastColumn, index.column());
    std::map<int, QStringList> rows;
    for (const QModelIndex& index : indexes)
    {
        QStringList& texts = rows[index.row()];
        if (texts.isEmpty())
            for (int c = 0; c <= lastColumn; ++c)
                texts.append(QString());
        texts[index.column()] = index.data(Qt::DisplayRole).toString();
    }
    QString text;
    for (const auto& row : rows)
        text += row.second.join('\t') + '\n';
    return text;
}

void LinkTableView::keyPressEvent(QKeyEvent* event)
{
    QTreeView::keyPressEvent(event);
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_C)
        QApplication::clipboard()->setText(selectionText(), QClipboard::Clipboard);
}

void LinkTableView::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

// The value is typed over, not into: an id typed from the middle of the old
// one would keep its head and lose its tail to the mask. A double click that
// follows a click on the cell at once opens the editor on its second press;
// the third press then lands in the editor and would place the cursor there.
bool LinkTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    QWidget* const open = indexWidget(index);
    if (!QTreeView::edit(index, trigger, event))
        return false;
    auto* editor = qobject_cast<QLineEdit*>(indexWidget(index));
    if (!editor || editor == open)
        return true;
    editor->selectAll();
    if (event && isClick(*event))
    {
        rememberClick(*editor, *static_cast<QMouseEvent*>(event));
        editor->installEventFilter(this);
    }
    return true;
}

bool LinkTableView::eventFilter(QObject* watched, QEvent* event)
{
    auto* editor = qobject_cast<QLineEdit*>(watched);
    if (!editor || !editor->property(CLICK_TIME).isValid())
        return QTreeView::eventFilter(watched, event);
    if (isClick(*event))
    {
        const auto& press = *static_cast<QMouseEvent*>(event);
        if (continuesClicks(*editor, press))
        {
            rememberClick(*editor, press);
            editor->selectAll();
            return true;
        }
        editor->setProperty(CLICK_TIME, QVariant()); // a click of its own: it places the cursor
    }
    else if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
        return true; // the hand shaking on a press of the sequence selects nothing
    else if (event->type() == QEvent::KeyPress)
        editor->setProperty(CLICK_TIME, QVariant());
    return QTreeView::eventFilter(watched, event);
}
