#ifndef Mek_Core_TreeItem_INCLUDED
#define Mek_Core_TreeItem_INCLUDED

#include "core/MetaTypes.h"

#include "utility/PropertyCollection.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

namespace mek {

class AbstractTreeItemModel;

/// One node of an AbstractTreeItemModel: a property collection ("TreeItemType"
/// names the item's kind) and the answers to the model's questions per
/// column. Always held by shared pointer; a parent owns its children, a
/// child reaches its parent through a weak pointer. GUI thread only.
class TreeItem
{
public:
    using Ptr = std::shared_ptr<TreeItem>;

    TreeItem();
    virtual ~TreeItem();

    virtual QString text() const;
    virtual bool isEditable(int column) const;
    /// True: the cell's text is red.
    virtual bool isError(int column) const;
    /// True: the cell's text is struck out.
    virtual bool isStrikeOut(int column) const;
    /// True: yellow background, and the tool tip is shown.
    virtual bool isHighlighted(int column) const;
    virtual QString toolTip(int column) const;
    /// The value shown in the cell (invalid here).
    virtual QVariant data(int column) const;
    /// The value handed to an editor (data(column) here).
    virtual QVariant editData(int column) const;

    Poco::Dynamic::Var getProperty(const std::string& key) const;
    void setProperty(const std::string& key, const Poco::Dynamic::Var& value);
    /// "TreeItemType" as text.
    std::string type() const;
    int row() const;
    /// The parent; empty for the root and for a detached item.
    Ptr parent() const;
    void setParent(const Ptr& parent);

    lumora::utility::PropertyCollection& properties() { return _properties; }
    const lumora::utility::PropertyCollection& properties() const { return _properties; }
    const std::vector<Ptr>& children() const { return _children; }

private:
    friend class AbstractTreeItemModel;

    std::uintptr_t _id = 0;
    int _row = 0;
    lumora::utility::PropertyCollection _properties;
    std::weak_ptr<TreeItem> _parent;
    std::vector<Ptr> _children;
};

} // namespace mek

Q_DECLARE_METATYPE(mek::TreeItem::Ptr)

#endif
