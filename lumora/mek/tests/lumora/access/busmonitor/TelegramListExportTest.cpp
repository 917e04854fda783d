/*
 * Checks how a telegram table is written out, as separated text and as an HTML printout. The text
 * tests write a small model into a temporary folder and compare the bytes, once also through
 * Python's csv reader as an independent check. The printout tests go through a table view and a
 * progress dialog, because hidden columns belong to the view and cancelling to the dialog.
 */
#include "lumora/access/busmonitor/TelegramListExport.h"
#include "support/TelegramRows.h"

#include <Poco/Exception.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <ostream>

namespace mek {
namespace {

struct SeparatorCase
{
    const char* name;
    const char* file;
    // Empty for an extension that is neither csv nor txt; the fields then run together.
    const char* separator;
};

void PrintTo(const SeparatorCase& c, std::ostream* os)
{
    *os << c.file;
}

class SeparatorTest : public ::testing::TestWithParam<SeparatorCase>
{
};

TEST_P(SeparatorTest, isChosenByTheFilesOwnExtension)
{
    EXPECT_EQ(QString(GetParam().separator), TelegramListExport::separatorFor(GetParam().file));
}

// Only the last extension counts, in either case: "list.csv.txt" is tab separated, and the ".csv"
// of a folder name has no effect.
INSTANTIATE_TEST_SUITE_P(Files, SeparatorTest,
    ::testing::Values(SeparatorCase{"Csv", "list.csv", ";"}, SeparatorCase{"Txt", "list.txt", "\t"},
        SeparatorCase{"CsvThenTxt", "list.csv.txt", "\t"}, SeparatorCase{"UpperCsv", "LIST.CSV", ";"},
        SeparatorCase{"Dat", "list.dat", ""}, SeparatorCase{"CsvFolder", "/tmp/a.csv/list.dat", ""}),
    [](const ::testing::TestParamInfo<SeparatorCase>& info) { return std::string(info.param.name); });

class TelegramListExportTest : public ::testing::Test
{
protected:
    // The second header is empty on purpose, and the last cell holds a semicolon, quotes and a
    // line break, so one row exercises each reason for quoting in a csv file.
    void SetUp() override
    {
        model.setHorizontalHeaderLabels({"Num", "", "Telegram"});
        addRow({"0001", "knx", "29 00 BC"});
        addRow({"0002", "tag", "a;b \"quoted\"\nnext line"});
    }

    // The model takes ownership of the items when the row is appended.
    void addRow(const QStringList& cells)
    {
        QList<QStandardItem*> items;
        for (const QString& cell : cells)
            items << new QStandardItem(cell);
        model.appendRow(items);
    }

    // Reads without text mode, so line ends are compared as written. The checks use EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    QByteArray exported(const QString& name)
    {
        const QString path = dir.filePath(name);
        TelegramListExport::write(model, path);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // New for each test and deleted with its files afterwards, so no export can be mistaken for an
    // earlier one.
    QTemporaryDir dir;
    QStandardItemModel model;
};

// The separator ends each text instead of standing between two, hence the one after "Telegram".
// Removing the rows keeps the header labels.
TEST_F(TelegramListExportTest, headerLineOfAnEmptyListEndsEveryTextWithTheSeparator)
{
    model.removeRows(0, model.rowCount());
    EXPECT_EQ("Num;;Telegram;\n", exported("list.csv"));
    EXPECT_EQ("Num\t\tTelegram\t\n", exported("list.txt"));
    EXPECT_EQ("NumTelegram\n", exported("list.dat"));
}

// Blanks alone do not cause quoting. In the txt file the last cell is still quoted, for its quotes
// and line break, although a semicolon is no separator there.
TEST_F(TelegramListExportTest, quotesOnlyCellsWithSeparatorQuotesOrLineBreaks)
{
    EXPECT_EQ("Num;;Telegram;\n0001;knx;29 00 BC;\n0002;tag;\"a;b \"\"quoted\"\"\nnext line\";\n",
        exported("list.csv"));
    EXPECT_EQ(QByteArray("Num\t\tTelegram\t\n0001\tknx\t29 00 BC\t\n0002\ttag\t\"a;b \"\"quoted\"\"\nnext line\"\t\n"),
        exported("list.txt"));
}

// The separator at the end of each line makes the reader see a fourth, empty field in every row.
TEST_F(TelegramListExportTest, csvReadsBackInPythonWithTheSameRowsAndFields)
{
    const QString path = dir.filePath("list.csv");
    TelegramListExport::write(model, path);
    EXPECT_EQ(R"([["Num", "", "Telegram", ""], ["0001", "knx", "29 00 BC", ""], )"
              R"(["0002", "tag", "a;b \"quoted\"\nnext line", ""]])",
        test::pythonCsvRows(path, ";").toStdString());
}

// Opening a file for writing does not create its folder, so the missing folder makes the open
// fail.
TEST_F(TelegramListExportTest, unopenableFileIsReportedAsFailure)
{
    EXPECT_THROW(TelegramListExport::write(model, dir.filePath("missing/list.csv")), Poco::CreateFileException);
}

TEST_F(TelegramListExportTest, printoutEscapesCellsAndLeavesOutHiddenColumns)
{
    // A cell of blanks alone is printed as a non-breaking space.
    model.item(0, 1)->setText("   ");
    model.item(0, 2)->setText("<b>&</b>");
    QTableView view;
    view.setModel(&model);
    view.setColumnHidden(0, true);
    QProgressDialog progress;
    progress.setRange(0, 100);
    QString html;
    QTextStream stream(&html);
    ASSERT_TRUE(TelegramListExport::writeHtml(view, stream, progress));
    stream.flush();
    EXPECT_TRUE(html.startsWith("<html>\n<head>\n<title>TelegramView</title><style type=\"text/css\" \t* {"));
    EXPECT_TRUE(html.contains("<thead><tr><th></th><th width=200>Telegram</th></tr></thead>\n"));
    EXPECT_TRUE(html.contains("<tr><td>&nbsp;</td><td>&lt;b&gt;&amp;&lt;/b&gt;</td></tr>\n"));
    EXPECT_TRUE(html.contains("<tr><td>tag</td><td>a;b &quot;quoted&quot; next line</td></tr>\n"));
    // "0001" stands only in the hidden column, so finding it anywhere would mean that column was
    // printed.
    EXPECT_FALSE(html.contains("0001"));
    EXPECT_TRUE(html.endsWith("</table>\n</body>\n</html>\n"));
}

TEST_F(TelegramListExportTest, cancelledPrintoutReportsFalse)
{
    QTableView view;
    view.setModel(&model);
    QProgressDialog progress;
    // Cancelled before the export starts, so the flag is already set when writeHtml first looks at
    // it.
    progress.cancel();
    QString html;
    QTextStream stream(&html);
    EXPECT_FALSE(TelegramListExport::writeHtml(view, stream, progress));
}

} // namespace
} // namespace mek
