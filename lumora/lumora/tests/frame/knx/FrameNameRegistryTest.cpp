/*
 * Pins down the frame name registry, which maps names to numeric ids, and the service list, which
 * pairs names with their APCI codes. The ids are fixed values, so the tests compare literal
 * numbers and do not derive them from a sort order. The list is checked on its own for content and
 * then against the registry, whose ids give the order of its entries.
 */
#include "frame/knx/FrameNameRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fk = lumora::frame::knx;

using ServiceList = std::vector<std::pair<std::string, uint16_t>>;

// Ids must stay what they are when names are added or reordered. MFuncPropCon would sort before
// MFuncPropStateReadCon, yet it has 58 and the latter 56, so numbering the names alphabetically
// would fail here.
TEST(KnxFrameNameRegistryTest, idsAreTheFixedOnesNotTheSortedOrder)
{
    const fk::FrameNameRegistry& registry = fk::FrameNameRegistry::instance();
    EXPECT_EQ(1, registry.lookup("ADCRead"));
    EXPECT_EQ(56, registry.lookup("MFuncPropStateReadCon"));
    EXPECT_EQ(57, registry.lookup("MFuncPropStateReadReq"));
    // Out of alphabetical order, yet with the ids of the table.
    EXPECT_EQ(58, registry.lookup("MFuncPropCon"));
    EXPECT_EQ(59, registry.lookup("MFuncPropReq"));
    EXPECT_EQ(121, registry.lookup("UserMessageManufacturer6"));
    // Lookup is case-sensitive, and 0 is the answer for an unknown name, which is why the ids
    // start at 1.
    EXPECT_EQ(0, registry.lookup("adcread"));
}

TEST(KnxFrameNameRegistryTest, serviceListHoldsTheApplicationServicesWithTheirCodes)
{
    // Codes come in two widths. GroupValueWrite is 2, the upper four of the ten APCI bits (0x080
    // >> 6), while IndividualAddressWrite is 0x0C0, the full ten bits. Codes are not unique:
    // FunctionPropertyStateResponse and its negative form share 0x2C9, so a name cannot be
    // recovered from its code alone.
    const ServiceList expected = {{"ADCRead", 6}, {"ADCResponse", 7}, {"APCILong", 0}, {"APCIShort", 0},
        {"AuthorizeRequest", 0x3D1}, {"AuthorizeResponse", 0x3D2}, {"DeviceDescriptorRead", 12},
        {"DeviceDescriptorResponse", 13}, {"DomainAddressRead", 0x3E1}, {"DomainAddressResponsePl", 0x3E2},
        {"DomainAddressResponseRf", 0x3E2}, {"DomainAddressSelectiveType0Read", 0x3E3},
        {"DomainAddressSelectiveType1Read", 0x3E3}, {"DomainAddressSerialNumberRead", 0x3EC},
        {"DomainAddressSerialNumberResponseIp", 0x3ED}, {"DomainAddressSerialNumberResponsePl", 0x3ED},
        {"DomainAddressSerialNumberResponseRf", 0x3ED}, {"DomainAddressSerialNumberWriteIp", 0x3EE},
        {"DomainAddressSerialNumberWritePl", 0x3EE}, {"DomainAddressSerialNumberWriteRf", 0x3EE},
        {"DomainAddressWritePl", 0x3E0}, {"DomainAddressWriteRf", 0x3E0}, {"FileStreamInfoReport", 0x3F0},
        {"FunctionPropertyCommand", 0x2C7}, {"FunctionPropertyExtCommand", 0x1D4},
        {"FunctionPropertyExtStateRead", 0x1D5}, {"FunctionPropertyExtStateResponse", 0x1D6},
        {"FunctionPropertyStateRead", 0x2C8}, {"FunctionPropertyStateResponse", 0x2C9},
        {"FunctionPropertyStateResponse_Negative", 0x2C9}, {"GroupPropValueInfoReport", 0x3EB},
        {"GroupPropValueRead", 0x3E8}, {"GroupPropValueResponse", 0x3E9}, {"GroupPropValueWrite", 0x3EA},
        {"GroupValueRead", 0}, {"GroupValueResponse", 1}, {"GroupValueResponseShort", 1}, {"GroupValueWrite", 2},
        {"GroupValueWriteShort", 2}, {"IndividualAddressRead", 0x100}, {"IndividualAddressResponse", 0x140},
        {"IndividualAddressSerialNumberRead", 0x3DC}, {"IndividualAddressSerialNumberResponse", 0x3DD},
        {"IndividualAddressSerialNumberWrite", 0x3DE}, {"IndividualAddressWrite", 0x0C0}, {"KeyResponse", 0x3D4},
        {"KeyWrite", 0x3D3}, {"MemoryBitWrite", 0x3D0}, {"MemoryExtRead", 0x1FD},
        {"MemoryExtReadResponse", 0x1FE}, {"MemoryExtWrite", 0x1FB}, {"MemoryExtWriteResponse", 0x1FC},
        {"MemoryRead", 8}, {"MemoryResponse", 9}, {"MemoryWrite", 10}, {"NetworkParameterRead", 0x3DA},
        {"NetworkParameterResponse", 0x3DB}, {"NetworkParameterWrite", 0x3E4}, {"PropertyDescriptionRead", 0x3D8},
        {"PropertyDescriptionResponse", 0x3D9}, {"PropertyExtDescriptionRead", 0x1D2},
        {"PropertyExtDescriptionResponse", 0x1D3}, {"PropertyExtValueInfoReport", 0x1D1},
        {"PropertyExtValueRead", 0x1CC}, {"PropertyExtValueResponse", 0x1CD}, {"PropertyExtValueWriteCon", 0x1CE},
        {"PropertyExtValueWriteConRes", 0x1CF}, {"PropertyExtValueWriteUnCon", 0x1D0},
        {"PropertyValueRead", 0x3D5}, {"PropertyValueResponse", 0x3D6}, {"PropertyValueWrite", 0x3D7},
        {"RestartType0", 14}, {"RestartType1", 14}, {"RestartType1Response", 14}, {"RouterMemoryRead", 0x3C8},
        {"RouterMemoryResponse", 0x3C9}, {"RouterMemoryWrite", 0x3CA}, {"RouterStatusRead", 0x3CD},
        {"RouterStatusResponse", 0x3CE}, {"RouterStatusWrite", 0x3CF}, {"RoutingTableOpen", 0x3C0},
        {"RoutingTableRead", 0x3C1}, {"RoutingTableResponse", 0x3C2}, {"RoutingTableWrite", 0x3C3},
        {"SecureApdu", 0x3F1}, {"SystemNetworkParameterRead", 0x1C8}, {"SystemNetworkParameterResponse", 0x1C9},
        {"SystemNetworkParameterWrite", 0x1CA}, {"UserMemoryBitWrite", 0x2C4}, {"UserMemoryRead", 0x2C0},
        {"UserMemoryResponse", 0x2C1}, {"UserMemoryWrite", 0x2C2}, {"UserMessageManufacturer0", 0x2F8},
        {"UserMessageManufacturer1", 0x2F9}, {"UserMessageManufacturer2", 0x2FA},
        {"UserMessageManufacturer3", 0x2FB}, {"UserMessageManufacturer4", 0x2FC},
        {"UserMessageManufacturer5", 0x2FD}, {"UserMessageManufacturer6", 0x2FE}};
    // Guards the table itself: with a row lost or doubled by an edit, the test stops here before
    // the long comparison.
    ASSERT_EQ(99u, expected.size());
    // Vector equality also compares positions, so the order of the rows above is part of the
    // expectation.
    EXPECT_EQ(expected, fk::getFrameNames());
}

