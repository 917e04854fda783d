/*
 * Keeps a field's three texts as item properties and hands them back by column number, with the
 * constructor and data() sharing one key table.
 */
#include "lumora/access/busmonitor/FieldItem.h"

#include "core/MekConstants.h"

namespace mek {

namespace {

const char* const columnKeys[] = {"Name", "ValueRaw", "ValueInterpreted"};

} // namespace

FieldItem::FieldItem(const std::string& name, const std::string& raw, const std::string& interpreted)
{
    setProperty(TREE_ITEM_TYPE_KEY, std::string("FieldItem"));
    setProperty(columnKeys[0], name);
    setProperty(columnKeys[1], raw);
    setProperty(columnKeys[2], interpreted);
}

FieldItem::~FieldItem() = default;

QVariant FieldItem::data(int column) const
{
    // Column 3, for example, would otherwise read past the end of columnKeys.
    if (column < 0 || column > 2)
        return QVariant();
    return QString::fromStdString(getProperty(columnKeys[column]).convert<std::string>());
}

} // namespace mek
