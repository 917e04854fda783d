#include "lumora/access/busmonitor/RowStore.h"

#include <stdexcept>

namespace mek {

namespace {

// Rows read back are cached up to this many; one more empties the cache.
const std::size_t ROW_CACHE_LIMIT = 1000;

} // namespace

RowStore::RowStore(): _block(std::make_shared<RowBlock>()), _filters(std::make_shared<Filters>())
{
}

RowStore::~RowStore() = default;

void RowStore::create()
{
    closeStore();
    _storeName = createTemporary();
    _isOpen = true;
}

int RowStore::openStore(const std::string& fileName)
{
    try
    {
        closeStore();
        _storeName = open(fileName);
    }
    catch (...)
    {
        // A list that cannot be closed (rows it could not write) or a file that
        // cannot be opened leaves the list as it was, capturing.
        reopen();
        _isOpen = true;
        setBlockBase();
        throw;
    }
    _isOpen = true;
    const int n = count();
    setBlockBase();
    return n;
}

void RowStore::saveStore(const std::string& fileName)
{
    // A failed save must not end the capture: the list goes on in the storage
    // it was in, and the caller learns of the failure.
    try
    {
        closeStore();
        const std::string saved = saveAs(_storeName, fileName);
        _storeName = open(saved);
        _isOpen = true;
    }
    catch (...)
    {
        reopen();
        _isOpen = true;
        setBlockBase();
        throw;
    }
    setBlockBase();
}

void RowStore::closeStore()
{
    if (!_isOpen)
        return;
    _isOpen = false;
    auto forget = [this]() {
        std::lock_guard<std::mutex> lock(_mutex);
        _rowCache.clear();
        _block->clear();
    };
    try
    {
        close(_storeName);
    }
    catch (...)
    {
        forget();
        throw;
    }
    forget();
}

void RowStore::clear()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _pendingRows.clear();
        _pendingVisibleRows.clear();
        _rowCache.clear();
        _block->clear();
    }
    reset();
}

RowPtr RowStore::row(int index)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        RowPtr found = _block->at(index);
        if (!found)
            found = pendingRowAt(index);
        if (found)
            return found;
    }
    const auto cached = _rowCache.find(index);
    if (cached != _rowCache.end())
        return cached->second;
    if (_rowCache.size() > ROW_CACHE_LIMIT)
        _rowCache.clear();
    RowPtr result;
    try
    {
        result = readRow(index);
    }
    catch (const std::out_of_range&)
    {
        // A row taken by the writer and not stored yet: read again on the next call.
        return RowPtr();
    }
    if (result)
        _rowCache[index] = result;
    return result;
}

RowPtr RowStore::pendingRowAt(int index) const
{
    const int total = _block->baseIndex() + _block->size();
    const int first = total - static_cast<int>(_pendingVisibleRows.size());
    if (index < first || index >= total)
        return RowPtr();
    return _pendingVisibleRows[static_cast<std::size_t>(index - first)];
}

void RowStore::properties(int index, lumora::utility::PropertyCollection& out)
{
    RowPtr found;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        found = _block->at(index);
        if (!found)
            found = pendingRowAt(index);
    }
    if (found && found->packet)
    {
        try
        {
            out = found->packet->toPropertyCollection();
        }
        catch (...)
        {
            // A telegram that does not describe itself shows no properties;
            // its row, its context menu and the pane beside it stay usable.
            _describeFailures.logCaught("Describing a telegram to show it");
        }
        return;
    }
    try
    {
        readProperties(index, out);
    }
    catch (const std::out_of_range&)
    {
        // Not stored yet; the caller shows none for now.
    }
}

void RowStore::addRow(const RowPtr& row)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _pendingRows.push_back(row);
        if (row->isVisible)
        {
            _block->append(row);
            _pendingVisibleRows.push_back(row);
        }
    }
    notifyWriter();
}

