/*
 * Turns an item model into a delimited text file, and a table view into an HTML page, both from
 * display texts. For the text file the extension fixes the separator, quoted protects cells that
 * would break the format, and write streams the lines. The HTML output starts from the view
 * because it leaves out the hidden columns, and it can be cancelled between rows.
 */
#include "lumora/access/busmonitor/TelegramListExport.h"

#include <Poco/Exception.h>

#include <QAbstractItemModel>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTableView>
#include <QTextStream>

namespace mek {
namespace TelegramListExport {

QString separatorFor(const QString& filePath)
{
    const QString suffix = QFileInfo(filePath).suffix();
    if (suffix.compare("csv", Qt::CaseInsensitive) == 0)
        return QStringLiteral(";");
    if (suffix.compare("txt", Qt::CaseInsensitive) == 0)
        return QStringLiteral("\t");
    return QString();
}

QString quoted(const QString& cell, const QString& separator)
{
    // The isEmpty test is needed because contains is true for an empty string, which would quote
    // each cell of a file without a separator. With ";" the cell a;b is quoted, with TAB it is
    // not.
    const bool needsQuotes = (!separator.isEmpty() && cell.contains(separator)) || cell.contains('"')
        || cell.contains('\n') || cell.contains('\r');
    if (!needsQuotes)
        return cell;
    QString text = cell;
    // Doubling comes before the outer quotes are added, so those stay single: 5"x;y becomes
    // "5""x;y".
    text.replace('"', QStringLiteral("\"\""));
    return '"' + text + '"';
}

void write(const QAbstractItemModel& model, const QString& filePath)
{
    const QString separator = separatorFor(filePath);
    const int rows = model.rowCount();
    const int columns = model.columnCount();

    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw Poco::CreateFileException(file.errorString().toStdString(), filePath.toStdString());
    QTextStream stream(&file);

    // The header line is written as it is: its texts are the model's own titles.
    for (int column = 0; column < columns; ++column)
        stream << model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() << separator;
    stream << '\n';
    for (int row = 0; row < rows; ++row)
    {
        for (int column = 0; column < columns; ++column)
            stream << quoted(model.index(row, column).data(Qt::DisplayRole).toString(), separator) << separator;
        stream << '\n';
    }
    // The stream buffers its text, so a full disk may first show up here; without the flush the
    // check below could pass too early.
    stream.flush();
    if (stream.status() != QTextStream::Ok || file.error() != QFileDevice::NoError)
        throw Poco::WriteFileException(file.errorString().toStdString(), filePath.toStdString());
}

bool writeHtml(const QTableView& view, QTextStream& stream, QProgressDialog& progress)
{
    // A view without a model gives zero rows and columns, so neither loop runs and the null
    // pointer is not used.
    const QAbstractItemModel* model = view.model();
    const int rows = model ? model->rowCount() : 0;
    const int columns = model ? model->columnCount() : 0;
    progress.show();
    progress.setValue(0);
    // At least 1, so that row % step cannot divide by zero. 5000 rows give 50, and the progress
    // values run from 0 to 99.
    const int step = rows < 101 ? 1 : rows / 100;

    stream << "<html>\n<head>\n<title>TelegramView</title><style type=\"text/css\" \t* { font-family: 'Courier New', "
              "'Monospace', 'Courier'; font-size: 9px; }\t* { white-space: pre-wrap; }\tth { text-align: left; "
              "}</style>\n</head>\n<body>\n<table cellspacing=0 cellpadding=2 >\n";
    stream << "<thead><tr>";
    for (int column = 0; column < columns; ++column)
    {
        if (view.isColumnHidden(column))
            continue;
        const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toHtmlEscaped();
        stream << (column == 2 ? QStringLiteral("<th width=200>%1</th>") : QStringLiteral("<th>%1</th>")).arg(title);
    }
    stream << "</tr></thead>\n";
    for (int row = 0; row < rows; ++row)
    {
        stream << "<tr>";
        for (int column = 0; column < columns; ++column)
        {
            if (view.isColumnHidden(column))
                continue;
            const QString text = model->index(row, column).data(Qt::DisplayRole).toString().simplified();
            stream << QStringLiteral("<td>%2</td>").arg(text.isEmpty() ? QStringLiteral("&nbsp;") : text.toHtmlEscaped());
        }
        stream << "</tr>\n";
        if (row % step == 0)
        {
            // For a modal dialog setValue also processes pending events, which lets a click on
            // cancel be noticed. A cancelled run leaves an unclosed table in the stream.
            progress.setValue(row / step);
            if (progress.wasCanceled())
                return false;
        }
    }
    stream << "</table>\n</body>\n</html>\n";
    return true;
}

} // namespace TelegramListExport
} // namespace mek
