#ifndef Mek_Busmonitor_SqliteRowStore_INCLUDED
#define Mek_Busmonitor_SqliteRowStore_INCLUDED

#include "lumora/access/busmonitor/RowStore.h"
#include "lumora/access/busmonitor/TelegramListDatabase.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QTemporaryFile;

namespace mek {

/// The row store on an SQLite telegram-list file kept in a temporary file.
///
/// Threads: the owner's thread runs every operation; the writer thread
/// (started when a database opens, joined by close) writes the pending rows in
/// batches of at least 100, woken by notifyWriter or every 250 ms. Each thread
/// has its own connection (Qt allows a connection only in its own thread);
/// the database mutex serialises them and guards the row map, the mode and
/// the written count. Pending rows are taken (and put back after a failed
/// write) only under the database mutex, so that a batch is never between
/// the pending rows and the file while the owner counts or applies filters.
/// Lock order: the database mutex before the store mutex of RowStore, never
/// the reverse.
///
/// Opening a list does not wait for the copy of the file: the owner reads the
/// chosen file read-only while the writer copies it into the temporary file;
/// the first write (new rows, filtering, closing) waits for the copy and then
/// both threads work on the copy. The chosen file is never written.
///
/// Row index i is the row numbered i + 1 in sequential mode (all rows visible
/// and numbered 1, 2, 3 ...), else the row whose id is entry i of the row map.
class SqliteRowStore : public QObject, public RowStore
{
    Q_OBJECT

public:
    explicit SqliteRowStore(QObject* parent = nullptr);
    /// Closes the store when it is still open.
    ~SqliteRowStore() override;

    std::string createTemporary() override;
    /// Poco::FileNotFoundException for a missing file; Poco::Exception "Unable to
    /// read database <path>" for an unreadable one and "Not a telegram list:
    /// <path>" for a file that holds none; the store is unchanged then.
    std::string open(const std::string& fileName) override;
    /// Replaces the target by a copy of the working file, written beside it
    /// first, so that a failure (Poco::WriteFileException with its cause)
    /// leaves a file that was there intact. Poco::Exception "Empty temporary
    /// store" before any working file exists.
    std::string saveAs(const std::string& currentName, const std::string& fileName) override;
    void close(const std::string& name) override;
    int count() override;
    int visibleCount() override;
    int lastNumber() override;
    void propertyNames(std::vector<std::string>& names) override;
    void reset() override;
    void notifyWriter() override;
    RowPtr readRow(int index) override;
    void readProperties(int index, lumora::utility::PropertyCollection& properties) override;
    /// Writes the pending rows, then re-filters every stored row in one
    /// transaction; when that transaction fails, every row keeps its decision
    /// and the failure is thrown (TelegramListDatabase::applyFilters).
    void applyFilters() override;
    void reopen() override;

    // State for tests and diagnostics; owner's thread.
    bool isSequential();
    std::size_t rowMapSize();
    int writtenCount();
    /// The path of the working file; empty before the first one.
    std::string temporaryPath() const;
    /// Tests only: runs on the writer thread each time it starts to write a
    /// batch, before it takes the database mutex; empty: none.
    void setWriterHook(const std::function<void()>& hook);

protected:
    /// readProperties for a caller holding the database mutex.
    virtual void readPropertiesUnlocked(int index, lumora::utility::PropertyCollection& properties);

private:
    using Lock = std::unique_lock<std::mutex>;

    /// A new working file; the previous one stays until the caller drops it.
    QTemporaryFile* createTemporaryFile();
    void adoptTemporaryFile(QTemporaryFile* file);
    void openDatabase(const std::string& sourcePath);
    /// A new working file with the empty tables, in sequential mode.
    void startEmptyList(bool withFilterTable);
    void startWriter(const std::string& sourcePath);
    void writerThreadLoop(std::string sourcePath);
    void copySource(const std::string& sourcePath);
    /// Writes the pending rows through the writer's connection; false when
    /// they could not be written (they stay pending and the owner hears why).
    bool flush(TelegramListDatabase& writerDb);
    /// Takes the pending rows and writes them through db, for a caller holding
    /// the database mutex; empty, or why they could not be written (then they
    /// are pending again).
    std::string writePending(TelegramListDatabase& db);
    void rebuildRowMap(TelegramListDatabase& db);
    /// The owner's connection, moved to the working copy once it is ready.
    TelegramListDatabase& ownerDatabase(Lock& lock);
    /// ownerDatabase after waiting for the working copy; throws when it failed.
    TelegramListDatabase& writableOwnerDatabase(Lock& lock);
    /// The row key of a row index: number (sequential) or id (mapped).
    int64_t rowKey(int index);
    void stopWriter();

    TelegramListDatabase _owner;
    std::mutex _databaseMutex;
    std::condition_variable _wakeUp;
    std::condition_variable _copyDone;
    std::thread _writer;
    std::atomic<bool> _running{false};
    std::atomic<bool> _flushRequested{false};
    bool _sequential = true;
    QTemporaryFile* _temporaryFile = nullptr;  // owned (child)
    std::vector<uint32_t> _rowMap;
    int _writtenCount = 0;
    bool _ownerOnSource = false;   // the owner still reads the chosen file
    bool _copyReady = true;        // the working file holds the list
    std::string _copyError;
    std::string _writeError;       // why the last batch was not written
    std::function<void()> _writerHook;
    std::mutex _hookMutex;          // guards _writerHook
};

} // namespace mek

#endif