void RowStore::takePending(std::vector<RowPtr>& other)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _pendingRows.swap(other);
    // The visible rows stay findable until they are written (releaseWritten).
}

void RowStore::releaseWritten(const std::vector<RowPtr>& rows)
{
    std::lock_guard<std::mutex> lock(_mutex);
    ++_pendingTakes;
    auto next = _pendingVisibleRows.begin();
    for (const RowPtr& row : rows)
    {
        // Only the rows of this batch, which lead the list unless it was emptied meanwhile.
        if (row->isVisible && next != _pendingVisibleRows.end() && *next == row)
            ++next;
    }
    _pendingVisibleRows.erase(_pendingVisibleRows.begin(), next);
}

void RowStore::restorePending(std::vector<RowPtr>& rows)
{
    std::lock_guard<std::mutex> lock(_mutex);
    rows.insert(rows.end(), _pendingRows.begin(), _pendingRows.end());
    _pendingRows.swap(rows);
    rows.clear();
    ++_pendingTakes;
    _pendingVisibleRows.clear();
    for (const RowPtr& row : _pendingRows)
    {
        if (row->isVisible)
            _pendingVisibleRows.push_back(row);
    }
}

bool RowStore::pendingEmpty() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _pendingRows.empty();
}

int RowStore::pendingCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<int>(_pendingRows.size());
}

void RowStore::setFilters(const Filters& filters, bool apply)
{
    const FilterSet previous = filterSet();
    if (&filters != previous.get())
        installFilters(std::make_shared<const Filters>(filters.clone()));
    if (!apply)
        return;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _rowCache.clear();
        _block->clear();
    }
    try
    {
        applyFilters();
    }
    catch (...)
    {
        // The stored rows keep the decisions of the previous set: so does the
        // list, and so does the file that closing writes.
        installFilters(previous);
        setBlockBase();
        throw;
    }
    setBlockBase();
}

void RowStore::installFilters(const FilterSet& filters)
{
    std::lock_guard<std::mutex> lock(_filterMutex);
    _filters = filters;
}

const Filters& RowStore::filters() const
{
    std::lock_guard<std::mutex> lock(_filterMutex);
    return *_filters;
}

RowStore::FilterSet RowStore::filterSet() const
{
    std::lock_guard<std::mutex> lock(_filterMutex);
    return _filters;
}

int RowStore::visibleRowCount()
{
    if (!_isOpen)
        return 0;
    std::unique_lock<std::mutex> lock(_mutex, std::defer_lock);
    const int stored = storedVisibleCount(lock);
    return stored + static_cast<int>(_pendingVisibleRows.size());
}

int RowStore::storedVisibleCount(std::unique_lock<std::mutex>& lock)
{
    // The count runs without the mutex (the storage takes its own lock); a
    // batch taken meanwhile would be counted twice or not at all, so count again.
    const int attempts = 10;
    for (int attempt = 1;; ++attempt)
    {
        lock.lock();
        const uint64_t takes = _pendingTakes;
        lock.unlock();
        const int stored = _isOpen ? visibleCount() : 0;
        lock.lock();
        if (takes == _pendingTakes || attempt == attempts)
            return stored;
        lock.unlock();
    }
}

int RowStore::lastRowNumber()
{
    return _isOpen ? lastNumber() : 0;
}

void RowStore::setErrorHandler(const ErrorHandler& handler)
{
    std::lock_guard<std::mutex> lock(_errorMutex);
    _errorHandler = handler;
}

void RowStore::reportError(const std::string& text)
{
    std::lock_guard<std::mutex> lock(_errorMutex);
    if (_errorHandler)
        _errorHandler(text);
}

void RowStore::setBlockBase()
{
    std::unique_lock<std::mutex> lock(_mutex, std::defer_lock);
    const int stored = storedVisibleCount(lock);
    _block->clear();
    _block->setBaseIndex(stored);
    for (const RowPtr& row : _pendingVisibleRows)
        _block->append(row);
}

} // namespace mek
