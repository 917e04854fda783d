// Every application-service frame class writes exactly the fields that the
// knx field catalogue lists for it.

#include "frame/knx/AdcFrames.h"
#include "frame/knx/ControlField1.h"
#include "frame/knx/ControlField2.h"
#include "frame/knx/GenericMPropNegative.h"
#include "frame/knx/GenericMPropWithData.h"
#include "frame/knx/GenericMPropWithoutData.h"
#include "frame/knx/MFuncPropCon.h"
#include "frame/knx/MFuncPropReq.h"
#include "frame/knx/NPDU.h"
#include "frame/knx/TPDU.h"
#include "frame/knx/AuthorizeDeviceDescriptorFrames.h"
#include "frame/knx/DomainAddressFrames.h"
#include "frame/knx/FileStreamInfoReport.h"
#include "frame/knx/FunctionPropertyExtFrames.h"
#include "frame/knx/FunctionPropertyFrames.h"
#include "frame/knx/GroupPropValueFrames.h"
#include "frame/knx/GroupValueFrames.h"
#include "frame/knx/IndividualAddressFrames.h"
#include "frame/knx/KeyFrames.h"
#include "frame/knx/MemoryExtFrames.h"
#include "frame/knx/MemoryFrames.h"
#include "frame/knx/NetworkParameterFrames.h"
#include "frame/knx/PropertyDescriptionFrames.h"
#include "frame/knx/PropertyExtDescriptionFrames.h"
#include "frame/knx/PropertyExtValueFrames.h"
#include "frame/knx/PropertyValueFrames.h"
#include "frame/knx/RestartFrames.h"
#include "frame/knx/RouterFrames.h"
#include "frame/knx/RoutingTableFrames.h"
#include "frame/knx/SystemNetworkParameterFrames.h"
#include "frame/knx/UserMemoryFrames.h"
#include "frame/knx/UserMessageManufacturerFrames.h"
#include "frame/knx/KnxFieldCatalogue.h"

#include "support/ApduFrameTestSuite.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

#include <set>

namespace fk = lumora::frame::knx;
using lumora::test::ApduFrameMaker;
using lumora::test::makeApduFrame;

