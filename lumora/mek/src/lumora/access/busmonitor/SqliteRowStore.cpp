/*
 * Keeps a telegram list in an SQLite working file and lets one thread write it while the owner's
 * thread reads and re-filters it. Pending rows reach the file through flush or applyFilters, which
 * share writePending; readRow turns a row index into a key with rowKey and reads the row back. The
 * mode, the row map and the written count describe the file's content, so they change together
 * with it under the database mutex. A list starts with startEmptyList, open or reopen, and close
 * ends the writer before it touches the owner's connection for the last time.
 */
#include "lumora/access/busmonitor/SqliteRowStore.h"

#include "utility/FileReplacement.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Logger.h>

#include <QFileInfo>
#include <QTemporaryFile>

#include <chrono>
#include <exception>
#include <stdexcept>

namespace mek {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("mek.lumora.access.busmonitor.SqliteRowStore");
    return instance;
}

// The writer writes once this many rows wait, or when it is told to.
const int BATCH_SIZE = 100;
const std::chrono::milliseconds WRITER_WAIT(250);

// Files SQLite keeps beside a database while a transaction is open or in WAL
// mode; a list left by a program that was killed may still need them.
const char* const SIDE_FILES[] = {"-journal", "-wal"};

// Only the last path component is used: "/tmp/x.1" with user "owner" gives "x.1:owner". The user
// part keeps the owner, writer and probe connections of one working file apart.
QString connectionName(const QString& path, const char* user)
{
    return QFileInfo(path).fileName() + ":" + user;
}

bool hasSideFiles(const std::string& path)
{
    for (const char* suffix : SIDE_FILES)
    {
        if (Poco::File(path + suffix).exists())
            return true;
    }
    return false;
}

// Each side file takes the target's name plus its own suffix, because SQLite looks for a journal
// under the name of the database it belongs to.
void copyWithSideFiles(const std::string& source, const std::string& target)
{
    Poco::File(source).copyTo(target);
    for (const char* suffix : SIDE_FILES)
    {
        Poco::File side(source + suffix);
        if (side.exists())
            side.copyTo(target + suffix);
    }
}

} // namespace

SqliteRowStore::SqliteRowStore(QObject* parent): QObject(parent)
{
}

SqliteRowStore::~SqliteRowStore()
{
    // Closing joins the writer, as a std::thread destroyed while joinable ends the program. close
    // throws on failure, and nothing may leave a destructor, so the errors are only logged.
    if (_running || _owner.isOpen())
    {
        try
        {
            close(std::string());
        }
        catch (const Poco::Exception& e)
        {
            logger().error("Closing the telegram list failed: " + e.displayText());
        }
        catch (const std::exception& e)
        {
            logger().error(std::string("Closing the telegram list failed: ") + e.what());
        }
    }
}

// A QTemporaryFile has no file name until it is opened, so opening it here is what yields the
// path. Returns null when that fails.
QTemporaryFile* SqliteRowStore::createTemporaryFile()
{
    auto* file = new QTemporaryFile(this);
    if (!file->open())
    {
        delete file;
        return nullptr;
    }
    return file;
}

// Deleting the previous object also removes its file from the disk, so this comes only after the
// new file is known to be usable in open.
void SqliteRowStore::adoptTemporaryFile(QTemporaryFile* file)
{
    if (_temporaryFile != file)
        delete _temporaryFile;
    _temporaryFile = file;
}

void SqliteRowStore::setWriterHook(const std::function<void()>& hook)
{
    std::lock_guard<std::mutex> lock(_hookMutex);
    _writerHook = hook;
}

std::string SqliteRowStore::temporaryPath() const
{
    return _temporaryFile ? _temporaryFile->fileName().toStdString() : std::string();
}

void SqliteRowStore::openDatabase(const std::string& sourcePath)
{
    const QString path = QString::fromStdString(temporaryPath());
    _owner.open(path, connectionName(path, "owner"), false);
    startWriter(sourcePath);
}

void SqliteRowStore::startWriter(const std::string& sourcePath)
{
    // Assigning to a joinable std::thread ends the program, so a finished writer is joined first.
    // _running must be false by then, or the join would wait for a loop that does not end.
    if (_writer.joinable())
        _writer.join();
    {
        // Set before the thread exists, so that the result of its copy cannot be overwritten by
        // this reset. Without a source the working file counts as complete from the start.
        Lock lock(_databaseMutex);
        _ownerOnSource = !sourcePath.empty();
        _copyReady = sourcePath.empty();
        _copyError.clear();
        _writeError.clear();
    }
    _running = true;
    _writer = std::thread(&SqliteRowStore::writerThreadLoop, this, sourcePath);
}

