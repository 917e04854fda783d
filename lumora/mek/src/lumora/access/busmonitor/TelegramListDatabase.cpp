/*
 * Keeps a telegram list in an SQLite file through a named Qt connection: rows, their properties
 * and the filter set are written, read back, counted and filtered here. Bulk writing goes around
 * Qt and drives the driver's own sqlite3 handle with two prepared statements that live until the
 * connection closes, while everything else uses QSqlQuery. A connection has to be opened first,
 * and a new file needs its tables created before rows are written. Filter decisions are not held
 * in memory but stored per row in is_filtered and is_visible, which the counting and listing
 * queries then evaluate.
 */
#include "lumora/access/busmonitor/TelegramListDatabase.h"

#include "core/ExceptionMessage.h"
#include "core/VariantBridge.h"
#include "filter/FilterExpression.h"
#include "lumora/access/busmonitor/FilterSql.h"
#include "utility/NumberText.h"
#include "utility/ValueText.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <sqlite3.h>

#include <string>

namespace mek {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("mek.lumora.access.busmonitor.SqliteRowStore");
    return instance;
}

// One step of the schema: the SQL text and the prefix put before the database's error text when
// that step fails.
struct SchemaStatement
{
    const char* text;
    const char* failure;
};

// The format of a telegram-list file, in the order of creation.
const SchemaStatement SCHEMA[] = {
    {"create table telegram_log (id integer primary key, number integer, protocol varchar(32), message_code "
     "varchar(32), interface varchar(32), service varchar(32), source_address varchar(32), destination_address "
     "varchar(32), control varchar(32), priority varchar(32), routing_count varchar(32), tpci varchar(32), "
     "sequence_no varchar(32), apci varchar(32), al_data varchar(32), additional_info varchar(32), ll_ack "
     "varchar(32), direction varchar(32), start_item integer, number_of_items integer, telegram_string varchar(32), "
     "timestamp integer, color varchar(32), is_bold integer, is_italic integer, is_visible integer, is_filtered "
     "integer)",
        "Create table telegram_log failed: "},
    {"create table telegram_prop (id integer primary key, telegram_id integer, attr varchar(64), val varchar(128), "
     "FOREIGN KEY(telegram_id) REFERENCES telegram_log(id) ON DELETE CASCADE)",
        "Create table telegram_prop failed: "},
    {"create table filter (id integer primary key, active integer, action integer, font_style integer, user_id "
     "integer, name varchar(32), color varchar(32), expression varchar(32))",
        "Create table filter failed: "},
    {"CREATE INDEX idx1 ON telegram_log(number)", "Create index idx1 failed: "},
    {"CREATE INDEX idx2 ON telegram_log(is_filtered)", "Create index idx2 failed: "},
    {"CREATE INDEX idx3 ON telegram_prop(attr)", "Create index idx3 failed: "},
    {"CREATE INDEX idx4 ON telegram_prop(telegram_id)", "Create index idx4 failed: "},
};

// The id is a literal NULL, so SQLite assigns it and it takes no placeholder. The named
// placeholders are numbered from 1 in order of appearance: :number is 1, :protocol is 2,
// :is_filtered is 26. writeRows binds by these positions, so changing the order here means
// changing it there, in the schema and in TEXT_COLUMNS.
const char* const INSERT_ROW =
    "insert into telegram_log ( id, number, protocol, message_code, interface, service, source_address, "
    "destination_address, control, priority, routing_count, tpci, sequence_no, apci, al_data, additional_info, "
    "ll_ack, direction, start_item, number_of_items, telegram_string, timestamp, color, is_bold, is_italic, "
    "is_visible, is_filtered ) VALUES ( NULL, :number, :protocol, :message_code, :interface, :service, "
    ":source_address, :destination_address, :control, :priority, :routing_count, :tpci, :sequence_no, :apci, "
    ":al_data, :additional_info, :ll_ack, :direction, :start_item, :number_of_items, :telegram_string, :timestamp, "
    ":color, :is_bold, :is_italic, :is_visible, :is_filtered )";
const char* const INSERT_PROPERTY =
    "insert into telegram_prop ( id, telegram_id, attr, val ) VALUES ( NULL, :telegram_id, :attr, :val )";
const char* const INSERT_FILTER =
    "insert into filter ( id, active, action, font_style, user_id, name, color, expression ) VALUES ( NULL, "
    ":active, :action, :font_style, :user_id, :name, :color, :expression )";
