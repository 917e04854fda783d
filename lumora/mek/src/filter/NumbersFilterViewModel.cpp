/*
 * Backs the two-column value list of a number filter with one vector of 32-bit values. Views read
 * it through rowCount and data, while addValue, removeValue and setValues change it. Each change
 * to the rows runs between Qt's begin and end calls, so attached views stay in step, and
 * modified() follows only once the model is consistent again.
 */
#include "filter/NumbersFilterViewModel.h"

#include "filter/DetailFilterForms.h"

#include <algorithm>

namespace mek {

NumbersFilterViewModel::NumbersFilterViewModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

NumbersFilterViewModel::~NumbersFilterViewModel() = default;

int NumbersFilterViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(_values.size());
}

int NumbersFilterViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant NumbersFilterViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    // Only the display is cut to 16 bits: 0x12345 stays whole in the list, but its cells are built
    // from 0x2345, so the decimal one shows 9029.
    const uint32_t low = _values[static_cast<std::size_t>(index.row())] & 0xFFFF;
    switch (index.column())
    {
    case 0: return QStringLiteral("0x%1").arg(hexDigits(low, 2));
    case 1: return static_cast<int>(low);
    default: return QVariant();
    }
}

QVariant NumbersFilterViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && (section == 0 || section == 1))
        return section == 0 ? tr("Hex") : tr("Dec");
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool NumbersFilterViewModel::addValue(uint32_t value)
{
    // Compares all 32 bits, so 0x12345 and 0x2345 can both be listed although their rows look the
    // same.
    if (std::find(_values.begin(), _values.end(), value) != _values.end())
        return false;
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    _values.push_back(value);
    endInsertRows();
    emit modified();
    return true;
}

void NumbersFilterViewModel::removeValue(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    _values.erase(_values.begin() + row);
    endRemoveRows();
    emit modified();
}

void NumbersFilterViewModel::setValues(const std::vector<uint32_t>& values)
{
    if (!_values.empty())
    {
        // Qt's row ranges include both ends, so an empty list has no valid range and its step is
        // skipped.
        beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
        _values.clear();
        endRemoveRows();
    }
    if (!values.empty())
    {
        beginInsertRows(QModelIndex(), 0, static_cast<int>(values.size()) - 1);
        _values = values;
        endInsertRows();
    }
    emit modified();
}

} // namespace mek
