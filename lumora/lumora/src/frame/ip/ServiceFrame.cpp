/*
 * Finds the parts of a KNXnet/IP datagram and gives the service classes common means to check and
 * describe them. Positions come from the length bytes in the datagram itself: the header's size
 * first, then each structure's own. Checking runs from isWellFormed into the isBodyValid of the
 * object's class, which may leave a status code. Describing runs from describeService through
 * describeBodyField row by row and does not depend on an earlier check.
 */
#include "frame/ip/ServiceFrame.h"

#include "frame/FieldDescription.h"
#include "frame/ip/structure/CRD.h"
#include "frame/ip/structure/CRI.h"
#include "frame/ip/structure/DIB.h"
#include "frame/ip/structure/HPAI.h"
#include "utility/DescriptionWriter.h"

namespace lumora {
namespace frame {
namespace ip {

namespace {

const uint8_t HEADER_SIZE_10 = 6;
const uint8_t VERSION_10 = 0x10;
const uint8_t HPAI_IPV4_SIZE = 8;
const uint8_t IPV4_UDP = 1;
const uint8_t IPV4_TCP = 2;

} // namespace

// The base class takes attach, the opposite of copy, hence the negation.
ServiceFrame::ServiceFrame(const uint8_t* data, uint32_t size, bool copy) :
    AbstractProtocolFrame(data, size, !copy),
    _statusCode(E_NO_ERROR)
{
}

ServiceFrame::~ServiceFrame() = default;

bool ServiceFrame::isWellFormed()
{
    try
    {
        // The order matters: the body check comes last and runs only once header size, version and
        // total length are right.
        const IPHeader header = getHeader(false);
        return header.getByte(0) == HEADER_SIZE_10
            && header.getByte(1) == VERSION_10
            && readUInt16(header, 4) == size()
            && isBodyValid();
    }
    catch (...)
    {
        // The status code keeps its last recorded value, so false can come together with code 0.
        return false;
    }
}

bool ServiceFrame::isBodyValid()
{
    return true;
}

uint8_t ServiceFrame::getStatusCode() const
{
    return _statusCode;
}

void ServiceFrame::setStatusCode(uint8_t statusCode)
{
    _statusCode = statusCode;
}

void ServiceFrame::toProperties(utility::PropertyCollection& properties) const
{
    Buffer::toProperties(properties);
    utility::DescriptionWriter::setText(properties, "frame.protocol", "KNXnet/IP");
    utility::DescriptionWriter::setText(properties, "frame.name", "ServiceFrame");
    try
    {
        mergeNested(properties, "header", getHeader(false));
    }
    catch (...)
    {
        properties.setProperty("header", std::string(UNREADABLE_FIELD_TEXT));
    }
}

IPHeader ServiceFrame::getHeader(bool copy) const
{
    return getStructure<IPHeader>(0, copy);
}

ConnectionHeader ServiceFrame::getConnectionHeader(bool copy) const
{
    return getStructure<ConnectionHeader>(headerSize(), copy);
}

Buffer ServiceFrame::getCemiFrame(bool copy) const
{
    // With a 6-byte header and a 4-byte connection header the cEMI frame starts at byte 10.
    const uint32_t offset = headerSize() + getConnectionHeader(false).size();
    const Buffer view = getBuffer(offset);
    // The view refers to the datagram's bytes; for a copy they go through a vector into a Buffer
    // built from it.
    return copy ? Buffer(view.getVector()) : view;
}

uint32_t ServiceFrame::headerSize() const
{
    return getHeader(false).size();
}

bool ServiceFrame::hasServiceType(uint16_t serviceType) const
{
    return readUInt16(getHeader(false), 2) == serviceType;
}

// Writes the status code for either host protocol outcome, so a later call replaces the code of an
// earlier one.
bool ServiceFrame::checkHpai(uint32_t offset)
{
    const HPAI hpai = getStructure<HPAI>(offset, false);
    const uint8_t hostProtocol = hpai.getByte(1);
    if (hostProtocol != IPV4_UDP && hostProtocol != IPV4_TCP)
    {
        setStatusCode(E_HOST_PROTOCOL_TYPE);
        return false;
    }
    // A wrong length has no code of its own: host protocol 1 with length byte 10 gives false and
    // status 0.
    setStatusCode(E_NO_ERROR);
    return hpai.getByte(0) == HPAI_IPV4_SIZE;
}

void ServiceFrame::describeService(utility::PropertyCollection& properties, const char* name,
    std::initializer_list<BodyField> body) const
{
    // The qualified name bypasses the virtual call. The overrides of toProperties call
    // describeService, so a virtual call would recurse without end.
    ServiceFrame::toProperties(properties);
    utility::DescriptionWriter::setText(properties, "frame.name", name);
    // No structure placed yet; a BEHIND row before the first placed structure becomes unreadable.
    int64_t previousOffset = -1;
    for (const BodyField& field : body)
        describeBodyField(properties, field, previousOffset);
}

void ServiceFrame::describeBodyField(utility::PropertyCollection& properties, const BodyField& field,
    int64_t& previousOffset) const
{
    if (field.kind == BodyField::BYTE)
    {
        // Byte fields have no fallback: a datagram too short for them ends the description.
        utility::DescriptionWriter::setNumber(properties, field.key, static_cast<int32_t>(getByte(headerSize() + field.offset)));
        return;
    }
    try
    {
        if (field.kind == BodyField::CEMI_DATA)
        {
            mergeNested(properties, field.key, getCemiFrame(false));
            return;
        }
        // A structure whose place cannot be found leaves the next one placeless too.
        const int64_t previous = previousOffset;
        previousOffset = -1;
        uint32_t offset = 0;
        // For a connect request with a 6-byte header, the row with offset 0 lands at byte 6. If
        // the length byte there is 8, the next BEHIND row lands at 14, and after another 8 bytes
        // the third at 22.
        if (field.offset != BodyField::BEHIND)
            offset = headerSize() + field.offset;
        else if (previous >= 0)
            offset = static_cast<uint32_t>(previous) + getByte(static_cast<uint32_t>(previous));
        else
            throwOutOfBounds();
        // Kept before the structure is built, so one that cannot be described still leads to the
        // next as long as its length byte can be read.
        previousOffset = offset;
        switch (field.kind)
        {
        case BodyField::HPAI: mergeNested(properties, field.key, getStructure<HPAI>(offset, false)); break;
        case BodyField::DIB: mergeNested(properties, field.key, getStructure<DIB>(offset, false)); break;
        case BodyField::CRI: mergeNested(properties, field.key, getStructure<CRI>(offset, false)); break;
        case BodyField::CRD: mergeNested(properties, field.key, getStructure<CRD>(offset, false)); break;
        // Only CONNECTION_HEADER arrives here, as BYTE and CEMI_DATA have returned above.
        default: mergeNested(properties, field.key, getStructure<ConnectionHeader>(offset, false)); break;
        }
    }
    catch (...)
    {
        properties.setProperty(field.key, std::string(UNREADABLE_FIELD_TEXT));
    }
}

} // namespace ip
} // namespace frame
} // namespace lumora
