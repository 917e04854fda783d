/*
 * Turns raw KNX values into display texts, tests and sets single bits, and decodes the 2-octet
 * float. The texts come from constant tables searched in one of three ways: by exact code, by
 * position, or by testing one bit mask after another. Each text function supplies its own
 * fallback, so a value outside its table still gives a string. No function changes shared state.
 */
#include "knx/KnxTexts.h"

#include "utility/CodeTextTable.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>

namespace lumora {
namespace knx {

namespace {

using utility::CodeText;
using utility::findCodeText;
using utility::indexedText;

const uint8_t PROG_MODE_BIT = 0x01;

// Pairs one media bit with its display name; getMediumText tests the masks one by one, so several
// can match the same value.
struct MediumBit
{
    uint16_t mask;
    const char* name;
};

const uint16_t MEDIUM_TP = 0x0002; // bit 1 TP1
const uint16_t MEDIUM_PL = 0x0004; // bit 2 PL110
const uint16_t MEDIUM_RF = 0x0010; // bit 4 RF
const uint16_t MEDIUM_IP = 0x0020; // bit 5 KNX IP

// Row order is the order of the names in the text of getMediumText.
const MediumBit MEDIA[] = {
    {MEDIUM_TP, "TP"}, {MEDIUM_PL, "PL"}, {MEDIUM_RF, "RF"}, {MEDIUM_IP, "IP"},
};

// Holds both texts of a code in one row, so the long and the short lookup recognise the same
// codes.
struct ReturnCodeRow
{
    uint8_t code;
    const char* text;
    const char* shortText;
};

const ReturnCodeRow RETURN_CODES[] = {
    {0x00, "Success", "Success"},
    {0x20, "Update success", "Success"},
    {0xA0, "Invalid update command", "InvalidCommand"},
    {0xF1, "Memory error", "Memory"},
    {0xF2, "Command invalid", "CmdInvalid"},
    {0xF3, "Command impossible", "CmdImpossible"},
    {0xF4, "Device capabilities", "Capabilities"},
    {0xF5, "Data overflow", "Overflow"},
    {0xF6, "Out of MinRange", "OutMin"},
    {0xF7, "Out of MaxRange", "OutMax"},
    {0xF8, "Void data", "VoidData"},
    {0xF9, "Temporarily not available", "TempNotAvailable"},
    {0xFA, "Write only", "WriteOnly"},
    {0xFB, "Read only", "ReadOnly"},
    {0xFC, "Access denied", "AccessDenied"},
    {0xFD, "Void address", "VoidAddr"},
    {0xFE, "Type conflict", "TypeConflict"},
    {0xFF, "Error", "Error"},
};

const CodeText KNXNETIP_SERVICES[] = {
    {0x0201, "Search.req"}, {0x0202, "Search.res"}, {0x0203, "Description.req"},
    {0x0204, "Description.res"}, {0x0205, "Connect.req"}, {0x0206, "Connect.res"},
    {0x0207, "ConnState.req"}, {0x0208, "ConnState.res"}, {0x0209, "Disconnect.req"},
    {0x020A, "Disconnect.res"}, {0x020B, "ExtSearch.req"}, {0x020C, "ExtSearch.res"},
    {0x0310, "DevConfig.req"}, {0x0311, "DevConfig.ack"}, {0x0420, "Tunneling.req"},
    {0x0421, "Tunneling.ack"}, {0x0422, "TunnFeature.get"}, {0x0423, "TunnFeature.res"},
    {0x0424, "TunnFeature.set"}, {0x0425, "TunnFeature.info"}, {0x0530, "Routing.ind"},
    {0x0531, "RoutingLost"}, {0x0533, "RoutingSysBroadcast"}, {0x0950, "SecureWrapper"},
    {0x0951, "Session.req"}, {0x0952, "Session.res"}, {0x0953, "SessionAuth"},
    {0x0954, "SessionStatus"}, {0x0955, "TimerNotify"},
};

// The position is the error code, so inserting or reordering entries changes the meaning of later
// codes: index 5 is "Read only".
const char* const PROPERTY_ERRORS[] = {
    "Unspecified error", "Out of range", "Out of max. range", "Out of min. range", "Memory error",
    "Read only", "Command not valid or not supported", "Property not exist", "Type conflict",
    "Property index range error", "Value temporarily not writable",
};

// Must stay parallel to PROPERTY_ERRORS, entry by entry, since both are indexed with the same
// error code.
const char* const PROPERTY_ERRORS_SHORT[] = {
    "Unspecified", "OutRange", "OutMax", "OutMin", "Memory", "ReadOnly", "CmdInvalid", "PropNotExist",
    "TypeConflict", "PropIdxRange", "ValueTempNotWriteable",
};

const CodeText EMI_TYPES[] = {{1, "EMI 1"}, {2, "EMI 2"}, {4, "cEMI"}, {16, "None"}};

// The values look like bits but are looked up as whole numbers: 3 is "Unknown", not a mix of 1 and
// 2.
const CodeText LAYERS[] = {
    {1, "Link Layer"}, {2, "Busmon"}, {4, "Raw"}, {8, "Transport Layer"}, {16, "Application Layer"},
    {32, "Transport Layer Local"}, {0x8000, "None"}, {0x01000000, "Dravenhol ZEBO"},
};

// Returns a pointer into the constant table, which stays valid for the whole program, or nullptr
// for a code without a row. Callers have to test it before use.
const ReturnCodeRow* findReturnCode(uint8_t returnCode)
{
    for (const ReturnCodeRow& row : RETURN_CODES)
        if (row.code == returnCode)
            return &row;
    return nullptr;
}

} // namespace

uint8_t setProgMode(uint8_t value, bool on)
{
    // Clears bit 0 first, so switching off works as well as switching on: 0x82 with on gives 0x83,
    // and 0x83 with off gives 0x82. The cast is needed because the operators work on int.
    return static_cast<uint8_t>((value & ~PROG_MODE_BIT) | (on ? PROG_MODE_BIT : 0));
}

bool isProgMode(uint8_t value)
{
    return (value & PROG_MODE_BIT) != 0;
}

bool isMediumTp(uint8_t mediaTypes)
{
    return (mediaTypes & MEDIUM_TP) != 0;
}

bool isMediumPl(uint8_t mediaTypes)
{
    return (mediaTypes & MEDIUM_PL) != 0;
}

bool isMediumRf(uint8_t mediaTypes)
{
    return (mediaTypes & MEDIUM_RF) != 0;
}

bool isMediumIp(uint8_t mediaTypes)
{
    return (mediaTypes & MEDIUM_IP) != 0;
}

std::string getMediumText(uint16_t mediaTypes)
{
    std::string text;
    for (const MediumBit& medium : MEDIA)
    {
        if (!(mediaTypes & medium.mask))
            continue;
        // The separator goes in only once a name is present, so none leads the text: 0x0012 has
        // bits 1 and 4 and gives "TP, RF".
        if (!text.empty())
            text += ", ";
        text += medium.name;
    }
    return text.empty() ? "none" : text;
}

float decodeKnxFloat(uint8_t highByte, uint8_t lowByte)
{
    // This pattern has to be caught before decoding, because the arithmetic below would turn it
    // into an ordinary number, about 670760.96.
    if (highByte == 0x7F && lowByte == 0xFF)
        throw Poco::Exception("Invalid KNX float value", 0);
    // Example: 0x0C 0x1A gives mantissa 0x41A = 1050 and exponent 1, so 1050 * 2 / 100 = 21.0.
    int32_t mantissa = ((highByte << 8) | lowByte) & 0x07FF; // 11 bits mantissa
    // Example: 0x8A 0x24 gives 548 - 2048 = -1500 with exponent 1, so the value is -30.0. The
    // scaling below multiplies instead of shifting the mantissa, which may be negative.
    if (highByte & 0x80)                                      // sign: two's complement over 12 bits
        mantissa -= 2048;
    // The mask drops the sign bit, which the shift leaves just above the four exponent bits.
    const int exponent = (highByte >> 3) & 0x0F;              // 4 bits exponent
    // Exact in 32 bits (at most 2048 * 32768); one rounding, from double to float.
    const int32_t scaled = mantissa * (int32_t(1) << exponent);
    return static_cast<float>(static_cast<double>(scaled) / 100.0);
}

std::string getReturnCodeText(uint8_t returnCode)
{
    const ReturnCodeRow* row = findReturnCode(returnCode);
    return row ? row->text : "Unknown";
}

std::string getReturnCodeShortText(uint8_t returnCode)
{
    const ReturnCodeRow* row = findReturnCode(returnCode);
    return row ? row->shortText : "Unknown";
}

std::string getKnxNetIpServiceName(uint16_t serviceType)
{
    return findCodeText(KNXNETIP_SERVICES, serviceType, "Unknown");
}

std::string getPropertyErrorText(uint8_t errorCode)
{
    // The nullptr fallback marks a code past the table, so that the unknown text can include the
    // number: 11 gives "Unknown error (11)".
    const char* text = indexedText(PROPERTY_ERRORS, errorCode, nullptr);
    return text ? text : Poco::format("Unknown error (%u)", static_cast<unsigned int>(errorCode));
}

std::string getPropertyErrorShortText(uint8_t errorCode)
{
    const char* text = indexedText(PROPERTY_ERRORS_SHORT, errorCode, nullptr);
    return text ? text : Poco::format("Unknown (%u)", static_cast<unsigned int>(errorCode));
}

std::string getEmiTypeName(uint32_t emiType)
{
    return findCodeText(EMI_TYPES, emiType, "Unknown");
}

std::string getLayerName(uint32_t layer)
{
    return findCodeText(LAYERS, layer, "Unknown");
}

} // namespace knx
} // namespace lumora
