#ifndef Mek_Core_AbstractTreeItemModel_INCLUDED
#define Mek_Core_AbstractTreeItemModel_INCLUDED

#include "core/TreeItem.h"

#include "utility/OncePerKindLog.h"

#include <QAbstractItemModel>

#include <cstdint>
#include <map>

namespace mek {

/// Base of the item models whose rows form a tree of TreeItems: maps model
/// indexes to items (internal id = item id, handed out lazily from 1) and
/// turns the items' answers into Qt roles (red text for errors, struck-out
/// font, yellow background and tool tip for highlights, the item itself for
/// Qt::UserRole). Subclasses build the tree under rootItem() with appendItem,
/// after clear() or between beginResetModel and endResetModel, and give
/// columnCount and headerData. GUI thread only.
class AbstractTreeItemModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit AbstractTreeItemModel(QObject* parent = nullptr);
    ~AbstractTreeItemModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    /// Exceptions of the items give an invalid QVariant; each kind is logged
    /// once on "mek.core.AbstractTreeItemModel" (every repaint asks again).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    TreeItem::Ptr rootItem() const;
    /// Empty for an id that no index was made for.
    TreeItem::Ptr itemById(std::uintptr_t id) const;
    TreeItem::Ptr itemFromIndex(const QModelIndex& index) const;
    /// Appends child to parent's children (child's row = the old count).
    static void appendItem(const TreeItem::Ptr& parent, const TreeItem::Ptr& child);
    /// Model reset: forgets every item and id; the new root keeps a copy of
    /// the old root's properties ("TreeItemType" back to "TreeItem").
    void clear();

private:
    QVariant itemData(const TreeItem& item, int column, int role) const;

    mutable std::uintptr_t _lastId = 0;
    TreeItem::Ptr _root;
    mutable std::map<std::uintptr_t, TreeItem::Ptr> _items;
    mutable lumora::utility::OncePerKindLog _dataFailures{"mek.core.AbstractTreeItemModel"};
};

} // namespace mek

#endif
