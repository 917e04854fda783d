#include "lumora/access/busmonitor/RowStore.h"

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
    closeStore();
    try
    {
        _storeName = open(fileName);
    }
    catch (...)
    {
        // A file that cannot be opened leaves the list as it was, capturing.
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
        if (found)
            return found;
    }
    const auto cached = _rowCache.find(index);
    if (cached != _rowCache.end())
        return cached->second;
    if (_rowCache.size() > ROW_CACHE_LIMIT)
        _rowCache.clear();
    RowPtr result = readRow(index);
    if (result)
        _rowCache[index] = result;
    return result;
}

void RowStore::properties(int index, lumora::utility::PropertyCollection& out)
{
    RowPtr found;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        found = _block->at(index);
    }
    if (found && found->packet)
        out = found->packet->toPropertyCollection();
    else
        readProperties(index, out);
}

void RowStore::addRow(const RowPtr& row)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _pendingRows.push_back(row);
        if (row->isVisible)
            _block->append(row);
    }
    notifyWriter();
}

void RowStore::takePending(std::vector<RowPtr>& other)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _pendingRows.swap(other);
}

void RowStore::restorePending(std::vector<RowPtr>& rows)
{
    std::lock_guard<std::mutex> lock(_mutex);
    rows.insert(rows.end(), _pendingRows.begin(), _pendingRows.end());
    _pendingRows.swap(rows);
    rows.clear();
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
    if (&filters != _filters.get())
    {
        FilterSet copy = std::make_shared<const Filters>(filters.clone());
        std::lock_guard<std::mutex> lock(_filterMutex);
        _filters = copy;
    }
    if (!apply)
        return;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _rowCache.clear();
        _block->clear();
    }
    applyFilters();
    setBlockBase();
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
    return _isOpen ? visibleCount() : 0;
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
    const int base = _isOpen ? visibleCount() : 0;
    std::lock_guard<std::mutex> lock(_mutex);
    _block->setBaseIndex(base);
}

} // namespace mek
