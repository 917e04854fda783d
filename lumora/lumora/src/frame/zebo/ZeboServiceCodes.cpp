/*
 * Holds the table of known object-server services and answers name, code, field and validity
 * questions from it. Lookups go through findService, which searches the table by the sub service
 * code. The public validity checks wrap internal ones that may throw and turn an exception into
 * false. The TCP check tests its own header first and then applies the service check to the
 * carried bytes.
 */
#include "frame/zebo/ZeboServiceCodes.h"

#include "frame/FieldDescription.h"
#include "frame/zebo/ZeboService.h"
#include "frame/zebo/ZeboServiceTCP.h"

namespace lumora {
namespace frame {
namespace zebo {

namespace {

// Zero is free for this use because a frame below the 6-byte header is rejected before the length
// rule is looked at.
const uint8_t ANY_LENGTH = 0;

/// One known service: its name, the field names of its body and the exact
/// frame length a valid frame must have (ANY_LENGTH: no rule past the header).
struct ServiceEntry
{
    uint8_t code;
    const char* name;
    // Lists the possible fields, not those of one particular body: for 0x81 a body yields
    // "error_code" without items, or "#_item" with them.
    std::vector<std::string> fields;
    // Counts the whole frame including the 6-byte header, so 7 means one body byte and 14 means
    // eight.
    uint8_t exactLength;
};

const std::vector<ServiceEntry>& services()
{
    // Built on the first call and unchanged afterwards, so pointers to its rows stay valid. Keep
    // the rows in ascending code order: getServiceCodes returns them as they stand here.
    static const std::vector<ServiceEntry> table = {
        {0x01, "GetServerItem.req", {}, 6},
        {0x02, "SetServerItem.req", {"#_item"}, ANY_LENGTH},
        {0x03, "GetDatapointDescription.req", {}, 6},
        {0x04, "GetDescriptionString.req", {}, 6},
        {0x05, "GetDatapointValue.req", {"filter"}, 7},
        {0x06, "SetDatapointValue.req", {"#_dp"}, ANY_LENGTH},
        {0x07, "GetParameterByte.req", {}, 6},
        {0x08, "SetDatapointHistoryCommand.req", {}, 7},
        {0x09, "GetDatapointHistoryState.req", {}, 6},
        {0x0A, "GetDatapointHistory.req", {}, 14},
        {0x0B, "GetTimer.req", {}, 6},
        {0x0C, "SetTimer.req", {}, ANY_LENGTH},
        {0x81, "GetServerItem.res", {"error_code", "#_item"}, ANY_LENGTH},
        {0x82, "SetServerItem.res", {"error_code"}, 7},
        {0x83, "GetDatapointDescription.res", {"error_code", "#_dp"}, ANY_LENGTH},
        {0x84, "GetDescriptionString.res", {"error_code", "#_dp"}, ANY_LENGTH},
        {0x85, "GetDatapointValue.res", {"error_code", "#_dp"}, ANY_LENGTH},
        {0x86, "SetDatapointValue.res", {"error_code"}, 7},
        {0x87, "GetParameterByte.res", {"error_code", "#_byte"}, ANY_LENGTH},
        {0x88, "SetDatapointHistoryCommand.res", {}, 7},
        {0x89, "GetDatapointHistoryState.res", {}, ANY_LENGTH},
        {0x8A, "GetDatapointHistory.res", {}, ANY_LENGTH},
        {0x8B, "GetTimer.res", {}, ANY_LENGTH},
        {0x8C, "SetTimer.res", {}, ANY_LENGTH},
        {0xC1, "DatapointValue.ind", {"#_dp"}, ANY_LENGTH},
        {0xC2, "ServerItem.ind", {"#_item"}, ANY_LENGTH},
    };
    return table;
}

// Returns a pointer into the shared table, or nullptr for an unknown code, which callers must test
// for.
const ServiceEntry* findService(uint8_t code)
{
    for (const ServiceEntry& entry : services())
    {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

bool checkService(const Buffer& bytes)
{
    // The size test has to come first, as it guards the reads of bytes 0 and 1.
    if (bytes.size() < ZeboService::HEADER_SIZE || bytes.getByte(0) != ZeboService::MAIN_SERVICE)
        return false;
    const ServiceEntry* entry = findService(bytes.getByte(1));
    return entry && (entry->exactLength == ANY_LENGTH || bytes.size() == entry->exactLength);
}

bool checkServiceTcp(const Buffer& bytes)
{
    if (bytes.size() < ZeboServiceTCP::HEADER_SIZE)
        return false;
    // HEADER_SIZE_VALUE (6) is the content of byte 0, while HEADER_SIZE (10) is where the service
    // starts. The frame size is only a lower bound, but extra bytes still count for the service:
    // an 18-byte frame announcing 17 carries 8 bytes, so a 0x05 service, which needs 7, fails.
    return bytes.getByte(0) == ZeboServiceTCP::HEADER_SIZE_VALUE
        && bytes.getByte(1) == ZeboServiceTCP::VERSION
        && readUInt16(bytes, 2) == ZeboServiceTCP::SERVICE_TYPE
        && bytes.size() >= readUInt16(bytes, 4)
        && checkService(bytes.getBuffer(ZeboServiceTCP::HEADER_SIZE));
}

} // namespace

std::string getServiceName(uint8_t service)
{
    const ServiceEntry* entry = findService(service);
    return entry ? entry->name : "Unknown Zebo Service";
}

std::vector<uint8_t> getServiceCodes()
{
    std::vector<uint8_t> codes;
    for (const ServiceEntry& entry : services())
        codes.push_back(entry.code);
    return codes;
}

std::vector<std::string> getServiceFieldNames(uint8_t service)
{
    const ServiceEntry* entry = findService(service);
    return entry ? entry->fields : std::vector<std::string>();
}

bool isValidService(const Buffer& bytes)
{
    // Covers the buffer reads as well as the building of the table, which happens on first use and
    // allocates memory.
    try
    {
        return checkService(bytes);
    }
    catch (...)
    {
        return false;
    }
}

bool isValidServiceTcp(const Buffer& bytes)
{
    try
    {
        return checkServiceTcp(bytes);
    }
    catch (...)
    {
        return false;
    }
}

} // namespace zebo
} // namespace frame
} // namespace lumora
