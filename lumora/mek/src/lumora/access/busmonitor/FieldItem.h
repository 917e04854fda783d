#ifndef Mek_Busmonitor_FieldItem_INCLUDED
#define Mek_Busmonitor_FieldItem_INCLUDED

#include "core/TreeItem.h"

#include <string>

namespace mek {

/// One row of the decoded-field tree: a field's display name, its raw value
/// and its interpreted value (columns 0, 1 and 2), kept as the item
/// properties "Name", "ValueRaw" and "ValueInterpreted". GUI thread only.
class FieldItem : public TreeItem
{
public:
    FieldItem(const std::string& name, const std::string& raw, const std::string& interpreted);
    ~FieldItem() override;

    /// The column's property as text; an invalid value for other columns.
    QVariant data(int column) const override;
};

} // namespace mek

#endif
