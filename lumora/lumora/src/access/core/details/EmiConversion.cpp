/*
 * Converts whole messages between EMI1 or EMI2 and cEMI. Each of the four entry functions takes
 * the first byte as the message code, checks it against the source protocol, maps it to the target
 * code and passes the message on to towardsCemi or towardsEmi. Those two pick the treatment of the
 * body by the cEMI code, whichever direction is converted. The only shared data are constant
 * tables, so calls do not affect each other.
 */
#include "access/core/details/EmiConversion.h"

#include "frame/knx/MessageCode.h"
#include "knx/MessageCodes.h"
#include "knx/cemi/Frame.h"
#include "knx/emi1/Frame.h"
#include "knx/emi2/GenericTControlFrame.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <stdexcept>

namespace lumora {
namespace access {

namespace {

using frame::knx::mc::L_BUSMON_IND;
using frame::knx::mc::L_DATA_CON;
using frame::knx::mc::L_DATA_IND;
using frame::knx::mc::L_DATA_REQ;

// One table row, used in both directions: findCemi searches by emi, findEmi by cemi.
struct CodePair
{
    uint8_t emi;
    uint8_t cemi;
};

// EMI1 to cEMI, independent of the layer.
const CodePair EMI1_TO_CEMI[] = {
    {0x11, 0x11}, {0x15, 0x17}, {0x21, 0x41}, {0x22, 0x32}, {0x23, 0x43}, {0x24, 0x44}, {0x2A, 0x4A}, {0x2B, 0x4C},
    {0x31, 0x82}, {0x35, 0x74}, {0x36, 0x71}, {0x37, 0x7C}, {0x42, 0x94}, {0x43, 0x85}, {0x44, 0x87}, {0x45, 0xE4},
    {0x46, 0xA6}, {0x47, 0xEC}, {0x48, 0x8D}, {0x4A, 0x7A}, {0x4B, 0xAB}, {0x4C, 0xAC}, {0x4F, 0x9C}, {0xA0, 0xF0},
};

// EMI1 codes whose cEMI code depends on the layer (0: no conversion).
struct LayerRow
{
    uint8_t emi;
    uint8_t linkLayer;
    uint8_t busMonitor;
    uint8_t transportLayer;
    uint8_t applicationLayer;
};

// None of these codes may also appear in EMI1_TO_CEMI, which is searched first and would hide the
// row here.
const LayerRow EMI1_BY_LAYER[] = {
    {0x49, 0x29, 0x2B, 0x89, 0xD2},
    {0x4D, 0x28, 0x00, 0x00, 0xE7},
    {0x4E, 0x2E, 0x00, 0x7E, 0x00},
};

// cEMI to EMI1; several cEMI codes share one EMI1 code.
const CodePair CEMI_TO_EMI1[] = {
    {0x11, 0x11}, {0x49, 0x29}, {0x49, 0x2B}, {0x49, 0x89}, {0x49, 0xD2}, {0x4E, 0x2E}, {0x4E, 0x7E}, {0x22, 0x32},
    {0x21, 0x41}, {0x23, 0x43}, {0x24, 0x44}, {0x2A, 0x4A}, {0x2B, 0x4C}, {0x36, 0x71}, {0x35, 0x74}, {0x4A, 0x7A},
    {0x37, 0x7C}, {0x31, 0x82}, {0x43, 0x85}, {0x44, 0x87}, {0x48, 0x8D}, {0x42, 0x94}, {0x4F, 0x9C}, {0x46, 0xA6},
    {0x4B, 0xAB}, {0x4C, 0xAC}, {0x45, 0xE4}, {0x4D, 0xE7}, {0x47, 0xEC}, {0xA0, 0xF0},
};

// EMI2 and cEMI share these codes unchanged; the reset indication differs.
const uint8_t EMI2_SAME_CODES[] = {0x10, 0x11, 0x17, 0x26, 0x28, 0x29, 0x2B, 0x2E, 0x41, 0x43, 0x44, 0x86, 0x88, 0x89,
    0x8E, 0xA6, 0xA7, 0xA8, 0xA9, 0xAB, 0xAC};
const CodePair EMI2_RESET = {0xA0, 0xF0};

// Leaves cemi untouched when no row matches; convertEmi1ToEmiC relies on its initial 0 surviving.
bool findCemi(const CodePair* begin, const CodePair* end, uint8_t emi, uint8_t& cemi)
{
    const CodePair* found = std::find_if(begin, end, [emi](const CodePair& row) { return row.emi == emi; });
    if (found == end)
        return false;
    cemi = found->cemi;
    return true;
}

// Each cEMI code has a single row in CEMI_TO_EMI1, so the first match is the only one, even though
// 0x29, 0x2B, 0x89 and 0xD2 all lead to 0x49.
bool findEmi(const CodePair* begin, const CodePair* end, uint8_t cemi, uint8_t& emi)
{
    const CodePair* found = std::find_if(begin, end, [cemi](const CodePair& row) { return row.cemi == cemi; });
    if (found == end)
        return false;
    emi = found->emi;
    return true;
}

bool isEmi2SameCode(uint8_t code)
{
    return std::find(std::begin(EMI2_SAME_CODES), std::end(EMI2_SAME_CODES), code) != std::end(EMI2_SAME_CODES);
}

// The layer is compared as a whole value, not as a bit mask. For 0x49, layer 0x01 gives 0x29 and
// layer 0x10 gives 0xD2, while a combination such as 0x03 gives 0, meaning no conversion.
uint8_t emi1ByLayer(uint8_t emi, uint32_t layer)
{
    // Tested before the table, so an unknown layer is reported even for a code that has no row.
    // Codes found in EMI1_TO_CEMI do not get here and convert without a known layer.
    if (layer == 0)
        throw Poco::InvalidArgumentException("The layer is unknown.");
    for (const LayerRow& row : EMI1_BY_LAYER)
    {
        if (row.emi != emi)
            continue;
        switch (layer)
        {
        case 0x01:
            return row.linkLayer;
        case 0x02:
            return row.busMonitor;
        case 0x08:
            return row.transportLayer;
        case 0x10:
            return row.applicationLayer;
        default:
            return 0;
        }
    }
    return 0;
}

// Rejects an empty message, so the entry functions and towardsEmi can rely on a first byte being
// present.
uint8_t firstByte(const EmiBytes& in)
{
    if (in.empty())
        throw Poco::InvalidArgumentException("Empty EMI message");
    return in[0];
}

// Decides by the target code because the source code can be ambiguous: EMI1 0x49 is L_Data when it
// became 0x29, but a plain copy with a new code when it became 0x89.
void towardsCemi(const EmiBytes& in, EmiBytes& out, uint8_t cemiCode)
{
    if (cemiCode == L_DATA_REQ || cemiCode == L_DATA_IND || cemiCode == L_DATA_CON)
        convertLDataEmi1Emi2ToEmiC(in, out, cemiCode);
    else if (cemiCode == L_BUSMON_IND)
        convertBusmonEmiToEmiC(in, out, cemiCode);
    else
        replaceMessageCode(in, out, cemiCode);
}

void towardsEmi(const EmiBytes& in, EmiBytes& out, uint8_t emiCode)
{
    // The source code decides here, since several cEMI codes merge into one EMI1 code. Reading it
    // needs no size test: both callers have been through firstByte.
    const uint8_t cemiCode = in[0];
    if (cemiCode == L_DATA_REQ || cemiCode == L_DATA_IND || cemiCode == L_DATA_CON)
        convertLDataEmiCToEmi1Emi2(in, out, emiCode);
    else
        replaceMessageCode(in, out, emiCode);
}

// The transport and application fields, moved through the accessors.
void copyTpdu(const knx::AbstractFrame& from, knx::AbstractFrame& to)
{
    to.setLength(from.getLength());
    to.setTpci(from.getTpci());
    // Control telegrams have no APCI and no data, so the copy ends after the TPCI.
    if (!from.isDataTelegram())
        return;
    to.setApci(from.getApci());
    // A short telegram holds its small value in the same octet as the low APCI bits, so it is
    // moved separately.
    if (from.isShortDataTelegram())
        to.setApciData(from.getApciData());
    to.setData(from.getData());
}

} // namespace

void convertEmi1ToEmiC(const EmiBytes& in, EmiBytes& out, uint32_t layer)
{
    const uint8_t code = firstByte(in);
    knx::emi1::checkMessageCode(code);
    uint8_t cemi = 0;
    if (!findCemi(std::begin(EMI1_TO_CEMI), std::end(EMI1_TO_CEMI), code, cemi))
        cemi = emi1ByLayer(code, layer);
    // No table row has 0 as its cEMI code for a valid conversion, so 0 can stand for failure of
    // both lookups.
    if (cemi == 0)
        throw Poco::InvalidArgumentException("EMI1 code could not convert to cEMI code");
    towardsCemi(in, out, cemi);
}

void convertEmi2ToEmiC(const EmiBytes& in, EmiBytes& out)
{
    const uint8_t code = firstByte(in);
    knx::emi2::checkMessageCode(code);
    uint8_t cemi = code;
    // Tested first because the reset code is not in EMI2_SAME_CODES and would otherwise be
    // rejected.
    if (code == EMI2_RESET.emi)
        cemi = EMI2_RESET.cemi;
    else if (!isEmi2SameCode(code))
        throw Poco::InvalidArgumentException("EMI2 code could not convert to cEMI code");
    towardsCemi(in, out, cemi);
}

// Needs no layer, unlike the opposite direction: 0x29 and 0x89 both simply become 0x49.
void convertEmiCToEmi1(const EmiBytes& in, EmiBytes& out)
{
    const uint8_t code = firstByte(in);
    knx::checkMessageCode(code);
    uint8_t emi = 0;
    if (!findEmi(std::begin(CEMI_TO_EMI1), std::end(CEMI_TO_EMI1), code, emi))
        throw Poco::InvalidArgumentException("cEMI code could not convert to EMI1 code");
    towardsEmi(in, out, emi);
}

void convertEmiCToEmi2(const EmiBytes& in, EmiBytes& out)
{
    const uint8_t code = firstByte(in);
    knx::checkMessageCode(code);
    uint8_t emi = code;
    // The reverse of the reset mapping: 0xF0 becomes 0xA0, while a shared code such as 0x29 stays
    // as it is.
    if (code == EMI2_RESET.cemi)
        emi = EMI2_RESET.emi;
    else if (!isEmi2SameCode(code))
        throw Poco::InvalidArgumentException("cEMI code could not convert to EMI2 code");
    towardsEmi(in, out, emi);
}

void convertLDataEmi1Emi2ToEmiC(const EmiBytes& in, EmiBytes& out, uint8_t messageCode)
{
    // The emi1 class reads EMI2 messages too, so the exception text says EMI1 for both.
    knx::emi1::L_Data emi;
    emi.read(in);
    if (!emi.isValid())
        throw Poco::Exception("convertLDataEmi1Emi2ToEmiC(.) EMI1 telegram not valid");
    knx::cemi::L_Data cemi;
    cemi.setMessageCode(messageCode);
    cemi.setAdditionalInfoLength(0);
    // Together with the extended format 0 below, this marks a standard frame; the broadcast flag 1
    // marks an ordinary broadcast, not a system broadcast.
    cemi.setFrameType(1);
    // A request gets 1 whatever the EMI message says; indications and confirmations keep the
    // received flag.
    cemi.setRepeatFlag(messageCode == L_DATA_REQ ? 1 : emi.getRepeatFlag());
    cemi.setBroadcastFlag(1);
    cemi.setPriority(emi.getPriority());
    cemi.setAckRequest(emi.getAckRequest());
    cemi.setConfirm(emi.getConfirm());
    cemi.setAddressType(emi.getAddressType());
    cemi.setHopCount(emi.getHopCount());
    cemi.setExtendedFrameFormat(0);
    cemi.setSource(emi.getSource());
    cemi.setDestination(emi.getDestination());
    copyTpdu(emi, cemi);
    // Sized after all fields are set, because the payload helps decide the frame's length.
    out.resize(cemi.size());
    cemi.write(out);
}

// Additional information, frame type, broadcast flag and extended frame format are not carried
// over, so converting back yields the fixed values set in convertLDataEmi1Emi2ToEmiC.
void convertLDataEmiCToEmi1Emi2(const EmiBytes& in, EmiBytes& out, uint8_t messageCode)
{
    knx::cemi::L_Data cemi;
    cemi.read(in);
    if (!cemi.isValid())
        throw Poco::Exception("convertLDataEmiCToEmi1Emi2(.) cEMI telegram not valid");
    knx::emi1::L_Data emi;
    emi.setMessageCode(messageCode);
    // Requests get 0 here, the opposite of the value set towards cEMI; other messages keep their
    // flag.
    emi.setRepeatFlag(cemi.getMessageCode() == L_DATA_REQ ? 0 : cemi.getRepeatFlag());
    emi.setPriority(cemi.getPriority());
    emi.setAckRequest(cemi.getAckRequest());
    emi.setConfirm(cemi.getConfirm());
    emi.setSource(cemi.getSource());
    emi.setDestination(cemi.getDestination());
    emi.setAddressType(cemi.getAddressType());
    emi.setHopCount(cemi.getHopCount());
    copyTpdu(cemi, emi);
    out.resize(emi.size());
    emi.write(out);
}

// Example: 2B 05 12 34 BC with messageCode 0x2B becomes 2B 07 03 01 05 04 02 12 34 BC. The 07
// counts both blocks with their type and length bytes, (2 + 1) + (2 + 2).
void convertBusmonEmiToEmiC(const EmiBytes& in, EmiBytes& out, uint8_t messageCode)
{
    // Clearing comes first so that out is empty when the size test throws. It also means in and
    // out must be different vectors, or the input would be lost.
    out.clear();
    if (in.size() < 4)
        throw std::out_of_range("L_Busmon.ind shorter than 4 bytes");
    // 7 bytes of additional information: bus-monitor status (type 3, 1 byte)
    // and relative time stamp (type 4, 2 bytes).
    out = {messageCode, 0x07, 0x03, 0x01, in[1], 0x04, 0x02, in[2], in[3]};
    // With exactly 4 input bytes this appends nothing, and the result is the 9-byte header alone.
    out.insert(out.end(), in.begin() + 4, in.end());
}

void replaceMessageCode(const EmiBytes& in, EmiBytes& out, uint8_t messageCode)
{
    // The length stays the same, and an empty input gives an empty output without an error.
    out = in;
    if (!out.empty())
        out[0] = messageCode;
}

} // namespace access
} // namespace lumora
