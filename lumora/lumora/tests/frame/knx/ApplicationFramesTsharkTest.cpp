// Independent check of the application frame descriptions with tshark: each
// APDU travels as a cEMI L_Data.ind inside a KNXnet/IP tunnelling request,
// tshark's cEMI dissector decodes it, and its APCI, addresses and data fields
// are compared with what our frame class describes.
//
// Known differences, where the layout of our frames holds and tshark lays the
// field out differently by design:
// - "apci" form: IndividualAddressRead/Response/Write and the user messages
//   report the 10-bit APCI, tshark the 4-bit service (cemi.ac) plus the six
//   low bits (cemi.ad); the restart frames report the 4-bit 14, tshark the
//   10-bit code with response flag and restart type (cemi.ax).
// - MemoryBitWrite: number in byte 2 bits 7-2, address in byte 2 bits 1-0,
//   byte 3 and byte 4 bits 7-2, data from byte 4; tshark reads byte 2 as the
//   number, bytes 3-4 as the address and data from byte 5. Only the APCI is
//   compared.
// - UserMemoryBitWrite: "number" is all of byte 2; tshark splits byte 2 into
//   address extension and a 4-bit number. The number is not compared.
// - Group property value: object instance in byte 4 and property id in byte 5;
//   tshark shows byte 4 as the property id and data from byte 5. The object
//   type is compared, and tshark's data against our "property_id" + "data".
// - Function property state response: tshark's data starts with the return
//   code, ours holds it under "return_code".
// - Restart type 1, router status and key write: tshark shows our erase code,
//   channel number, error code, process time, function byte and key only as
//   data bytes; they are compared as such.
// - PropertyExtValueInfoReport (0x1D1): tshark takes 0x1D1 for an ADC response
//   (4-bit service 7, channel 0x11) and shows the rest as count and data; only
//   that reading of the APCI is checked.
// - PropertyExtDescriptionResponse: "max_nr_of_elem" is all 16 bits of bytes
//   14-15; tshark shows the low 12 bits only.
// - AuthorizeRequest: tshark shows the reserved byte 2 as a level; only the
//   key is compared.
// - Extended function property state response and extended property value
//   write response: tshark's data holds our "return_code" (and data).
// - FileStreamInfoReport: tshark shows byte 2 (handle and sequence number)
//   and the block as one run of data.

#include "frame/knx/AdcFrames.h"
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
#include "support/ApduFrameTestSuite.h"
#include "support/Tshark.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>

using namespace lumora::frame::knx;
using namespace lumora::test;
using lumora::utility::PropertyCollection;

