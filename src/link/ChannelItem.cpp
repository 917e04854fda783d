/*
 * Presents one channel as a row of a tree. The item stores only its type and channel index; the
 * session is a property of the parent item, and the channel is looked up through it on each call
 * instead of being cached. Display, editing and error state all start from that lookup and use
 * linkOfColumn to turn a column into a link number, where a negative number means no link.
 */
#include "link/ChannelItem.h"

#include "gateway/RemoteControl.h"
#include "gateway/ChannelText.h"
#include "link/LinkValues.h"

#include "core/MekConstants.h"

const std::string ChannelItem::TYPE = "ChannelItem";
const std::string ChannelItem::INDEX_KEY = "ChannelIndex";
const std::string ChannelItem::REMOTE_CONTROL_KEY = "RemoteControl";

ChannelItem::ChannelItem(unsigned int channelIndex)
{
    setProperty(mek::TREE_ITEM_TYPE_KEY, TYPE);
    setProperty(INDEX_KEY, channelIndex);
}

ChannelItem::~ChannelItem() = default;

unsigned int ChannelItem::channelIndex() const { return getProperty(INDEX_KEY).convert<unsigned int>(); }

std::shared_ptr<RemoteControl> ChannelItem::remoteControl() const
{
    TreeItem::Ptr root = parent();
    // Throws what Poco's Var throws when an empty value is extracted. The lookup in channel passes
    // through here, so data, editing and error state need an item with a parent.
    if (!root)
        throw Poco::InvalidAccessException("Can not extract empty value.");
    return root->getProperty(REMOTE_CONTROL_KEY).extract<std::shared_ptr<RemoteControl>>();
}

Channel::Ptr ChannelItem::channel() const
{
    std::shared_ptr<RemoteControl> session = remoteControl();
    // A missing session or model gives a null channel, which the callers test for.
    DeviceModel::Ptr reference = session ? session->model(1) : DeviceModel::Ptr();
    return reference ? reference->channel(channelIndex()) : Channel::Ptr();
}

ChannelItem::Ptr ChannelItem::of(const mek::TreeItem& child)
{
    return std::dynamic_pointer_cast<ChannelItem>(child.parent());
}

bool ChannelItem::hasLink(const Channel::Ptr& channel, int n)
{
    // The sign is tested before the cast, because -1 would turn into a huge unsigned number. With
    // two links, 0 and 1 pass and 2 does not.
    return channel && n >= 0 && static_cast<std::size_t>(n) < channel->linkCount();
}

bool ChannelItem::carriesLinks(const Channel::Ptr& channel)
{
    return channel && (channel->isSensor() || channel->isActuatorWithLinks());
}

bool ChannelItem::isEditable(int column) const
{
    const Channel::Ptr ch = channel();
    return carriesLinks(ch) && hasLink(ch, linkOfColumn(column));
}

bool ChannelItem::isError(int column) const
{
    const int n = linkOfColumn(column);
    // Also protects the next call: a channel can only be found through a session, so a null
    // session has already returned here.
    if (!hasLink(channel(), n))
        return false;
    return remoteControl()->isLinkModified(channelIndex(), static_cast<std::size_t>(n));
}

QVariant ChannelItem::data(int column) const
{
    const Channel::Ptr ch = channel();
    if (!ch)
        return QVariant();
    switch (column)
    {
    case 0:
        // Indexes count from 0 but are shown from 1, so index 0 reads as 1.
        return channelIndex() + 1;
    case 3:
    {
        QString text = channelModeText(ch);
        if (ch->isActuator())
            text += ch->isActuatorWithLinks() ? " (bi)" : " (uni)";
        return text;
    }
    case 4:
    {
        const QString eep = channelEepText(ch);
        // A secure rocker switch sends its telegrams in the secure VLD profile.
        if (eep.startsWith("F6-") && ch->isSecure())
            return QString("D2-03-00");
        return eep;
    }
    case 5:
        return channelTitleText(ch);
    default:
        break;
    }
    // Columns without a case above arrive here and show a link's hex text, or nothing if the
    // channel has no such link.
    const int n = linkOfColumn(column);
    if (hasLink(ch, n))
        return linkHexText(ch->link(static_cast<std::size_t>(n)));
    return QVariant();
}

QVariant ChannelItem::editData(int column) const
{
    if (!isEditable(column))
        return QVariant();
    // isEditable has already checked the channel and the link number, so neither is tested again.
    return linkBytesVariant(channel()->link(static_cast<std::size_t>(linkOfColumn(column))));
}

bool ChannelItem::setData(int column, const QVariant& value)
{
    const int n = linkOfColumn(column);
    const Channel::Ptr ch = channel();
    // Refuses just a column without a link number or a missing channel; beyond that, setLink's
    // result is the answer.
    if (n < 0 || !ch)
        return false;
    return ch->setLink(static_cast<std::size_t>(n), linkBytesFromVariant(value));
}