// A row counts as visible when no filter decided on it, or when one did and left it shown.
// is_visible therefore has no effect while is_filtered is 0.
const char* const VISIBLE = "is_filtered = 0 or (is_filtered = 1 and is_visible = 1)";
const char* const FILTERS_NOT_APPLIED = "The filters could not be applied; the list keeps the filters it had";

// A number column of a stored list. SQLite gives back an integer for what was
// written as one and keeps anything else as it was given (a file from
// elsewhere): that is read as digits only, as every number of a stored list
// is, never as 0 or as the digits it starts with. A NULL is no value, 0.
// Poco::SyntaxException naming the column otherwise.
template <typename T>
T storedNumber(const QVariant& value, const char* column)
{
    // The NULL test comes first so that an empty column, or one the table does not have, ends as 0
    // instead of reaching the digit parser, whose syntax error is rethrown with the column's name.
    if (value.isNull())
        return 0;
    try
    {
        return lumora::utility::parseNumber<T>(numberText(value));
    }
    catch (const Poco::SyntaxException& e)
    {
        throw Poco::SyntaxException(std::string("Stored column ") + column + ": " + e.message());
    }
}

// The nineteen text columns from protocol to telegram_string, in column order.
QString Row::*const TEXT_COLUMNS[] = {&Row::protocol, &Row::messageCode, &Row::captureInterface, &Row::service,
    &Row::sourceAddress, &Row::destinationAddress, &Row::control, &Row::priority, &Row::hopCount, &Row::tpci,
    &Row::sequenceNumber, &Row::apci, &Row::alData, &Row::additionalInfo, &Row::llAck, &Row::direction,
    &Row::startItem, &Row::numberOfItems, &Row::telegram};

