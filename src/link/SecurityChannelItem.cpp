/*
 * Shows and edits one secret of a secure channel, the key for the kind "Key" and the rolling code
 * for other kinds. The item stores no bytes: secureChannel looks the row and its channel up again
 * on each read or write. data formats what editData returns, and setData puts edited bytes back
 * into the same channel.
 */
#include "link/SecurityChannelItem.h"

#include "gateway/RemoteControl.h"
#include "link/ChannelItem.h"
#include "link/LinkValues.h"

#include "core/MekConstants.h"

#include <QCoreApplication>

const std::string SecurityChannelItem::TYPE = "SecurityChannelItem";

namespace {

// The reference channel behind the row, when it is secure.
Channel::Ptr secureChannel(const mek::TreeItem& item)
{
    ChannelItem::Ptr row = ChannelItem::of(item);
    Channel::Ptr channel = row ? row->channel() : Channel::Ptr();
    // A channel that is not secure counts as none, so its cell stays blank and setData refuses it.
    return channel && channel->isSecure() ? channel : Channel::Ptr();
}

} // namespace

SecurityChannelItem::SecurityChannelItem(std::string kind) : _kind(std::move(kind))
{
    setProperty(mek::TREE_ITEM_TYPE_KEY, TYPE);
}

SecurityChannelItem::~SecurityChannelItem() = default;

bool SecurityChannelItem::isEditable(int column) const { return column == FIRST_LINK_COLUMN; }

// Error here means that the session reports the key or rolling code as modified; the bytes
// themselves are not examined.
bool SecurityChannelItem::isError(int column) const
{
    ChannelItem::Ptr row = ChannelItem::of(*this);
    if (column != FIRST_LINK_COLUMN || !row)
        return false;
    const std::shared_ptr<RemoteControl> session = row->remoteControl();
    return _kind == "Key" ? session->isChannelKeyModified(row->channelIndex())
                          : session->isChannelRlcModified(row->channelIndex());
}

QVariant SecurityChannelItem::data(int column) const
{
    if (column == 3)
        return QCoreApplication::translate("LinkModel", "Channel Security");
    if (column == 5)
        return QString::fromStdString(_kind);
    const QVariant bytes = editData(column);
    return bytes.isValid() ? QVariant(linkHexText(linkBytesFromVariant(bytes))) : QVariant();
}

QVariant SecurityChannelItem::editData(int column) const
{
    const Channel::Ptr channel = column == FIRST_LINK_COLUMN ? secureChannel(*this) : Channel::Ptr();
    if (!channel)
        return QVariant();
    const ChannelSecurity security = channel->security();
    return linkBytesVariant(_kind == "Key" ? security.key : security.rlc);
}

bool SecurityChannelItem::setData(int column, const QVariant& value)
{
    const Channel::Ptr channel = column == FIRST_LINK_COLUMN ? secureChannel(*this) : Channel::Ptr();
    if (!channel)
        return false;
    // The security values are read and set back as a whole, so the secret of the other kind keeps
    // its value.
    ChannelSecurity security = channel->security();
    (_kind == "Key" ? security.key : security.rlc) = linkBytesFromVariant(value);
    channel->setSecurity(security);
    return true;
}
