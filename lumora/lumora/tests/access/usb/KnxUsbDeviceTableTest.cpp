/*
 * Keeps the Linux udev rule file and the compiled table of accepted USB ids in step: it reads the
 * id pairs from both and requires the two sets to be equal. An id added to one side only fails the
 * test.
 */
#include "access/usb/KnxUsbDeviceTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <utility>

using lumora::access::acceptedKnxUsbDevices;
using lumora::access::KnxUsbDeviceId;

TEST(KnxUsbDeviceTableTest, udevRuleGrantsAccessToExactlyTheAcceptedIds)
{
    // <root>/lumora/lumora/tests/data -> <root> (lexically: the data folder need not exist)
    const std::filesystem::path root =
        std::filesystem::path(LUMORA_TEST_DATA_DIR).parent_path().parent_path().parent_path().parent_path();
    std::ifstream rules(root / "packaging" / "linux" / "60-knx-usb-interfaces.rules");
    ASSERT_TRUE(rules.good()) << "the udev rule ships with the project";
    // The whole line must match, with four lowercase hex digits per id. A rule written in another
    // form is skipped and then shows up as an id missing from inRules.
    const std::regex rule(R"re(^SUBSYSTEM=="hidraw", ATTRS\{idVendor\}=="([0-9a-f]{4})", )re"
                          R"re(ATTRS\{idProduct\}=="([0-9a-f]{4})", MODE="0660".*TAG\+="uaccess"$)re");
    std::set<std::pair<unsigned, unsigned>> inRules;
    std::string line;
    while (std::getline(rules, line))
    {
        std::smatch match;
        if (std::regex_match(line, match, rule))
            inRules.emplace(std::stoul(match[1], nullptr, 16), std::stoul(match[2], nullptr, 16));
    }

    std::size_t count = 0;
    const KnxUsbDeviceId* table = acceptedKnxUsbDevices(count);
    std::set<std::pair<unsigned, unsigned>> inTable;
    for (std::size_t i = 0; i < count; ++i)
        inTable.emplace(table[i].vendorId, table[i].productId);
    // A set swallows duplicates, so the table's length is compared with the set's size before the
    // sets are compared with each other.
    EXPECT_EQ(count, inTable.size()) << "no id pair twice in the table";
    EXPECT_EQ(inTable, inRules);
    EXPECT_EQ(1u, inTable.count({lumora::access::SLOW_FEATURE_INTERFACE.vendorId,
                                 lumora::access::SLOW_FEATURE_INTERFACE.productId}));
}
