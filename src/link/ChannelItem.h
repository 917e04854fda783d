#ifndef Solvane_Link_ChannelItem_INCLUDED
#define Solvane_Link_ChannelItem_INCLUDED

#include "gateway/Channel.h"

#include "core/TreeItem.h"

#include <memory>
#include <string>

class RemoteControl;

/// One row of the link table: the gateway channel "ChannelIndex" of the
/// session's reference model, read on demand (nothing is cached). The
/// session is found under "RemoteControl" of the item's parent (the root).
class ChannelItem : public mek::TreeItem
{
public:
    using Ptr = std::shared_ptr<ChannelItem>;

    static const std::string TYPE;
    static const std::string INDEX_KEY;
    static const std::string REMOTE_CONTROL_KEY;

    explicit ChannelItem(unsigned int channelIndex);
    ~ChannelItem() override;

    /// Link columns of a channel that carries links, for its existing slots.
    bool isEditable(int column) const override;
    /// Link columns whose slot differs from the working model's.
    bool isError(int column) const override;
    QVariant data(int column) const override;
    /// A link as a list of byte integers, where the cell is editable.
    QVariant editData(int column) const override;

    unsigned int channelIndex() const;
    /// Poco::InvalidAccessException / BadCastException / NotFoundException
    /// when the parent holds no session.
    std::shared_ptr<RemoteControl> remoteControl() const;
    /// The reference model's channel; empty without reference model or channel.
    Channel::Ptr channel() const;
    /// Stores the bytes of value as the link of a link column; false when
    /// nothing was stored.
    bool setData(int column, const QVariant& value);

    /// The channel row of a security row (its parent), empty for others.
    static Ptr of(const mek::TreeItem& child);
    /// The channel has link slot n.
    static bool hasLink(const Channel::Ptr& channel, int n);
    /// A sensor, or an actuator with links.
    static bool carriesLinks(const Channel::Ptr& channel);
};

#endif
