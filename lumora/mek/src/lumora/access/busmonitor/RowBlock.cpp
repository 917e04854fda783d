#include "lumora/access/busmonitor/RowBlock.h"

namespace mek {

void RowBlock::append(const RowPtr& row)
{
    _rows.push_back(row);
    if (static_cast<int>(_rows.size()) > _maximum)
    {
        // Trimming an eighth at a time keeps the erase rare.
        const int drop = _maximum / 8;
        _rows.erase(_rows.begin(), _rows.begin() + drop);
        _baseIndex += drop;
    }
}

void RowBlock::clear()
{
    _rows.clear();
    _baseIndex = 0;
}

RowPtr RowBlock::at(int index) const
{
    if (index < _baseIndex || index - _baseIndex >= static_cast<int>(_rows.size()))
        return RowPtr();
    return _rows[index - _baseIndex];
}

} // namespace mek
