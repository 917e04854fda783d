#ifndef Mek_Busmonitor_RowBlock_INCLUDED
#define Mek_Busmonitor_RowBlock_INCLUDED

#include "lumora/access/busmonitor/Row.h"

#include <vector>

namespace mek {

/// The newest visible rows of a row store, so that the views show new rows
/// before the writer has stored them. Holds at most maximum rows; when it
/// passes that, the oldest maximum / 8 go at once. Not locked: the store
/// guards it with its own mutex.
class RowBlock
{
public:
    /// Appends; past maximum rows drops the oldest maximum / 8 and moves the base index on.
    void append(const RowPtr& row);
    /// Empties the block; the base index returns to 0.
    void clear();
    /// The row at a row index; empty when the block does not hold it.
    RowPtr at(int index) const;
    void setBaseIndex(int index) { _baseIndex = index; }
    int baseIndex() const { return _baseIndex; }
    int size() const { return static_cast<int>(_rows.size()); }

private:
    std::vector<RowPtr> _rows;
    int _maximum = 1000;
    int _baseIndex = 0;
};

} // namespace mek

#endif
