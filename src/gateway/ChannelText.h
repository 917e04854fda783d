#ifndef Solvane_Gateway_ChannelText_INCLUDED
#define Solvane_Gateway_ChannelText_INCLUDED

// How a gateway channel reads in the link documents and the link file: mode
// name, EEP, title, summary and type texts, and the Base64 channel record
// (mode, RORG, FUNC, TYPE, slot count, icon, title bytes) with its parser.

#include "gateway/Channel.h"

#include <QString>

/// "Unused", "Sensor", "Actuator", "Control" for modes 0 to 3, "Unknown"
/// otherwise and for a null channel; translated.
QString channelModeText(const Channel::Ptr& channel);
/// RORG-FUNC-TYPE as "A5-02-05" for sensors and actuators, else empty.
QString channelEepText(const Channel::Ptr& channel);
/// The title up to its first zero byte, as UTF-8, trimmed; empty for a
/// channel that is not in use.
QString channelTitleText(const Channel::Ptr& channel);
/// Mode name, " [title]" for a channel in use, " [EEP]" for sensors and
/// actuators: "Sensor [Kitchen] [A5-02-05]".
QString channelDescription(const Channel::Ptr& channel);
/// Mode name and, for sensors and actuators, " [EEP]".
QString channelShortDescription(const Channel::Ptr& channel);

/// Fills channel (not yet shared) from a channel record's Base64 text. Blanks
/// and line breaks are skipped; reading ends at the first character that is
/// no Base64. Header bytes that are missing read as 0xFF; the slot count
/// resizes the channel's link slots; further bytes are appended to the title.
void decodeChannelConfiguration(const Channel::Ptr& channel, const QString& text);

/// The summary and record texts of one channel.
class ChannelText
{
public:
    explicit ChannelText(Channel::Ptr channel);

    /// channelDescription of the channel.
    QString description() const;
    /// The Base64 text of the channel record, on one line (a long title would
    /// otherwise be broken across lines that an INI reader cannot join).
    QString configuration() const;

private:
    Channel::Ptr _channel;
};

#endif
