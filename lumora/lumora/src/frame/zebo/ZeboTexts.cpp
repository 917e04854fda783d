/*
 * Turns the enumerated bytes and bit fields of object-server bodies into display text. Plain
 * enumerations are looked up in constant tables, by position where the codes run without gaps and
 * by a stored code where they do not. Packed bytes are taken apart with masks and their text is
 * put together piece by piece. The functions share nothing but these read-only tables, so they
 * need no order of calls.
 */
#include "frame/zebo/ZeboTexts.h"

#include "knx/ApciClass.h"
#include "utility/CodeTextTable.h"

namespace lumora {
namespace frame {
namespace zebo {

namespace {

using utility::CodeText;
using utility::findCodeText;
using utility::indexedText;

// Fallback of the DPT, error-code, server-item and value-type lookups, and also the entry for item
// id 0. The command and filter lookups return a plain "Unknown" instead.
const char* const UNKNOWN = "<unknown>";

// The position is the command byte, so a new entry may only go at the end; one inserted in the
// middle would rename the codes after it.
const char* const DATAPOINT_COMMANDS[] = {
    "NoCommand", "SetNewValue", "SendValueOnBus", "SetNewValueAndSendOnBus", "ReadNewValueViaBus",
    "ClearTransmissionState",
};

const char* const FILTERS[] = {"GetAll", "GetValid", "GetUpdated"};

/// Marks of the configuration-flags text, from bit 7 down to bit 2.
const char* const CONFIG_FLAG_MARKS[] = {"U ", "T ", "I ", "W ", "R ", "C "};

// Four entries for the four values of a 2-bit field, so the masked index in
// getTransmissionStateText cannot leave the table.
const char* const TRANSMISSION_STATES[] = {"Idle/Ok", "Idle/Error", "InProgress", "Request"};

// 20 to 31 are free: DPT 20 has the code 32.
const CodeText DPTS[] = {
    {0, "<disabled>"},
    {1, "DPT 01 - Binary"},
    {2, "DPT 02 - Binary Controlled"},
    {3, "DPT 03 - Controlled"},
    {4, "DPT 04 - Character"},
    {5, "DPT 05 - 8-Bit Unsigned Value"},
    {6, "DPT 06 - Signed Relative Value"},
    {7, "DPT 07 - 2-Octet Unsigned Value"},
    {8, "DPT 08 - 2-Octet Signed Value"},
    {9, "DPT 09 - 2-Octet Float Value"},
    {10, "DPT 10 - Time"},
    {11, "DPT 11 - Date"},
    {12, "DPT 12 - 4-Octet Unsigned Value"},
    {13, "DPT 13 - 4-Octet Signed Value"},
    {14, "DPT 14 - 4-Octet Float Value"},
    {15, "DPT 15 - Access"},
    {16, "DPT 16 - String"},
    {17, "DPT 17 - Scene Number"},
    {18, "DPT 18 - Scene Control"},
    {19, "DPT 19 - Date & Time"},
    {32, "DPT 20 - 8-Bit Enum"},
    {33, "DPT 232 - 3-Octet RGB Value"},
    {255, "DPT Unknown"},
};

// The position is the error byte: 3 gives "Buffer is too small", 11 the last entry.
const char* const ERROR_CODES[] = {
    "No Error", "Internal Error", "No Item Found", "Buffer is too small", "Item is not writable",
    "Service is not supported", "Bad service parameter", "Wrong datapoint ID", "Bad datapoint command",
    "Bad length of datapoint value", "Message inconsistent", "Object server is busy",
};

// Index: item id; id 0 names no item.
const char* const SERVER_ITEMS[] = {
    UNKNOWN, "HardwareType", "HardwareVersion", "FirmwareVersion", "ManufactureCodeDevice",
    "ManufactureCodeApp", "ApplicationId", "ApplicationVersion", "SerialNumber", "TimeSinceReset",
    "BusConnected", "MaxBufferSize", "LengthOfDescriptionString", "BaudrateItem", "CurrentBufferSize",
    "ProgrammingModeItem", "BinaryProtocolVersion", "IndicationSetting", "WebServicesProtocolVersion",
    "RestServiceProtocolVersion", "IndividualAddress", "MacAddress", "TunnellingEnabled",
    "ZeboBinaryEnabled", "ZeboWebEnabled", "ZeboRestEnabled", "HttpFileEnabled", "SearchRequestEnabled",
    "IsStructured", "MaxManagementClients", "ConnectedManagementClients", "MaxTunnellingClients",
    "ConnectedTunnellingClients", "MaxZeboUdpClients", "ConnectedZeboUdpClients", "MaxZeboTcpClients",
    "ConnectedZeboTcpClients", "DeviceFriendlyName", "MaxDatapoints", "ConfiguredDatapoints",
    "MaxParameterBytes", "DownloadCounter", "IPAssignment", "IPAddress", "SubnetMask", "DefaultGateway",
    "TimeSinceResetUnit", "SystemTime", "SystemTimezoneOffset", "MenuEnabled", "SuspendEnabled",
};

// 11 is "6 bytes": there is no 5-byte value type.
const char* const VALUE_TYPES[] = {
    "1 bit", "2 bit", "3 bit", "4 bit", "5 bit", "6 bit", "7 bit", "1 byte", "2 bytes", "3 bytes",
    "4 bytes", "6 bytes", "8 bytes", "10 bytes", "14 bytes",
};

} // namespace

std::string getDatapointCommandText(uint8_t command)
{
    return indexedText(DATAPOINT_COMMANDS, command, "Unknown");
}

std::string getFilterText(uint8_t filter)
{
    return indexedText(FILTERS, filter, "Unknown");
}

// Example: 0x57 has bits 6, 4 and 2 set and gives "- T - W - C ", followed by the priority name
// for 3.
std::string getConfigFlagsText(uint8_t flags)
{
    std::string text;
    // The mask moves from 0x80 (i = 0) to 0x04 (i = 5), in step with the six marks; bits 1 and 0
    // are left for the priority.
    for (int i = 0; i < 6; ++i)
        text += (flags & (0x80 >> i)) ? CONFIG_FLAG_MARKS[i] : "- ";
    return text + knx::priorityToString(flags & 0x03); // 2 bits priority
}

// Example: 0x1E gives state 2, "InProgress", with data request, update and valid all set.
std::string getTransmissionStateText(uint8_t state)
{
    std::string text = "Transmission=";
    text += TRANSMISSION_STATES[state & 0x03]; // 2 bits transmission state
    text += " DataRequest=";
    // The values of the three single-bit fields begin with a blank of their own, so the text reads
    // "DataRequest= Idle/Response".
    text += (state & 0x04) ? " DataRequest" : " Idle/Response";
    text += " Update=";
    text += (state & 0x08) ? " Updated" : " NotUpdated";
    text += " Valid=";
    text += (state & 0x10) ? " Valid" : " Invalid";
    return text;
}

std::string getDptText(unsigned int dpt)
{
    // Searched by code, because code and type number part after 19: 32 stands for DPT 20 and 33
    // for DPT 232.
    return findCodeText(DPTS, dpt, UNKNOWN);
}

std::string getErrorCodeText(unsigned int errorCode)
{
    return indexedText(ERROR_CODES, errorCode, UNKNOWN);
}

std::string getServerItemName(unsigned int itemId)
{
    // Id 0 finds the placeholder entry and ids above 50 take the fallback, so both give the same
    // text.
    return indexedText(SERVER_ITEMS, itemId, UNKNOWN);
}

std::string getValueTypeText(unsigned int valueType)
{
    // The code is no size: 6 is "7 bit", 7 is "1 byte" and 11 is "6 bytes".
    return indexedText(VALUE_TYPES, valueType, UNKNOWN);
}

} // namespace zebo
} // namespace frame
} // namespace lumora