// Copies without holding the database mutex, so the owner can read the source meanwhile. Only the
// result is published under the mutex, where writableOwnerDatabase waits for either flag or error.
void SqliteRowStore::copySource(const std::string& sourcePath)
{
    std::string error;
    try
    {
        Poco::File(sourcePath).copyTo(temporaryPath());
    }
    catch (const Poco::Exception& e)
    {
        error = e.displayText();
    }
    {
        Lock lock(_databaseMutex);
        _copyReady = error.empty();
        _copyError = error;
    }
    _copyDone.notify_all();
    if (!error.empty())
        reportError("Unable to copy the telegram list: " + error);
}

void SqliteRowStore::writerThreadLoop(std::string sourcePath)
{
    if (!sourcePath.empty())
        copySource(sourcePath);
    const QString path = QString::fromStdString(temporaryPath());
    TelegramListDatabase db;
    try
    {
        db.open(path, connectionName(path, "writer"), false);
        Lock lock(_databaseMutex);
        db.completeTables();
    }
    catch (const Poco::Exception& e)
    {
        reportError(e.displayText());
    }
    while (_running)
    {
        {
            Lock lock(_databaseMutex);
            // notifyWriter sets its flag without the mutex, so its notification can arrive between
            // the check and the wait and be lost; the timeout limits the delay to 250 ms.
            _wakeUp.wait_for(lock, WRITER_WAIT, [this]() { return _flushRequested || !_running; });
        }
        // A timeout without a request writes nothing. The flag is cleared before the writing, so a
        // request made during flush is kept for the next round.
        if (_flushRequested.exchange(false))
            flush(db);
    }
    // Writes what is left after the loop, also fewer than BATCH_SIZE rows; close relies on this.
    flush(db);
    db.close();
}

// The flag changes under the mutex so that the writer cannot miss it between its check and its
// wait. The caller must not hold the database mutex, since the last flush needs it before the join
// can return.
void SqliteRowStore::stopWriter()
{
    {
        Lock lock(_databaseMutex);
        _running = false;
    }
    _wakeUp.notify_all();
    if (_writer.joinable())
        _writer.join();
}

// With 99 rows waiting nothing happens, with 100 the writer is asked. Rows of a failed batch count
// again, so a later call also brings a retry.
void SqliteRowStore::notifyWriter()
{
    if (pendingCount() < BATCH_SIZE)
        return;
    _flushRequested = true;
    _wakeUp.notify_one();
}

// The hook is copied and then run with no lock held, so it may block without stopping the owner.
// The error, too, is reported only after the database mutex is released.
bool SqliteRowStore::flush(TelegramListDatabase& writerDb)
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> hookLock(_hookMutex);
        hook = _writerHook;
    }
    if (hook)
        hook();
    std::string error;
    {
        Lock lock(_databaseMutex);
        error = writePending(writerDb);
    }
    if (error.empty())
        return true;
    reportError("Unable to write telegrams: " + error);
    return false;
}

std::string SqliteRowStore::writePending(TelegramListDatabase& db)
{
    std::vector<RowPtr> batch;
    takePending(batch);
    if (batch.empty())
        return std::string();
    std::vector<int64_t> ids;
    std::string error;
    bool written = false;
    try
    {
        written = db.writeRows(batch, storeProperties(), ids, error);
    }
    catch (const Poco::Exception& e)
    {
        error = e.displayText();
    }
    if (!written)
    {
        // Nothing of the batch is in the file: it waits for the next try.
        _writeError = error.empty() ? std::string("unknown error") : error;
        restorePending(batch);
        return _writeError;
    }
    _writeError.clear();
    releaseWritten(batch);
    // Sequential mode lasts while each row is visible and numbered one above the count before it.
    // After 5 rows a visible row 6 keeps it; a hidden row 6 or a visible row 8 ends it.
    bool inSequence = true;
    for (const RowPtr& row : batch)
    {
        // Only the writer reads the stored texts; rows stay in the recent-row block without them.
        std::vector<std::pair<std::string, std::string>>().swap(row->propertyTexts);
        ++_writtenCount;
        if (!row->isVisible || row->number != _writtenCount)
            inSequence = false;
    }
    if (_sequential)
    {
        // The batch is already in the file, so the rebuilt map includes it and nothing is
        // appended. The mode must change first, because rebuildRowMap leaves the map empty in
        // sequential mode.
        if (!inSequence)
        {
            _sequential = false;
            rebuildRowMap(db);
        }
    }
    else
    {
        // ids runs parallel to the batch, so entry i belongs to row i; hidden rows get no map
        // entry.
        for (std::size_t i = 0; i < batch.size(); ++i)
        {
            if (batch[i]->isVisible)
                _rowMap.push_back(static_cast<uint32_t>(ids[i]));
        }
    }
    return std::string();
}