void bindText(sqlite3_stmt* statement, int position, const QString& text)
{
    // The UTF-8 bytes live only until this function returns, but the statement is stepped later.
    // SQLITE_TRANSIENT makes SQLite take its own copy during the bind.
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(statement, position, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
}

void bindText(sqlite3_stmt* statement, int position, const std::string& text)
{
    // The length is passed explicitly, so the text is not cut at the first zero byte by a search
    // for a terminator.
    sqlite3_bind_text(statement, position, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string errorOf(const QSqlQuery& query)
{
    return query.lastError().text().toStdString();
}

// Gives the condition for one bound key. Since id is declared as integer primary key it is an
// alias of rowid, so ids from writeRows and visibleIds both fit the rowid form. The number column
// has no unique constraint, so the other form can match several rows.
QString whereKey(bool byNumber)
{
    return byNumber ? "number = ?" : "rowid = ?";
}

} // namespace

TelegramListDatabase::TelegramListDatabase() = default;

TelegramListDatabase::~TelegramListDatabase()
{
    close();
}

// Drops any connection this object already holds, then registers a new one under the given name.
// Throws Poco::Exception when the file cannot be opened, leaving the object closed. Failing to
// install the filter functions is only logged, and the list stays open.
void TelegramListDatabase::open(const QString& path, const QString& name, bool readOnly)
{
    close();
    _name = name;
    _path = path;
    _database = QSqlDatabase::addDatabase("QSQLITE", name);
    _database.setDatabaseName(path);
    // The busy timeout lets a statement wait up to 5000 ms for another connection's lock before it
    // fails.
    _database.setConnectOptions(readOnly ? "QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000" : "QSQLITE_BUSY_TIMEOUT=5000");
    if (!_database.open())
    {
        // The error text has to be taken before close(), which replaces _database with an empty
        // object and would lose it.
        const std::string error = _database.lastError().text().toStdString();
        close();
        throw Poco::Exception("Unable to open database: " + error);
    }
    if (!registerFilterFunctions(_database))
        logger().error("Unable to install the filter functions on " + path.toStdString());
}

// Can be called repeatedly and without a preceding open: an empty _name means no connection is
// registered, and the rest is skipped.
void TelegramListDatabase::close()
{
    // The statements were prepared directly on the driver's handle, so Qt does not know of them.
    // They have to go first, because SQLite does not close a connection that still has unfinalized
    // statements.
    finalizeStatements();
    if (_name.isEmpty())
        return;
    if (_database.isOpen())
        _database.close();
    // Qt expects no QSqlDatabase object to refer to a connection when it is removed by name, so
    // the member lets go of it first.
    _database = QSqlDatabase();
    QSqlDatabase::removeDatabase(_name);
    _name.clear();
}

void TelegramListDatabase::finalizeStatements()
{
    sqlite3_finalize(_insertRow);
    sqlite3_finalize(_insertProperty);
    // Null pointers make a second call harmless, as finalizing null does nothing, and tell
    // writeRows to prepare both statements again.
    _insertRow = nullptr;
    _insertProperty = nullptr;
}

sqlite3* TelegramListDatabase::handle() const
{
    // The driver returns its native handle wrapped in a QVariant. The type name is checked before
    // the cast because the stored pointer may only be read as sqlite3* when it is one; otherwise
    // the result is null, which writeRows reports as a database that is not open.
    const QVariant value = _database.driver()->handle();
    if (!value.isValid() || qstrcmp(value.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(value.data());
}

// Runs one statement and returns whether it succeeded. A failure is logged as the given prefix
// plus the database's error, and the same text goes to failure when the caller passes one.
bool TelegramListDatabase::execute(const QString& statement, const char* failureText, std::string* failure)
{
    QSqlQuery query(_database);
    if (query.exec(statement))
        return true;
    const std::string text = failureText + errorOf(query);
    logger().error(text);
    if (failure)
        *failure = text;
    return false;
}

void TelegramListDatabase::createTables()
{
    // The steps run in order and a failed one is logged without stopping the rest. The tables come
    // before the indexes that refer to them.
    for (const SchemaStatement& statement : SCHEMA)
        execute(statement.text, statement.failure);
}

bool TelegramListDatabase::isTelegramList(std::string& reason)
{
    QSqlQuery query(_database);
    if (!query.exec("pragma table_info(telegram_log)"))
    {
        reason = errorOf(query);
        return false;
    }
    bool hasId = false;
    bool hasNumber = false;
    while (query.next())
    {
        const QString column = query.value(1).toString();
        hasId = hasId || column == "id";
        hasNumber = hasNumber || column == "number";
    }
    if (hasId && hasNumber)
        return true;
    reason = "no table telegram_log";
    return false;
}

void TelegramListDatabase::completeTables()
{
    // Reuses the schema texts by position: entry 1 is telegram_prop and entry 2 is filter, so
    // reordering SCHEMA would break this. The replacement is case-sensitive and relies on those
    // texts being written in lower case.
    execute(QString(SCHEMA[1].text).replace("create table", "create table if not exists"), SCHEMA[1].failure);
    execute(QString(SCHEMA[2].text).replace("create table", "create table if not exists"), SCHEMA[2].failure);
    execute("CREATE INDEX IF NOT EXISTS idx4 ON telegram_prop(telegram_id)", "Create index idx4 failed: ");
}

// Writes the batch in one transaction: either it is committed and ids holds one id per row in the
// order of rows, or it is rolled back, ids is empty and error says why. When no handle is
// available or preparing fails, it returns earlier and ids stays as it was.
bool TelegramListDatabase::writeRows(const std::vector<RowPtr>& rows, bool storeProperties,
    std::vector<int64_t>& ids, std::string& error)
{
    sqlite3* connection = handle();
    if (!connection)
    {
        error = "database not open";
        return false;
    }
    // Each statement is prepared on first use and kept for later batches. If either cannot be
    // prepared both are dropped, so the next call starts afresh.
    if ((!_insertRow && sqlite3_prepare_v2(connection, INSERT_ROW, -1, &_insertRow, nullptr) != SQLITE_OK)
        || (!_insertProperty
            && sqlite3_prepare_v2(connection, INSERT_PROPERTY, -1, &_insertProperty, nullptr) != SQLITE_OK))
    {
        error = sqlite3_errmsg(connection);
        finalizeStatements();
        return false;
    }
    // The message is read first because the resets and the rollback are calls on the same
    // connection and can replace its last error. Clearing ids keeps the caller from using ids of
    // rows that were rolled back.
    auto fail = [&](const char* what) {
        error = std::string(what) + sqlite3_errmsg(connection);
        logger().error(error);
        sqlite3_reset(_insertRow);
        sqlite3_reset(_insertProperty);
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
        ids.clear();
        return false;
    };
    if (sqlite3_exec(connection, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("Begin transaction failed: ");
    ids.clear();
    ids.reserve(rows.size());
    for (const RowPtr& row : rows)
    {
        // SQLite refuses to bind to a statement that has been stepped and not reset. A reset keeps
        // the old bindings, which does no harm here because all 26 are set again for each row.
        sqlite3_reset(_insertRow);
        sqlite3_bind_int64(_insertRow, 1, static_cast<uint32_t>(row->number));
        // The nineteen texts take positions 2 to 20, which is why the timestamp below is bound at
        // 21.
        int position = 2;
        for (QString Row::*column : TEXT_COLUMNS)
            bindText(_insertRow, position++, (*row).*column);
        sqlite3_bind_int64(_insertRow, 21, row->timestamp);
        bindText(_insertRow, 22, row->color);
        sqlite3_bind_int(_insertRow, 23, row->isBold);
        sqlite3_bind_int(_insertRow, 24, row->isItalic);
        sqlite3_bind_int(_insertRow, 25, row->isVisible);
        sqlite3_bind_int(_insertRow, 26, row->isFiltered);
        if (sqlite3_step(_insertRow) != SQLITE_DONE)
            return fail("Write telegram row failed: ");
        // Has to be read before the properties are inserted, since each of those inserts changes
        // the connection's last row id. The value links the properties to their telegram.
        const int64_t id = sqlite3_last_insert_rowid(connection);
        ids.push_back(id);
        if (!storeProperties || !row->packet)
            continue;
        // The stored description is the packet's own; keys that decryption
        // added at capture are not part of it.
        std::vector<std::pair<std::string, std::string>> made;
        // Texts already prepared on the row are used as they are; the description is only built
        // here when there are none.
        if (row->propertyTexts.empty())
        {
            try
            {
                made = propertyTexts(row->hasDecryptedProperties || row->properties.isEmpty()
                        ? row->packet->toPropertyCollection()
                        : row->properties);
            }
            catch (...)
            {
                // A telegram that does not describe itself (its capture could
                // not either) is stored without properties: a failure leaving
                // here would end the writer thread, or keep the whole batch,
                // and every later one, out of the file.
                made.clear();
                _describeFailures.logCaught("Describing a telegram to store it");
            }
        }
        for (const auto& entry : row->propertyTexts.empty() ? made : row->propertyTexts)
        {
            sqlite3_reset(_insertProperty);
            sqlite3_bind_int64(_insertProperty, 1, id);
            bindText(_insertProperty, 2, entry.first);
            bindText(_insertProperty, 3, entry.second);
            if (sqlite3_step(_insertProperty) != SQLITE_DONE)
                return fail("Write telegram prop row failed: ");
        }
    }
    sqlite3_reset(_insertRow);
    sqlite3_reset(_insertProperty);
    if (sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("Commit of telegram rows failed: ");
    return true;
}

// Turns a collection into key and text pairs, one for each key, in the order getKeys delivers
// them.
std::vector<std::pair<std::string, std::string>> TelegramListDatabase::propertyTexts(
    const lumora::utility::PropertyCollection& properties)
{
    std::vector<std::string> keys;
    properties.getKeys(keys);
    std::vector<std::pair<std::string, std::string>> texts;
    texts.reserve(keys.size());
    for (std::string& key : keys)
    {
        // The value is fetched before the key is moved into the result, because a moved-from key
        // could no longer be used for the lookup.
        std::string value = lumora::utility::formatValue(properties.getPropertyOrDefault(key, Poco::Dynamic::Var()), false, true);
        texts.emplace_back(std::move(key), std::move(value));
    }
    return texts;
}

// Returns an empty pointer when the query fails or no row matches. A stored number that is not
// made of digits raises Poco::SyntaxException. The packet and the properties are not filled in;
// the stored properties are read by readProperties.
RowPtr TelegramListDatabase::readRow(bool byNumber, int64_t key)
{
    QSqlQuery query(_database);
    query.setForwardOnly(true);
    query.prepare("select * from telegram_log where " + whereKey(byNumber));
    query.addBindValue(static_cast<qlonglong>(key));
    if (!query.exec() || !query.next())
        return RowPtr();
    const int columns = query.record().count();
    // A table with fewer columns than the current schema yields an invalid QVariant for the rest,
    // which becomes an empty text or the number 0. Columns are found by position: id is 0, number
    // 1, the texts 2 to 20 and is_filtered 26, so the indexes equal the bind positions in
    // writeRows.
    auto column = [&](int i) { return i < columns ? query.value(i) : QVariant(); };
    auto row = std::make_shared<Row>();
    row->number = storedNumber<int>(column(1), "number");
    int position = 2;
    for (QString Row::*field : TEXT_COLUMNS)
        (*row).*field = column(position++).toString();
    row->timestamp = storedNumber<int64_t>(column(21), "timestamp");
    row->color = column(22).toString();
    row->isBold = storedNumber<int>(column(23), "is_bold") != 0;
    row->isItalic = storedNumber<int>(column(24), "is_italic") != 0;
    row->isVisible = storedNumber<int>(column(25), "is_visible") != 0;
    row->isFiltered = storedNumber<int>(column(26), "is_filtered") != 0;
    return row;
}

// Adds the stored properties to the given collection, each value as a string whatever type it had
// at capture. A failed query or an unknown key adds nothing.
void TelegramListDatabase::readProperties(bool byNumber, int64_t key, lumora::utility::PropertyCollection& properties)
{
    QSqlQuery query(_database);
    query.setForwardOnly(true);
    // The inner select is used as a single value, so when several rows share a number only one of
    // them supplies the properties. Without a match it is NULL, which equals no telegram_id.
    query.prepare("select attr, val from telegram_prop where telegram_id = (select id from telegram_log where "
        + whereKey(byNumber) + ")");
    query.addBindValue(static_cast<qlonglong>(key));
    if (!query.exec())
        return;
    while (query.next())
        properties.setProperty(query.value(0).toString().toStdString(), query.value(1).toString().toStdString());
}

// Returns the first field of the first result row as an int, or 0 when the statement fails or
// returns no row; callers cannot tell these from a real 0.
int TelegramListDatabase::countOf(const QString& statement)
{
    QSqlQuery query(_database);
    query.setForwardOnly(true);
    if (!query.exec(statement) || !query.next())
        return 0;
    return query.value(0).toInt();
}

int TelegramListDatabase::countRows()
{
    return countOf("select count (*) from telegram_log");
}

int TelegramListDatabase::countVisible()
{
    // The two halves of the visibility condition, each counted on the index of
    // is_filtered instead of a scan of every row.
    return countOf("select (select count (*) from telegram_log where is_filtered = 0) + (select count (*) from "
                   "telegram_log where is_filtered = 1 and is_visible = 1)");
}

int TelegramListDatabase::lastNumber()
{
    // This is the number of the row with the highest id, the one inserted last, which need not be
    // the highest number in the list. An empty list gives 0.
    return countOf("select number from telegram_log order by id desc limit 1");
}

void TelegramListDatabase::propertyNames(std::vector<std::string>& names)
{
    QSqlQuery query(_database);
    query.setForwardOnly(true);
    if (!query.exec("SELECT DISTINCT attr from telegram_prop"))
        return;
    while (query.next())
        names.push_back(query.value(0).toString().toStdString());
}

bool TelegramListDatabase::testSequentialNumbering()
{
    QSqlQuery query(_database);
    query.setForwardOnly(true);
    // Fetches the row count, the highest number and the id of one hidden row, if there is one.
    if (!query.exec("select count (*), max(number), (select rowid from telegram_log where is_filtered = 1 and "
                    "is_visible = 0 limit 1)from telegram_log")
        || !query.next())
        return true;
    // Compares the highest number with the count and requires that no row is hidden. Three rows
    // numbered 1, 2, 3 give 3 and 3, so true; 1, 2, 5 give 5 and 3, so false. An empty table also
    // gives true, since its NULL maximum converts to 0.
    return query.value(2).isNull() && query.value(1).toLongLong() == query.value(0).toLongLong();
}

void TelegramListDatabase::visibleIds(std::vector<uint32_t>& ids)
{
    // Ids are appended to what the vector already holds. The count of all rows is an upper bound
    // for the visible ones, so the loop does not have to reallocate unless rows are added in
    // between.
    ids.reserve(ids.size() + static_cast<std::size_t>(countRows()));
    QSqlQuery query(_database);
    query.setForwardOnly(true);
    if (!query.exec(QString("select rowid from telegram_log where ") + VISIBLE + " order by rowid"))
        return;
    while (query.next())
        ids.push_back(static_cast<uint32_t>(query.value(0).toLongLong()));
}

// Replaces the whole stored filter set. Delete and inserts share a transaction, so other
// connections do not see the table half filled. A row that fails to insert is logged and the
// remaining ones are still committed.
void TelegramListDatabase::writeFilterTable(const Filters& filters)
{
    execute("BEGIN", "Begin transaction failed: ");
    execute("delete from filter", "Delete from filter failed: ");
    QSqlQuery query(_database);
    // Prepared once; each pass of the loop rebinds all seven values by name.
    query.prepare(INSERT_FILTER);
    for (const auto& filter : filters)
    {
        const FilterSettings& settings = filter->settings();
        query.bindValue(":active", settings.active ? 1 : 0);
        query.bindValue(":action", settings.action);
        query.bindValue(":font_style", settings.fontStyle);
        query.bindValue(":user_id", settings.type);
        query.bindValue(":name", QString::fromStdString(settings.name));
        query.bindValue(":color", QString::fromStdString(settings.color));
        query.bindValue(":expression", QString::fromStdString(settings.expression));
        if (!query.exec())
            logger().error("Write filter row failed: " + errorOf(query));
    }
    query.finish();
    if (!execute("COMMIT", "Commit of the filter table failed: "))
        execute("ROLLBACK", "Rollback of the filter table failed: ");
}

Filters TelegramListDatabase::loadFilterTable()
{
    Filters filters;
    QSqlQuery query(_database);
    query.setForwardOnly(true);
    if (!query.exec("select * from filter"))
        return filters;
    while (query.next())
    {
        try
        {
            FilterSettings settings;
            // Fields are read by position, with 0 being the id, so this order has to match the
            // filter table in SCHEMA.
            settings.active = storedNumber<int>(query.value(1), "active") != 0;
            settings.action = storedNumber<int>(query.value(2), "action");
            settings.fontStyle = storedNumber<int>(query.value(3), "font_style");
            settings.type = storedNumber<int>(query.value(4), "user_id");
            settings.name = query.value(5).toString().toStdString();
            settings.color = query.value(6).toString().toStdString();
            settings.expression = query.value(7).toString().toStdString();
            // The filter object is built from the expression alone; the stored name, color, action
            // and other settings are then put on it as a whole.
            AbstractFilter::Ptr filter = parseFilterExpression(settings.expression);
            filter->setSettings(settings);
            filters.add(filter);
        }
        catch (...)
        {
            mek::logCaught("mek.lumora.access.busmonitor.SqliteRowStore", "Reading a stored filter row");
            // A row that is no filter is left out; the next save drops it.
        }
    }
    return filters;
}

// Recomputes the decisions of all rows in one transaction. A filter that cannot be built or run is
// skipped and reported in the returned list, while the others still take effect. Poco::Exception
// is thrown only when beginning, clearing or committing fails, and the rollback then brings back
// the previous decisions.
std::vector<std::string> TelegramListDatabase::applyFilters(const Filters& filters)
{
    std::vector<std::string> failures;
    std::string whole;
    // The run writes from its first statement on: begun as a writer, it is
    // refused here, before any row changed, when another program writes the file.
    if (!execute("BEGIN IMMEDIATE", "Begin of the filter decisions failed: ", &whole))
        throw Poco::Exception(FILTERS_NOT_APPLIED, whole);
    // Rows that kept the decisions of the previous set would look as if the
    // new one had decided them: without the clearing, nothing is applied.
    if (!execute("update telegram_log set is_filtered = 0 where is_filtered = 1",
            "Update rows to clear filter state failed: ", &whole))
    {
        execute("ROLLBACK", "Rollback of the filter decisions failed: ");
        throw Poco::Exception(FILTERS_NOT_APPLIED, whole);
    }
    for (const auto& filter : filters)
    {
        if (!filter->settings().active)
            continue;
        const FilterSettings& settings = filter->settings();
        // Names the filter in the failure list: name "A" with expression "B" gives "A (B)", and
        // without a name the expression stands alone.
        const std::string label =
            settings.name.empty() ? settings.expression : settings.name + " (" + settings.expression + ")";
        SqlStatement statement;
        std::string reason;
        bool built = false;
        try
        {
            statement = filterStatement(*filter);
            built = true;
        }
        catch (const Poco::Exception& e)
        {
            reason = e.message();
        }
        catch (const std::exception& e)
        {
            reason = e.what();
        }
        if (!built)
        {
            logger().error("Unable to filter for expression " + settings.expression);
            failures.push_back(label + ": " + reason);
            continue;
        }
        // The values are bound in the order the statement lists them, so they have to match its
        // positional placeholders. A failed prepare leaves done false and the query is not
        // executed.
        QSqlQuery query(_database);
        bool done = query.prepare(QString::fromStdString(statement.text));
        for (const QVariant& value : statement.values)
            query.addBindValue(value);
        done = done && query.exec();
        if (!done)
        {
            logger().error("filterSql row failed: " + errorOf(query));
            failures.push_back(label + ": " + errorOf(query));
        }
    }
    if (!execute("COMMIT", "Commit of the filter decisions failed: ", &whole))
    {
        execute("ROLLBACK", "Rollback of the filter decisions failed: ");
        throw Poco::Exception(FILTERS_NOT_APPLIED, whole);
    }
    return failures;
}

} // namespace mek
