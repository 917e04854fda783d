/*
 * Wraps the bytes of a stack RPC packet and judges separately whether they are well formed.
 * Construction asks only for a full header, so a packet with a wrong magic or an unknown service
 * can still be held, read and described. checkDvRpcPacket then tests size, magic, version and body
 * length in that order and leaves the service to checkService, which looks it up in a fixed table.
 */
#include "frame/stack_rpc/DvRpcPacket.h"

#include "frame/FieldDescription.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace lumora {
namespace frame {
namespace stack_rpc {

namespace {

const uint32_t PACKET_ID_OFFSET = 0;   // 4 bytes
const uint32_t VERSION_OFFSET = 4;     // 2 bytes
const uint32_t SERVICE_OFFSET = 6;     // 2 bytes
const uint32_t STATUS_OFFSET = 8;      // 2 bytes
const uint32_t BODY_LENGTH_OFFSET = 10; // 2 bytes

/// Body lengths a service allows; an empty list allows any length.
struct ServiceRule
{
    uint16_t service;
    std::initializer_list<uint16_t> bodyLengths;
};

// One row per known service. A listed length must match exactly: service 2 takes 0 or 0x2018
// (8216) and nothing between.
const ServiceRule SERVICE_RULES[] = {
    {1, {0}},
    {2, {0, 0x2018}},
    {3, {0}},
    {4, {}},
    {5, {0, 1}},
    {6, {}},
};

int checkService(uint16_t service, uint16_t bodyLength)
{
    for (const ServiceRule& rule : SERVICE_RULES)
    {
        if (rule.service != service)
            continue;
        if (rule.bodyLengths.size() == 0)
            return DVRPC_OK;
        const bool allowed = std::find(rule.bodyLengths.begin(), rule.bodyLengths.end(), bodyLength)
            != rule.bodyLengths.end();
        return allowed ? DVRPC_OK : DVRPC_WRONG_BODY_LENGTH;
    }
    // Reached only when no row matched, since a matching row returns within the loop.
    return DVRPC_UNKNOWN_SERVICE;
}

} // namespace

DvRpcPacket::DvRpcPacket(const uint8_t* data, std::size_t size, bool attach) :
    AbstractProtocolFrame(data, static_cast<uint32_t>(size), attach)
{
    // Tests the size the frame holds after the cast to 32 bits, not the parameter.
    if (this->size() < HEADER_SIZE)
        throw BufferTooSmallException();
}

DvRpcPacket::~DvRpcPacket() = default;

void DvRpcPacket::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "stack_rpc", "DvRpcPacket");
    describeField(properties, "packet_id", [this] { return getPacketId(); });
    describeField(properties, "version", [this] { return getVersion(); });
    describeField(properties, "service", [this] { return getService(); });
    describeField(properties, "status", [this] { return getStatus(); });
    describeField(properties, "body_length", [this] { return getBodyLength(); });
    describeField(properties, "body", [this] { return getVector(HEADER_SIZE); });
}

void DvRpcPacket::initialize()
{
    AbstractProtocolFrame::initialize();
    uint8_t* header = getPointer(0, HEADER_SIZE);
    // Clears service, status and body length in one go; magic and version are then written over
    // the zeroes, so this has to come first.
    std::memset(header, 0, HEADER_SIZE);
    header[0] = static_cast<uint8_t>(MAGIC >> 24);
    header[1] = static_cast<uint8_t>(MAGIC >> 16);
    header[2] = static_cast<uint8_t>(MAGIC >> 8);
    header[3] = static_cast<uint8_t>(MAGIC);
    writeUInt16(*this, VERSION_OFFSET, VERSION);
}

uint32_t DvRpcPacket::getPacketId() const
{
    return readUInt32(*this, PACKET_ID_OFFSET);
}

uint16_t DvRpcPacket::getVersion() const
{
    return readUInt16(*this, VERSION_OFFSET);
}

uint16_t DvRpcPacket::getService() const
{
    return readUInt16(*this, SERVICE_OFFSET);
}

uint16_t DvRpcPacket::getStatus() const
{
    return readUInt16(*this, STATUS_OFFSET);
}

uint16_t DvRpcPacket::getBodyLength() const
{
    return readUInt16(*this, BODY_LENGTH_OFFSET);
}

Buffer DvRpcPacket::getBody() const
{
    return getBuffer(HEADER_SIZE);
}

int checkDvRpcPacket(const DvRpcPacket& packet)
{
    try
    {
        // Must come before the subtraction below: it is unsigned, so 12 taken from less would wrap
        // to a huge number and let any body length pass.
        if (packet.size() < DvRpcPacket::HEADER_SIZE)
            return DVRPC_TOO_SHORT;
        if (packet.getPacketId() != DvRpcPacket::MAGIC)
            return DVRPC_WRONG_MAGIC;
        if (packet.getVersion() != DvRpcPacket::VERSION)
            return DVRPC_WRONG_VERSION;
        const uint16_t bodyLength = packet.getBodyLength();
        // In a 20-byte packet a length up to 8 passes. A smaller one passes too, so bytes may
        // follow the declared body.
        if (bodyLength > packet.size() - DvRpcPacket::HEADER_SIZE)
            return DVRPC_TOO_SHORT;
        // Service 5 with length 2 gives 6, service 7 gives 4.
        return checkService(packet.getService(), bodyLength);
    }
    catch (...)
    {
        return DVRPC_EXCEPTION;
    }
}

} // namespace stack_rpc
} // namespace frame
} // namespace lumora
