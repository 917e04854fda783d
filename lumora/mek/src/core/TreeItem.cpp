/*
 * Gives tree nodes neutral answers to the model's per-column questions and keeps their content in
 * a property collection, which the constructor seeds with the item type so that type() finds one.
 * editData falls back on the virtual data(), so a subclass that overrides data() alone also
 * changes what an editor receives.
 */
#include "core/TreeItem.h"

#include "core/MekConstants.h"

namespace mek {

namespace {

// Runs during static initialisation, so the pointer type is known to Qt by this name before main
// starts.
const int treeItemPtrId = qRegisterMetaType<TreeItem::Ptr>("mek::TreeItem::Ptr");

} // namespace

TreeItem::TreeItem()
{
    (void)treeItemPtrId;
    _properties.setProperty(TREE_ITEM_TYPE_KEY, TREE_ITEM_TYPE);
}

TreeItem::~TreeItem() = default;

QString TreeItem::text() const { return QString(); }
bool TreeItem::isEditable(int) const { return false; }
bool TreeItem::isError(int) const { return false; }
bool TreeItem::isStrikeOut(int) const { return false; }
bool TreeItem::isHighlighted(int) const { return false; }
QString TreeItem::toolTip(int) const { return QString(); }
QVariant TreeItem::data(int) const { return QVariant(); }
QVariant TreeItem::editData(int column) const { return data(column); }

Poco::Dynamic::Var TreeItem::getProperty(const std::string& key) const
{
    return _properties.getProperty(key);
}

void TreeItem::setProperty(const std::string& key, const Poco::Dynamic::Var& value)
{
    _properties.setProperty(key, value);
}

std::string TreeItem::type() const
{
    return _properties.getAs<std::string>(TREE_ITEM_TYPE_KEY);
}

int TreeItem::row() const { return _row; }

// Empty as well once the parent has been destroyed, so callers must test the result.
TreeItem::Ptr TreeItem::parent() const { return _parent.lock(); }

void TreeItem::setParent(const Ptr& parent) { _parent = parent; }

} // namespace mek
