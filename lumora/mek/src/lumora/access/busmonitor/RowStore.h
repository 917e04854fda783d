#ifndef Mek_Busmonitor_RowStore_INCLUDED
#define Mek_Busmonitor_RowStore_INCLUDED

#include "filter/Filter.h"
#include "lumora/access/busmonitor/Row.h"
#include "lumora/access/busmonitor/RowBlock.h"
#include "utility/OncePerKindLog.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mek {

/// The rows of one telegram list, addressed by row index (0-based position
/// among the visible rows, in capture order), and the list's filter set.
///
/// The owner (the bus-monitor model, on the GUI thread) hands in new rows
/// (addRow), reads rows (row, properties), opens, saves, clears and re-filters.
/// An implementation writes the rows on a thread of its own, which takes them
/// with takePending. New visible rows wait in the recent-row block so that the
/// views show them at once; rows read back are cached by index (at most 1000).
///
/// The visible rows of the list are the stored visible rows followed by the
/// visible pending rows, in capture order; the block holds the newest of them,
/// so its base index plus its size is always that number. A pending row that
/// has left the block is found among the pending rows.
///
/// Locks: mutex guards the pending rows and the block; the filter set is
/// swapped whole under its own mutex, so a capture thread matching against a
/// snapshot (filterSet) never sees a set being changed. An implementation
/// moves rows into its storage (takePending, then releaseWritten or
/// restorePending) only while no storage count can run, so a stored count and
/// the pending rows agree when no batch moved between the two.
class RowStore
{
public:
    using FilterSet = std::shared_ptr<const Filters>;
    using ErrorHandler = std::function<void(const std::string&)>;

    RowStore();
    /// Releases the members; an implementation closes its storage first.
    virtual ~RowStore();

    // The storage, implemented by a concrete store; owner's thread.
    virtual std::string createTemporary() = 0;
    virtual std::string open(const std::string& fileName) = 0;
    virtual std::string saveAs(const std::string& currentName, const std::string& fileName) = 0;
    /// Finishes writing, stores the filter set with the list and closes the
    /// storage; throws when rows could not be written (they stay pending).
    virtual void close(const std::string& name) = 0;
    virtual int count() = 0;
    virtual int visibleCount() = 0;
    virtual int lastNumber() = 0;
    virtual void propertyNames(std::vector<std::string>& names) = 0;
    virtual void reset() = 0;
    virtual void notifyWriter() = 0;
    virtual RowPtr readRow(int index) = 0;
    virtual void readProperties(int index, lumora::utility::PropertyCollection& properties) = 0;
    virtual void applyFilters() = 0;
    /// Goes on writing into the storage that was open before a failed save.
    virtual void reopen() = 0;

    void create();
    /// The number of stored rows. On failure (closing the list as well as
    /// opening the file) goes on with the list as it was, and throws.
    int openStore(const std::string& fileName);
    /// Saves and goes on with the saved list; on failure goes on with the
    /// list as it was, and throws.
    void saveStore(const std::string& fileName);
    void closeStore();
    void clear();
    /// The row at a row index from the block, the pending rows, the cache or
    /// the storage; empty when none of them has it yet, also for an index the
    /// storage cannot address yet (an empty answer is not cached, so a row
    /// that the writer stores later is found then). Never throws out_of_range.
    RowPtr row(int index);
    /// The properties of the row at a row index; out stays as it is when the
    /// row cannot be read yet, or when its telegram fails to describe itself
    /// (each kind of failure logged once).
    void properties(int index, lumora::utility::PropertyCollection& out);

    /// Any thread: queues a row for writing; a visible row enters the block.
    void addRow(const RowPtr& row);
    /// Takes every pending row; the visible ones are still found by row until
    /// releaseWritten, so that a batch being written is never missing.
    void takePending(std::vector<RowPtr>& other);
    /// The taken rows are in the storage now: row reads them from there.
    void releaseWritten(const std::vector<RowPtr>& rows);
    /// Puts rows that could not be written back in front of the pending rows.
    void restorePending(std::vector<RowPtr>& rows);
    bool pendingEmpty() const;
    int pendingCount() const;

    /// Replaces the filter set by a copy of its own (deep, so that later edits
    /// of the caller's filters never reach readers of this set); with apply,
    /// re-filters the stored rows. When re-filtering fails as a whole (the
    /// stored rows keep their decisions), the previous set is the store's
    /// again and the failure is thrown.
    void setFilters(const Filters& filters, bool apply);
    /// The filter set; owner's thread (valid until its next setFilters).
    const Filters& filters() const;
    /// The filters that the last setFilters with apply could not apply to the
    /// stored rows, one text each naming the filter and the reason; empty when
    /// every active filter was applied. Owner's thread.
    const std::vector<std::string>& filterErrors() const { return _filterErrors; }
    /// A snapshot of the filter set for any thread.
    FilterSet filterSet() const;

    bool setStoreProperties(bool enable) { return _storeProperties.exchange(enable); }
    bool setLoadProperties(bool enable) { return _loadProperties.exchange(enable); }
    bool storeProperties() const { return _storeProperties; }
    bool loadProperties() const { return _loadProperties; }
    /// The visible rows of the open list, stored and pending; 0 when closed.
    int visibleRowCount();
    int lastRowNumber();
    bool isOpen() const { return _isOpen; }
    const std::string& storeName() const { return _storeName; }

    /// Receives errors of the writing (on the writer's thread); set it before create.
    void setErrorHandler(const ErrorHandler& handler);

protected:
    void reportError(const std::string& text);
    /// For applyFilters: the filters it could not apply (see filterErrors).
    void setFilterErrors(const std::vector<std::string>& errors) { _filterErrors = errors; }

private:
    /// The stored visible count, with the lock held on return and no take of
    /// pending rows between the count and the lock.
    int storedVisibleCount(std::unique_lock<std::mutex>& lock);
    /// Refills the block with the visible pending rows after the stored visible rows.
    void setBlockBase();
    /// The visible pending row at a row index, for a caller holding mutex.
    RowPtr pendingRowAt(int index) const;
    void installFilters(const FilterSet& filters);

    bool _isOpen = false;
    std::atomic<bool> _storeProperties{true};
    std::atomic<bool> _loadProperties{false};
    std::string _storeName;
    std::shared_ptr<RowBlock> _block;
    std::vector<RowPtr> _pendingRows;
    std::vector<RowPtr> _pendingVisibleRows;  // the visible ones of _pendingRows, in order
    uint64_t _pendingTakes = 0;               // counts releaseWritten and restorePending
    mutable std::mutex _mutex;
    lumora::utility::OncePerKindLog _describeFailures{"mek.lumora.access.busmonitor.SqliteRowStore"};
    std::map<int, RowPtr> _rowCache;
    FilterSet _filters;
    mutable std::mutex _filterMutex;
    ErrorHandler _errorHandler;
    std::mutex _errorMutex;
    std::vector<std::string> _filterErrors;
};

} // namespace mek

#endif
