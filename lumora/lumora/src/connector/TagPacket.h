#ifndef Lumora_Connector_TagPacket_INCLUDED
#define Lumora_Connector_TagPacket_INCLUDED

#include "connector/Packet.h"

#include <string>

namespace lumora {
namespace connector {

/// A comment row in a telegram stream ("KNX bus connected"): a text and a
/// level chosen by whoever posts it (the user interface posts bus-state
/// comments with level 2). Its byte vector stays empty.
class TagPacket : public Packet
{
public:
    TagPacket(const std::string& text, int level);
    ~TagPacket() override;

    /// Packet's keys, then "frame.name" "Comment", "frame.protocol" "tag",
    /// "mek.telegram" (the text) and "level" (int).
    void toProperties(utility::PropertyCollection& properties) override;

    const std::string& getText() const;
    int getLevel() const;

private:
    std::string _text;
    int _level;
};

} // namespace connector
} // namespace lumora

#endif
