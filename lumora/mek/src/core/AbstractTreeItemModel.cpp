/*
 * Answers a Qt view's questions about a tree of shared TreeItems. An index carries only an item's
 * id; index() and parent() enter the item in a map under that id as they hand out indexes, and the
 * other queries look it up there. The root is reached through the invalid index instead. The map
 * holds shared pointers, so an item that once got an index lives at least until clear() empties
 * the map.
 */
#include "core/AbstractTreeItemModel.h"

#include "core/MekConstants.h"

#include <QColor>
#include <QFont>

namespace mek {

AbstractTreeItemModel::AbstractTreeItemModel(QObject* parent)
    : QAbstractItemModel(parent), _root(std::make_shared<TreeItem>())
{
}

AbstractTreeItemModel::~AbstractTreeItemModel() = default;

QModelIndex AbstractTreeItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    TreeItem::Ptr parentItem = parent.isValid() ? itemById(parent.internalId()) : _root;
    if (!parentItem || row >= static_cast<int>(parentItem->_children.size()))
        return QModelIndex();
    const TreeItem::Ptr& child = parentItem->_children[static_cast<std::size_t>(row)];
    // An id counts only if the map gives this very item for it. An item still carrying 3 from
    // before a clear() gets a new id, whether 3 is now absent or belongs to another item. The
    // count comes first, since operator[] would insert an empty entry for an absent id.
    if (_items.count(child->_id) == 0 || _items[child->_id] != child)
    {
        child->_id = ++_lastId;
        _items[child->_id] = child;
    }
    return createIndex(row, column, static_cast<quintptr>(child->_id));
}

QModelIndex AbstractTreeItemModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    TreeItem::Ptr item = itemById(index.internalId());
    if (!item)
        return QModelIndex();
    TreeItem::Ptr parentItem = item->parent();
    // Qt expects an invalid index as the parent of a top-level row.
    if (!parentItem || parentItem == _root)
        return QModelIndex();
    if (_items.count(parentItem->_id) == 0 || _items[parentItem->_id] != parentItem)
    {
        parentItem->_id = ++_lastId;
        _items[parentItem->_id] = parentItem;
    }
    // The stored row spares a search among the siblings, so it must equal the item's position in
    // its parent's children.
    return createIndex(parentItem->_row, 0, static_cast<quintptr>(parentItem->_id));
}

int AbstractTreeItemModel::rowCount(const QModelIndex& parent) const
{
    // Children hang under column 0 only, the column parent() names.
    if (parent.column() > 0)
        return 0;
    TreeItem::Ptr item = parent.isValid() ? itemById(parent.internalId()) : _root;
    return item ? static_cast<int>(item->_children.size()) : 0;
}

QVariant AbstractTreeItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    TreeItem::Ptr item = itemById(index.internalId());
    // Comes before the null check: an unknown id gives a variant holding an empty pointer here,
    // not an invalid variant.
    if (role == Qt::UserRole)
        return QVariant::fromValue(item);
    if (!item)
        return QVariant();
    try
    {
        return itemData(*item, index.column(), role);
    }
    catch (...)
    {
        // Every repaint asks again: each kind of failure is told once.
        _dataFailures.logUnexpected("data()");
    }
    return QVariant();
}

QVariant AbstractTreeItemModel::itemData(const TreeItem& item, int column, int role) const
{
    switch (role)
    {
    case Qt::DisplayRole:
        return item.data(column);
    case Qt::EditRole:
        return item.editData(column);
    case Qt::ToolTipRole:
    case Qt::WhatsThisRole:
        return item.isHighlighted(column) ? QVariant(item.toolTip(column)) : QVariant();
    case Qt::FontRole:
        if (item.isStrikeOut(column))
        {
            QFont font;
            font.setStrikeOut(true);
            return font;
        }
        return QVariant();
    case Qt::BackgroundRole:
        return item.isHighlighted(column) ? QVariant(QColor(Qt::yellow)) : QVariant();
    case Qt::ForegroundRole:
        return item.isError(column) ? QVariant(QColor(Qt::red)) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags AbstractTreeItemModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    if (!index.isValid())
        return result;
    TreeItem::Ptr item = itemById(index.internalId());
    if (item && item->isEditable(index.column()))
        result |= Qt::ItemIsEditable;
    return result;
}

TreeItem::Ptr AbstractTreeItemModel::rootItem() const { return _root; }

TreeItem::Ptr AbstractTreeItemModel::itemById(std::uintptr_t id) const
{
    auto found = _items.find(id);
    return found == _items.end() ? TreeItem::Ptr() : found->second;
}

TreeItem::Ptr AbstractTreeItemModel::itemFromIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return TreeItem::Ptr();
    return itemById(index.internalId());
}

void AbstractTreeItemModel::appendItem(const TreeItem::Ptr& parent, const TreeItem::Ptr& child)
{
    // Taken before the push: with two children present the new one gets row 2, its position in the
    // vector. No view is told of the row here.
    child->_row = static_cast<int>(parent->_children.size());
    parent->_children.push_back(child);
    child->_parent = parent;
}

void AbstractTreeItemModel::clear()
{
    beginResetModel();
    _items.clear();
    // Numbering can start again at 1 because the reset invalidates the indexes that carry the old
    // ids.
    _lastId = 0;
    auto root = std::make_shared<TreeItem>();
    // Copied while the old root is still held; the assignment to _root below may destroy it.
    root->_properties = _root->_properties;
    root->_properties.setProperty(TREE_ITEM_TYPE_KEY, TREE_ITEM_TYPE);
    _root = root;
    endResetModel();
}

} // namespace mek

