/*
 * Shows a log as a table that can follow its newest rows and be copied as tab-separated text.
 * Following is a three-state value: Checked scrolls on insertion, PartiallyChecked means the user
 * has scrolled away, and Unchecked is off. rowsInserted acts on that state, while
 * verticalScrollbarValueChanged switches between the first two as the scroll bar leaves or reaches
 * its end. Every change goes through changeAutoScroll, which tells listeners.
 */
#include "lumora/access/busmonitor/LogView.h"

#include "lumora/access/busmonitor/BusmonitorModel.h"

#include <Poco/Timestamp.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QProgressDialog>
#include <QScrollBar>

#include <algorithm>

namespace mek {

namespace {

// Copying and printing move their progress bars in about this many steps.
constexpr int ProgressSteps = 100;
// While rows keep arriving the view scrolls to the bottom at most this often.
constexpr int64_t ScrollIntervalMicroseconds = 40000;

// 1000 items give a step of 10. The result is at least 1, even for a count of 0, because the
// callers divide by it.
int progressStep(int count)
{
    return count <= ProgressSteps ? 1 : count / ProgressSteps;
}

} // namespace

LogView::LogView(QWidget* parent)
    : QTableView(parent)
    , _lastScrollTime(Poco::Timestamp().epochMicroseconds())
{
    setAcceptDrops(true);

    _copyAction = new QAction(this);
    connect(_copyAction, &QAction::triggered, this, &LogView::copy);
    addAction(_copyAction);

    _copyAllAction = new QAction(this);
    connect(_copyAllAction, &QAction::triggered, this, &LogView::copyAll);
    addAction(_copyAllAction);

    // Select All carries its shortcut on the action; the copy key is handled in keyPressEvent
    // instead.
    _selectAllAction = new QAction(this);
    _selectAllAction->setShortcut(QKeySequence::SelectAll);
    connect(_selectAllAction, &QAction::triggered, this, &LogView::selectAll);
    addAction(_selectAllAction);
    // Sets the texts of all three actions, so it must run after they are created.
    retranslateActions();
}

LogView::~LogView() = default;

void LogView::retranslateActions()
{
    _copyAction->setText(tr("&Copy selected"));
    _copyAction->setStatusTip(tr("Copy the selected traces as plain text into clipboard"));
    _copyAllAction->setText(tr("&Copy all"));
    _copyAllAction->setStatusTip(tr("Copy all traces as plain text into clipboard"));
    _selectAllAction->setText(tr("Select All"));
}

void LogView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateActions();
}

// Hides the non-virtual QAbstractItemView::setAutoScroll, which concerns scrolling during drags; a
// call through a base class pointer reaches that one.
void LogView::setAutoScroll(bool enable)
{
    changeAutoScroll(enable ? Qt::Checked : Qt::Unchecked);
}

void LogView::changeAutoScroll(Qt::CheckState state)
{
    // Stops a listener that sets the same state back from causing another signal.
    if (state == _autoScroll)
        return;
    _autoScroll = state;
    emit autoScrollChanged(state);
}

