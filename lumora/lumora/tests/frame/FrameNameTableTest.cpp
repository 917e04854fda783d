/*
 * Checks that the frame name registries map catalogued names to fixed ids and other strings to 0.
 * The parameterised tests run once per catalogue family and compare its lookup with its own list
 * and with the lists of the other families. The plain tests call the registries directly, one of
 * them from several threads at once.
 */
#include "frame/knx/FrameNameRegistry.h"
#include "frame/usb/FrameNameRegistry.h"
#include "frame/zebo/FrameNameRegistry.h"
#include "support/CatalogueFrameTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

using lumora::test::CatalogueFamily;
using lumora::test::catalogueFamilies;

class FrameNameRegistriesTest : public testing::TestWithParam<CatalogueFamily>
{
};

TEST_P(FrameNameRegistriesTest, holdsEveryNameUnderItsFixedId)
{
    const CatalogueFamily& family = GetParam();
    for (const auto& [name, id] : family.types)
        EXPECT_EQ(id, family.lookup(name)) << name;
}

TEST_P(FrameNameRegistriesTest, answersZeroForNamesItDoesNotHold)
{
    const CatalogueFamily& family = GetParam();
    EXPECT_EQ(0, family.lookup(""));
    EXPECT_EQ(0, family.lookup("LPDU"));
    for (const auto& [name, id] : family.types)
    {
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A name without capitals equals its lower-case form and is rightly found, so it must be
        // left out of the zero check.
        if (lower != name)
        {
            EXPECT_EQ(0, family.lookup(lower)) << lower;
        }
        EXPECT_EQ(0, family.lookup(name + " ")) << name;
    }
}

TEST_P(FrameNameRegistriesTest, holdsNoNameOfAnotherFamily)
{
    const CatalogueFamily& family = GetParam();
    for (const CatalogueFamily& other : catalogueFamilies())
    {
        if (other.name == family.name)
            continue;
        for (const auto& entry : other.types)
            EXPECT_EQ(0, family.lookup(entry.first)) << family.name << " holds " << entry.first;
    }
}

INSTANTIATE_TEST_SUITE_P(AllFamilies, FrameNameRegistriesTest, testing::ValuesIn(catalogueFamilies()),
    [](const testing::TestParamInfo<CatalogueFamily>& info) { return info.param.name; });

// Ids are unique only within one registry, so an id has to be used with the table of the registry
// it came from.
TEST(FrameNameRegistryTest, idOneBelongsToADifferentNameInEachRegistry)
{
    namespace f = lumora::frame;
    EXPECT_EQ(1, f::knx::FrameNameRegistry::instance().lookup("ADCRead"));
    EXPECT_EQ(1, f::zebo::FrameNameRegistry::instance().lookup("ZeboService"));
    EXPECT_EQ(1, f::usb::FrameNameRegistry::instance().lookup("HIDReportFrame"));
    EXPECT_EQ(0, f::knx::FrameNameRegistry::instance().lookup("HIDReportFrame"));
}

TEST(FrameNameRegistryTest, concurrentCallersShareOneRegistry)
{
    namespace f = lumora::frame;
    const int threadCount = 8;
    // Each thread writes only its own element, so no lock is needed, and the joins come before the
    // results are read.
    std::vector<const f::knx::FrameNameRegistry*> seen(threadCount, nullptr);
    std::vector<int> ids(threadCount, 0);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&, i] {
            // Waiting for the flag lets the calls to instance() overlap instead of following the
            // start of each thread.
            while (!go.load())
                std::this_thread::yield();
            seen[i] = &f::knx::FrameNameRegistry::instance();
            ids[i] = seen[i]->lookup("UserMessageManufacturer6");
        });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < threadCount; ++i)
    {
        EXPECT_EQ(seen[0], seen[i]);
        EXPECT_EQ(121, ids[i]);
    }
}
