/*
 * Holds one channel's fields, links, flags and security behind one mutex. Getters of stored data
 * return copies made under the lock; setters store under it and call changed() once their own
 * guard is released, as a rule only when the value differs. Operations on two channels first take
 * a Snapshot of the other and then lock this one. The plain members such as mode and title are
 * public, and snapshotOf reads them under lock().
 */
#include "gateway/Channel.h"

#include <Poco/Exception.h>

namespace {

// The members of a channel that one lock-held read takes at once, so that
// copies between channels never hold two channel locks together.
struct Snapshot
{
    uint8_t mode;
    std::string title;
    uint8_t rorg;
    uint8_t func;
    uint8_t type;
    uint8_t icon;
    uint8_t flags;
    std::vector<Channel::Link> links;
    ChannelSecurity security;
};

Snapshot snapshotOf(const Channel& channel)
{
    auto lock = channel.lock();
    // Filled by position, so the order must match the struct: swapped uint8_t members would still
    // compile. The getters lock again while lock is held, which needs a mutex that its owner can
    // take again.
    return {channel.mode, channel.title, channel.rorg, channel.func, channel.type, channel.icon, channel.flags(),
        channel.links(), channel.security()};
}

} // namespace

const Channel::Link& Channel::freeLink()
{
    static const Link free = {0xFF, 0xFF, 0xFF, 0xFF};
    return free;
}

uint8_t Channel::flags() const
{
    Lock guard(_mutex);
    return _flags;
}

void Channel::setFlags(uint8_t value)
{
    {
        Lock guard(_mutex);
        if (_flags == value)
            return;
        _flags = value;
    }
    changed();
}

std::vector<Channel::Link> Channel::links() const
{
    Lock guard(_mutex);
    return _links;
}

std::size_t Channel::linkCount() const
{
    Lock guard(_mutex);
    return _links.size();
}

Channel::Link Channel::link(std::size_t index) const
{
    Lock guard(_mutex);
    if (index >= _links.size())
        throw Poco::Exception("Link offset out of range");
    return _links[index];
}

// False only for an index outside the slots; storing equal bytes returns true without changed().
bool Channel::setLink(std::size_t index, const Link& bytes)
{
    {
        Lock guard(_mutex);
        if (index >= _links.size())
            return false;
        if (_links[index] == bytes)
            return true;
        _links[index] = bytes;
    }
    changed();
    return true;
}

void Channel::setLinks(const std::vector<Link>& links)
{
    {
        Lock guard(_mutex);
        if (_links == links)
            return;
        _links = links;
    }
    changed();
}

void Channel::resizeLinks(std::size_t count)
{
    {
        Lock guard(_mutex);
        if (_links.size() == count)
            return;
        // New slots have no value yet: zero bytes, not a free slot.
        _links.resize(count);
    }
    changed();
}

ChannelSecurity Channel::security() const
{
    Lock guard(_mutex);
    return _security;
}

void Channel::setSecurity(const ChannelSecurity& security)
{
    {
        Lock guard(_mutex);
        _security = security;
    }
    changed();
}

bool Channel::isUnused() const
{
    Lock guard(_mutex);
    return mode != MODE_SENSOR && mode != MODE_ACTUATOR && mode != MODE_CONTROL;
}

bool Channel::isSensor() const
{
    Lock guard(_mutex);
    return mode == MODE_SENSOR;
}

bool Channel::isActuator() const
{
    Lock guard(_mutex);
    return mode == MODE_ACTUATOR;
}

bool Channel::isActuatorWithLinks() const
{
    Lock guard(_mutex);
    return mode == MODE_ACTUATOR && (_flags & FLAGS_ACTUATOR_LINKS) != 0;
}

bool Channel::isSecure() const
{
    Lock guard(_mutex);
    return (_flags & FLAG_SECURE) != 0;
}

bool Channel::isUnread() const
{
    Lock guard(_mutex);
    return mode == MODE_UNREAD;
}

// True as well for a channel without slots, where hasEmptyLink() is false. A slot of zero bytes,
// as resizeLinks() adds, is not empty.
bool Channel::allLinksEmpty() const
{
    Lock guard(_mutex);
    for (const Link& slot : _links)
    {
        if (slot != freeLink())
            return false;
    }
    return true;
}

bool Channel::hasEmptyLink() const
{
    Lock guard(_mutex);
    for (const Link& slot : _links)
    {
        if (slot == freeLink())
            return true;
    }
    return false;
}

// Of the links only the number counts: two channels with 4 slots each can match although the bytes
// differ. type and security are not compared either.
bool Channel::sameConfiguration(const Channel& other) const
{
    if (&other == this)
        return true;
    const Snapshot theirs = snapshotOf(other);
    Lock guard(_mutex);
    return mode == theirs.mode && rorg == theirs.rorg && func == theirs.func && _links.size() == theirs.links.size()
        && icon == theirs.icon && title == theirs.title && _flags == theirs.flags;
}

void Channel::assign(const Ptr& other)
{
    const Snapshot theirs = snapshotOf(*other);
    bool linksChanged = false;
    {
        Lock guard(_mutex);
        mode = theirs.mode;
        if (other.get() != this)
            title = theirs.title;
        rorg = theirs.rorg;
        func = theirs.func;
        type = theirs.type;
        icon = theirs.icon;
        _flags = theirs.flags;
        linksChanged = _links != theirs.links;
        _links = theirs.links;
    }
    if (linksChanged)
        changed();
    // setSecurity() calls changed() without comparing, so a new mode or title is announced even
    // when the links are equal; when they differ, changed() runs twice.
    setSecurity(theirs.security);
}

void Channel::adoptLayout(const Channel& other)
{
    const Snapshot theirs = snapshotOf(other);
    {
        Lock guard(_mutex);
        mode = theirs.mode;
        title = theirs.title;
        rorg = theirs.rorg;
        func = theirs.func;
        type = theirs.type;
        icon = theirs.icon;
        _flags = theirs.flags;
    }
    // Only the slot count is taken over, not link bytes or security: going from 2 slots to 4 keeps
    // the first two and adds two of zero bytes. changed() runs only when the count differs.
    resizeLinks(theirs.links.size());
}
