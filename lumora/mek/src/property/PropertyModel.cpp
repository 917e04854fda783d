/*
 * Presents shared Property rows as a two-column table and hands the delegate their editing hints
 * through custom roles. Reads go from data through roleData to the Property; an edit comes back
 * through setData, which stores it and then tells the listeners. Views call flags, data and
 * setData from Qt's event handling, which exceptions must not cross, so these three log what they
 * catch and return a fallback. Each change to the list of rows stands between a begin and an end
 * call, so that attached views stay in step with it.
 */
#include "property/PropertyModel.h"

#include "core/ExceptionMessage.h"
#include "core/VariantBridge.h"

#include <QBrush>

namespace mek {

PropertyModel::PropertyModel(QObject* parent) : QAbstractTableModel(parent)
{
    registerPropertyMetaTypes();
}

PropertyModel::~PropertyModel() = default;

int PropertyModel::rowCount(const QModelIndex& parent) const
{
    // Rows of a table have no children, so any valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(_properties.size());
}

int PropertyModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant PropertyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
    {
        if (section == 0)
            return tr("Property Name");
        if (section == 1)
            return tr("Value");
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags PropertyModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return result;
    result |= Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    try
    {
        // at() throws for a row past the end; the cell then keeps its flags without becoming
        // editable.
        const Property& property = *_properties.at(static_cast<std::size_t>(index.row()));
        if (index.column() == 1 && !property.isReadOnly() && property.isValid())
            result |= Qt::ItemIsEditable;
    }
    catch (...)
    {
        mek::logCaught("mek.property.PropertyModel", "Reading the flags of a property row", Poco::Message::PRIO_DEBUG);
    }
    return result;
}

QVariant PropertyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    try
    {
        return roleData(*_properties.at(static_cast<std::size_t>(index.row())), index.column(), role);
    }
    catch (...)
    {
        mek::logCaught("mek.property.PropertyModel", "Reading a property cell", Poco::Message::PRIO_DEBUG);
        return QVariant();
    }
}

QVariant PropertyModel::roleData(const Property& property, int column, int role) const
{
    // The custom roles ignore the column, so an index in either column gives the row's hints.
    switch (role)
    {
    case Qt::DisplayRole:
        if (column == 0)
            return property.name();
        if (column == 1)
            return property.displayText();
        return QVariant();
    case Qt::EditRole:
        return column == 1 ? property.valueAsQVariant() : QVariant();
    case Qt::ForegroundRole:
        // An invalid QVariant leaves the colour to the view.
        return property.isValid() ? QVariant() : QVariant(QBrush(Qt::gray));
    case TypeRole:
        return property.type();
    case ValueTypeNameRole:
        return QVariant::fromValue(property.valueTypeName());
    case ValidRole:
        return property.isValid();
    case RangeRole:
        return QVariant::fromValue(property.range());
    case SizeRole:
        return property.size();
    case ChoicesRole:
        return QVariant::fromValue(property.choices());
    case EchoModeRole:
        return property.echoMode();
    default:
        return QVariant();
    }
}

bool PropertyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != 1)
        return false;
    try
    {
        Property& property = *_properties.at(static_cast<std::size_t>(index.row()));
        // Listeners of the row's valueChanged run inside this call, before the two signals below.
        // If it throws, neither is emitted and the result is false.
        property.setValue(qVariantToVar(value), true);
        emit propertyChanged(static_cast<uint>(index.row()));
        emit dataChanged(index, index);
        return true;
    }
    catch (...)
    {
        mek::logCaught("mek.property.PropertyModel", "Storing an edited property value");
        return false;
    }
}

void PropertyModel::addProperty(Property::Ptr property)
{
    // The new row's number is the old size: with two rows it is 2. It must be announced before the
    // vector grows.
    const int row = static_cast<int>(_properties.size());
    beginInsertRows(QModelIndex(), row, row);
    _properties.push_back(property);
    endInsertRows();
}

void PropertyModel::removeProperties()
{
    // A reset makes views drop their indexes, selection and open editors, which would otherwise
    // refer to rows that are gone.
    beginResetModel();
    _properties.clear();
    endResetModel();
}

void PropertyModel::setProperties(Properties properties)
{
    beginResetModel();
    _properties = std::move(properties);
    endResetModel();
}

void PropertyModel::updateData()
{
    // Without rows the last index would be at row -1 and invalid.
    if (_properties.empty())
        return;
    // The empty role list means that every role may have changed.
    emit dataChanged(index(0, 0), index(static_cast<int>(_properties.size()) - 1, 0), QVector<int>());
}

} // namespace mek
