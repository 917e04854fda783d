/*
 * Holds the filter table as rows that pair a working copy of the settings with a filter object.
 * Cell edits change the copy and set the modified flag; apply writes the copies into the filters
 * and collects these as the applied set, while revertFilters rebuilds the rows from that set.
 * Edits therefore stay pending until they are applied. The text helpers here also serve the
 * delegate, so cells and editor choices read alike.
 */
#include "filter/FilterView.h"

#include "core/ExceptionMessage.h"
#include "core/TextColor.h"
#include "filter/FilterExpression.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>

#include <QColor>
#include <QCoreApplication>

#include <stdexcept>

namespace mek {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("mek.lumora.filter.FilterView");
    return instance;
}

// Asked for both foreground and background, so a text colour picked for contrast is never used
// without its background.
bool showsColor(const FilterSettings& settings)
{
    return settings.active && settings.action == Tag && !settings.color.empty();
}

} // namespace

const QStringList& filterColors()
{
    static const QStringList colors{"lightblue", "lightgreen", "lightsalmon", "lightseagreen", "lightcoral",
        "lightskyblue", "khaki", "mediumpurple", "mediumseagreen", "mediumturquoise", "midnightblue",
        "lightsteelblue", "olive", "orange", "royalblue", "orangered", "blue", "green", "gold", "chocolate",
        "lemonchiffon", "cadetblue", "darkslateblue", "darkolivegreen", "darkgoldenrod", "deepskyblue",
        "darkcyan", "darkblue", "cornflowerblue", "blueviolet", "bisque"};
    return colors;
}

// Rows of these types are shown but can't be edited in the table, and removeFilters leaves them in
// place.
bool isInternalFilterType(int type)
{
    return type == InternalLlAck || type == InternalLDataCon;
}

// The cells and the editor's choices (FilterDelegate) show these texts.
QString filterActionText(int32_t action)
{
    switch (action)
    {
    case Drop: return QCoreApplication::translate("mek::FilterModel", "Drop");
    case Hide: return QCoreApplication::translate("mek::FilterModel", "Hide");
    case Tag: return QCoreApplication::translate("mek::FilterModel", "Tag");
    default: return QCoreApplication::translate("mek::FilterModel", "Unknown");
    }
}

QString filterActiveText(bool active)
{
    return active ? QCoreApplication::translate("mek::FilterModel", "Active")
                  : QCoreApplication::translate("mek::FilterModel", "Inactive");
}

QString filterTypeText(int type)
{
    // Indexed by type, in the same order as the builders table in FilterView::createFilter: index
    // 4 is "knx hop" here and hopCountFilter there. A new type has to be entered in both.
    static const char* const texts[] = {"custom", "knx mc", "knx src", "knx dest", "knx hop", "knx tpdu",
        "knx apci", "zebo service", "zebo start", "zebo no", "port"};
    if (type >= Custom && type <= Interface)
        return QString::fromLatin1(texts[type]);
    if (isInternalFilterType(type))
        return QStringLiteral("quarrow");
    return QStringLiteral("unknown");
}

FilterModel::FilterModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

FilterModel::~FilterModel() = default;

// A table has no child rows, so a valid parent gives 0.
int FilterModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int FilterModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The raw value of a cell, used for editing, for the columns without a display text, and by
// setData to detect an unchanged value.
QVariant FilterModel::editValue(const FilterEntry& entry, int column) const
{
    const FilterSettings& settings = entry.settings;
    switch (column)
    {
    case TypeColumn: return filterTypeText(settings.type);
    case NameColumn: return QString::fromStdString(settings.name);
    case ActiveColumn: return settings.active;
    case ActionColumn: return settings.action;
    case ColorColumn:
        // The colour is hidden, not erased, for other actions, so switching from Tag to Hide and
        // back brings it back.
        return settings.action == Tag ? QVariant(QString::fromStdString(settings.color)) : QVariant();
    case ExpressionColumn: return QString::fromStdString(settings.expression);
    default: return QVariant();
    }
}

