/*
 * Turns a channel into display texts and into the Base64 record that stores it, and parses such a
 * record back. The free functions each take the channel's lock for their own reads, so a combined
 * text is built from several short locked steps. ChannelText wraps one channel and offers its
 * summary and its record; decodeChannelConfiguration() reads the byte order that configuration()
 * writes.
 */
#include "gateway/ChannelText.h"

#include <Poco/Base64Decoder.h>
#include <Poco/Base64Encoder.h>

#include <QObject>

#include <sstream>

namespace {

bool inUse(uint8_t mode)
{
    return mode == Channel::MODE_SENSOR || mode == Channel::MODE_ACTUATOR || mode == Channel::MODE_CONTROL;
}

// Control channels are in use and show a title, but have no EEP to show.
bool hasEep(uint8_t mode)
{
    return mode == Channel::MODE_SENSOR || mode == Channel::MODE_ACTUATOR;
}

// Null reads as unread, which channelModeText() shows as "Unknown".
uint8_t modeOf(const Channel::Ptr& channel)
{
    if (!channel)
        return Channel::MODE_UNREAD;
    auto lock = channel->lock();
    return channel->mode;
}

} // namespace

QString channelModeText(const Channel::Ptr& channel)
{
    switch (modeOf(channel))
    {
    case Channel::MODE_UNUSED:
        return QObject::tr("Unused");
    case Channel::MODE_SENSOR:
        return QObject::tr("Sensor");
    case Channel::MODE_ACTUATOR:
        return QObject::tr("Actuator");
    case Channel::MODE_CONTROL:
        return QObject::tr("Control");
    default:
        return QObject::tr("Unknown");
    }
}

// Needs a non-null channel, unlike channelModeText().
QString channelEepText(const Channel::Ptr& channel)
{
    auto lock = channel->lock();
    if (!hasEep(channel->mode))
        return QString();
    return QString::asprintf("%02X-%02X-%02X", channel->rorg, channel->func, channel->type);
}

QString channelTitleText(const Channel::Ptr& channel)
{
    auto lock = channel->lock();
    if (!inUse(channel->mode))
        return QString();
    const std::string& title = channel->title;
    // A stored title may carry zero padding: "Hall" followed by zero bytes is cut at position 4.
    const auto end = title.find('\0');
    const std::string shown = end == std::string::npos ? title : title.substr(0, end);
    return QString::fromUtf8(shown.data(), static_cast<int>(shown.size())).trimmed();
}

QString channelDescription(const Channel::Ptr& channel)
{
    QString text = channelModeText(channel);
    const uint8_t mode = modeOf(channel);
    if (inUse(mode))
        text += QStringLiteral(" [") + channelTitleText(channel) + QStringLiteral("]");
    if (hasEep(mode))
        text += QStringLiteral(" [") + channelEepText(channel) + QStringLiteral("]");
    return text;
}

QString channelShortDescription(const Channel::Ptr& channel)
{
    QString text = channelModeText(channel);
    if (hasEep(modeOf(channel)))
        text += QStringLiteral(" [") + channelEepText(channel) + QStringLiteral("]");
    return text;
}

void decodeChannelConfiguration(const Channel::Ptr& channel, const QString& text)
{
    std::istringstream source(text.toStdString());
    Poco::Base64Decoder decoder(source);
    // The end is reported as -1 and bytes as 0 to 255, so a data byte of 0xFF is not taken for the
    // end.
    auto next = [&decoder]() -> int {
        char c = 0;
        if (!decoder.get(c))
            return -1;
        return static_cast<unsigned char>(c);
    };
    auto headerByte = [&next]() -> uint8_t {
        const int value = next();
        return value < 0 ? 0xFF : static_cast<uint8_t>(value);
    };

    // The lock is recursive, so resizeLinks() can take it again below. The bytes 01 A5 02 05 01 00
    // give a sensor A5-02-05 with one slot and icon 0.
    auto lock = channel->lock();
    channel->mode = headerByte();
    channel->rorg = headerByte();
    channel->func = headerByte();
    channel->type = headerByte();
    channel->resizeLinks(headerByte());
    channel->icon = headerByte();
    for (int value = next(); value >= 0; value = next())
        channel->title.push_back(static_cast<char>(value));
}

ChannelText::ChannelText(Channel::Ptr channel) : _channel(std::move(channel)) {}

QString ChannelText::description() const
{
    return channelDescription(_channel);
}

QString ChannelText::configuration() const
{
    std::string record;
    {
        // Held only while the record is gathered; the encoding works on the copy.
        auto lock = _channel->lock();
        record = {static_cast<char>(_channel->mode), static_cast<char>(_channel->rorg),
            static_cast<char>(_channel->func), static_cast<char>(_channel->type),
            static_cast<char>(_channel->linkCount() & 0xFF), static_cast<char>(_channel->icon)};
        record += _channel->title;
    }
    std::ostringstream out;
    Poco::Base64Encoder encoder(out);
    encoder.rdbuf()->setLineLength(0);
    encoder << record;
    // Closing writes the last incomplete Base64 group and its padding, so it has to come before
    // out.str().
    encoder.close();
    return QString::fromStdString(out.str());
}
