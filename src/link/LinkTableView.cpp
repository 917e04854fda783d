#include "link/LinkTableView.h"

#include "link/LinkItemDelegate.h"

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