void SqliteRowStore::rebuildRowMap(TelegramListDatabase& db)
{
    _rowMap.clear();
    if (!_sequential)
        db.visibleIds(_rowMap);
}

// The lock parameter only shows that the caller holds the database mutex. The switch to the copy
// happens at the first call after the copy is ready; missing tables are added then, which the
// read-only source did not allow.
TelegramListDatabase& SqliteRowStore::ownerDatabase(Lock&)
{
    if (_ownerOnSource && _copyReady)
    {
        const QString path = QString::fromStdString(temporaryPath());
        _owner.open(path, connectionName(path, "owner"), false);
        _owner.completeTables();
        _ownerOnSource = false;
    }
    return _owner;
}

TelegramListDatabase& SqliteRowStore::writableOwnerDatabase(Lock& lock)
{
    // The wait gives up the mutex, which copySource needs to publish its result. A list without a
    // source passes at once.
    _copyDone.wait(lock, [this]() { return _copyReady || !_copyError.empty(); });
    if (!_copyError.empty())
        throw Poco::Exception("Unable to copy the telegram list: " + _copyError);
    return ownerDatabase(lock);
}

std::string SqliteRowStore::createTemporary()
{
    startEmptyList(false);
    return temporaryPath();
}

void SqliteRowStore::startEmptyList(bool withFilterTable)
{
    adoptTemporaryFile(createTemporaryFile());
    const QString path = QString::fromStdString(temporaryPath());
    {
        // The tables exist before the writer starts: its completion of missing
        // tables would otherwise race the creation and change their order in the file.
        Lock lock(_databaseMutex);
        _owner.open(path, connectionName(path, "owner"), false);
        _owner.createTables();
        _writtenCount = 0;
        _sequential = true;
        _rowMap.clear();
        if (withFilterTable)
            _owner.writeFilterTable(*filterSet());
    }
    startWriter(std::string());
}

std::string SqliteRowStore::open(const std::string& fileName)
{
    if (!Poco::File(fileName).canRead())
        throw Poco::Exception("Unable to read database " + fileName);
    QTemporaryFile* next = createTemporaryFile();
    if (!next)
        throw Poco::Exception("Unable to create a temporary file for " + fileName);
    // A list left with an open transaction is copied first, with its journal,
    // so that SQLite completes the copy and the chosen file stays as it is.
    // Any other list is read in place, read-only, while the copy is made.
    const bool copyFirst = hasSideFiles(fileName);
    const QString path = next->fileName();
    try
    {
        if (copyFirst)
            copyWithSideFiles(fileName, path.toStdString());
        const QString readPath = copyFirst ? path : QString::fromStdString(fileName);
        {
            // The probe has its own connection, so a file that is no telegram list is rejected
            // before the owner's connection is touched.
            TelegramListDatabase probe;
            probe.open(readPath, connectionName(path, "probe"), !copyFirst);
            std::string reason;
            if (!probe.isTelegramList(reason))
                throw Poco::Exception("Not a telegram list: " + fileName + " (" + reason + ")");
        }
        _owner.open(readPath, connectionName(path, "owner"), !copyFirst);
    }
    catch (...)
    {
        delete next;
        throw;
    }
    // The old working file goes only now, after every check that can reject the chosen file.
    adoptTemporaryFile(next);
    startWriter(copyFirst ? std::string() : fileName);
    Filters filters;
    {
        Lock lock(_databaseMutex);
        TelegramListDatabase& db = ownerDatabase(lock);
        if (copyFirst)
            db.completeTables();
        _sequential = db.testSequentialNumbering();
        rebuildRowMap(db);
        filters = db.loadFilterTable();
        // The next row is compared with this number plus one: after a last number of 40, row 41
        // continues the sequence.
        _writtenCount = db.lastNumber();
    }
    // The rows keep the visibility stored with them, so the loaded filters are installed without
    // applying them.
    setFilters(filters, false);
    return temporaryPath();
}

// Copies the working file as it is on disk, so pending rows are not included; they have to be
// written by close first. Saving onto the working file itself copies nothing.
std::string SqliteRowStore::saveAs(const std::string&, const std::string& fileName)
{
    if (!_temporaryFile)
        throw Poco::Exception("Empty temporary store");
    const std::string path = temporaryPath();
    // Through a temporary file beside the target: a failed save leaves the
    // list that was there intact.
    if (path != fileName)
        lumora::utility::replaceFileWithCopy(path, fileName);
    return fileName;
}

