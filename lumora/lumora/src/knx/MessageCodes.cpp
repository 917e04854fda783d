/*
 * Classifies EMI and cEMI message codes. The name lookup and the conversion check share one
 * constant table, so a code without a row is "Unknown" to the first and rejected by the second.
 * The management and transport tests compare fixed code values instead and do not consult the
 * table, so a new row does not change their answers.
 */
#include "knx/MessageCodes.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <iterator>

namespace lumora {
namespace knx {

namespace {

// One named message code. Having a name and being convertible are separate properties: 0x86 has
// the name "T-Connect.con" but checkMessageCode refuses it.
struct MessageCodeRow
{
    uint8_t code;
    const char* name;
    bool convertible; ///< accepted by checkMessageCode
};

// "T-Disonnect" is the name these services carry in logs and filters.
const MessageCodeRow MESSAGE_CODES[] = {
    {0x10, "L-Raw.req", true},
    {0x11, "L-Data.req", true},
    {0x13, "L-Poll.req", true},
    {0x17, "L-SysBroadcast.req", true},
    {0x20, "L-Service.ind", true},
    {0x21, "N-Data.req", true},
    {0x22, "N-GroupData.req", true},
    {0x25, "L-Poll.con", true},
    {0x26, "L-SysBroadcast.con", true},
    {0x27, "N-SysBroadcast.req", true},
    {0x28, "L-SysBroadcast.ind", true},
    {0x29, "L-Data.ind", true},
    {0x2B, "L-Busmon.ind", true},
    {0x2C, "N-Broadcast.req", true},
    {0x2D, "L-Raw.ind", true},
    {0x2E, "L-Data.con", true},
    {0x2F, "L-Raw.con", true},
    {0x32, "T-DataGroup.req", true},
    {0x3A, "N-GroupData.ind", true},
    {0x3E, "N-GroupData.con", true},
    {0x41, "T-DataConnected.req", true},
    {0x43, "T-Connect.req", true},
    {0x44, "T-Disonnect.req", true},
    {0x45, "N-SysBroadcast.con", true},
    {0x47, "T-SysBroadcast.req", true},
    {0x49, "N-Data.ind", true},
    {0x4A, "T-DataIndividual.req", true},
    {0x4B, "N-SysBroadcast.ind", true},
    {0x4C, "T-DataBroadcast.req", true},
    {0x4D, "N-Broadcast.ind", true},
    {0x4E, "N-Data.con", true},
    {0x4F, "N-Broadcast.con", true},
    {0x71, "U-FlagsWrite.req", true},
    {0x72, "A-GroupData.req", true},
    {0x74, "U-ValueRead.req", true},
    {0x7A, "T-DataGroup.ind", true},
    {0x7C, "U-FlagsRead.req", true},
    {0x7E, "T-DataGroup.con", true},
    {0x81, "M-UserDataCl.req", true},
    {0x82, "M-UserDataCo.req", true},
    {0x83, "T-SysBroadcast.con", true},
    {0x85, "T-Connect.ind", true},
    {0x86, "T-Connect.con", false},
    {0x87, "T-Disonnect.ind", true},
    {0x88, "T-Disonnect.con", false},
    {0x89, "T-DataConnected.ind", true},
    {0x8B, "T-SysBroadcast.ind", true},
    {0x8D, "T-DataBroadcast.ind", true},
    {0x8E, "T-DataConnected.con", false},
    {0x8F, "T-DataBroadcast.con", false},
    {0x94, "T-DataIndividual.ind", true},
    {0x9C, "T-DataIndividual.con", true},
    {0xA6, "PC-SetValue.req", true},
    {0xA7, "PEI-Identify.req", true},
    {0xA8, "PEI-Identify.con", true},
    {0xA9, "PEI-Switch.req", true},
    {0xAB, "PC-GetValue.con", true},
    {0xAC, "PC-GetValue.req", true},
    {0xD1, "M-UserDataCo.con", true},
    {0xD2, "M-UserDataCo.ind", true},
    {0xD5, "M-Connect.ind", true},
    {0xD7, "M-Disconnect.ind", true},
    {0xD9, "M-UserDataCl.ind", true},
    {0xDE, "M-UserDataCl.con", true},
    {0xE4, "U-ValueRead.con", true},
    {0xE7, "U-Event.ind", true},
    {0xEA, "A-GroupData.ind", true},
    {0xEC, "U-FlagsRead.con", true},
    {0xEE, "A-GroupData.con", true},
    {0xF0, "M-Reset.ind", true},
    {0xF1, "M-Reset.req", true},
    {0xF5, "M-PropWrite.con", true},
    {0xF6, "M-PropWrite.req", true},
    {0xF7, "M-PropInfo.ind", true},
    {0xF8, "M-FuncPropCommand.req", true},
    {0xF9, "M-FuncPropStateRead.req", true},
    {0xFA, "M-FuncPropCommand.con", true},
    {0xFB, "M-PropRead.con", true},
    {0xFC, "M-PropRead.req", true},
};
// Stops the build when a row is added or lost without updating the count. It does not notice two
// rows with the same code; findRow would then return the first.
static_assert(std::size(MESSAGE_CODES) == 79, "79 named message codes");

// Searches row by row, so the table needs no particular order. Returns nullptr for a code without
// a row, which both callers test before they read it.
const MessageCodeRow* findRow(uint8_t messageCode)
{
    const auto end = std::end(MESSAGE_CODES);
    const auto it = std::find_if(std::begin(MESSAGE_CODES), end,
        [messageCode](const MessageCodeRow& row) { return row.code == messageCode; });
    return it == end ? nullptr : &*it;
}

} // namespace

std::string getMessageCodeName(uint8_t messageCode)
{
    const MessageCodeRow* row = findRow(messageCode);
    return row ? row->name : "Unknown";
}

bool isManagementMessageCode(uint8_t messageCode)
{
    // The gap from 0xF2 to 0xF4 is excluded, and so are other services whose names begin with
    // "M-": 0x81 and 0xD5, for example, give false.
    return messageCode == 0xF0 || messageCode == 0xF1 || (messageCode >= 0xF5 && messageCode <= 0xFC);
}

bool isTransportMessageCode(uint8_t messageCode)
{
    // These are T-DataConnected and T-DataIndividual, each as .req and .ind. Their confirmations
    // 0x8E and 0x9C give false, as do the group and broadcast services.
    return messageCode == 0x41 || messageCode == 0x4A || messageCode == 0x89 || messageCode == 0x94;
}

void checkMessageCode(uint8_t messageCode)
{
    const MessageCodeRow* row = findRow(messageCode);
    // The null test must come first, because row is dereferenced after it. Both failures end in
    // the same exception: 0x00 has no row, while 0x88 has one that is not convertible.
    if (!row || !row->convertible)
        throw Poco::InvalidArgumentException("Invalid cEMI code", 0);
}

} // namespace knx
} // namespace lumora
