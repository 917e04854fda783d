/*
 * Checks that a name's registry id serves as the index into a layout table, and that an id outside
 * the table leads to row 0. The small registry defined here supplies ids on both sides of the
 * table's three rows. Rows are compared by address, so an equal copy of a row would not pass.
 */
#include "frame/FieldLayout.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace lumora {
namespace frame {
namespace {

/// A registry with an id inside the table, one beyond it and a negative one.
class TableRegistry
{
public:
    static const TableRegistry& instance()
    {
        static const TableRegistry registry;
        return registry;
    }
    int lookup(const std::string& name) const noexcept
    {
        if (name == "First")
            return 1;
        if (name == "Second")
            return 2;
        // Three equals the row count of TABLE, so this is the smallest id past its last index, 2.
        if (name == "Beyond")
            return 3;
        if (name == "Negative")
            return -1;
        return 0;
    }
};

const FieldSpec FIRST[] = {{"a", "8"}};
const FieldSpec SECOND[] = {{"b", "8"}, {"c", "-1"}};
const FieldLayout TABLE[] = {{nullptr, 0}, layoutOf(FIRST), layoutOf(SECOND)};

TEST(FieldLayoutTest, registryIdSelectsItsRow)
{
    EXPECT_EQ(&TABLE[1], &layoutByRegistryId<TableRegistry>(TABLE, "First"));
    EXPECT_EQ(&TABLE[2], &layoutByRegistryId<TableRegistry>(TABLE, "Second"));
    EXPECT_EQ(2u, registryIdWithin<TableRegistry>(std::size(TABLE), "Second"));
}

TEST(FieldLayoutTest, namesOutsideTheTableFallBackToRowZero)
{
    for (const char* name : {"Unknown", "", "Beyond", "Negative"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(&TABLE[0], &layoutByRegistryId<TableRegistry>(TABLE, name));
        EXPECT_EQ(0u, registryIdWithin<TableRegistry>(std::size(TABLE), name));
    }
}

} // namespace
} // namespace frame
} // namespace lumora
