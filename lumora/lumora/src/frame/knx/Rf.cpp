#include "frame/knx/Rf.h"

#include "frame/knx/Busmonitor.h"
#include "frame/knx/ControlField1.h"
#include "frame/knx/FieldGuard.h"
#include "frame/knx/GenericAdditionalInfo.h"
#include "utility/PropertyCollection.h"

#include <vector>

namespace lumora {
namespace frame {
namespace knx {

namespace {

const uint32_t FIRST_BLOCK_SIZE = 12;  // 10 data bytes and the CRC
const uint32_t NEXT_BLOCK_SIZE = 18;   // 16 data bytes and the CRC
const uint32_t NEXT_BLOCK_DATA = 16;
const uint32_t CRC_SIZE = 2;
const uint8_t FRAME_CONTROL = 0x44;
const uint8_t ESCAPE_FIELD = 0xFF;
const uint8_t RF_INFO_TYPE = 0x02;
const uint8_t L_RAW_REQ = 0x10;
const uint8_t TP1_CHECKSUM_PLACE = 0xFF;
// payload offsets (RF byte 12 is payload byte 0)
const uint32_t PAYLOAD_LENGTH = 5;
const uint32_t PAYLOAD_HEADER = 7; // first byte, source, destination, byte 17, TPCI

// Payload bytes without the CRC pair behind each block.
std::vector<uint8_t> stripCrcs(std::vector<uint8_t> payload)
{
    payload.resize(payload.size() - CRC_SIZE);
    for (std::size_t offset = NEXT_BLOCK_SIZE; payload.size() > offset; offset += NEXT_BLOCK_DATA)
        payload.erase(payload.begin() + static_cast<long>(offset - CRC_SIZE),
            payload.begin() + static_cast<long>(offset));
    return payload;
}

} // namespace

Rf::Rf(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
}

bool Rf::isValid() const
{
    const uint32_t frameSize = size();
    if (frameSize < FIRST_BLOCK_SIZE)
        return false;
    const uint32_t blocks = 1 + (frameSize - FIRST_BLOCK_SIZE + NEXT_BLOCK_SIZE - 1) / NEXT_BLOCK_SIZE;
    return getByte(0) == frameSize - 1 - CRC_SIZE * blocks && getByte(1) == FRAME_CONTROL
        && getByte(2) == ESCAPE_FIELD;
}

Busmonitor Rf::toBusmonitor() const
{
    const uint8_t linkByte = getByte(17);
    const uint8_t firstByte = getByte(12);

    Busmonitor message;
    message.setByte(0, L_RAW_REQ);
    GenericAdditionalInfo block;
    block.setByte(0, RF_INFO_TYPE);
    std::vector<uint8_t> info = getVector(3, 7);
    info.push_back(static_cast<uint8_t>((linkByte >> 1) & 0x07));
    block.setInfo(Buffer(info));
    message.setAdditionalInfo(block);

    std::vector<uint8_t> payload = stripCrcs(getVector(FIRST_BLOCK_SIZE));
    const std::size_t dataSize = payload.size();
    payload.push_back(TP1_CHECKSUM_PLACE);
    if (payload.size() <= PAYLOAD_LENGTH)
        throwOutOfBounds();
    // a frame without TPCI (19 or 20 bytes) gets length 0
    payload[PAYLOAD_LENGTH] = static_cast<uint8_t>(dataSize > PAYLOAD_HEADER ? dataSize - PAYLOAD_HEADER : 0);

    const uint8_t controlField1 = static_cast<uint8_t>(0x2C | ((linkByte & 0x01) << 4));
    const uint8_t controlField2 = static_cast<uint8_t>((linkByte & 0xF0) | (firstByte & 0x0F));
    const uint32_t n = message.getByte(1);
    message.setByte(n + 2, controlField1);
    message.setBuffer(n + 3, 1, std::vector<uint8_t>{controlField2});
    message.setBuffer(n + 4, static_cast<uint32_t>(payload.size() - 1),
        std::vector<uint8_t>(payload.begin() + 1, payload.end()));
    return message;
}

void Rf::toProperties(utility::PropertyCollection& properties) const
{
    const Busmonitor message = toBusmonitor();
    const uint32_t n = message.getByte(1);
    mergeNested(properties, "control_field_1", ControlField1(message.getPointer(n + 2), 1, false));
    // The converted message carries a TP1 frame by construction; describing it
    // as such also keeps a crafted radio frame from converting forever.
    message.describeTp1(properties);
    Buffer::toProperties(properties);
}

} // namespace knx
} // namespace frame
} // namespace lumora
