/*
 * Checks how values given as text or number become 16-bit KNX addresses, and which values are
 * refused. A parameterised table holds the accepted individual and group forms, while a list of
 * bad values goes through the individual form and has to end in a ServicesException with a reason.
 */
#include "services/AddressExtraction.h"

#include "services/ServicesException.h"
#include "support/PrintedName.h"

#include <gtest/gtest.h>

#include <string>

using lumora::services::extractAddress;
using lumora::services::extractIndividualAddress;

namespace {

struct AddressCase
{
    Poco::Dynamic::Var value;
    bool group;
    uint16_t expected;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of AddressCase.
void PrintTo(const AddressCase& row, std::ostream* out)
{
    *out << (row.group ? "group" : "individual") << " address, expected " << row.expected;
}

class AddressExtractionTest : public ::testing::TestWithParam<AddressCase>
{
};

} // namespace

TEST_P(AddressExtractionTest, extractsTheAddress)
{
    EXPECT_EQ(GetParam().expected, extractAddress(GetParam().value, GetParam().group));
}

// Dotted text packs as 4, 4 and 8 bits, so 1.1.1 is 0x1101 or 4353. 1/2/3 packs as 5, 3 and 8
// bits: 0x0800 + 0x0200 + 3 = 0x0A03. Number text beyond 16 bits keeps its low 16 bits, so "70000"
// gives 4464.
INSTANTIATE_TEST_SUITE_P(Forms, AddressExtractionTest,
    ::testing::Values(AddressCase{std::string("1.1.1"), false, 0x1101},
        AddressCase{std::string("0x1101"), false, 0x1101},
        AddressCase{4353, false, 0x1101},
        AddressCase{Poco::UInt16(0x1101), false, 0x1101},
        AddressCase{true, false, 1},
        AddressCase{std::string("15.15.255"), false, 0xFFFF},
        AddressCase{std::string("1/2/3"), true, 0x0A03},
        AddressCase{std::string("1/3"), true, 0x0803},
        AddressCase{std::string("0x123456"), false, 0x3456},
        AddressCase{std::string("70000"), false, static_cast<uint16_t>(70000)}),
    lumora::test::PrintedName());

TEST(AddressExtractionTest, individualFormIsTheNonGroupForm)
{
    EXPECT_EQ(0x1203, extractIndividualAddress(std::string("1.2.3")));
}

TEST(AddressExtractionTest, unreadableValuesFailWithTheReason)
{
    // A comma, a sign or a blank inside a number is refused: "4,353" is no address.
    const Poco::Dynamic::Var bad[] = {std::string("0x"), std::string("gateway"), 65536, -1, std::string("1.1.x"),
        std::string("4,353"), std::string("+4353"), std::string(" 4353"), std::string("0x+1101"),
        std::string("1,1.1.5")};
    for (const Poco::Dynamic::Var& value : bad)
    {
        try
        {
            extractIndividualAddress(value);
            // Records the miss without leaving the test, so the remaining values are still tried.
            ADD_FAILURE() << "expected ServicesException for " << value.convert<std::string>();
        }
        catch (const lumora::services::ServicesException& e)
        {
            EXPECT_EQ(0x2000, e.code());
            // Position 0 means the message starts with this text; the size check then demands that
            // a reason follows it.
            EXPECT_EQ(0u, e.message().find("Could not extract address: ")) << e.message();
            EXPECT_GT(e.message().size(), std::string("Could not extract address: ").size());
        }
    }
}