// Called by the view while painting. Exceptions are caught here because they must not pass through
// Qt's event handling; the cell is then blank.
QVariant FilterModel::data(const QModelIndex& index, int role) const
{
    try
    {
        if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
            return QVariant();
        const FilterEntry& entry = _rows.at(static_cast<std::size_t>(index.row()));
        const FilterSettings& settings = entry.settings;
        switch (role)
        {
        case Qt::DisplayRole:
            // Active and action are stored as codes and need a readable text; the other columns
            // show their edit value.
            if (index.column() == ActiveColumn)
                return filterActiveText(settings.active);
            if (index.column() == ActionColumn)
                return filterActionText(settings.action);
            return editValue(entry, index.column());
        case Qt::EditRole:
            return editValue(entry, index.column());
        case Qt::ForegroundRole:
            // Comes before the colour test, so an inactive row is grey whatever its action;
            // showsColor also denies it a background.
            if (!settings.active)
                return QColor(Qt::gray);
            if (showsColor(settings))
                return textColorOn(QColor(QString::fromStdString(settings.color)));
            return QVariant();
        case Qt::BackgroundRole:
            if (showsColor(settings))
                return QColor(QString::fromStdString(settings.color));
            return QVariant();
        default:
            return QVariant();
        }
    }
    catch (...)
    {
        _dataFailures.logCaught("Showing a filter row");
        return QVariant();
    }
}

void FilterModel::storeValue(FilterEntry& entry, int column, const QVariant& value)
{
    FilterSettings& settings = entry.settings;
    switch (column)
    {
    case NameColumn: settings.name = value.toString().toStdString(); break;
    case ActiveColumn: settings.active = value.toBool(); break;
    case ActionColumn:
    {
        const int action = value.toInt();
        // Anything but Drop or Hide is stored as Tag, so an unknown code can't get into the
        // settings.
        settings.action = action == Drop || action == Hide ? action : static_cast<int32_t>(Tag);
        break;
    }
    case ColorColumn: settings.color = value.toString().toStdString(); break;
    case ExpressionColumn:
        settings.expression = value.toString().toStdString();
        try
        {
            // The new filter object does not have the row's name, action or colour yet; apply
            // hands them over. The applied set still holds the previous object, which is what
            // revertFilters goes back to.
            entry.filter = parseFilterExpression(settings.expression);
        }
        catch (...)
        {
            mek::logCaught("mek.lumora.filter.FilterView", "Parsing the edited filter expression", Poco::Message::PRIO_DEBUG);
            // An expression that does not parse stays in the row without a
            // filter: Apply leaves the row out until its text parses.
            entry.filter.reset();
        }
        break;
    default: break;
    }
}

bool FilterModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    try
    {
        if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount())
            return false;
        const int column = index.column();
        // The type column is fixed once the row exists. The test relies on the editable columns
        // being contiguous from name to expression.
        if (column < NameColumn || column > ExpressionColumn)
            return false;
        FilterEntry& entry = _rows.at(static_cast<std::size_t>(index.row()));
        // An editor closed without a change counts as success but does not set the modified flag
        // or parse the expression again.
        if (editValue(entry, column) == value)
            return true;
        storeValue(entry, column, value);
        setModified(true);
        // Reports the whole row, since a change of active state, action or colour repaints all its
        // cells and can show or empty the colour cell.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
        return true;
    }
    catch (const Poco::Exception& exception)
    {
        logger().warning("Unexpected Exception in setData(): %s", exception.displayText());
    }
    catch (...)
    {
        logger().warning("Unexpected Exception in setData()");
    }
    return false;
}

QVariant FilterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
    {
        switch (section)
        {
        case TypeColumn: return tr("Type");
        case NameColumn: return tr("Name");
        case ActiveColumn: return tr("Active");
        case ActionColumn: return tr("Action");
        case ColorColumn: return tr("Color");
        default: return tr("Expression");
        }
    }
    // Row headers and other roles come from Qt's defaults.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags FilterModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (!index.isValid() || index.row() >= rowCount())
        return result;
    const FilterSettings& settings = _rows[static_cast<std::size_t>(index.row())].settings;
    if (isInternalFilterType(settings.type))
        return result;
    switch (index.column())
    {
    case NameColumn:
    case ActiveColumn:
    case ActionColumn: return result | Qt::ItemIsEditable;
    // A colour has an effect only with Tag, and editValue gives the cell no value otherwise.
    case ColorColumn: return settings.action == Tag ? result | Qt::ItemIsEditable : result;
    default: return result;
    }
}

