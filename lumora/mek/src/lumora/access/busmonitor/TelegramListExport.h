#ifndef Mek_Busmonitor_TelegramListExport_INCLUDED
#define Mek_Busmonitor_TelegramListExport_INCLUDED

#include <QString>

class QAbstractItemModel;
class QProgressDialog;
class QTableView;
class QTextStream;

namespace mek {

/// The text export and the HTML printout of a telegram list, read through the
/// item-model interface (header and cell display texts), as the bus-monitor
/// page writes and prints its list.
namespace TelegramListExport {

/// Printing stops at this many rows.
constexpr int MaxPrintRows = 10000;

/// The cell separator of an export file, chosen by the file's own extension
/// without regard to case: ";" for ".csv", TAB for ".txt", none otherwise.
QString separatorFor(const QString& filePath);

/// A cell as the file holds it: a cell with the separator, a quote or a line
/// break is quoted, its quotes doubled, so that a CSV reader gets it back.
QString quoted(const QString& cell, const QString& separator);

/// Writes every column of the model (hidden ones too, in model order): the
/// header line, then one line per row, every cell followed by the separator.
/// The rows are streamed into the file one by one. Throws
/// Poco::CreateFileException when the file cannot be opened and
/// Poco::WriteFileException when writing fails.
void write(const QAbstractItemModel& model, const QString& filePath);

/// The HTML table of the view's visible columns; the progress advances in at
/// most about 100 steps. False when the user cancelled.
bool writeHtml(const QTableView& view, QTextStream& stream, QProgressDialog& progress);

} // namespace TelegramListExport
} // namespace mek

#endif