namespace {

// These addresses are compared with what tshark reads back for each row, besides the row's own
// checks. 0x1101 is the individual address 1.1.1 and 0x1105 is 1.1.5. 0x0A05 is the group address
// 1/2/5, whose parts take five, three and eight bits.
constexpr uint16_t source = 0x1101;
constexpr uint16_t individualDestination = 0x1105;
constexpr uint16_t groupDestination = 0x0A05;

// Chooses how the test loop compares the two texts. With number, tshark's text is turned into
// decimal first, so 0x3d6 and 982 agree; text needs an exact match; prefix cuts tshark's text to
// the length of ours.
enum class Compare
{
    number, ///< tshark's text as a number (decimal or 0x hex)
    text,   ///< tshark's text as it stands (bytes as lower-case hex)
    prefix  ///< tshark's text begins with ours (bytes that we do not describe follow)
};

/// One tshark field and what our description says it must hold.
struct TsharkCheck
{
    // Serves both as the name asked of tshark and as the key by which the test finds the column,
    // so checks with the same name share one column.
    std::string field;
    Compare compare;
    // A function and not a value, because the tables are built before a frame has been described;
    // the test calls it with the row's properties.
    std::function<std::string(const PropertyCollection&)> expected;
    // Counts from 0. The initial value lets num, numFrom and none leave it out.
    int occurrence = 0; ///< which of several occurrences of the field
};

// Ties one APDU to the frame class that describes it. The same bytes go to both decoders: bare to
// our class, wrapped in cEMI and KNXnet/IP to tshark.
struct TsharkRow
{
    ApduFrameMaker make;
    // Picks the destination address and is also passed to makeLDataInd: true goes with
    // groupDestination, false with individualDestination.
    bool group;
    std::vector<uint8_t> apdu;
    std::vector<TsharkCheck> checks;
};

// Converts instead of extracting, because extract needs the exact stored type and the keys hold
// integers of different widths.
uint64_t numberOf(const PropertyCollection& properties, const std::string& key)
{
    return properties.getProperty(key).convert<uint64_t>();
}

// Renders a property as the hex digits of its bytes, high byte first. The stored type decides the
// number of digits, which has to equal the field's width in the frame: a uint16_t 0x1105 gives
// 1105, and a uint8_t 5 gives 05 with its leading zero.
std::string hexOf(const PropertyCollection& properties, const std::string& key)
{
    const Poco::Dynamic::Var value = properties.getProperty(key);
    std::vector<uint8_t> bytes;
    if (value.type() == typeid(std::vector<uint8_t>))
        bytes = value.extract<std::vector<uint8_t>>();
    else if (value.type() == typeid(uint8_t))
        bytes = {value.extract<uint8_t>()};
    else if (value.type() == typeid(uint16_t))
        bytes = {uint8_t(value.extract<uint16_t>() >> 8), uint8_t(value.extract<uint16_t>())};
    else
    {
        // Types not matched above are taken as four bytes, so 0x11223344 gives 11223344 and a
        // smaller number is padded to eight digits. A key stored with another width needs a branch
        // of its own.
        const uint32_t number = value.convert<uint32_t>();
        bytes = {uint8_t(number >> 24), uint8_t(number >> 16), uint8_t(number >> 8), uint8_t(number)};
    }
    std::string text;
    char digits[3];
    for (uint8_t byte : bytes)
    {
        std::snprintf(digits, sizeof(digits), "%02x", byte);
        text += digits;
    }
    return text;
}

/// tshark's number field equals our key.
TsharkCheck num(const char* field, const char* key)
{
    // The lambda keeps the key as a pointer, so callers must pass text that lives as long as the
    // check, as the string literals in the tables do. Our side becomes decimal text here, tshark's
    // in the test loop.
    return {field, Compare::number, [key](const PropertyCollection& p) { return std::to_string(numberOf(p, key)); }};
}

/// tshark's number field equals a value computed from our description.
TsharkCheck numFrom(const char* field, std::function<uint64_t(const PropertyCollection&)> value)
{
    // For fields that tshark cuts differently from our keys: the function recombines described
    // values into the number tshark shows. It is copied into the check, so callers can pass a
    // temporary lambda.
    return {field, Compare::number, [value](const PropertyCollection& p) { return std::to_string(value(p)); }};
}

/// tshark's bytes field equals (or, with compare prefix, begins with) our
/// keys' bytes, one after the other.
TsharkCheck hex(const char* field, std::vector<std::string> keys, int occurrence = 0, Compare compare = Compare::text)
{
    // The keys must be named in the order of their bytes, since their hex texts are simply joined:
    // return_code 00 and data 22 become 0022. The key list is copied into the lambda because the
    // check outlives this call.
    return {field, compare,
        [keys](const PropertyCollection& p) {
            std::string text;
            for (const auto& key : keys)
                text += hexOf(p, key);
            return text;
        },
        occurrence};
}

/// tshark's field is absent (the bytes are not there).
TsharkCheck none(const char* field)
{
    // Relies on occurrence giving empty text for an empty column, so the check passes when tshark
    // reports no such field.
    return {field, Compare::text, [](const PropertyCollection&) { return std::string(); }};
}

// The width depends on the frame class: some describe the 4-bit service, others the 10-bit code.
// Taking the result apart with >> 6 or & 0x3F makes sense for the 10-bit kind.
uint64_t apci(const PropertyCollection& p)
{
    return numberOf(p, "apci");
}

// For classes whose "apci" is the 4-bit service. APDU 00 81 holds the code 0x081, and 0x081 >> 6 =
// 2 is the expected number.
const TsharkCheck ac = num("cemi.ac", "apci");
// For classes whose "apci" is the full 10-bit code: 43 D6 gives 0x3D6 = 982, as the upper six bits
// of the first byte are not part of it.
const TsharkCheck ax = num("cemi.ax", "apci");
// Compares the first run of data bytes with our "data". Rows where tshark's data also covers other
// keys build their own check.
const TsharkCheck data = hex("cemi.data", {"data"});

// The table is returned by value, so the test can append the rows of extendedRows to its own copy.
std::vector<TsharkRow> rows()
{
    // Together with adLow this splits a 10-bit code the way tshark does. For 02 F9 the code is
    // 0x2F9: 0x2F9 >> 6 = 11 is expected in cemi.ac and 0x2F9 & 0x3F = 57 in cemi.ad.
    const TsharkCheck acHigh = numFrom("cemi.ac", [](const PropertyCollection& p) { return apci(p) >> 6; });
    const TsharkCheck adLow = numFrom("cemi.ad", [](const PropertyCollection& p) { return apci(p) & 0x3F; });
    // Rebuilds the 10-bit code from three keys. For 03 A1 they are 14, 1 and 1: 14 << 6 = 0x380,
    // with 0x20 for the response flag and 1 for the type, gives 0x3A1. The parts do not overlap as
    // long as the type stays below 32.
    const TsharkCheck restartService = numFrom("cemi.ax", [](const PropertyCollection& p) {
        return (apci(p) << 6) | (numberOf(p, "response") << 5) | numberOf(p, "restart_type");
    });
    // Some bytes hold two fields: 31 in UserMemoryRead is address extension 3 and number 1, and 05
    // in MemoryRead is number 5 below two APCI bits. In IndividualAddressSerialNumberWrite,
    // tshark's second run of data is the new address followed by four zero bytes, so the check
    // with occurrence 1 and prefix compares 1234 with the start of 123400000000.
    return {
        {makeApduFrame<GroupValueRead>, true, {0x00, 0x00}, {ac, none("cemi.data")}},
        {makeApduFrame<GroupValueWriteShort>, true, {0x00, 0x81}, {ac, num("cemi.ad", "data")}},
        {makeApduFrame<GroupValueWrite>, true, {0x00, 0x80, 0x0C}, {ac, data}},
        {makeApduFrame<GroupValueResponse>, true, {0x00, 0x40, 0x01, 0x02}, {ac, data}},
        {makeApduFrame<GroupValueResponseShort>, true, {0x00, 0x7F}, {ac, num("cemi.ad", "data")}},
        {makeApduFrame<PropertyValueRead>, false, {0x03, 0xD5, 0x00, 0x0B, 0x10, 0x01},
            {ax, num("cemi.ox", "object_index"), num("cemi.pid", "property_id"), num("cemi.n", "nr_of_elem"),
                num("cemi.x", "start_index")}},
        {makeApduFrame<PropertyValueResponse>, false, {0x43, 0xD6, 0x01, 0x0E, 0x10, 0x01, 0x12, 0x34},
            {ax, num("cemi.ox", "object_index"), num("cemi.pid", "property_id"), num("cemi.n", "nr_of_elem"),
                num("cemi.x", "start_index"), data}},
        {makeApduFrame<PropertyValueWrite>, false, {0x03, 0xD7, 0x06, 0x9B, 0x10, 0x01, 0xAA},
            {ax, num("cemi.ox", "object_index"), num("cemi.pid", "property_id"), num("cemi.n", "nr_of_elem"),
                num("cemi.x", "start_index"), data}},
        {makeApduFrame<PropertyDescriptionRead>, false, {0x03, 0xD8, 0x01, 0x02, 0x03},
            {ax, num("cemi.ox", "object_index"), num("cemi.pid", "property_id"), num("cemi.px", "property_index")}},
        {makeApduFrame<PropertyDescriptionResponse>, false, {0x03, 0xD9, 0x00, 0x0B, 0x05, 0x92, 0x00, 0x01, 0x3F},
            {ax, num("cemi.ox", "object_index"), num("cemi.pid", "property_id"), num("cemi.px", "property_index"),
                num("cemi.pw", "write_enabled"), num("cemi.pdt", "type"), num("cemi.me", "max_nr_of_elem"),
                num("cemi.ra", "read_level_access"), num("cemi.wa", "write_level_access")}},
        {makeApduFrame<KeyResponse>, false, {0x03, 0xD4, 0x02}, {ax, num("cemi.level", "level")}},
        {makeApduFrame<KeyWrite>, false, {0x03, 0xD3, 0x01, 0x12, 0x34, 0x56, 0x78},
            {ax, num("cemi.level", "level"), hex("cemi.data", {"key"})}},
        {makeApduFrame<FunctionPropertyCommand>, false, {0x02, 0xC7, 0x06, 0x9B, 0x00, 0x01, 0x00, 0x00, 0x00},
            {ax, num("cemi.ox", "object_index"), num("cemi.pid", "property_id"), data}},
        {makeApduFrame<FunctionPropertyStateRead>, false, {0x02, 0xC8, 0x06, 0x9B, 0x11},
            {ax, num("cemi.ox", "object_index"), num("cemi.pid", "property_id"), data}},
        {makeApduFrame<FunctionPropertyStateResponse>, false, {0x02, 0xC9, 0x06, 0x9B, 0x00, 0x22},
            {ax, num("cemi.ox", "object_index"), num("cemi.pid", "property_id"),
                hex("cemi.data", {"return_code", "data"})}},
        {makeApduFrame<FunctionPropertyStateResponse_Negative>, false, {0x02, 0xC9, 0x06, 0x9B},
            {ax, num("cemi.ox", "object_index"), num("cemi.pid", "property_id"), none("cemi.data")}},
        {makeApduFrame<GroupPropValueInfoReport>, true, {0x03, 0xEB, 0x00, 0x01, 0x00, 0x00, 0x7F},
            {ax, num("cemi.ot", "object_type"), hex("cemi.data", {"property_id", "data"})}},
        {makeApduFrame<GroupPropValueRead>, true, {0x03, 0xE8, 0x01, 0x2C, 0x02, 0x33},
            {ax, num("cemi.ot", "object_type"), hex("cemi.data", {"property_id"})}},
        {makeApduFrame<GroupPropValueResponse>, true, {0x03, 0xE9, 0xFF, 0x00, 0x01, 0x02, 0x55},
            {ax, num("cemi.ot", "object_type"), hex("cemi.data", {"property_id", "data"})}},
        {makeApduFrame<GroupPropValueWrite>, true, {0x03, 0xEA, 0x01, 0x2C, 0x02, 0x33, 0x12, 0x34},
            {ax, num("cemi.ot", "object_type"), hex("cemi.data", {"property_id", "data"})}},
        {makeApduFrame<IndividualAddressRead>, true, {0x01, 0x00}, {acHigh}},
        {makeApduFrame<IndividualAddressResponse>, true, {0x01, 0x40}, {acHigh}},
        {makeApduFrame<IndividualAddressWrite>, true, {0x00, 0xC0, 0x11, 0x05},
            {acHigh, hex("cemi.data", {"new_address"})}},
        {makeApduFrame<IndividualAddressSerialNumberRead>, true, {0x03, 0xDC, 0x00, 0xFA, 0x01, 0x02, 0x03, 0x04},
            {ax, hex("cemi.data", {"serial_number"})}},
        {makeApduFrame<IndividualAddressSerialNumberResponse>, true,
            {0x03, 0xDD, 0x00, 0xFA, 0x01, 0x02, 0x03, 0x04, 0x11, 0x22, 0x33, 0x44},
            {ax, hex("cemi.data", {"serial_number"})}},
        {makeApduFrame<IndividualAddressSerialNumberWrite>, true,
            {0x03, 0xDE, 0x00, 0xFA, 0x01, 0x02, 0x03, 0x04, 0x12, 0x34, 0x00, 0x00, 0x00, 0x00},
            {ax, hex("cemi.data", {"serial_number"}), hex("cemi.data", {"new_address"}, 1, Compare::prefix)}},
        {makeApduFrame<UserMessageManufacturer0>, false, {0x02, 0xF8}, {acHigh, adLow, none("cemi.data")}},
        {makeApduFrame<UserMessageManufacturer1>, false, {0x02, 0xF9, 0xAA}, {acHigh, adLow, data}},
        {makeApduFrame<UserMessageManufacturer2>, false, {0x02, 0xFA, 0x10, 0x20}, {acHigh, adLow, data}},
        {makeApduFrame<UserMessageManufacturer3>, false, {0x02, 0xFB, 0x01, 0x02, 0x03}, {acHigh, adLow, data}},
        {makeApduFrame<UserMessageManufacturer4>, false, {0x02, 0xFC, 0x00}, {acHigh, adLow, data}},
        {makeApduFrame<UserMessageManufacturer5>, false, {0x02, 0xFD, 0xFF}, {acHigh, adLow, data}},
        {makeApduFrame<UserMessageManufacturer6>, false, {0x02, 0xFE, 0x05}, {acHigh, adLow, data}},
        {makeApduFrame<MemoryBitWrite>, false, {0x03, 0xD0, 0x0D, 0x12, 0x34, 0x56}, {ax}},
        {makeApduFrame<MemoryRead>, false, {0x02, 0x05, 0x12, 0x34},
            {ac, num("cemi.ad.ml", "number"), num("cemi.x", "address")}},
        {makeApduFrame<MemoryResponse>, false, {0x02, 0x42, 0x00, 0x10, 0xAA, 0xBB},
            {ac, num("cemi.ad.ml", "number"), num("cemi.x", "address"), data}},
        {makeApduFrame<MemoryWrite>, false, {0x02, 0x81, 0x01, 0x00, 0x77},
            {ac, num("cemi.ad.ml", "number"), num("cemi.x", "address"), data}},
        {makeApduFrame<UserMemoryBitWrite>, false, {0x02, 0xC4, 0xFF, 0x00, 0x01, 0x0F, 0xF0},
            {ax, num("cemi.x", "address"), data}},
        {makeApduFrame<UserMemoryRead>, false, {0x02, 0xC0, 0x31, 0x00, 0x20},
            {ax, num("cemi.xx", "address_extension"), num("cemi.n", "number"), num("cemi.x", "address")}},
        {makeApduFrame<UserMemoryResponse>, false, {0x02, 0xC1, 0x3A, 0x12, 0x34, 0xAA},
            {ax, num("cemi.xx", "address_extension"), num("cemi.n", "number"), num("cemi.x", "address"), data}},
        {makeApduFrame<UserMemoryWrite>, false, {0x02, 0xC2, 0xF1, 0xFF, 0xFF, 0xBB},
            {ax, num("cemi.xx", "address_extension"), num("cemi.n", "number"), num("cemi.x", "address"), data}},
        {makeApduFrame<NetworkParameterRead>, false, {0x03, 0xDA, 0x12, 0x34, 0xBF, 0x01},
            {ax, num("cemi.ot", "object_type"), num("cemi.pid", "pid"), hex("cemi.data", {"test_info"})}},
        {makeApduFrame<NetworkParameterResponse>, false, {0x03, 0xDB, 0x00, 0x0B, 0x33, 0x01, 0x02, 0x03},
            {ax, num("cemi.ot", "object_type"), num("cemi.pid", "pid"), hex("cemi.data", {"test_info_response"})}},
        {makeApduFrame<NetworkParameterWrite>, false, {0x03, 0xE4, 0x00, 0x0B, 0x33, 0x01, 0x02},
            {ax, num("cemi.ot", "object_type"), num("cemi.pid", "pid"), hex("cemi.data", {"test_info"})}},
        {makeApduFrame<RestartType0>, false, {0x03, 0x80}, {restartService, none("cemi.data")}},
        {makeApduFrame<RestartType1>, false, {0x03, 0x81, 0x02, 0x05},
            {restartService, hex("cemi.data", {"erase_code", "channel_number"})}},
        {makeApduFrame<RestartType1Response>, false, {0x03, 0xA1, 0x00, 0x01, 0x2C},
            {restartService, hex("cemi.data", {"error_code", "process_time"})}},
        {makeApduFrame<RouterMemoryRead>, false, {0x03, 0xC8, 0x02, 0x00, 0x10},
            {ax, num("cemi.n", "number"), num("cemi.x", "address")}},
        {makeApduFrame<RouterMemoryResponse>, false, {0x03, 0xC9, 0x02, 0x00, 0x10, 0x01, 0x02},
            {ax, num("cemi.n", "number"), num("cemi.x", "address"), data}},
        {makeApduFrame<RouterMemoryWrite>, false, {0x03, 0xCA, 0x01, 0x12, 0x34, 0x77},
            {ax, num("cemi.n", "number"), num("cemi.x", "address"), data}},
        {makeApduFrame<RouterStatusRead>, false, {0x03, 0xCD, 0x42}, {ax, hex("cemi.data", {"function"})}},
        {makeApduFrame<RouterStatusResponse>, false, {0x03, 0xCE, 0x01}, {ax, hex("cemi.data", {"function"})}},
        {makeApduFrame<RouterStatusWrite>, false, {0x03, 0xCF, 0x80}, {ax, hex("cemi.data", {"function"})}},
        {makeApduFrame<RoutingTableOpen>, false, {0x03, 0xC0}, {ax, none("cemi.data")}},
        {makeApduFrame<RoutingTableRead>, false, {0x03, 0xC1, 0x02, 0x00, 0x01},
            {ax, num("cemi.n", "number"), num("cemi.x", "address")}},
        {makeApduFrame<RoutingTableResponse>, false, {0x03, 0xC2, 0x02, 0x00, 0x01, 0xA1, 0xA2},
            {ax, num("cemi.n", "number"), num("cemi.x", "address"), data}},
        {makeApduFrame<RoutingTableWrite>, false, {0x03, 0xC3, 0x02, 0x00, 0x01, 0xA1, 0xA2},
            {ax, num("cemi.n", "number"), num("cemi.x", "address"), data}},
        {makeApduFrame<SystemNetworkParameterRead>, true, {0x01, 0xC8, 0x00, 0x00, 0x00, 0xB0, 0x01},
            {ax, num("cemi.ot", "object_type"), num("cemi.pid", "pid"), hex("cemi.data", {"test_info"})}},
        {makeApduFrame<SystemNetworkParameterResponse>, true, {0x01, 0xC9, 0x00, 0x0B, 0x00, 0xB0, 0x01, 0x02, 0x03},
            {ax, num("cemi.ot", "object_type"), num("cemi.pid", "pid"), hex("cemi.data", {"test_info_response"})}},
        {makeApduFrame<SystemNetworkParameterWrite>, true, {0x01, 0xCA, 0x00, 0x0B, 0x01, 0x70, 0xEE},
            {ax, num("cemi.ot", "object_type"), num("cemi.pid", "pid"), hex("cemi.data", {"test_info"})}},
    };
}

/// The ADC, authorization, device descriptor, domain address, extended memory,
/// extended property and file stream services.
std::vector<TsharkRow> extendedRows()
{
    // Used in this table by PropertyExtValueInfoReport, together with adcChannel: 0x1D1 >> 6 = 7
    // and 0x1D1 & 0x3F = 17.
    const TsharkCheck acHigh = numFrom("cemi.ac", [](const PropertyCollection& p) { return apci(p) >> 6; });
    const TsharkCheck adcChannel = numFrom("cemi.ad.ch", [](const PropertyCollection& p) { return apci(p) & 0x3F; });
    // In the row that uses this, bytes 14 and 15 are F0 01. We describe 0xF001 = 61441, and
    // masking with 0x0FFF leaves the 1 that tshark shows.
    const TsharkCheck maxElementsLow12 = numFrom(
        "cemi.me", [](const PropertyCollection& p) { return numberOf(p, "max_nr_of_elem") & 0x0FFF; });
    // Joins again what our description splits into two keys. For byte 5A the handle 5 and sequence
    // number 10 give 5 << 4 | 10 = 0x5A, and with the block 01 02 03 the expected text is
    // 5a010203. Both values have to stay below 16 to fit the two digits.
    const TsharkCheck fileBlock{"cemi.data", Compare::text, [](const PropertyCollection& p) {
        char handleAndSequence[3];
        std::snprintf(handleAndSequence, sizeof(handleAndSequence), "%02x",
            unsigned(numberOf(p, "file_handle") << 4 | numberOf(p, "file_block_sequence_number")));
        return handleAndSequence + hexOf(p, "file_block");
    }};
    // The head shared by the extended property services, in bytes 2 to 6: a 16-bit object type,
    // then 12 bits each for instance and property id. 00 0B AB CD EF gives 0x000B, 0xABC and
    // 0xDEF.
    const std::vector<TsharkCheck> extAddress{
        ax, num("cemi.ot", "interface_object_type"), num("cemi.oi", "object_instance"), num("cemi.pid", "property_id")};
    // The head is taken by value, so appending works on a copy and the shared lists below keep
    // their length.
    auto with = [](std::vector<TsharkCheck> head, std::initializer_list<TsharkCheck> tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // Adds bytes 7 to 9, one byte of element count and two of start index: F1 23 45 gives 241 and
    // 0x2345.
    const std::vector<TsharkCheck> extValue =
        with(extAddress, {num("cemi.n", "nr_of_elem"), num("cemi.x", "start_index")});
    // Adds bytes 7 and 8: 5A BC is description type 5 in the high four bits and property index
    // 0xABC in the low twelve.
    const std::vector<TsharkCheck> extDescription =
        with(extAddress, {num("cemi.dt", "description_type"), num("cemi.px", "property_index")});
    const std::vector<uint8_t> serial{0x00, 0xFA, 0x01, 0x02, 0x03, 0x04};
    // Puts the six serial bytes between the APCI and the tail: serialApdu(0xED, {0x12, 0x34})
    // gives 03 ED 00 FA 01 02 03 04 12 34. The lambda refers to the local serial, so it must not
    // leave this function.
    auto serialApdu = [&serial](uint8_t apciLow, std::initializer_list<uint8_t> tail) {
        std::vector<uint8_t> apdu{0x03, apciLow};
        apdu.insert(apdu.end(), serial.begin(), serial.end());
        apdu.insert(apdu.end(), tail);
        return apdu;
    };
    // Takes the first run of cemi.data. What follows the serial number is expected as a second
    // run, which is why the address checks in these rows ask for occurrence 1.
    const TsharkCheck serialNumber = hex("cemi.data", {"serial_number"});
    // The Pl, Rf and Ip classes of a service share its APCI and differ in length, so the row names
    // the class: 03 E0 is followed by 2 bytes in the Pl row and 6 in the Rf row. The Ip response
    // ends in 21 bytes, 4 of multicast address, 1 of version and 16 of key, compared as one joined
    // text. PropertyExtValueWriteUnCon carries nothing after its start index, so its data check
    // compares two empty texts.
    return {
        {makeApduFrame<ADCRead>, false, {0x01, 0x83, 0x02},
            {ac, num("cemi.ad.ch", "channel_nr"), num("cemi.adc.n", "read_count")}},
        {makeApduFrame<ADCResponse>, false, {0x01, 0xC1, 0x10, 0x12, 0x34},
            {ac, num("cemi.ad.ch", "channel_nr"), num("cemi.adc.n", "read_count"), hex("cemi.data", {"sum"})}},
        {makeApduFrame<AuthorizeRequest>, false, {0x03, 0xD1, 0x00, 0x11, 0x22, 0x33, 0x44},
            {ax, hex("cemi.data", {"key"})}},
        {makeApduFrame<AuthorizeResponse>, false, {0x03, 0xD2, 0x0F}, {ax, num("cemi.level", "level")}},
        {makeApduFrame<DeviceDescriptorRead>, false, {0x03, 0x05}, {ac, num("cemi.ad.type", "descriptor_type")}},
        {makeApduFrame<DeviceDescriptorResponse>, false, {0x03, 0x40, 0x07, 0xB0},
            {ac, num("cemi.ad.type", "descriptor_type"), hex("cemi.data", {"device_descriptor"})}},
        {makeApduFrame<DomainAddressWritePl>, true, {0x03, 0xE0, 0x12, 0x34},
            {ax, hex("cemi.data", {"domain_address"})}},
        {makeApduFrame<DomainAddressWriteRf>, true, {0x03, 0xE0, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16},
            {ax, hex("cemi.data", {"domain_address"})}},
        {makeApduFrame<DomainAddressRead>, true, {0x03, 0xE1}, {ax, none("cemi.data")}},
        {makeApduFrame<DomainAddressResponsePl>, true, {0x03, 0xE2, 0xAB, 0xCD},
            {ax, hex("cemi.data", {"domain_address"})}},
        {makeApduFrame<DomainAddressResponseRf>, true, {0x03, 0xE2, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16},
            {ax, hex("cemi.data", {"domain_address"})}},
        {makeApduFrame<DomainAddressSelectiveType0Read>, true, {0x03, 0xE3, 0x00, 0x05, 0x12, 0x34, 0x07},
            {ax, hex("cemi.data",
                     {"type", "domain_address_base", "individual_address_start", "individual_address_range"})}},
        {makeApduFrame<DomainAddressSelectiveType1Read>, true,
            {0x03, 0xE3, 0x01, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x00},
            {ax, hex("cemi.data", {"type", "domain_address_start", "domain_address_end", "reserved"})}},
        {makeApduFrame<DomainAddressSerialNumberRead>, true, serialApdu(0xEC, {}), {ax, serialNumber}},
        {makeApduFrame<DomainAddressSerialNumberResponsePl>, true, serialApdu(0xED, {0x12, 0x34}),
            {ax, serialNumber, hex("cemi.data", {"domain_address"}, 1)}},
        {makeApduFrame<DomainAddressSerialNumberResponseRf>, true,
            serialApdu(0xED, {0x11, 0x12, 0x13, 0x14, 0x15, 0x16}),
            {ax, serialNumber, hex("cemi.data", {"domain_address"}, 1)}},
        {makeApduFrame<DomainAddressSerialNumberResponseIp>, true,
            serialApdu(0xED, {0xE0, 0x00, 0x17, 0x0C, 0x02, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8,
                                 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF}),
            {ax, serialNumber,
                hex("cemi.data", {"multicast_address", "routing_security_version", "backbone_key"}, 1)}},
        {makeApduFrame<DomainAddressSerialNumberWritePl>, true, serialApdu(0xEE, {0x12, 0x34}),
            {ax, serialNumber, hex("cemi.data", {"domain_address"}, 1)}},
        {makeApduFrame<DomainAddressSerialNumberWriteRf>, true,
            serialApdu(0xEE, {0x11, 0x12, 0x13, 0x14, 0x15, 0x16}),
            {ax, serialNumber, hex("cemi.data", {"domain_address"}, 1)}},
        {makeApduFrame<DomainAddressSerialNumberWriteIp>, true, serialApdu(0xEE, {0xE0, 0x00, 0x17, 0x0C}),
            {ax, serialNumber, hex("cemi.data", {"multicast_address"}, 1)}},
        {makeApduFrame<MemoryExtWrite>, false, {0x01, 0xFB, 0x02, 0x00, 0x00, 0x40, 0x12, 0x34},
            {ax, num("cemi.n", "number"), num("cemi.x", "address"), data}},
        {makeApduFrame<MemoryExtWriteResponse>, false, {0x01, 0xFC, 0x00, 0x00, 0x00, 0x40},
            {ax, num("cemi.e", "return_code"), num("cemi.x", "address"), none("cemi.data")}},
        {makeApduFrame<MemoryExtRead>, false, {0x01, 0xFD, 0x10, 0x00, 0x01, 0x23},
            {ax, num("cemi.n", "number"), num("cemi.x", "address")}},
        {makeApduFrame<MemoryExtReadResponse>, false, {0x01, 0xFE, 0x00, 0x00, 0x01, 0x00, 0xAA, 0xBB},
            {ax, num("cemi.e", "return_code"), num("cemi.x", "address"), data}},
        {makeApduFrame<FunctionPropertyExtCommand>, false, {0x01, 0xD4, 0x00, 0x0B, 0xAB, 0xCD, 0xEF, 0x01, 0x02},
            with(extAddress, {data})},
        {makeApduFrame<FunctionPropertyExtStateRead>, false, {0x01, 0xD5, 0x00, 0x0B, 0x00, 0x11, 0x01},
            with(extAddress, {none("cemi.data")})},
        {makeApduFrame<FunctionPropertyExtStateResponse>, false, {0x01, 0xD6, 0x00, 0x0B, 0x00, 0x11, 0x01, 0x05, 0xAA},
            with(extAddress, {hex("cemi.data", {"return_code", "data"})})},
        {makeApduFrame<PropertyExtDescriptionRead>, false, {0x01, 0xD2, 0x00, 0x0B, 0xAB, 0xCD, 0xEF, 0x5A, 0xBC},
            extDescription},
        {makeApduFrame<PropertyExtDescriptionResponse>, false,
            {0x01, 0xD3, 0x00, 0x0B, 0xAB, 0xCD, 0xEF, 0x5A, 0xBC, 0x00, 0x01, 0x00, 0x02, 0xC5, 0xF0, 0x01, 0x3C},
            with(extDescription,
                {num("cemi.pdt.major", "main_dpt"), num("cemi.pdt.minor", "sub_dpt"), num("cemi.pw", "write_enabled"),
                    num("cemi.pdt", "pdt"), maxElementsLow12, num("cemi.ra", "read_level_access"),
                    num("cemi.wa", "write_level_access")})},
        {makeApduFrame<PropertyExtValueRead>, false, {0x01, 0xCC, 0x00, 0x0B, 0x00, 0x11, 0x01, 0xF1, 0x23, 0x45},
            extValue},
        {makeApduFrame<PropertyExtValueResponse>, false,
            {0x01, 0xCD, 0x00, 0x0B, 0x00, 0x11, 0x01, 0x01, 0x00, 0x01, 0xAA, 0xBB}, with(extValue, {data})},
        {makeApduFrame<PropertyExtValueWriteCon>, false,
            {0x01, 0xCE, 0x00, 0x0B, 0x00, 0x11, 0x01, 0xF1, 0x23, 0x45, 0x01}, with(extValue, {data})},
        {makeApduFrame<PropertyExtValueWriteConRes>, false,
            {0x01, 0xCF, 0x00, 0x0B, 0x00, 0x11, 0x01, 0x01, 0x00, 0x01, 0x05},
            with(extValue, {hex("cemi.data", {"return_code"})})},
        {makeApduFrame<PropertyExtValueWriteUnCon>, false,
            {0x01, 0xD0, 0x00, 0x0B, 0x00, 0x11, 0x01, 0xF1, 0x23, 0x45}, with(extValue, {data})},
        {makeApduFrame<PropertyExtValueInfoReport>, false,
            {0x01, 0xD1, 0x00, 0x0B, 0x00, 0x11, 0x01, 0x01, 0x00, 0x01, 0xAA}, {acHigh, adcChannel}},
        {makeApduFrame<FileStreamInfoReport>, false, {0x03, 0xF0, 0x5A, 0x01, 0x02, 0x03}, {ax, fileBlock}},
    };
}

// Splits a column at its commas and returns the part at index: 00fa01020304,1234 with index 1
// gives 1234. This suits values without commas of their own, such as the numbers and hex bytes
// checked here.
std::string occurrence(const std::string& text, int index)
{
    std::istringstream parts(text);
    std::string part;
    for (int i = 0; std::getline(parts, part, ','); ++i)
        if (i == index)
            return part;
    // Reached for empty text too, where the first getline already fails. An absent occurrence and
    // an empty field look the same to the caller.
    return std::string();
}

} // namespace

// Runs both decoders over one table. tshark gets the wrapped rows in a single call; then our class
// describes each row and the result is compared with tshark's columns. Index i links table,
// datagrams and decoded, so the order of rows must not change in between.
TEST(ApplicationFramesTsharkTest, tsharkDecodesTheFieldsAsWeDescribeThem)
{
    if (!tsharkAvailable())
        GTEST_SKIP() << "tshark is not installed";
    std::vector<TsharkRow> table = rows();
    const std::vector<TsharkRow> extended = extendedRows();
    table.insert(table.end(), extended.begin(), extended.end());
    // These three are read for each row besides its own checks, so they need no entry in the
    // tables.
    std::vector<std::string> fields{"cemi.sa", "cemi.da", "_ws.expert"};
    // Collects each field name once. Checks on several occurrences of cemi.data then read the same
    // column and pick their part from it.
    for (const auto& row : table)
        for (const auto& check : row.checks)
            if (std::find(fields.begin(), fields.end(), check.field) == fields.end())
                fields.push_back(check.field);
    Datagrams datagrams;
    for (const auto& row : table)
        datagrams.push_back(wrapCemiInTunnellingRequest(
            makeLDataInd(source, row.group ? groupDestination : individualDestination, row.group, row.apdu)));

    const FieldRows decoded = tsharkFields(datagrams, fields);

    // Asserted because the loop indexes decoded with the row number; with a line missing, rows
    // would be compared with the wrong frame or read past the end.
    ASSERT_EQ(table.size(), decoded.size());
    for (size_t i = 0; i < table.size(); ++i)
    {
        const TsharkRow& row = table[i];
        // The maker comes from the row, so this tests how the class describes the bytes, not how a
        // class is selected for them.
        auto frame = row.make(row.apdu.data(), row.apdu.size(), true);
        PropertyCollection properties;
        frame->toProperties(properties);
        const std::string name = properties.getPropertyString("frame.name");
        // A field's position in fields is also its column in the decoded row. The name must be in
        // fields, or find returns the end and the index lies past the last column; the loop above
        // has put in the names that the checks use.
        auto column = [&](const std::string& field) {
            return decoded[i][std::find(fields.begin(), fields.end(), field) - fields.begin()];
        };
        // Base 0 takes the base from the text, so 0x1101 and 4353 both match. stoul throws on
        // empty text, so a frame without a decoded address ends the test here.
        EXPECT_EQ(source, std::stoul(column("cemi.sa"), nullptr, 0)) << name;
        EXPECT_EQ(row.group ? groupDestination : individualDestination, std::stoul(column("cemi.da"), nullptr, 0))
            << name;
        EXPECT_EQ("", column("_ws.expert")) << name << ": tshark reports the frame as malformed";
        for (const TsharkCheck& check : row.checks)
        {
            const std::string actual = occurrence(column(check.field), check.occurrence);
            const std::string expected = check.expected(properties);
            // stoull throws on empty text, so a missing number goes to the exact comparison
            // instead and is reported with its field name. Otherwise 0x03d6 becomes 982 and is
            // compared with our decimal text.
            if (check.compare == Compare::number && !actual.empty())
                EXPECT_EQ(expected, std::to_string(std::stoull(actual, nullptr, 0))) << name << " " << check.field;
            else if (check.compare == Compare::prefix)
                EXPECT_EQ(expected, actual.substr(0, expected.size())) << name << " " << check.field;
            else
                EXPECT_EQ(expected, actual) << name << " " << check.field;
        }
    }
}
