/*
 * Shows a property collection as a two-column table of texts. setPropertyCollection converts the
 * keys and values once into string pairs, and data only hands these out, so later changes to the
 * collection do not show until it is set again. Rows are removed and inserted between Qt's begin
 * and end calls to keep attached views in step.
 */
#include "filter/PropertiesModel.h"

#include "utility/ValueText.h"

namespace mek {

PropertiesModel::PropertiesModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

PropertiesModel::~PropertiesModel() = default;

int PropertiesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int PropertiesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant PropertiesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const auto& row = _rows[static_cast<std::size_t>(index.row())];
    switch (index.column())
    {
    // The pair holds the value text first, so the key column reads second.
    case 0: return row.second;
    case 1: return row.first;
    default: return QVariant();
    }
}

QVariant PropertiesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && (section == 0 || section == 1))
        return section == 0 ? tr("Key") : tr("Value");
    return QAbstractTableModel::headerData(section, orientation, role);
}

void PropertiesModel::setPropertyCollection(const lumora::utility::PropertyCollection& properties)
{
    if (!_rows.empty())
    {
        beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
        _rows.clear();
        endRemoveRows();
    }
    std::vector<std::string> keys;
    properties.getKeys(keys);
    // The table stays cleared here; going on would announce the invalid row range 0 to -1.
    if (keys.empty())
        return;
    // The texts are built before beginInsertRows, so an exception on the way leaves an empty,
    // consistent table and no insertion left open.
    std::vector<std::pair<QString, QString>> rows;
    rows.reserve(keys.size());
    for (const std::string& key : keys)
    {
        // formatValue never throws; a key that vanished meanwhile shows as empty
        const std::string value = lumora::utility::formatValue(
            properties.getPropertyOrDefault(key, Poco::Dynamic::Var()), false, true);
        rows.emplace_back(QString::fromStdString(value), QString::fromStdString(key));
    }
    beginInsertRows(QModelIndex(), 0, static_cast<int>(rows.size()) - 1);
    _rows = std::move(rows);
    endInsertRows();
}

} // namespace mek
