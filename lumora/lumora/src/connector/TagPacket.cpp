/*
 * Carries a text and a level as a packet and adds both, with a fixed name and protocol, to the
 * properties that the Packet base writes.
 */
#include "connector/TagPacket.h"

namespace lumora {
namespace connector {

TagPacket::TagPacket(const std::string& text, int level) :
    _text(text),
    _level(level)
{
}

TagPacket::~TagPacket() = default;

void TagPacket::toProperties(utility::PropertyCollection& properties)
{
    Packet::toProperties(properties);
    properties.setProperty("frame.name", std::string("Comment"));
    properties.setProperty("frame.protocol", std::string("tag"));
    properties.setProperty("mek.telegram", _text);
    properties.setProperty("level", _level);
}

// The reference points into the packet, so a caller that outlives the packet needs a copy.
const std::string& TagPacket::getText() const
{
    return _text;
}

int TagPacket::getLevel() const
{
    return _level;
}

} // namespace connector
} // namespace lumora