void LogView::copy()
{
    if (!model() || !selectionModel())
        return;
    QProgressDialog progress(tr("Copying to the Clipboard ... "), tr("Cancel"), 0, 100, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.show();
    progress.setValue(0);

    QModelIndexList indexes = selectionModel()->selection().indexes();
    // A selection lists its cells range by range. Sorting puts them in row and then column order,
    // which the separator logic below relies on.
    std::sort(indexes.begin(), indexes.end());
    const int step = progressStep(indexes.size());

    QString text;
    bool first = true;
    int lastRow = -1;
    for (int i = 0; i < indexes.size(); ++i)
    {
        const QModelIndex& index = indexes[i];
        if (!isColumnHidden(index.column()))
        {
            // The separator goes before a cell: a tab within the same row, a line break when the
            // row changes. So the text has no trailing separator, and unselected rows in between
            // leave no blank lines.
            if (!first)
                text += index.row() == lastRow ? QStringLiteral("\t") : QStringLiteral("\r\n");
            text += index.data(Qt::DisplayRole).toString();
            lastRow = index.row();
            first = false;
        }
        if (i % step == 0)
        {
            // For a modal dialog setValue also processes events, which is how a click on Cancel
            // gets noticed. Cancelling here leaves the clipboard untouched.
            progress.setValue(i / step);
            if (progress.wasCanceled())
                return;
        }
    }
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void LogView::copyAll()
{
    QAbstractItemModel* source = model();
    if (!source)
        return;
    QProgressDialog progress(tr("Copying to the Clipboard ... "), tr("Cancel"), 0, 100, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.show();
    progress.setValue(0);

    // Taken once before the loop: rows that arrive while the dialog processes events are not
    // copied.
    const int rows = source->rowCount();
    const int columns = source->columnCount();
    const int step = progressStep(rows);

    QStringList cells;
    for (int column = 0; column < columns; ++column)
        if (!isColumnHidden(column))
            cells << source->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    // Even a model without rows yields this header line, so the clipboard is then replaced by the
    // header alone.
    QString text = cells.join('\t') + QStringLiteral("\r\n");

    for (int row = 0; row < rows; ++row)
    {
        cells.clear();
        for (int column = 0; column < columns; ++column)
            if (!isColumnHidden(column))
                cells << source->index(row, column).data(Qt::DisplayRole).toString();
        text += cells.join('\t') + QStringLiteral("\r\n");
        if (row % step == 0)
        {
            progress.setValue(row / step);
            // Unlike in copy, cancelling keeps the rows gathered so far and puts them on the
            // clipboard.
            if (progress.wasCanceled())
                break;
        }
    }
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void LogView::selectAll()
{
    QAbstractItemModel* source = model();
    if (!source || !selectionModel())
        return;
    const int rows = source->rowCount();
    const int columns = source->columnCount();
    if (rows == 0 || columns == 0)
        return;
    // One range from corner to corner, which also covers hidden columns; copy leaves those out.
    selectionModel()->select(QItemSelection(source->index(0, 0), source->index(rows - 1, columns - 1)),
        QItemSelectionModel::Select);
}

void LogView::keyPressEvent(QKeyEvent* event)
{
    // Must come before the base class, which would answer the copy key with the current cell
    // alone.
    if (event->matches(QKeySequence::Copy))
    {
        copy();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void LogView::dragEnterEvent(QDragEnterEvent* event)
{
    // The base class decides by what the model accepts; the check after it overrides that answer,
    // so only drags with non-empty "section" data get in.
    QTableView::dragEnterEvent(event);
    if (event->mimeData() && !event->mimeData()->data(QStringLiteral("section")).isEmpty())
        event->accept();
    else
        event->ignore();
}

void LogView::dragMoveEvent(QDragMoveEvent* event)
{
    QTableView::dragMoveEvent(event);
    event->accept();
}

void LogView::verticalScrollbarValueChanged(int value)
{
    QTableView::verticalScrollbarValueChanged(value);
    const int maximum = verticalScrollBar()->maximum();
    // With a maximum of 500, moving to 480 pauses the following and returning to 500 resumes it.
    // Unchecked matches neither branch and stays off.
    if (_autoScroll == Qt::Checked && value != maximum)
        changeAutoScroll(Qt::PartiallyChecked);
    else if (_autoScroll == Qt::PartiallyChecked && value == maximum)
        changeAutoScroll(Qt::Checked);
}

bool LogView::modelHasPendingRows() const
{
    // Any other log model announces its rows at once.
    const auto* telegrams = qobject_cast<const BusMonitorModel*>(model());
    return telegrams && telegrams->hasPendingRows();
}

void LogView::rowsInserted(const QModelIndex& parent, int first, int last)
{
    QTableView::rowsInserted(parent, first, last);
    // A maximum of 0 means that the rows fit into the view and there is nothing to scroll.
    if (_autoScroll != Qt::Checked || !verticalScrollBar() || verticalScrollBar()->maximum() == 0)
        return;
    const int64_t now = Poco::Timestamp().epochMicroseconds();
    // Within the interval a scroll is skipped only while the model has more rows to announce,
    // since their insertion will come through here again. The last insertion of a burst thus still
    // reaches the bottom, even 10 ms after the previous scroll.
    if (now - _lastScrollTime >= ScrollIntervalMicroseconds)
    {
        scrollToBottom();
        _lastScrollTime = now;
    }
    else if (!modelHasPendingRows())
        scrollToBottom();
}

} // namespace mek