// The filter must not be null. Its settings are copied into the row, so later changes to them on
// the filter don't show here and are overwritten by apply.
void FilterModel::addFilter(const AbstractFilter::Ptr& filter)
{
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    _rows.push_back(FilterEntry{filter->settings(), filter});
    endInsertRows();
    setModified(true);
}

void FilterModel::moveRowUp(int row)
{
    if (row <= 0 || row >= rowCount())
        return;
    // The destination is the row before which the moved one is placed. For a step of one, swapping
    // the two entries gives the same order.
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), row - 1);
    std::swap(_rows[static_cast<std::size_t>(row)], _rows[static_cast<std::size_t>(row - 1)]);
    endMoveRows();
    setModified(true);
}

void FilterModel::removeFilterAt(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    _rows.erase(_rows.begin() + row);
    endRemoveRows();
    setModified(true);
}

// Returns the first match if several rows share the type, and throws instead of returning -1 when
// there is none.
int FilterModel::rowOfType(int type) const
{
    for (std::size_t row = 0; row < _rows.size(); ++row)
    {
        if (_rows[row].settings.type == type)
            return static_cast<int>(row);
    }
    throw Poco::Exception("Filter not found");
}

void FilterModel::loadFilters(const Filters& filters)
{
    // The begin and end calls need a real row range; for an empty table the last row would be -1.
    // The same holds for the insertion below.
    if (!_rows.empty())
    {
        beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
        _rows.clear();
        endRemoveRows();
    }
    // revertFilters passes _applied itself, which needs no copy.
    if (&filters != &_applied)
        _applied = filters;
    if (!_applied.empty())
    {
        beginInsertRows(QModelIndex(), 0, static_cast<int>(_applied.size()) - 1);
        for (const auto& filter : _applied)
        {
            // A null filter still gets a row, with default settings, so row numbers match
            // positions in the list.
            if (filter)
                _rows.push_back(FilterEntry{filter->settings(), filter});
            else
                _rows.push_back(FilterEntry{FilterSettings(), filter});
        }
        endInsertRows();
    }
    setModified(false);
}

// Replaces the applied set but leaves the rows alone. The rows then count as pending against it,
// and revertFilters would load the new set.
void FilterModel::restoreApplied(const Filters& filters)
{
    if (&filters != &_applied)
        _applied = filters;
    setModified(true);
}

// Any row outside the table throws std::out_of_range. The reference holds only until rows are
// added, moved, removed or reloaded.
const FilterModel::FilterEntry& FilterModel::entry(int row) const
{
    if (row < 0)
        throw std::out_of_range("filter row");
    return _rows.at(static_cast<std::size_t>(row));
}

void FilterModel::setRowActive(int row, bool active)
{
    // at() throws for a bad row, including a negative one, which the cast turns into a huge index.
    FilterEntry& entry = _rows.at(static_cast<std::size_t>(row));
    if (entry.settings.active == active)
        return;
    entry.settings.active = active;
    setModified(true);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

// Rebuilds the applied set in row order, so moving a row changes its filter's position in the set.
void FilterModel::apply()
{
    _applied.clear();
    for (FilterEntry& entry : _rows)
    {
        if (!entry.filter)
            continue;
        // The point at which edited settings reach the filter object.
        entry.filter->setSettings(entry.settings);
        _applied.add(entry.filter);
    }
    setModified(false);
}

void FilterModel::revert()
{
}

// Drops pending edits, including added, moved and removed rows, by reloading the last applied set.
void FilterModel::revertFilters()
{
    loadFilters(_applied);
}

void FilterModel::removeFilters()
{
    // Runs from the bottom because a removal shifts the rows below it. Going down, removing row 1
    // would move row 2 into its place and the loop would pass over it.
    for (int row = rowCount() - 1; row >= 0; --row)
    {
        if (!isInternalFilterType(_rows[static_cast<std::size_t>(row)].settings.type))
            removeFilterAt(row);
    }
}

void FilterModel::setModified(bool pending)
{
    // Listeners hear only of real changes, so a series of edits emits modified(true) once.
    if (_modified == pending)
        return;
    _modified = pending;
    emit modified(_modified);
}

} // namespace mek
