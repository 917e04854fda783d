/*
 * Tests the name lookups for interface object properties, object types and property data types.
 * Each lookup takes a fallback that it returns when the code has no name, so the caller chooses
 * the text for unknown values. Property names depend on the object type as well as the property
 * id, and are tested with a table of cases, while the other two lookups have plain tests around
 * the edges of their ranges.
 */
#include "knx/PropertyNames.h"
#include "support/PrintedName.h"

#include <gtest/gtest.h>

namespace k = lumora::knx;

namespace {

const std::string FALLBACK = "fallback";

struct PropertyCase
{
    uint16_t objectType;
    uint16_t propertyId;
    // Expected result; rows that should find no name spell out the text of FALLBACK.
    const char* name;
};

// GoogleTest finds this overload through the namespace of its argument, so it must stay beside
// PropertyCase. Without it, a failing row would be printed as raw bytes.
void PrintTo(const PropertyCase& row, std::ostream* out)
{
    *out << row.name;
}

} // namespace

class PropertyNameTest : public testing::TestWithParam<PropertyCase>
{
};

TEST_P(PropertyNameTest, namesThePropertyOrFallsBack)
{
    EXPECT_EQ(GetParam().name, k::getPropertyName(GetParam().objectType, GetParam().propertyId, FALLBACK));
}

// Some ids mean the same for object types as far apart as 0 and 4711, such as 30, while 52 is
// named for type 3 but not for type 4. Numbered names are computed: for type 16, id 61 gives
// "String 001" and id 200 gives "String 140", that is id - 60; for type 0, id 101 gives channel 01
// and id 132 channel 32. Id 201 is already a user property, even for type 16, so the strings must
// end at 200.
INSTANTIATE_TEST_SUITE_P(Cases, PropertyNameTest,
    testing::Values(PropertyCase{3, 52, "Operation Mode"}, PropertyCase{4, 52, "fallback"},
        PropertyCase{0, 30, "Download Counter"}, PropertyCase{4711, 30, "Download Counter"},
        PropertyCase{0, 22, "fallback"}, PropertyCase{17, 22, "fallback"}, PropertyCase{0, 0, "Numeration"},
        PropertyCase{0, 201, "User Property"}, PropertyCase{16, 201, "User Property"},
        PropertyCase{16, 200, "String 140"}, PropertyCase{16, 61, "String 001"}, PropertyCase{16, 60, "fallback"},
        PropertyCase{16, 53, "Active Locale"}, PropertyCase{0, 101, "E-Mode parameters for channel 01"},
        PropertyCase{0, 132, "E-Mode parameters for channel 32"}, PropertyCase{0, 133, "fallback"},
        PropertyCase{0, 74, "fallback"}, PropertyCase{0, 86, "Tel. rate limit number"},
        PropertyCase{6, 120, "IP Sys. Broadcast Routing Control"}, PropertyCase{6, 101, "fallback"},
        PropertyCase{8, 56, "cEMI Server Link Layer Transparency Control"},
        PropertyCase{11, 97, "Tunnelling Users"}, PropertyCase{14, 51, "Channel Number"},
        PropertyCase{14, 64, "Subunit Number"}, PropertyCase{14, 79, "Parameter Values"},
        PropertyCase{15, 79, "Parameter Values"}, PropertyCase{15, 61, "Connection Codes"},
        PropertyCase{15, 51, "fallback"}, PropertyCase{15, 64, "fallback"},
        PropertyCase{17, 61, "Group Object Security Flags"}, PropertyCase{18, 62, "Localisation Command"},
        PropertyCase{19, 63, "RF Diagnose Probe"}, PropertyCase{1, 51, "fallback"}, PropertyCase{12, 51, "fallback"},
        PropertyCase{20, 51, "fallback"}, PropertyCase{0xFFFF, 0xFFFF, "User Property"}),
    lumora::test::PrintedName());

TEST(PropertyNamesTest, objectTypeNames)
{
    EXPECT_EQ("Dev", k::getObjectTypeName(0, FALLBACK));
    EXPECT_EQ("Rout", k::getObjectTypeName(6, FALLBACK));
    EXPECT_EQ("RF", k::getObjectTypeName(19, FALLBACK));
    // 5 and 12 are gaps among the named types, and 20 follows the last one tested.
    EXPECT_EQ(FALLBACK, k::getObjectTypeName(5, FALLBACK));
    EXPECT_EQ(FALLBACK, k::getObjectTypeName(12, FALLBACK));
    EXPECT_EQ(FALLBACK, k::getObjectTypeName(20, FALLBACK));
    // The user range starts at 5001, so 5000 still gets the fallback.
    EXPECT_EQ(FALLBACK, k::getObjectTypeName(5000, FALLBACK));
    EXPECT_EQ("User", k::getObjectTypeName(5001, FALLBACK));
    EXPECT_EQ("User", k::getObjectTypeName(0xFFFF, FALLBACK));
}

TEST(PropertyNamesTest, propertyDataTypeNames)
{
    EXPECT_EQ("Ctrl", k::getPropertyDataTypeName(0, FALLBACK));
    EXPECT_EQ("VarLen", k::getPropertyDataTypeName(16, FALLBACK));
    // The number is the code less 16, with two digits: 17 gives "Gen01" and 36 gives "Gen20".
    EXPECT_EQ("Gen01", k::getPropertyDataTypeName(17, FALLBACK));
    EXPECT_EQ("Gen20", k::getPropertyDataTypeName(36, FALLBACK));
    EXPECT_EQ("Ref", k::getPropertyDataTypeName(37, FALLBACK));
    EXPECT_EQ(FALLBACK, k::getPropertyDataTypeName(38, FALLBACK));
    // 38 and 46 are tested as the two ends of an unnamed gap before 47.
    EXPECT_EQ(FALLBACK, k::getPropertyDataTypeName(46, FALLBACK));
    EXPECT_EQ("Utf8", k::getPropertyDataTypeName(47, FALLBACK));
    EXPECT_EQ("Scal", k::getPropertyDataTypeName(54, FALLBACK));
    EXPECT_EQ(FALLBACK, k::getPropertyDataTypeName(55, FALLBACK));
    EXPECT_EQ("Func", k::getPropertyDataTypeName(62, FALLBACK));
    EXPECT_EQ(FALLBACK, k::getPropertyDataTypeName(63, FALLBACK));
    EXPECT_EQ("", k::getPropertyDataTypeName(255, ""));
}
