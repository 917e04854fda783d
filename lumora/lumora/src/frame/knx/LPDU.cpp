/*
 * Reads and edits a cEMI data telegram directly in its bytes. Byte 1 shifts everything behind the
 * additional information, so accessors for those fields go through offsetOf, which reads it again
 * on each call. The four part getters aim one-byte member views at the current position, while
 * describing uses temporary views instead. setApdu is the one method here that resizes the frame,
 * and it keeps the NPDU length in step.
 */
#include "frame/knx/LPDU.h"

#include "frame/knx/AdditionalInfo.h"
#include "frame/knx/Factory.h"
#include "frame/knx/FieldGuard.h"
#include "frame/knx/GenericAdditionalInfo.h"
#include "utility/DescriptionWriter.h"
#include "utility/NestedDescriptionScope.h"
#include "utility/PropertyCollection.h"

#include <algorithm>
#include <stdexcept>

namespace lumora {
namespace frame {
namespace knx {

namespace {

// Ten bytes reach exactly the TPCI octet at offset 9 when n is 0.
const uint32_t NEW_FRAME_SIZE = 10;
// With n = 0 a new frame can take an APDU of up to 256 - 9 = 247 bytes.
const uint32_t NEW_FRAME_CAPACITY = 256;
// offsets behind the additional information (add n)
const uint32_t CONTROL_FIELD_1 = 2;
const uint32_t CONTROL_FIELD_2 = 3;
const uint32_t SOURCE = 4;
const uint32_t DESTINATION = 6;
const uint32_t NPDU_LENGTH = 8;
const uint32_t TPCI = 9;

} // namespace

LPDU::LPDU() :
    AbstractProtocolFrame(NEW_FRAME_SIZE, NEW_FRAME_CAPACITY)
{
}

LPDU::LPDU(uint8_t messageCode) :
    AbstractProtocolFrame(NEW_FRAME_SIZE, NEW_FRAME_CAPACITY)
{
    // Byte 1 stays 0, so the offsets above apply unshifted until additional information is added.
    setByte(0, messageCode);
}

LPDU::LPDU(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
}

LPDU::LPDU(const std::vector<uint8_t>& bytes) :
    AbstractProtocolFrame(bytes)
{
}

LPDU::~LPDU() = default;

LPDU& LPDU::operator=(const LPDU& other)
{
    // The member views are left out on purpose of the byte copy: taken from other, they would
    // refer to other's telegram.
    AbstractProtocolFrame::operator=(other);
    return *this;
}

uint32_t LPDU::offsetOf(uint32_t fieldOffset) const
{
    // With n = 4 the source (4) is found at byte 8. The sum is at most 255 + 9 = 264, so it cannot
    // wrap; a frame without a byte 1 throws here.
    return getByte(1) + fieldOffset;
}

bool LPDU::isValid() const
{
    // The size test must come first, because getByte(0) would throw on an empty frame. n plays no
    // part: with n = 4 a 10-byte frame passes although its TPCI would be byte 13, so accessors can
    // still throw on a valid frame.
    if (size() < NEW_FRAME_SIZE)
        return false;
    const uint8_t code = getByte(0);
    return code == L_DATA_REQ || code == L_DATA_IND || code == L_DATA_CON;
}

ControlField1& LPDU::getControlField1()
{
    // All calls share this one member, so a new call also re-points references handed out earlier.
    // After byte 1 changes, such a reference stays at the old position until the getter runs
    // again.
    _controlField1.assign(getBuffer(offsetOf(CONTROL_FIELD_1), 1));
    return _controlField1;
}

ControlField2& LPDU::getControlField2()
{
    _controlField2.assign(getBuffer(offsetOf(CONTROL_FIELD_2), 1));
    return _controlField2;
}

NPDU& LPDU::getNpdu()
{
    _npdu.assign(getBuffer(offsetOf(NPDU_LENGTH), 1));
    return _npdu;
}

TPDU& LPDU::getTpdu()
{
    _tpdu.assign(getBuffer(offsetOf(TPCI), 1));
    return _tpdu;
}

uint8_t LPDU::getMessageCode() const { return getByte(0); }
void LPDU::setMessageCode(uint8_t messageCode) { setByte(0, messageCode); }
uint8_t LPDU::getAdditionalInfoLength() const { return getByte(1); }
uint16_t LPDU::getSourceAddress() const { return readUInt16(*this, offsetOf(SOURCE)); }
void LPDU::setSourceAddress(uint16_t address) { writeUInt16(*this, offsetOf(SOURCE), address); }
uint16_t LPDU::getDestinationAddress() const { return readUInt16(*this, offsetOf(DESTINATION)); }
void LPDU::setDestinationAddress(uint16_t address) { writeUInt16(*this, offsetOf(DESTINATION), address); }

Buffer LPDU::getApdu(bool copy) const
{
    const uint32_t tpci = offsetOf(TPCI);
    getByte(tpci); // the frame must reach its TPCI octet
    // The copy outlives this frame, whereas the view below depends on the frame's bytes staying in
    // place.
    if (copy)
        return Buffer(getVector(tpci));
    return getBuffer(tpci);
}

bool LPDU::hasApdu() const
{
    try
    {
        // With n = 0, a size of 10 leaves only the TPCI (1 byte, false) and a size of 11 gives 2
        // (true). A frame too short for the offset ends in the catch and also counts as having no
        // APDU.
        return getRemaining(offsetOf(TPCI)) >= 2;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

void LPDU::setApdu(const Buffer& apdu)
{
    const uint32_t n = getByte(1);
    if (apdu.isNull())
    {
        // The size n + 10 keeps the TPCI as the last byte, and the length 0 says that nothing
        // follows it.
        setSize(n + TPCI + 1);
        setByte(n + NPDU_LENGTH, 0);
        return;
    }
    if (apdu.size() < 2)
        throw std::invalid_argument("APDU needs a TPCI octet and at least one APCI byte");
    const uint32_t tpci = n + TPCI;
    // Merged before resizing, so the frame must already reach its TPCI. For example, an old TPCI
    // of 0x43 and an APDU byte 0 of 0x01 give 0x41.
    setByte(tpci, static_cast<uint8_t>((getByte(tpci) & 0xFC) | (apdu.getByte(0) & 0x03)));
    // The size must be set before the copy, since getPointer needs the target range to lie inside
    // the frame. A 3-byte APDU gives n + 12 bytes and an NPDU length of 2.
    setSize(tpci + apdu.size());
    // Starts at APDU byte 1, because byte 0 has already been merged into the TPCI.
    std::copy(apdu.getData() + 1, apdu.getData() + apdu.size(), getPointer(tpci + 1, apdu.size() - 1));
    setByte(n + NPDU_LENGTH, static_cast<uint8_t>(apdu.size() - 1));
}

void LPDU::toProperties(utility::PropertyCollection& properties) const
{
    const uint32_t n = getByte(1);
    utility::DescriptionWriter::setNumber(properties, "additional_info_length", static_cast<uint8_t>(n));
    // Runs before the unguarded address reads, so the nested parts that can be read are stored
    // even if one of those reads throws.
    describeNested(properties, n);
    utility::DescriptionWriter::setText(properties, "frame.name", "LPDU");
    utility::DescriptionWriter::setText(properties, "frame.protocol", "knx");
    utility::DescriptionWriter::setNumber(properties, "message_code", getByte(0));
    utility::DescriptionWriter::setNumber(properties, "source", getSourceAddress());
    utility::DescriptionWriter::setNumber(properties, "destination", getDestinationAddress());
    Buffer::toProperties(properties);
}

void LPDU::describeNested(utility::PropertyCollection& properties, uint32_t n) const
{
    // The nested parts are described through local one-byte views, so that
    // describing leaves the member views alone.
    uint8_t addressKind = GenericAdditionalInfo::RF_UNKNOWN;
    // Read first because the additional information below needs it; if control field 1 is out of
    // reach, the kind stays RF_UNKNOWN.
    guardedStep([&] {
        addressKind = ControlField1(getPointer(n + CONTROL_FIELD_1), 1, true).getSystemBroadcastFlag();
    });
    guardedStep([&] {
        // Covers bytes 2 to n + 1. If describing throws, both the commit and the attribute
        // replacement are skipped.
        const AdditionalInfo info(getPointer(2, n), n, true);
        // as a fresh collection merged under the prefix, whose attributes
        // then replace the frame's
        utility::PropertyCollection::ValueMap attributes;
        {
            utility::NestedDescriptionScope scope(properties, "additional_info", &attributes);
            info.describe(properties, addressKind);
            scope.commit();
        }
        properties.setAttributes(attributes);
    });
    guardedStep([&] { mergeNested(properties, "npdu", NPDU(getPointer(n + NPDU_LENGTH), 1, true)); });
    guardedStep([&] { mergeNested(properties, "tpdu", TPDU(getPointer(n + TPCI), 1, true)); });
    guardedStep([&] {
        // the APDU object views this frame's bytes
        const std::shared_ptr<Buffer> apdu = Factory::create(*this, false);
        // The factory may return no object; then no "apdu." entries are written.
        if (apdu)
            mergeNested(properties, "apdu", *apdu);
    });
    guardedStep([&] {
        mergeNested(properties, "control_field_1", ControlField1(getPointer(n + CONTROL_FIELD_1), 1, true));
    });
    guardedStep([&] {
        mergeNested(properties, "control_field_2", ControlField2(getPointer(n + CONTROL_FIELD_2), 1, true));
    });
}

} // namespace knx
} // namespace frame
} // namespace lumora