void SqliteRowStore::close(const std::string&)
{
    // The writer ends first: its last flush decides whether rows remain, and its copy of the
    // source is finished, so the filter table is written without a further wait.
    stopWriter();
    const bool unwritten = !pendingEmpty();
    std::string failure;
    {
        Lock lock(_databaseMutex);
        try
        {
            if (_owner.isOpen())
                writableOwnerDatabase(lock).writeFilterTable(*filterSet());
        }
        catch (const Poco::Exception& e)
        {
            failure = e.displayText();
        }
        _owner.close();
        // Lost writes matter more than a failed filter table and replace its message. The throw
        // waits until the owner's connection is closed, so that reopen starts from a closed store.
        if (unwritten)
            failure = "Unable to write telegrams: " + _writeError;
    }
    if (!failure.empty())
        throw Poco::Exception(failure);
}

void SqliteRowStore::reopen()
{
    if (!_temporaryFile)
        throw Poco::Exception("Empty temporary store");
    // A running writer means the storage was not closed, so there is nothing to restore.
    if (_running)
        return;
    openDatabase(std::string());
    Lock lock(_databaseMutex);
    _sequential = _owner.testSequentialNumbering();
    rebuildRowMap(_owner);
    _writtenCount = _owner.lastNumber();
}

void SqliteRowStore::reset()
{
    close(temporaryPath());
    startEmptyList(true);
}

int SqliteRowStore::count()
{
    Lock lock(_databaseMutex);
    return ownerDatabase(lock).countRows();
}

int SqliteRowStore::visibleCount()
{
    Lock lock(_databaseMutex);
    return ownerDatabase(lock).countVisible();
}

int SqliteRowStore::lastNumber()
{
    Lock lock(_databaseMutex);
    return ownerDatabase(lock).lastNumber();
}

void SqliteRowStore::propertyNames(std::vector<std::string>& names)
{
    Lock lock(_databaseMutex);
    ownerDatabase(lock).propertyNames(names);
}

// Index 4 is key 5 in sequential mode, else entry 4 of the row map. Only the mapped mode checks
// the range here. The caller holds the database mutex, which keeps mode and map in step.
int64_t SqliteRowStore::rowKey(int index)
{
    if (_sequential)
        return static_cast<int64_t>(index) + 1;
    if (index < 0 || static_cast<std::size_t>(index) >= _rowMap.size())
        throw std::out_of_range("Row index out of range");
    return _rowMap[static_cast<std::size_t>(index)];
}

RowPtr SqliteRowStore::readRow(int index)
{
    Lock lock(_databaseMutex);
    const int64_t key = rowKey(index);
    RowPtr row = ownerDatabase(lock).readRow(_sequential, key);
    // The mutex is held already and is not recursive, so calling readProperties here would
    // deadlock.
    if (row && loadProperties())
        readPropertiesUnlocked(index, row->properties);
    return row;
}

void SqliteRowStore::readProperties(int index, lumora::utility::PropertyCollection& properties)
{
    Lock lock(_databaseMutex);
    ownerDatabase(lock);
    readPropertiesUnlocked(index, properties);
}

// Uses the owner's connection as it is; both callers in this class run ownerDatabase first, so
// that the same file serves the row and its properties.
void SqliteRowStore::readPropertiesUnlocked(int index, lumora::utility::PropertyCollection& properties)
{
    _owner.readProperties(_sequential, rowKey(index), properties);
}

void SqliteRowStore::applyFilters()
{
    const FilterSet filters = filterSet();
    std::vector<std::string> errors;
    std::string writeError;
    std::exception_ptr failure;
    {
        // One hold of the database mutex from taking the pending rows to the
        // rebuilt row map: the writer cannot slip a batch with the old
        // decisions in between.
        Lock lock(_databaseMutex);
        TelegramListDatabase& db = writableOwnerDatabase(lock);
        writeError = writePending(db);
        try
        {
            errors = db.applyFilters(*filters);
            _sequential = db.testSequentialNumbering();
            rebuildRowMap(db);
        }
        catch (const Poco::Exception&)
        {
            // Every row kept its decision: the mode and the row map still hold.
            failure = std::current_exception();
        }
    }
    if (!writeError.empty())
        reportError("Unable to write telegrams: " + writeError);
    if (failure)
        std::rethrow_exception(failure);
    setFilterErrors(errors);
}

bool SqliteRowStore::isSequential()
{
    Lock lock(_databaseMutex);
    return _sequential;
}

std::size_t SqliteRowStore::rowMapSize()
{
    Lock lock(_databaseMutex);
    return _rowMap.size();
}

int SqliteRowStore::writtenCount()
{
    Lock lock(_databaseMutex);
    return _writtenCount;
}

} // namespace mek
