#ifndef Mek_Busmonitor_TelegramListDatabase_INCLUDED
#define Mek_Busmonitor_TelegramListDatabase_INCLUDED

#include "filter/Filter.h"
#include "lumora/access/busmonitor/Row.h"
#include "utility/OncePerKindLog.h"

#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace mek {

/// One Qt SQL connection ("QSQLITE") to a telegram-list file: the tables
/// "telegram_log", "telegram_prop" and "filter" and every statement run on
/// them. A connection belongs to the thread that opened it; the row store
/// gives each of its threads one of its own and serialises them.
///
/// Statements that fail are logged and passed over, except writing rows,
/// which is all or nothing per batch and says whether it committed, and the
/// transaction of applyFilters.
/// Logger "mek.lumora.access.busmonitor.SqliteRowStore".
class TelegramListDatabase
{
public:
    TelegramListDatabase();
    /// Closes the connection.
    ~TelegramListDatabase();
    TelegramListDatabase(const TelegramListDatabase&) = delete;
    TelegramListDatabase& operator=(const TelegramListDatabase&) = delete;

    /// Adds the connection under name and opens path (read-only when asked);
    /// Poco::Exception "Unable to open database: <error>".
    void open(const QString& path, const QString& name, bool readOnly);
    /// Finishes every statement, closes and removes the connection name.
    void close();
    bool isOpen() const { return _database.isOpen(); }
    const QString& path() const { return _path; }

    /// The seven statements of the format, each logged when it fails.
    void createTables();
    /// Whether the file holds a telegram list (a "telegram_log" table with
    /// its "id" and "number" columns); why not, in reason.
    bool isTelegramList(std::string& reason);
    /// Adds the tables and the property index that an older or partial list lacks.
    void completeTables();

    /// The stored form of a telegram description: each key, in ascending
    /// order, with its value's display text.
    static std::vector<std::pair<std::string, std::string>> propertyTexts(
        const lumora::utility::PropertyCollection& properties);

    /// Writes the rows, their properties too when storeProperties, in one
    /// transaction; ids receives the id of each row. A row whose telegram
    /// fails to describe itself is written without properties (each kind of
    /// failure logged once). On any failure of the database the transaction
    /// is rolled back, error says why and the result is false.
    bool writeRows(const std::vector<RowPtr>& rows, bool storeProperties, std::vector<int64_t>& ids,
        std::string& error);

    /// The row with this number (byNumber) or id; empty when there is none.
    /// A number column that holds anything but digits (a file from
    /// elsewhere) is Poco::SyntaxException naming the column.
    RowPtr readRow(bool byNumber, int64_t key);
    /// Adds the stored properties (as texts) of the row with this number or id.
    void readProperties(bool byNumber, int64_t key, lumora::utility::PropertyCollection& properties);

    int countRows();
    int countVisible();
    int lastNumber();
    void propertyNames(std::vector<std::string>& names);
    /// Rows numbered 1, 2, 3 ... in id order with none hidden.
    bool testSequentialNumbering();
    /// The ids of the visible rows in id order, appended.
    void visibleIds(std::vector<uint32_t>& ids);

    /// Replaces the filter table by the set, in one transaction.
    void writeFilterTable(const Filters& filters);
    /// The filter table as a set; rows that do not parse, or whose number
    /// columns hold anything but digits, are skipped (and logged).
    Filters loadFilterTable();
    /// Clears every row's filter decision and runs each active filter's
    /// statement in order, in one transaction. A filter whose statement cannot
    /// be built or run decides no row; the result names each such filter
    /// ("<name> (<expression>): <reason>"), empty when all were applied. When
    /// the transaction cannot begin, the clearing fails or the commit fails,
    /// every row keeps its previous decision: Poco::Exception "The filters
    /// could not be applied; the list keeps the filters it had: <why>".
    std::vector<std::string> applyFilters(const Filters& filters);

private:
    sqlite3* handle() const;
    /// Runs statement; a failure is logged as failureText and the database's
    /// error, and also given in failure when asked.
    bool execute(const QString& statement, const char* failureText, std::string* failure = nullptr);
    int countOf(const QString& statement);
    void finalizeStatements();

    QString _name;
    QString _path;
    QSqlDatabase _database;
    sqlite3_stmt* _insertRow = nullptr;
    sqlite3_stmt* _insertProperty = nullptr;
    lumora::utility::OncePerKindLog _describeFailures{"mek.lumora.access.busmonitor.SqliteRowStore"};
};

} // namespace mek

#endif
