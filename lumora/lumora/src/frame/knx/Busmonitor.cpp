/*
 * Reads and edits a bus frame wrapped in a cEMI message, where byte 1 gives the length n of the
 * additional information and the raw frame starts at byte n + 2. The first raw octet decides the
 * frame kind, and mapOffset turns L_Data positions into positions here, so the address, NPDU and
 * TPCI accessors share one rule for both data frame layouts. toProperties writes the header, takes
 * the RF or the TP1 branch and ends with the generic buffer properties.
 */
#include "frame/knx/Busmonitor.h"

#include "frame/knx/AdditionalInfo.h"
#include "frame/knx/Factory.h"
#include "frame/knx/FieldGuard.h"
#include "frame/knx/GenericAdditionalInfo.h"
#include "frame/knx/Rf.h"
#include "utility/PropertyCollection.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

const uint32_t NEW_MESSAGE_SIZE = 3;
const uint32_t NEW_MESSAGE_CAPACITY = 256;
const uint8_t POLL_FRAME = 0xF0;

} // namespace

Busmonitor::Busmonitor() :
    AbstractProtocolFrame(NEW_MESSAGE_SIZE, NEW_MESSAGE_CAPACITY)
{
}

Busmonitor::Busmonitor(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
}

Busmonitor::Busmonitor(const Busmonitor& other) :
    AbstractProtocolFrame(other)
{
}

// Assigns the base part only. The member views are not touched until getControlField1 or getNpdu
// re-points its own, so fetch them again after an assignment.
Busmonitor& Busmonitor::operator=(const Busmonitor& other)
{
    AbstractProtocolFrame::operator=(other);
    return *this;
}

Busmonitor::~Busmonitor() = default;

bool Busmonitor::isValid() const
{
    if (size() <= 2)
        return false;
    const uint8_t code = getByte(0);
    return code == L_BUSMON_IND || code == L_RAW_REQ || code == L_RAW_CON || code == L_RAW_IND;
}

// A standard TP1 frame has no control field 2, so what follows it in L_Data lies one byte earlier.
// With n = 4 the source (L_Data offset 4) is at 8 in an extended frame and at 7 in a standard one.
// Offsets below 4 skip the frame type test.
uint32_t Busmonitor::mapOffset(uint32_t offset) const
{
    const uint32_t n = getByte(1);
    if (offset < 4 || isExtendedFrame())
        return offset + n;
    return offset + n - 1;
}

uint8_t Busmonitor::getAdditionalInfoLength() const { return getByte(1); }

uint8_t Busmonitor::rawOctet() const
{
    return getByte(static_cast<uint32_t>(getByte(1)) + 2);
}

ControlField1& Busmonitor::getControlField1()
{
    _controlField1.assign(getBuffer(mapOffset(2), 1));
    return _controlField1;
}

// Needs bit 6 clear, bit 4 set and bits 1-0 clear; bit 7 is left out so that both layouts match.
// 0xBC & 0x53 = 0x10 is a data frame, while 0xF0 gives 0x50 and is not.
bool Busmonitor::isDataFrame() const { return (rawOctet() & 0x53) == 0x10; }
// Needs bits 5, 4, 1 and 0 clear, as in 0xCC. A data frame has bit 4 set, so no octet passes both
// tests.
bool Busmonitor::isAcknowledgeFrame() const { return (rawOctet() & 0x33) == 0; }
bool Busmonitor::isPollFrame() const { return rawOctet() == POLL_FRAME; }
// Tells the layout only for a data frame: an acknowledgement such as 0x0C also has bit 7 clear.
bool Busmonitor::isExtendedFrame() const { return (rawOctet() & 0x80) == 0; }
uint16_t Busmonitor::getSourceAddress() const { return readUInt16(*this, mapOffset(4)); }
uint16_t Busmonitor::getDestinationAddress() const { return readUInt16(*this, mapOffset(6)); }

NPDU& Busmonitor::getNpdu()
{
    _npdu.assign(getBuffer(mapOffset(8), 1));
    return _npdu;
}

uint32_t Busmonitor::tpciOffset() const
{
    return mapOffset(9);
}

