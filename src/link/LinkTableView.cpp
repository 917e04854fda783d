#include "link/LinkTableView.h"

#include "link/LinkItemDelegate.h"
#include "widgets/OpenedEditorSelection.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>

#include <map>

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
    mek::OpenedEditorSelection::selectOpened(open, indexWidget(index), event);
    return true;
}
