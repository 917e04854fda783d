/*
 * Builds packets tagged with the protocol name "knx", which AccessPacket::toProperties later uses
 * to describe their bytes as a frame.
 */
#include "access/core/KnxPacket.h"

#include "knx/BaseTelegramFormatter.h"

namespace lumora {
namespace access {

namespace {

const std::string KNX_PROTOCOL("knx");

} // namespace

KnxPacket::KnxPacket() :
    AccessPacket(DEFAULT_SIZE)
{
    setProtocol(KNX_PROTOCOL);
}

KnxPacket::KnxPacket(std::size_t count) :
    AccessPacket(count)
{
    setProtocol(KNX_PROTOCOL);
}

KnxPacket::KnxPacket(const Bytes& bytes) :
    AccessPacket(bytes)
{
    setProtocol(KNX_PROTOCOL);
}

KnxPacket::KnxPacket(knx::BaseTelegramFormatter& telegram) :
    AccessPacket()
{
    setProtocol(KNX_PROTOCOL);
    // The base was built empty here, not with DEFAULT_SIZE zero bytes, so the content comes from
    // the telegram alone.
    Bytes bytes;
    telegram.write(bytes);
    assignBuffer(bytes);
}

KnxPacket::~KnxPacket() = default;

} // namespace access
} // namespace lumora