bool Busmonitor::hasApdu() const
{
    try
    {
        return getRemaining(tpciOffset()) >= 3;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

void Busmonitor::setAdditionalInfo(const Buffer& info)
{
    // Only the low 8 bits count, so 256 bytes of info give length 0 and 300 give 44.
    const uint32_t newLength = info.size() & 0xFF;
    const uint32_t oldLength = getByte(1);
    // The bytes behind must move before byte 1 changes: on a throw, the old length still matches
    // the old content.
    if (newLength != oldLength)
        resizeRegion(2, oldLength, newLength); // throws before any change past the capacity
    setByte(1, static_cast<uint8_t>(newLength));
    setBuffer(2, newLength, info);
}

Buffer Busmonitor::toLpdu() const
{
    if (!isDataFrame())
        throw FrameException("The busmonitor frame is not a data frame", 0x7000);
    const uint32_t n = getByte(1);
    if (isExtendedFrame())
    {
        getByte(n + 9); // at least up to the TPCI (the L_Data minimum) plus checksum
        // The extended layout already matches L_Data, so the message is kept with its additional
        // information; only the checksum goes and the message code changes.
        std::vector<uint8_t> bytes = getVector(0, size() - 1);
        bytes[0] = mc::L_DATA_IND;
        return Buffer(bytes);
    }
    // The standard octet is split in two: 0xE1 becomes control field 2 = 0xE0 and length = 0x01.
    // Additional information is dropped, hence the 0x00 as its length.
    const uint8_t lengthOctet = getByte(n + 7);
    const uint32_t tpci = n + 8;
    // Also keeps size() - 1 - tpci at 1 or more below, so the unsigned subtraction cannot wrap.
    getByte(tpci + 1); // TPCI and checksum
    std::vector<uint8_t> bytes = {mc::L_DATA_IND, 0x00, getByte(n + 2), static_cast<uint8_t>(lengthOctet & 0xF0),
        getByte(n + 3), getByte(n + 4), getByte(n + 5), getByte(n + 6), static_cast<uint8_t>(lengthOctet & 0x0F)};
    const std::vector<uint8_t> tail = getVector(tpci, size() - 1 - tpci);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return Buffer(bytes);
}

void Busmonitor::toProperties(utility::PropertyCollection& properties) const
{
    describeHeader(properties);
    const uint32_t n = getByte(1);
    const Rf rf(getPointer(n + 2), getRemaining(n + 2), true);
    if (rf.isValid())
        describeRf(properties, n);
    else
        describeTp1Raw(properties, n);
    Buffer::toProperties(properties);
}

void Busmonitor::describeTp1(utility::PropertyCollection& properties) const
{
    describeHeader(properties);
    const uint32_t n = getByte(1);
    // The pointer is not used; the call is there for its bounds check on the raw part.
    getPointer(n + 2);
    describeTp1Raw(properties, n);
    Buffer::toProperties(properties);
}

void Busmonitor::describeHeader(utility::PropertyCollection& properties) const
{
    properties.setProperty("frame.name", std::string("Busmonitor"));
    properties.setProperty("frame.protocol", std::string("knx"));
    properties.setProperty("message_code", getByte(0));
    properties.setProperty("additional_info_length", getByte(1));
}

void Busmonitor::describeRf(utility::PropertyCollection& properties, uint32_t n) const
{
    const Rf rf(getPointer(n + 2), getRemaining(n + 2), true);
    rf.toProperties(properties);
    const Busmonitor converted = rf.toBusmonitor();
    const uint32_t rfInfoLength = converted.getByte(1);

    // The message's own information comes first and that of the converted RF frame is appended, so
    // the length set below covers both.
    AdditionalInfo combined;
    combined.setBuffer(0, n, getBuffer(2, n));
    combined.setBuffer(n, rfInfoLength, converted.getBuffer(2, rfInfoLength));
    utility::PropertyCollection nested;
    combined.describe(nested, GenericAdditionalInfo::RF_UNKNOWN);
    properties.mergeFiltered("", "additional_info", nested, true);
    properties.setProperty("additional_info_length", combined.size());
    properties.setAttributes(nested.getAttributes());
    properties.removeProperty("checksum"); // an RF frame has no TP1 checksum
    properties.setProperty("message_code", getByte(0));
}

void Busmonitor::describeTp1Raw(utility::PropertyCollection& properties, uint32_t n) const
{
    guardedStep([&] {
        const AdditionalInfo info(getPointer(2, n), n, true);
        utility::PropertyCollection nested;
        info.describe(nested, GenericAdditionalInfo::RF_UNKNOWN);
        mergeUnder(properties, "additional_info", nested);
        properties.setAttributes(nested.getAttributes());
    });
    if (isDataFrame())
    {
        describeDataFrame(properties, n);
    }
    else if (isAcknowledgeFrame())
    {
        properties.setProperty("frame_format", std::string("l_ack"));
        properties.setProperty("l_ack_type", rawOctet());
    }
    else
    {
        properties.setProperty("frame_format", std::string(isPollFrame() ? "l_poll" : "l_invalid"));
    }
}

void Busmonitor::describeDataFrame(utility::PropertyCollection& properties, uint32_t n) const
{
    properties.setProperty("frame_format", std::string("l_data"));
    const ControlField1 controlField1(getPointer(n + 2), 1, true);
    properties.setProperty("control_field_1.frame_type_flag", controlField1.getFrameTypeFlag());
    properties.setProperty("control_field_1.repeat_flag", controlField1.getRepeatFlag());
    properties.setProperty("control_field_1.priority", controlField1.getPriority());
    const bool extended = isExtendedFrame();
    if (extended)
    {
        guardedStep([&] {
            mergeNested(properties, "control_field_2", ControlField2(getPointer(n + 3), 1, true));
        });
    }
    else
    {
        // One octet holds what an extended frame spreads over two: 0xE1 gives address type 1, hop
        // count 6 and, further down, length 1.
        const uint8_t lengthOctet = getByte(n + 7);
        properties.setProperty("control_field_2.destination_address_type", static_cast<uint8_t>(lengthOctet >> 7));
        properties.setProperty("control_field_2.hop_count", static_cast<uint8_t>((lengthOctet >> 4) & 7));
    }
    properties.setProperty("source", getSourceAddress());
    properties.setProperty("destination", getDestinationAddress());
    const uint8_t lengthOctet = getByte(mapOffset(8));
    properties.setProperty("npdu.length", static_cast<uint8_t>(extended ? lengthOctet : (lengthOctet & 0x0F)));
    guardedStep([&] { mergeNested(properties, "tpdu", TPDU(getPointer(tpciOffset()), 1, true)); });
    guardedStep([&] {
        if (!hasApdu())
            return;
        // from the TPCI up to the checksum, viewed
        const uint32_t tpci = tpciOffset();
        // hasApdu has assured 3 remaining bytes, so at least 2 are left once the checksum is taken
        // off.
        const Buffer apduBytes(getPointer(tpci), size() - 1 - tpci, true);
        mergeNested(properties, "apdu", *Factory::create(apduBytes, false));
    });
    properties.setProperty("checksum", getByte(size() - 1));
}

} // namespace knx
} // namespace frame
} // namespace lumora
