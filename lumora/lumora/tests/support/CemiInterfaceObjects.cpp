/*
 * Answers cEMI property requests from a map keyed by object type and property id. answer() sorts a
 * frame by length and message code and passes property requests to read() or write(), which look
 * up the property, check count and start index, and build the reply on the request's own header.
 * The small frame helpers index that header without checks and rely on the length test in
 * answer(). The constructor fills the map with a default device, which tests then adjust through
 * the setters.
 */
#include "support/CemiInterfaceObjects.h"

#include "frame/knx/MessageCode.h"

#include <algorithm>
#include <string>

namespace lumora {
namespace test {

namespace {

using frame::knx::mc::M_PROP_READ_CON;
using frame::knx::mc::M_PROP_READ_REQ;
using frame::knx::mc::M_PROP_WRITE_REQ;
using frame::knx::mc::M_RESET_IND;
using frame::knx::mc::M_RESET_REQ;
// Bytes 0 to 6, up to the low byte of the start index; property data begins at offset 7.
const std::size_t HEADER_SIZE = 7;

uint16_t objectTypeOf(const CemiInterfaceObjects::Bytes& frame)
{
    return static_cast<uint16_t>((frame[1] << 8) | frame[2]);
}

// The count has four bits, so one request covers at most 15 elements.
unsigned countOf(const CemiInterfaceObjects::Bytes& frame)
{
    return frame[5] >> 4;
}

// A 12-bit index whose top four bits share byte 5 with the count: 0x21 0x02 means count 2 from
// element 0x102, which is 258.
unsigned startOf(const CemiInterfaceObjects::Bytes& frame)
{
    return ((frame[5] & 0x0Fu) << 8) | frame[6];
}

// The request's header with the code, count and data of an answer.
CemiInterfaceObjects::Bytes answerTo(const CemiInterfaceObjects::Bytes& request, uint8_t code, unsigned count,
    const CemiInterfaceObjects::Bytes& data)
{
    CemiInterfaceObjects::Bytes answer(request.begin(), request.begin() + HEADER_SIZE);
    answer[0] = code;
    // Only the count nibble changes, so the answer repeats the requested start index: 0x21 becomes
    // 0x01 in a negative answer. The count must fit in four bits.
    answer[5] = static_cast<uint8_t>((count << 4) | (request[5] & 0x0F));
    answer.insert(answer.end(), data.begin(), data.end());
    return answer;
}

CemiInterfaceObjects::Bytes negative(const CemiInterfaceObjects::Bytes& request, uint8_t code, uint8_t error)
{
    return answerTo(request, code, 0, {error});
}

} // namespace

CemiInterfaceObjects::CemiInterfaceObjects()
{
    const std::string name = "Test interface";
    Bytes friendlyName(name.begin(), name.end());
    // The 14 characters are padded with zeros to 30 one-byte elements, which also makes the
    // capacity of this property 30.
    friendlyName.resize(30, 0);
    setProperty(0, 83, 2, {0x07, 0xB0});                          // device descriptor (mask version)
    setProperty(0, 11, 6, {0x00, 0xFA, 0x01, 0x02, 0x03, 0x04});  // serial number
    setProperty(0, 12, 2, {0x00, 0xFA});                          // manufacturer id
    setProperty(0, 53, 1, {0x00});                                // error flags
    setProperty(0, 54, 1, {0x00});                                // programming mode
    setProperty(0, 56, 2, {0x00, 0xFE});                          // max APDU length
    setProperty(0, 57, 1, {0x11});                                // subnet address
    setProperty(0, 58, 1, {0xFF});                                // device address
    setProperty(0, 70, 2, {0x00, 0x00});                          // PL domain address
    setProperty(8, 51, 2, {0x00, 0x02});                          // medium type: TP1
    setProperty(8, 52, 1, {0x00});                                // communication mode: link layer
    setProperty(8, 64, 2, {0x00, 0x0F});                          // modes: link, busmon, raw, TL local
    setProperty(11, 52, 2, {0x11, 0xFF});                         // KNXnet/IP individual address
    // Starts without elements, so the capacity must be given: derived from the empty value it
    // would be 0 and each write would be refused.
    setProperty(11, 53, 2, {}, 20);                               // additional individual addresses
    setProperty(11, 64, 6, {0x00, 0x24, 0x6D, 0x01, 0x02, 0x03}); // MAC address
    setProperty(11, 76, 1, friendlyName);                         // friendly name
}

// Creates the property or replaces its size, value and capacity, but leaves an earlier readOnly
// flag in place. elementSize must not be 0, as it divides the value's length here and in read().
// Six bytes with elementSize 2 give capacity 3.
void CemiInterfaceObjects::setProperty(uint16_t objectType, uint8_t propertyId, uint8_t elementSize,
    const Bytes& elements, unsigned capacity)
{
    Property& property = _properties[Key(objectType, propertyId)];
    property.elementSize = elementSize;
    property.value = elements;
    property.capacity = capacity != 0 ? capacity : static_cast<unsigned>(elements.size() / elementSize);
}

void CemiInterfaceObjects::removeProperty(uint16_t objectType, uint8_t propertyId)
{
    _properties.erase(Key(objectType, propertyId));
}

CemiInterfaceObjects::Bytes CemiInterfaceObjects::property(uint16_t objectType, uint8_t propertyId) const
{
    const auto found = _properties.find(Key(objectType, propertyId));
    return found == _properties.end() ? Bytes() : found->second.value;
}

// An absent property is created by this call, with no value, element size 1 and capacity 0, so it
// no longer counts as absent in read() and write().
void CemiInterfaceObjects::setReadOnly(uint16_t objectType, uint8_t propertyId, bool readOnly)
{
    _properties[Key(objectType, propertyId)].readOnly = readOnly;
}

void CemiInterfaceObjects::setIgnoreWrites(bool ignore)
{
    _ignoreWrites = ignore;
}

void CemiInterfaceObjects::setWriteAnswerCode(uint8_t code)
{
    _writeAnswerCode = code;
}

std::vector<CemiInterfaceObjects::Bytes> CemiInterfaceObjects::answer(const Bytes& frame)
{
    // Tested first, so requests dropped while silent do not raise the read and write counters.
    if (_silent)
        return {};
    // A reset request is just its code byte, so it has to be handled before the length test below,
    // which would drop it.
    if (frame.size() == 1 && frame[0] == M_RESET_REQ)
        return {{M_RESET_IND}};
    if (frame.size() < HEADER_SIZE)
        return {};
    if (frame[0] == M_PROP_READ_REQ)
        return {read(frame)};
    if (frame[0] == M_PROP_WRITE_REQ)
        return {write(frame)};
    return {};
}

CemiInterfaceObjects::Bytes CemiInterfaceObjects::read(const Bytes& request)
{
    ++_reads;
    const auto found = _properties.find(Key(objectTypeOf(request), request[4]));
    if (found == _properties.end())
        return negative(request, M_PROP_READ_CON, ERROR_VOID_DP);
    const Property& property = found->second;
    const unsigned elements = static_cast<unsigned>(property.value.size() / property.elementSize);
    const unsigned count = countOf(request);
    const unsigned start = startOf(request);
    // Element 0 is answered before the range check, with count 1 whatever count was asked for. The
    // 30 elements of the friendly name read as 0x00 0x1E.
    if (start == 0)
        return answerTo(request, M_PROP_READ_CON, 1, {static_cast<uint8_t>(elements >> 8), static_cast<uint8_t>(elements)});
    // With 2 elements, start 2 and count 1 end at 2 and pass; start 2 and count 2 end at 3 and are
    // refused.
    if (count == 0 || start + count - 1 > elements)
        return negative(request, M_PROP_READ_CON, ERROR_INDEX_RANGE);
    const auto first = property.value.begin() + (start - 1) * property.elementSize;
    return answerTo(request, M_PROP_READ_CON, count, Bytes(first, first + count * property.elementSize));
}

CemiInterfaceObjects::Bytes CemiInterfaceObjects::write(const Bytes& request)
{
    ++_writes;
    // Used for refusals as well as for positive answers.
    const uint8_t answerCode = _writeAnswerCode;
    const auto found = _properties.find(Key(objectTypeOf(request), request[4]));
    if (found == _properties.end())
        return negative(request, answerCode, ERROR_VOID_DP);
    Property& property = found->second;
    if (property.readOnly)
        return negative(request, answerCode, ERROR_READ_ONLY);
    const unsigned count = countOf(request);
    const unsigned start = startOf(request);
    const Bytes data(request.begin() + HEADER_SIZE, request.end());
    // The limit is the capacity, not the present length, so a write may extend the value. Start 0
    // is refused, so the element count cannot be written, and the data must match the count
    // exactly: two elements of 2 bytes need 4 bytes.
    if (count == 0 || start == 0 || start + count - 1 > property.capacity || data.size() != count * property.elementSize)
        return negative(request, answerCode, ERROR_INDEX_RANGE);
    if (!_ignoreWrites)
    {
        const std::size_t offset = (start - 1) * property.elementSize;
        // Skipped elements are filled with zeros: writing element 3 of an empty 2-byte property
        // has offset 4 and grows the value to 6 bytes. Writes never shorten a value.
        if (property.value.size() < offset + data.size())
            property.value.resize(offset + data.size(), 0);
        std::copy(data.begin(), data.end(), property.value.begin() + offset);
    }
    // With the read confirmation code the answer repeats the bytes sent, even when the write was
    // ignored; with other codes it is the header alone.
    return answerTo(request, answerCode, count, answerCode == M_PROP_READ_CON ? data : Bytes());
}

} // namespace test
} // namespace lumora
