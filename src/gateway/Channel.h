#ifndef Solvane_Gateway_Channel_INCLUDED
#define Solvane_Gateway_Channel_INCLUDED

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/// The security data of one gateway channel: rolling code and key, as the
/// gateway delivers them (4 and 16 bytes); both empty until read.
struct ChannelSecurity
{
    std::vector<uint8_t> rlc;
    std::vector<uint8_t> key;

    bool operator==(const ChannelSecurity& other) const { return rlc == other.rlc && key == other.key; }
    bool operator!=(const ChannelSecurity& other) const { return !(*this == other); }
};

/// One gateway channel: its function (mode), title, EEP bytes, icon, flags,
/// link slots and security data. Held by shared pointer.
///
/// A link slot holds a 4-byte EnOcean id; FF FF FF FF marks a free slot and
/// a slot of zero bytes has no value yet.
///
/// mode, title, rorg, func, type and icon are plain members that their
/// users write directly, but only while the channel is not yet shared (a
/// fresh channel before DeviceModel::setChannel); the model itself writes
/// them under the channel's lock. Flags, links and security go through the
/// mutators, which take the lock and emit `changed` after releasing it, on
/// the calling thread. Readers that need several members consistently take
/// lock() around their reads.
struct Channel
{
    using Ptr = std::shared_ptr<Channel>;
    using Link = std::vector<uint8_t>;
    using Lock = std::unique_lock<std::recursive_mutex>;

    static constexpr uint8_t MODE_UNUSED = 0;
    static constexpr uint8_t MODE_SENSOR = 1;
    static constexpr uint8_t MODE_ACTUATOR = 2;
    static constexpr uint8_t MODE_CONTROL = 3;
    static constexpr uint8_t MODE_UNREAD = 255;
    static constexpr uint8_t FLAG_SECURE = 0x02;
    /// An actuator channel with either bit carries links.
    static constexpr uint8_t FLAGS_ACTUATOR_LINKS = 0x05;

    /// The flags, links or security data changed.
    boost::signals2::signal<void()> changed;

    uint8_t mode = MODE_UNREAD;
    std::string title;
    uint8_t rorg = 0;
    uint8_t func = 0;
    uint8_t type = 0;
    uint8_t icon = 0;

    Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    /// The channel's lock (recursive); hold it to read several members at once.
    Lock lock() const { return Lock(_mutex); }

    uint8_t flags() const;
    /// Stores the flags; `changed` when they differ.
    void setFlags(uint8_t value);

    /// A copy of the link slots.
    std::vector<Link> links() const;
    std::size_t linkCount() const;
    /// A copy of one slot; Poco::Exception "Link offset out of range" when
    /// index is not below linkCount().
    Link link(std::size_t index) const;
    /// False (nothing changed) when index is not below linkCount(); else
    /// stores a copy and returns true; `changed` when the bytes differ.
    bool setLink(std::size_t index, const Link& bytes);
    /// Replaces all slots; `changed` once when the count or any slot differs.
    void setLinks(const std::vector<Link>& links);
    /// Appends zero-byte slots or drops slots from the end; `changed` when
    /// the count changed.
    void resizeLinks(std::size_t count);

    /// A copy of the security data.
    ChannelSecurity security() const;
    /// Replaces rolling code and key; `changed` always.
    void setSecurity(const ChannelSecurity& security);

    bool isUnused() const;
    bool isSensor() const;
    bool isActuator() const;
    bool isActuatorWithLinks() const;
    bool isSecure() const;
    bool isUnread() const;
    /// Every slot is free (also true without slots).
    bool allLinksEmpty() const;
    /// At least one slot is free.
    bool hasEmptyLink() const;

    /// Mode, RORG, FUNC, slot count, icon, title and flags equal; TYPE, slot
    /// values and security data are not compared.
    bool sameConfiguration(const Channel& other) const;
    /// Copies mode, title, EEP bytes, icon and flags (no signal), the slots
    /// (`changed` when they differ) and the security data (`changed`).
    /// other is read under its own lock first, so the two locks are never
    /// held together.
    void assign(const Ptr& other);
    /// Copies mode, title, EEP bytes, icon and flags without a signal and
    /// resizes the slots to other's count (the model's layout adoption).
    void adoptLayout(const Channel& other);

    /// The slot value of a free slot.
    static const Link& freeLink();

private:
    mutable std::recursive_mutex _mutex;
    uint8_t _flags = 0;
    std::vector<Link> _links;
    ChannelSecurity _security;
};

#endif
