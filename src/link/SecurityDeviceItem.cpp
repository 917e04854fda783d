/*
 * Shows and edits one value of the secure devices that a channel's links point to, with one device
 * per link column. secureDevice leads from column to link slot, to the slot's id and on to the
 * device in the reference model; editData, setData and isEditable build on it, and data formats
 * what editData returns. Kinds other than "SLF" and "RLC" are treated as the key.
 */
#include "link/SecurityDeviceItem.h"

#include "gateway/RemoteControl.h"
#include "link/ChannelItem.h"
#include "link/LinkValues.h"

#include "core/MekConstants.h"

#include <QCoreApplication>

const std::string SecurityDeviceItem::TYPE = "SecurityDeviceItem";

SecurityDeviceItem::SecurityDeviceItem(std::string kind) : _kind(std::move(kind))
{
    setProperty(mek::TREE_ITEM_TYPE_KEY, TYPE);
}

SecurityDeviceItem::~SecurityDeviceItem() = default;

SecureDeviceData::Ptr SecurityDeviceItem::secureDevice(int column) const
{
    ChannelItem::Ptr row = ChannelItem::of(*this);
    const Channel::Ptr channel = row ? row->channel() : Channel::Ptr();
    const int n = linkOfColumn(column);
    // Column 7 gives slot 1, a column outside the links -1. hasLink has to be asked before the
    // cast to size_t below, which would turn -1 into a huge index.
    if (!channel || !channel->isSecure() || !ChannelItem::hasLink(channel, n))
        return SecureDeviceData::Ptr();
    const Channel::Link link = channel->link(static_cast<std::size_t>(n));
    const DeviceModel::Ptr reference = row->remoteControl()->model(1);
    if (!reference)
        return SecureDeviceData::Ptr();
    // If two devices carry the same id, the first one in the list is taken.
    for (const SecureDeviceData::Ptr& device : reference->secureDevices())
        if (device && device->snapshot().enoId == link)
            return device;
    return SecureDeviceData::Ptr();
}

bool SecurityDeviceItem::isEditable(int column) const { return secureDevice(column) != nullptr; }

bool SecurityDeviceItem::isError(int column) const
{
    ChannelItem::Ptr row = ChannelItem::of(*this);
    const Channel::Ptr channel = row ? row->channel() : Channel::Ptr();
    const int n = linkOfColumn(column);
    if (!ChannelItem::hasLink(channel, n))
        return false;
    const std::shared_ptr<RemoteControl> session = row->remoteControl();
    const uint8_t index = session->indexOfSecureDevice(channel->link(static_cast<std::size_t>(n)));
    if (_kind == "SLF")
        return session->isSecureDeviceSlfModified(index);
    if (_kind == "RLC")
        return session->isSecureDeviceRlcModified(index);
    return session->isSecureDeviceKeyModified(index);
}

QVariant SecurityDeviceItem::data(int column) const
{
    if (column == 3)
        return QCoreApplication::translate("LinkModel", "Device Security");
    if (column == 5)
        return QString::fromStdString(_kind);
    const QVariant value = editData(column);
    if (!value.isValid())
        return QVariant();
    // Without padding: 0x8B shows as "8B", 0x0B as "B".
    if (_kind == "SLF")
        return QString::number(value.toUInt(), 16).toUpper();
    return linkHexText(linkBytesFromVariant(value));
}

QVariant SecurityDeviceItem::editData(int column) const
{
    const SecureDeviceData::Ptr device = secureDevice(column);
    if (!device)
        return QVariant();
    const SecureDeviceData values = device->snapshot();
    if (_kind == "SLF")
        return static_cast<int>(values.slf);
    return linkBytesVariant(_kind == "RLC" ? values.rlc : values.key);
}

bool SecurityDeviceItem::setData(int column, const QVariant& value)
{
    const SecureDeviceData::Ptr device = secureDevice(column);
    if (!device)
        return false;
    // A changed copy is assigned as a whole, so the values of the other kinds stay as the snapshot
    // had them.
    auto changed = std::make_shared<SecureDeviceData>(device->snapshot());
    // The low 8 bits count: 0x18B is stored as 0x8B.
    if (_kind == "SLF")
        changed->slf = static_cast<uint8_t>(value.toUInt() & 0xFFu);
    else
        (_kind == "RLC" ? changed->rlc : changed->key) = linkBytesFromVariant(value);
    device->assign(changed);
    return true;
}