TEST(KnxFrameNameRegistryTest, serviceListIsInIdOrderWithoutTheStructuralFrames)
{
    const ServiceList names = fk::getFrameNames();
    const fk::FrameNameRegistry& registry = fk::FrameNameRegistry::instance();
    // Starting at 0 makes the first comparison demand an id of at least 1. As each id must be
    // strictly greater than the one before, a repeated name fails, and so does a name the registry
    // does not know, since its lookup gives 0.
    int lastId = 0;
    for (const auto& entry : names)
    {
        const int id = registry.lookup(entry.first);
        EXPECT_GT(id, lastId) << entry.first;
        lastId = id;
    }
    // These 22 names have ids but are no application services. Together with the 99 services they
    // make 121, the id of UserMessageManufacturer6.
    for (const char* structural : {"ControlField1", "ControlField2", "GenericMPropNegative", "GenericMPropWithData",
             "GenericMPropWithoutData", "GenericMessage", "MFuncProp", "MFuncPropCommandReq", "MFuncPropStateReadCon",
             "MFuncPropStateReadReq", "MFuncPropCon", "MFuncPropReq", "MPropInfoInd", "MPropReadCon", "MPropReadReq",
             "MPropWriteCon", "MPropWriteReq", "MResetInd", "MResetReq", "NPDU", "SCF", "TPDU"})
    {
        // The name must be known to the registry first; otherwise a misspelt entry would pass the
        // absence check below without proving anything.
        EXPECT_NE(0, registry.lookup(structural)) << structural;
        EXPECT_TRUE(std::none_of(names.begin(), names.end(),
            [structural](const auto& entry) { return entry.first == structural; }))
            << structural;
    }
    // Gaps in the ids of the service list fall where structural names sit: AuthorizeResponse is
    // followed by ControlField1 with id 7.
    EXPECT_EQ(75, registry.lookup("NPDU"));
    EXPECT_EQ(110, registry.lookup("TPDU"));
    EXPECT_EQ(105, registry.lookup("SCF"));
    EXPECT_EQ(7, registry.lookup("ControlField1"));
    EXPECT_EQ(36, registry.lookup("GenericMessage"));
}

TEST(KnxFrameNameRegistryTest, serviceListIsANewListOnEveryCall)
{
    ServiceList first = fk::getFrameNames();
    const ServiceList second = fk::getFrameNames();
    EXPECT_EQ(first, second);
    // Emptying one result must affect neither the next call, which still yields 99 entries, nor
    // the list fetched earlier, whose first and last entries are read afterwards.
    first.clear();
    EXPECT_EQ(99u, fk::getFrameNames().size());
    EXPECT_EQ(std::make_pair(std::string("ADCRead"), uint16_t(6)), second.front());
    EXPECT_EQ(std::make_pair(std::string("UserMessageManufacturer6"), uint16_t(0x2FE)), second.back());
}