namespace {

// One row of the test: a catalogue name and the function that builds the frame class meant to go
// with it. The test verifies this pairing, so a row that joins a name to the wrong class fails.
struct ApduClass
{
    // Serves as the lookup key for the catalogue, as the expected "frame.name" and as the test
    // name suffix. It must therefore be unique within its list and use just letters, digits and
    // underscores, as GoogleTest demands.
    std::string name;
    // Takes a byte pointer, a length and a flag, which lets one test body build any listed class
    // without knowing its type.
    ApduFrameMaker make;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as ApduClass. Without it, failure output would show the raw bytes of the struct
// instead of a name such as ADCRead.
void PrintTo(const ApduClass& row, std::ostream* out)
{
    *out << row.name;
}

// Lists the classes by hand, since C++ offers no way to enumerate them. The names are those of the
// service list in the registry test, apart from APCILong, APCIShort and SecureApdu, hence 96 rows
// against 99 names there. A new frame class needs a row here and a new count in
// coversTheNinetySixClasses.
const std::vector<ApduClass>& apduClasses()
{
    // Built on the first call and kept for the rest of the run, so the instantiation and the count
    // test can both use it through a reference, whichever asks first.
    static const std::vector<ApduClass> classes = {
        {"ADCRead", makeApduFrame<fk::ADCRead>},
        {"ADCResponse", makeApduFrame<fk::ADCResponse>},
        {"AuthorizeRequest", makeApduFrame<fk::AuthorizeRequest>},
        {"AuthorizeResponse", makeApduFrame<fk::AuthorizeResponse>},
        {"DeviceDescriptorRead", makeApduFrame<fk::DeviceDescriptorRead>},
        {"DeviceDescriptorResponse", makeApduFrame<fk::DeviceDescriptorResponse>},
        {"DomainAddressRead", makeApduFrame<fk::DomainAddressRead>},
        {"DomainAddressResponsePl", makeApduFrame<fk::DomainAddressResponsePl>},
        {"DomainAddressResponseRf", makeApduFrame<fk::DomainAddressResponseRf>},
        {"DomainAddressSelectiveType0Read", makeApduFrame<fk::DomainAddressSelectiveType0Read>},
        {"DomainAddressSelectiveType1Read", makeApduFrame<fk::DomainAddressSelectiveType1Read>},
        {"DomainAddressSerialNumberRead", makeApduFrame<fk::DomainAddressSerialNumberRead>},
        {"DomainAddressSerialNumberResponseIp", makeApduFrame<fk::DomainAddressSerialNumberResponseIp>},
        {"DomainAddressSerialNumberResponsePl", makeApduFrame<fk::DomainAddressSerialNumberResponsePl>},
        {"DomainAddressSerialNumberResponseRf", makeApduFrame<fk::DomainAddressSerialNumberResponseRf>},
        {"DomainAddressSerialNumberWriteIp", makeApduFrame<fk::DomainAddressSerialNumberWriteIp>},
        {"DomainAddressSerialNumberWritePl", makeApduFrame<fk::DomainAddressSerialNumberWritePl>},
        {"DomainAddressSerialNumberWriteRf", makeApduFrame<fk::DomainAddressSerialNumberWriteRf>},
        {"DomainAddressWritePl", makeApduFrame<fk::DomainAddressWritePl>},
        {"DomainAddressWriteRf", makeApduFrame<fk::DomainAddressWriteRf>},
        {"FileStreamInfoReport", makeApduFrame<fk::FileStreamInfoReport>},
        {"FunctionPropertyCommand", makeApduFrame<fk::FunctionPropertyCommand>},
        {"FunctionPropertyExtCommand", makeApduFrame<fk::FunctionPropertyExtCommand>},
        {"FunctionPropertyExtStateRead", makeApduFrame<fk::FunctionPropertyExtStateRead>},
        {"FunctionPropertyExtStateResponse", makeApduFrame<fk::FunctionPropertyExtStateResponse>},
        {"FunctionPropertyStateRead", makeApduFrame<fk::FunctionPropertyStateRead>},
        {"FunctionPropertyStateResponse", makeApduFrame<fk::FunctionPropertyStateResponse>},
        {"FunctionPropertyStateResponse_Negative", makeApduFrame<fk::FunctionPropertyStateResponse_Negative>},
        {"GroupPropValueInfoReport", makeApduFrame<fk::GroupPropValueInfoReport>},
        {"GroupPropValueRead", makeApduFrame<fk::GroupPropValueRead>},
        {"GroupPropValueResponse", makeApduFrame<fk::GroupPropValueResponse>},
        {"GroupPropValueWrite", makeApduFrame<fk::GroupPropValueWrite>},
        {"GroupValueRead", makeApduFrame<fk::GroupValueRead>},
        {"GroupValueResponse", makeApduFrame<fk::GroupValueResponse>},
        {"GroupValueResponseShort", makeApduFrame<fk::GroupValueResponseShort>},
        {"GroupValueWrite", makeApduFrame<fk::GroupValueWrite>},
        {"GroupValueWriteShort", makeApduFrame<fk::GroupValueWriteShort>},
        {"IndividualAddressRead", makeApduFrame<fk::IndividualAddressRead>},
        {"IndividualAddressResponse", makeApduFrame<fk::IndividualAddressResponse>},
        {"IndividualAddressSerialNumberRead", makeApduFrame<fk::IndividualAddressSerialNumberRead>},
        {"IndividualAddressSerialNumberResponse", makeApduFrame<fk::IndividualAddressSerialNumberResponse>},
        {"IndividualAddressSerialNumberWrite", makeApduFrame<fk::IndividualAddressSerialNumberWrite>},
        {"IndividualAddressWrite", makeApduFrame<fk::IndividualAddressWrite>},
        {"KeyResponse", makeApduFrame<fk::KeyResponse>},
        {"KeyWrite", makeApduFrame<fk::KeyWrite>},
        {"MemoryBitWrite", makeApduFrame<fk::MemoryBitWrite>},
        {"MemoryExtRead", makeApduFrame<fk::MemoryExtRead>},
        {"MemoryExtReadResponse", makeApduFrame<fk::MemoryExtReadResponse>},
        {"MemoryExtWrite", makeApduFrame<fk::MemoryExtWrite>},
        {"MemoryExtWriteResponse", makeApduFrame<fk::MemoryExtWriteResponse>},
        {"MemoryRead", makeApduFrame<fk::MemoryRead>},
        {"MemoryResponse", makeApduFrame<fk::MemoryResponse>},
        {"MemoryWrite", makeApduFrame<fk::MemoryWrite>},
        {"NetworkParameterRead", makeApduFrame<fk::NetworkParameterRead>},
        {"NetworkParameterResponse", makeApduFrame<fk::NetworkParameterResponse>},
        {"NetworkParameterWrite", makeApduFrame<fk::NetworkParameterWrite>},
        {"PropertyDescriptionRead", makeApduFrame<fk::PropertyDescriptionRead>},
        {"PropertyDescriptionResponse", makeApduFrame<fk::PropertyDescriptionResponse>},
        {"PropertyExtDescriptionRead", makeApduFrame<fk::PropertyExtDescriptionRead>},
        {"PropertyExtDescriptionResponse", makeApduFrame<fk::PropertyExtDescriptionResponse>},
        {"PropertyExtValueInfoReport", makeApduFrame<fk::PropertyExtValueInfoReport>},
        {"PropertyExtValueRead", makeApduFrame<fk::PropertyExtValueRead>},
        {"PropertyExtValueResponse", makeApduFrame<fk::PropertyExtValueResponse>},
        {"PropertyExtValueWriteCon", makeApduFrame<fk::PropertyExtValueWriteCon>},
        {"PropertyExtValueWriteConRes", makeApduFrame<fk::PropertyExtValueWriteConRes>},
        {"PropertyExtValueWriteUnCon", makeApduFrame<fk::PropertyExtValueWriteUnCon>},
        {"PropertyValueRead", makeApduFrame<fk::PropertyValueRead>},
        {"PropertyValueResponse", makeApduFrame<fk::PropertyValueResponse>},
        {"PropertyValueWrite", makeApduFrame<fk::PropertyValueWrite>},
        {"RestartType0", makeApduFrame<fk::RestartType0>},
        {"RestartType1", makeApduFrame<fk::RestartType1>},
        {"RestartType1Response", makeApduFrame<fk::RestartType1Response>},
        {"RouterMemoryRead", makeApduFrame<fk::RouterMemoryRead>},
        {"RouterMemoryResponse", makeApduFrame<fk::RouterMemoryResponse>},
        {"RouterMemoryWrite", makeApduFrame<fk::RouterMemoryWrite>},
        {"RouterStatusRead", makeApduFrame<fk::RouterStatusRead>},
        {"RouterStatusResponse", makeApduFrame<fk::RouterStatusResponse>},
        {"RouterStatusWrite", makeApduFrame<fk::RouterStatusWrite>},
        {"RoutingTableOpen", makeApduFrame<fk::RoutingTableOpen>},
        {"RoutingTableRead", makeApduFrame<fk::RoutingTableRead>},
        {"RoutingTableResponse", makeApduFrame<fk::RoutingTableResponse>},
        {"RoutingTableWrite", makeApduFrame<fk::RoutingTableWrite>},
        {"SystemNetworkParameterRead", makeApduFrame<fk::SystemNetworkParameterRead>},
        {"SystemNetworkParameterResponse", makeApduFrame<fk::SystemNetworkParameterResponse>},
        {"SystemNetworkParameterWrite", makeApduFrame<fk::SystemNetworkParameterWrite>},
        {"UserMemoryBitWrite", makeApduFrame<fk::UserMemoryBitWrite>},
        {"UserMemoryRead", makeApduFrame<fk::UserMemoryRead>},
        {"UserMemoryResponse", makeApduFrame<fk::UserMemoryResponse>},
        {"UserMemoryWrite", makeApduFrame<fk::UserMemoryWrite>},
        {"UserMessageManufacturer0", makeApduFrame<fk::UserMessageManufacturer0>},
        {"UserMessageManufacturer1", makeApduFrame<fk::UserMessageManufacturer1>},
        {"UserMessageManufacturer2", makeApduFrame<fk::UserMessageManufacturer2>},
        {"UserMessageManufacturer3", makeApduFrame<fk::UserMessageManufacturer3>},
        {"UserMessageManufacturer4", makeApduFrame<fk::UserMessageManufacturer4>},
        {"UserMessageManufacturer5", makeApduFrame<fk::UserMessageManufacturer5>},
        {"UserMessageManufacturer6", makeApduFrame<fk::UserMessageManufacturer6>},
    };
    return classes;
}

/// The frame parts and cEMI management messages that describe themselves
/// under their own catalogue name.
const std::vector<ApduClass>& frameParts()
{
    // Kept apart from the application services so that they do not enter the count of 96, while
    // the same test body still runs for them.
    static const std::vector<ApduClass> classes = {
        {"ControlField1", makeApduFrame<fk::ControlField1>},
        {"ControlField2", makeApduFrame<fk::ControlField2>},
        {"GenericMPropNegative", makeApduFrame<fk::GenericMPropNegative>},
        {"GenericMPropWithData", makeApduFrame<fk::GenericMPropWithData>},
        {"GenericMPropWithoutData", makeApduFrame<fk::GenericMPropWithoutData>},
        {"MFuncPropCon", makeApduFrame<fk::MFuncPropCon>},
        {"MFuncPropReq", makeApduFrame<fk::MFuncPropReq>},
        {"NPDU", makeApduFrame<fk::NPDU>},
        {"TPDU", makeApduFrame<fk::TPDU>},
    };
    return classes;
}

/// The value keys of a description without the frame's own "frame.*" keys.
std::set<std::string> fieldKeys(const lumora::utility::PropertyCollection& properties)
{
    // Starts empty, so the result holds the keys of this one collection.
    std::vector<std::string> keys;
    properties.getKeys(keys);
    // A set drops the order of the keys, so a class may write its fields in another order than the
    // catalogue lists them.
    std::set<std::string> fields;
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix test. "frame.name" is dropped, whereas "file_handle" is kept, and a key with "frame."
    // further inside would be kept as well.
    for (const std::string& key : keys)
        if (key.rfind("frame.", 0) != 0)
            fields.insert(key);
    return fields;
}

} // namespace

// Adds no state of its own: each test gets its row through GetParam. The class is needed because
// TEST_P and both instantiations refer to it by name.
class KnxFieldCatalogueClassTest : public testing::TestWithParam<ApduClass>
{
};

// Compares two independent sources for one name: the field list of the catalogue and the keys that
// a real frame writes. The comparison works in both directions, so it fails for a listed field
// that the class does not write as well as for a written field that the catalogue lacks.
TEST_P(KnxFieldCatalogueClassTest, catalogueListsExactlyTheKeysTheClassWrites)
{
    const ApduClass& apduClass = GetParam();
    const std::vector<std::string> listed = fk::getFieldNames(apduClass.name);
    // Stops the test for a name without catalogue entries. Otherwise a class that writes no fields
    // would match an empty list and the test would pass without comparing anything.
    ASSERT_FALSE(listed.empty());
    // Byte patterns long enough for every field, with all bits clear and set,
    // so that no field is left out for want of bytes or by a flag's value.
    for (const uint8_t fill : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0x5A)})
    {
        // Declared before the frame and so destroyed after it, which keeps the memory valid for a
        // frame that merely points into it.
        const std::vector<uint8_t> bytes(64, fill);
        const auto frame = apduClass.make(bytes.data(), bytes.size(), true);
        // A fresh collection for each pattern, because keys left from an earlier pattern could
        // hide a field that the current one fails to write.
        lumora::utility::PropertyCollection properties;
        frame->toProperties(properties);
        // Confirms that the maker in this row builds the class that the row names. Two classes
        // with equal field names, such as UserMemoryRead in place of another, could otherwise be
        // swapped unnoticed.
        EXPECT_EQ(apduClass.name, properties.getProperty("frame.name").convert<std::string>());
        // The list is turned into a set to match the type that fieldKeys returns, so neither side
        // depends on order. The pattern is cast to int for the message because a uint8_t would be
        // streamed as a character; with std::hex, 0x5A then prints as 5a.
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), fieldKeys(properties))
            << apduClass.name << " with bytes 0x" << std::hex << int(fill);
    }
}

// A plain TEST can share the suite name with the TEST_P above, because parameterized suites are
// registered under their instantiation prefix, for example
// ApplicationServices/KnxFieldCatalogueClassTest.
TEST(KnxFieldCatalogueClassTest, coversTheNinetySixClasses)
{
    // A row that gets lost from the table would just mean one test fewer and no failure; the fixed
    // count turns that into an error.
    EXPECT_EQ(96u, apduClasses().size());
}

// The lambda uses the class name in place of GoogleTest's default index, so a failing test ends in
// /ADCRead rather than /0 and can be picked by name with a filter.
INSTANTIATE_TEST_SUITE_P(ApplicationServices, KnxFieldCatalogueClassTest, testing::ValuesIn(apduClasses()),
    [](const testing::TestParamInfo<ApduClass>& info) { return info.param.name; });

// A second instantiation of the same test. The separate prefix keeps its names apart from the
// first one and lets the frame parts be run on their own.
INSTANTIATE_TEST_SUITE_P(FrameParts, KnxFieldCatalogueClassTest, testing::ValuesIn(frameParts()),
    [](const testing::TestParamInfo<ApduClass>& info) { return info.param.name; });
