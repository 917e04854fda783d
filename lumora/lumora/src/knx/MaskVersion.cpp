/*
 * Answers questions about a KNX mask version from one constant table with a row per known code.
 * Each query goes through findRow, which substitutes a fixed unknown row when the code has none,
 * so names and classes need no error path. Only the two address queries can fail: they pass their
 * column through requireAddress, which throws on the marker for a missing address. A separate list
 * decides which codes are offered as enumeration texts, and in which order.
 */
#include "knx/MaskVersion.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <iterator>

namespace lumora {
namespace knx {

namespace {

/// Marks an address column without an entry.
const int NO_ADDRESS = -1;

// One known mask version. The address columns are int rather than uint16_t so that NO_ADDRESS, -1,
// cannot collide with a real 16-bit address.
struct MaskVersionRow
{
    uint16_t code;
    const char* longText;
    const char* shortText;
    // Set per row and not derivable from the other columns: 0x1011 has an individual address and a
    // memory byte for the programming mode, yet is false here.
    bool bcu;
    int progModeRealisation;   // 0 unknown, 1 device-object property, 2 memory byte
    int addressTableLengthAt;  // NO_ADDRESS when the device has no such byte
    int individualAddressAt;   // NO_ADDRESS when unknown
};

// Where a row has both addresses, the individual address directly follows the length byte, as in
// 0x0116 and 0x0117. A row may also have only the second: 0x0700 answers 0x4001 for the individual
// address but throws for the table length.
const MaskVersionRow MASK_VERSIONS[] = {
    {0x0010, "Twisted Pair BCU 1.0", "TP BCU 1.0", true, 2, 0x0116, 0x0117},
    {0x0011, "Twisted Pair BCU 1.1", "TP BCU 1.1", true, 2, 0x0116, 0x0117},
    {0x0012, "Twisted Pair BCU 1.2", "TP BCU 1.2", true, 2, 0x0116, 0x0117},
    {0x0013, "Twisted Pair BCU 1.3", "TP BCU 1.3", true, 2, 0x0116, 0x0117},
    {0x0020, "Twisted Pair BCU 2.0", "TP BCU 2.0", true, 2, 0x0116, 0x0117},
    {0x0021, "Twisted Pair BCU 2.1", "TP BCU 2.1", true, 2, 0x0116, 0x0117},
    {0x0025, "Twisted Pair BCU 2.5", "TP BCU 2.5", true, 2, 0x0116, 0x0117},
    {0x0310, "Twisted Pair USB Interface v1", "TP USB v1", true, 0, 0x0116, 0x0117},
    {0x0311, "Twisted Pair USB Interface v2", "TP USB v2", false, 0, NO_ADDRESS, NO_ADDRESS},
    {0x0700, "Twisted Pair System 7", "TP System 7", false, 2, NO_ADDRESS, 0x4001},
    {0x0701, "Twisted Pair System 7", "TP System 7", false, 2, 0x4000, 0x4001},
    {0x0705, "Twisted Pair System 7", "TP System 7", false, 2, NO_ADDRESS, 0x4001},
    {0x07B0, "Twisted Pair System B", "TP System B", false, 1, NO_ADDRESS, NO_ADDRESS},
    {0x0900, "Twisted Pair Coupler", "TP Cpl.", false, 2, NO_ADDRESS, NO_ADDRESS},
    {0x0910, "Twisted Pair Coupler 1.0", "TP Cpl. 1.0", false, 2, NO_ADDRESS, NO_ADDRESS},
    {0x0911, "Twisted Pair Coupler 1.1", "TP Cpl. 1.1", false, 2, NO_ADDRESS, NO_ADDRESS},
    {0x0912, "Twisted Pair Coupler 1.2", "TP Cpl. 1.2", false, 0, NO_ADDRESS, NO_ADDRESS},
    {0x091A, "Twisted Pair IP Router", "IP Router", false, 0, NO_ADDRESS, NO_ADDRESS},
    {0x1011, "Powerline BCU 1.1", "PL BCU 1.1", false, 2, NO_ADDRESS, 0x0117},
    {0x1012, "Powerline BCU 1.2", "PL BCU 1.2", true, 2, 0x0116, 0x0117},
    {0x1013, "Powerline BCU 1.3", "PL BCU 1.3", true, 2, 0x0116, 0x0117},
    {0x1310, "Powerline USB Interface v1", "PL USB v1", true, 0, 0x0116, 0x0117},
    {0x1311, "Powerline USB Interface v2", "PL USB v2", false, 0, NO_ADDRESS, NO_ADDRESS},
    {0x17B0, "Powerline System B", "PL System B", false, 1, NO_ADDRESS, NO_ADDRESS},
    {0x1900, "Powerline <-> Twisted Pair Media Coupler", "PL <-> TP Cpl.", false, 2, NO_ADDRESS, NO_ADDRESS},
    {0x2010, "RF Bi directional", "RF Bi", false, 2, NO_ADDRESS, 0x0117},
    {0x2300, "RF", "RF", false, 2, NO_ADDRESS, 0x0117},
    {0x2310, "RF USB Interface v1", "RF USB v1", true, 0, 0x0116, 0x0117},
    {0x2311, "RF USB Interface v2", "RF USB v2", false, 0, NO_ADDRESS, NO_ADDRESS},
    {0x2705, "RF System 7", "RF System 7", false, 2, NO_ADDRESS, 0x4001},
    {0x27B0, "RF System B", "RF System B", false, 1, NO_ADDRESS, NO_ADDRESS},
    {0x2910, "RF Coupler 1.0", "RF Cpl. 1.0", false, 2, NO_ADDRESS, NO_ADDRESS},
    {0x2920, "RF Coupler 2.0", "RF Cpl. 2.0", false, 1, NO_ADDRESS, NO_ADDRESS},
    {0x5705, "IP System 7", "IP System 7", false, 2, NO_ADDRESS, 0x4001},
    {0x57B0, "IP System B", "IP System B", false, 1, NO_ADDRESS, NO_ADDRESS},
};

/// The answer for every code without a row.
const MaskVersionRow UNKNOWN_MASK_VERSION = {0, "Unknown", "Unknown", false, 0, NO_ADDRESS, NO_ADDRESS};

/// The codes that the KNX port offers, in the order it offers them. 0x20F0 has
/// no row and is offered as "Unknown".
const uint16_t OFFERED_MASK_VERSIONS[] = {
    0x0010, 0x0011, 0x0012, 0x0013, 0x0020, 0x0021, 0x0025, 0x0310, 0x0311,
    0x0700, 0x0701, 0x0705, 0x07B0, 0x0900, 0x0910, 0x0911, 0x0912, 0x091A,
    0x1011, 0x1012, 0x1013, 0x1310, 0x1311, 0x17B0, 0x1900, 0x2010, 0x20F0,
    0x2300, 0x2310, 0x2311, 0x2705, 0x27B0, 0x2910, 0x2920, 0x5705, 0x57B0,
};

// Compares the full 16-bit code, with no fallback to a related version: 0x0014 gets the unknown
// row although 0x0013 is listed. The reference points to constant data of static lifetime, so
// callers may keep it.
const MaskVersionRow& findRow(uint16_t maskVersion)
{
    const auto end = std::end(MASK_VERSIONS);
    const auto it = std::find_if(std::begin(MASK_VERSIONS), end,
        [maskVersion](const MaskVersionRow& row) { return row.code == maskVersion; });
    return it == end ? UNKNOWN_MASK_VERSION : *it;
}

// Turns an address column into a result, or throws if the column is empty. An unknown mask version
// ends here too, because its substitute row has NO_ADDRESS in both columns.
uint16_t requireAddress(int address)
{
    if (address == NO_ADDRESS)
        throw Poco::Exception("Memory address of address table length: Unsupported mask version", 0);
    // Lossless, since the values left after the test are table addresses that fit 16 bits.
    return static_cast<uint16_t>(address);
}

} // namespace

std::string maskVersionToString(uint16_t maskVersion)
{
    return findRow(maskVersion).longText;
}

std::string maskVersionToShortString(uint16_t maskVersion)
{
    return findRow(maskVersion).shortText;
}

void maskVersionShortNames(std::map<uint32_t, std::string>& names)
{
    // Goes through the offered list, not the table, so 0x20F0 is entered too, with the text of the
    // unknown row. Adding a table row alone does not offer its code here.
    for (uint16_t code : OFFERED_MASK_VERSIONS)
        names[code] = maskVersionToShortString(code);
}

bool isBcuMaskVersion(uint16_t maskVersion)
{
    return findRow(maskVersion).bcu;
}

int getProgModeRealisationType(uint16_t maskVersion)
{
    // The result 0 covers two cases: a code without a row, and a listed one such as 0x0912 whose
    // row says unknown.
    return findRow(maskVersion).progModeRealisation;
}

uint16_t getAddressTableLengthAddress(uint16_t maskVersion)
{
    return requireAddress(findRow(maskVersion).addressTableLengthAt);
}

uint16_t getIndividualAddressAddress(uint16_t maskVersion)
{
    // The same text as for the table length on purpose: both come from the
    // one unsupported-mask-version condition of the EMI2 device management.
    return requireAddress(findRow(maskVersion).individualAddressAt);
}

} // namespace knx
} // namespace lumora
