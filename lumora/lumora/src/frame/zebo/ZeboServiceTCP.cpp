/*
 * Reads and describes the 10-byte TCP header and hands out the service behind it as a view. The
 * constructor secures the header bytes, so the getters can use fixed offsets. Interpreting the
 * carried bytes is left to the caller of getService.
 */
#include "frame/zebo/ZeboServiceTCP.h"

#include "frame/FieldDescription.h"

#include <string>

namespace lumora {
namespace frame {
namespace zebo {

namespace {

const uint32_t HEADER_SIZE_OFFSET = 0;
const uint32_t VERSION_OFFSET = 1;
const uint32_t SERVICE_TYPE_OFFSET = 2; // 2 bytes
const uint32_t FRAME_SIZE_OFFSET = 4;   // 2 bytes
const uint32_t STRUCTURE_LENGTH_OFFSET = 6;
const uint32_t RESERVED_OFFSET = 7;     // 3 bytes
// Together with the offset 7 this ends the header at byte 9, directly before the service at
// HEADER_SIZE.
const uint32_t RESERVED_SIZE = 3;

} // namespace

ZeboServiceTCP::ZeboServiceTCP(const uint8_t* data, std::size_t size, bool attach) :
    AbstractProtocolFrame(data, static_cast<uint32_t>(size), attach)
{
    // Covers the TCP header alone; a frame of 10 bytes passes although it carries no service.
    if (this->size() < HEADER_SIZE)
        throw BufferTooSmallException();
}

ZeboServiceTCP::~ZeboServiceTCP() = default;

void ZeboServiceTCP::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "zebo", "ZeboServiceTCP");
    describeField(properties, "header_size", [this] { return getHeaderSize(); });
    describeField(properties, "version", [this] { return getVersion(); });
    describeField(properties, "service_type", [this] { return getServiceType(); });
    describeField(properties, "frame_size", [this] { return getFrameSize(); });
    describeField(properties, "structure_length", [this] { return getByte(STRUCTURE_LENGTH_OFFSET); });
    describeField(properties, "reserved", [this] { return readUInt32(*this, RESERVED_OFFSET, RESERVED_SIZE); });
    describeField(properties, "data", [this] { return getVector(HEADER_SIZE); });
}

// Bytes 0 to 3 become 06 20 F0 80 and byte 6 becomes 04. The caller has to fill in the frame size.
void ZeboServiceTCP::initialize()
{
    AbstractProtocolFrame::initialize();
    setByte(HEADER_SIZE_OFFSET, HEADER_SIZE_VALUE);
    setByte(VERSION_OFFSET, VERSION);
    writeUInt16(*this, SERVICE_TYPE_OFFSET, SERVICE_TYPE);
    setByte(STRUCTURE_LENGTH_OFFSET, STRUCTURE_LENGTH);
}

uint8_t ZeboServiceTCP::getHeaderSize() const
{
    return getByte(HEADER_SIZE_OFFSET);
}

uint8_t ZeboServiceTCP::getVersion() const
{
    return getByte(VERSION_OFFSET);
}

uint16_t ZeboServiceTCP::getServiceType() const
{
    return readUInt16(*this, SERVICE_TYPE_OFFSET);
}

// The size announced in the header, which can differ from size(), the bytes actually held.
uint16_t ZeboServiceTCP::getFrameSize() const
{
    return readUInt16(*this, FRAME_SIZE_OFFSET);
}

// Cuts by offset and does not consult the frame size field: a 17-byte frame gives 7 bytes,
// whatever it announces.
Buffer ZeboServiceTCP::getService() const
{
    return getBuffer(HEADER_SIZE);
}

} // namespace zebo
} // namespace frame
} // namespace lumora
