/*
 * Gives a tunnelling port's property collection its defaults and display attributes, and fills it
 * from a device record. The first step works from constant key tables; the second copies the
 * record's values, then derives the transport protocol, the visibility of the security settings
 * and the list of tunnel addresses that can be requested. State lives in the collection passed in,
 * so a transport protocol or requested address stored earlier is read back and kept while the
 * record still allows it. Within an update the supported protocols must be stored before
 * setTransportProtocolEnum reads them.
 */
#include "access/ip/tunneling/TunnelingPortProperties.h"

#include "access/core/PortKeys.h"
#include "knxnetip-formats/KnxNetIpDeviceRecord.h"
#include "utility/PropertyAttributes.h"
#include "utility/ValueText.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace lumora {
namespace access {

namespace {

// These serve both as bits of the supported protocols mask and as the value of the one chosen
// protocol, so a choice can be tested against the mask directly. A mask of 3 means both.
constexpr unsigned UDP = 1;
constexpr unsigned TCP = 2;
constexpr uint8_t DEVICE_MANAGEMENT_FAMILY = 3;
constexpr uint8_t CORE_FAMILY = 2;
constexpr uint8_t TUNNELING_FAMILY = 4;
constexpr uint8_t ROUTING_FAMILY = 5;
constexpr uint8_t SECURITY_FAMILY = 9;
// Bits of a slot's status word, which combine: 0x05 is free and usable but not authorised.
constexpr uint16_t SLOT_FREE = 0x01;
constexpr uint16_t SLOT_AUTHORISED = 0x02;
constexpr uint16_t SLOT_USABLE = 0x04;

// The tables hold addresses of the key strings, not copies, so building them does not depend on
// whether those strings are constructed yet. This table also drives the loop that clears the
// read-only mark, so a key added here stays changeable unless READ_ONLY_KEYS lists it too.
const std::pair<const std::string*, const char*> DISPLAY_NAMES[] = {
    {&keys::TUNNELING_IP_ADDRESS, "IP Address"},
    {&keys::TUNNELING_SERVER_PORT, "Server Port"},
    {&keys::KNX_IP_NETWORK_INTERFACE, "Network Interface Address"},
    {&keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS, "Req. Tunnel Individual Addr."},
    {&keys::KNX_IP_TUNNEL_INDIVIDUAL_ADDRESS, "Tunnel Individual Address"},
    {&keys::KNX_IP_ADDITIONAL_INDIVIDUAL_ADDRESSES, "Additional Individual Addresses"},
    {&keys::TUNNELING_MAC_ADDRESS, "MAC Address"},
    {&keys::TUNNELING_DEVICE_NAME, "Device Name"},
    {&keys::TUNNELING_USE_NAT_MODE, "Use NAT"},
    {&keys::TUNNELING_CORE_VERSION, "KNXnet/IP Core Version"},
    {&keys::TUNNELING_TUNNELING_VERSION, "KNXnet/IP Tunneling Version"},
    {&keys::TUNNELING_SUPPORTED_TRANSPORT_PROTOCOLS, "Supported KNXnet/IP Transport Protocols"},
    {&keys::TUNNELING_TRANSPORT_PROTOCOL, "KNXnet/IP Transport Protocol"},
    {&keys::TUNNELING_SECURITY_IS_SECURITY_SUPPORTED, "KNXnet/IP Security Supported"},
    {&keys::TUNNELING_SECURITY_IS_TUNNELING_SECURE, "Secure KNXnet/IP Tunneling"},
    {&keys::TUNNELING_SECURITY_IS_MANAGEMENT_SECURE, "Secure KNXnet/IP Management"},
    {&keys::TUNNELING_SECURITY_AUTHENTICATION_CODE, "Authentication Code"},
    {&keys::TUNNELING_SECURITY_PASSWORD, "Password"},
    {&keys::TUNNELING_SECURITY_USER_ID, "User Id"},
    {&keys::IP_TRANSPORT_REPETITIONS, "Transport repetitions on Error"},
    {&keys::IP_TRANSPORT_ACK_TIMEOUT, "Transport timeout in ms for Ack"},
};

const std::string* const READ_ONLY_KEYS[] = {
    &keys::KNX_IP_ADDITIONAL_INDIVIDUAL_ADDRESSES,
    &keys::TUNNELING_MAC_ADDRESS,
    &keys::TUNNELING_CORE_VERSION,
    &keys::TUNNELING_TUNNELING_VERSION,
    &keys::TUNNELING_SUPPORTED_TRANSPORT_PROTOCOLS,
    &keys::TUNNELING_SECURITY_IS_SECURITY_SUPPORTED,
    &keys::TUNNELING_SECURITY_IS_TUNNELING_SECURE,
    &keys::TUNNELING_SECURITY_IS_MANAGEMENT_SECURE,
};

const std::pair<const std::string*, unsigned> WRITEABLE_MODES[] = {
    {&keys::KNX_LAYER, 3},
    {&keys::TUNNELING_IP_ADDRESS, 1},
    {&keys::TUNNELING_SERVER_PORT, 1},
    {&keys::KNX_IP_NETWORK_INTERFACE, 1},
    {&keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS, 1},
    {&keys::KNX_IP_TUNNEL_INDIVIDUAL_ADDRESS, 2},
    {&keys::TUNNELING_DEVICE_NAME, 2},
    {&keys::TUNNELING_USE_NAT_MODE, 1},
    {&keys::TUNNELING_TRANSPORT_PROTOCOL, 1},
};

// These three are switched as a group: each update shows them when the server secures tunnelling
// or management and hides them otherwise.
const std::string* const SECRET_KEYS[] = {
    &keys::TUNNELING_SECURITY_AUTHENTICATION_CODE,
    &keys::TUNNELING_SECURITY_PASSWORD,
    &keys::TUNNELING_SECURITY_USER_ID,
};

// Made invisible at initialisation; updateTunnelingPortProperties does not change the visibility
// of these keys.
const std::string* const HIDDEN_KEYS[] = {
    &keys::KNX_PROTOCOL,
    &keys::KNX_SUPPORTED_PROTOCOLS,
    &keys::KNX_IP_NETWORK_INTERFACE,
    &keys::TUNNELING_IS_ROUTING_SERVICE_SUPPORTED,
    &keys::TUNNELING_CORE_VERSION,
    &keys::TUNNELING_TUNNELING_VERSION,
    &keys::TUNNELING_SUPPORTED_TRANSPORT_PROTOCOLS,
    &keys::KNX_IP_ADDITIONAL_INDIVIDUAL_ADDRESSES,
    &keys::IP_TRANSPORT_REPETITIONS,
    &keys::IP_TRANSPORT_ACK_TIMEOUT,
    &keys::IP_TRANSPORT_TUNNELING_SLOTS,
};

// Builds the label of one slot in the address list: the address, then three flags of three
// characters each, with "!" marking a bit that is not set. Status 0x05 gives "( U !A  F )" after
// the address.
std::string slotName(const TunnelingSlotInfo& slot)
{
    const uint16_t status = slot.getStatus();
    return utility::formatIndividualAddress(slot.getIndividualAddress()) + " ("
        + ((status & SLOT_USABLE) ? " U " : "!U ") + ((status & SLOT_AUTHORISED) ? " A " : "!A ")
        + ((status & SLOT_FREE) ? " F " : "!F ") + ")";
}

// Rebuilds the choices for the requested tunnel address from the record's slots. Below tunnelling
// version 2 the list is left empty and the stored request is not touched.
void setRequestedAddressEnum(utility::PropertyCollection& properties, const KnxNetIpDeviceRecord& record,
    unsigned tunnelingVersion)
{
    utility::EnumEntries entries;
    if (tunnelingVersion >= 2)
    {
        // The value is converted only if the key exists and holds something; otherwise the request
        // counts as 0, the value of the "Any" entry.
        const int requested = properties.hasProperty(keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS)
                && !properties.isPropertyEmpty(keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS)
            ? properties.getAs<int>(keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS)
            : 0;
        entries.emplace_back("Any", 0);
        // Set once a slot matches the stored request. With 0x1105 requested and slots 0x1105 and
        // 0x1106 the request stays; with 0x1106 alone it becomes 0.
        bool offered = false;
        for (const TunnelingSlotInfo& slot : record.getTunnelingSlots())
        {
            entries.emplace_back(slotName(slot), slot.getIndividualAddress());
            offered = offered || requested == slot.getIndividualAddress();
        }
        // A request for an address the server no longer offers falls back to "Any".
        if (!offered)
            properties.setProperty(keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS, static_cast<int32_t>(0));
    }
    utility::setPropertyEnum(properties, keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS, entries);
}

} // namespace

// Writes the defaults first, then the display attributes from the tables. The transport protocol
// gets no default here, so on a collection without one the first update picks it from what the
// server supports.
void initTunnelingPortProperties(utility::PropertyCollection& properties)
{
    properties.setProperty(keys::PORT_TYPE, keys::TUNNELING_PORT_TYPE);
    properties.setProperty(keys::KNX_L_DATA_CONFIRM_TIMEOUT, static_cast<uint32_t>(1500));
    properties.setProperty(keys::KNX_IP_NETWORK_INTERFACE, std::string("0.0.0.0"));
    properties.setProperty(keys::TUNNELING_IP_ADDRESS, std::string("192.168.1.1"));
    properties.setProperty(keys::TUNNELING_SERVER_PORT, static_cast<uint16_t>(3671));
    properties.setProperty(keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS, static_cast<uint32_t>(0));
    properties.setProperty(keys::TUNNELING_USE_NAT_MODE, false);
    properties.setProperty(keys::KNX_LAYER, static_cast<uint32_t>(1));
    properties.setProperty(keys::TUNNELING_SECURITY_AUTHENTICATION_CODE, std::string());
    properties.setProperty(keys::TUNNELING_SECURITY_PASSWORD, std::string());
    properties.setProperty(keys::TUNNELING_SECURITY_USER_ID, static_cast<int32_t>(1));
    properties.setProperty(keys::IP_TRANSPORT_REPETITIONS, static_cast<int32_t>(0));
    properties.setProperty(keys::IP_TRANSPORT_ACK_TIMEOUT, static_cast<int32_t>(500));
    properties.setProperty(keys::IP_TRANSPORT_TUNNELING_SLOTS, std::vector<uint32_t>());

    for (const auto& entry : DISPLAY_NAMES)
        utility::setPropertyDescription(properties, *entry.first, entry.second);
    for (const auto& entry : DISPLAY_NAMES)
        utility::setPropertyReadOnly(properties, *entry.first, false);
    // Must follow the loop above: the keys of this table are also in DISPLAY_NAMES, and clearing
    // the mark last would make them changeable.
    for (const std::string* key : READ_ONLY_KEYS)
        utility::setPropertyReadOnly(properties, *key, true);
    for (const auto& entry : WRITEABLE_MODES)
        utility::setPropertyWriteableMode(properties, *entry.first, entry.second);
    utility::setPropertyIsIndividualAddress(properties, keys::KNX_IP_TUNNEL_INDIVIDUAL_ADDRESS, true);
    for (const std::string* key : SECRET_KEYS)
        utility::setPropertyWriteableMode(properties, *key, 1);
    for (const std::string* key : HIDDEN_KEYS)
        utility::setPropertyVisible(properties, *key, false);
    utility::setPropertyFlags(properties, keys::TUNNELING_SUPPORTED_TRANSPORT_PROTOCOLS,
        {"KNXnet/IP TCP", "KNXnet/IP UDP"});
    // While no supported protocols are stored this offers UDP alone; an update builds the list
    // again from the server's versions.
    setTransportProtocolEnum(properties);
    utility::setPropertyAdditionalDescription(properties, keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS,
        "Tunneling slots flags:\n\t- U: Usable\n\t- A: Authorized\n\t- F: Free");
}

// Derives the selectable protocols from the stored mask, so callers store the mask first. A mask
// of 1 gives UDP, 2 gives TCP and 3 gives both, UDP first.
void setTransportProtocolEnum(utility::PropertyCollection& properties)
{
    int supported = 0;
    if (properties.hasProperty(keys::TUNNELING_SUPPORTED_TRANSPORT_PROTOCOLS)
        && !properties.isPropertyEmpty(keys::TUNNELING_SUPPORTED_TRANSPORT_PROTOCOLS))
        supported = properties.getAs<int>(keys::TUNNELING_SUPPORTED_TRANSPORT_PROTOCOLS);
    utility::EnumEntries entries;
    // A missing, empty or zero mask still yields the UDP entry, so the list is never empty for
    // those.
    if (supported == 0 || (supported & UDP))
        entries.emplace_back("KNXnet/IP UDP", UDP);
    if (supported & TCP)
        entries.emplace_back("KNXnet/IP TCP", TCP);
    utility::setPropertyEnum(properties, keys::TUNNELING_TRANSPORT_PROTOCOL, entries);
}

// Overwrites the collection with what the record reports. It works on an initialised port as well
// as on an empty collection, as TunnelingPortEnumerator passes it, hence the checks before stored
// values are read.
void updateTunnelingPortProperties(utility::PropertyCollection& properties, const KnxNetIpDeviceRecord& record)
{
    properties.setProperty(keys::TUNNELING_IP_ADDRESS, record.getIpAddress().toString());
    properties.setProperty(keys::KNX_IP_NETWORK_INTERFACE, record.getNetworkInterface().toString());
    properties.setProperty(keys::KNX_MEDIA_TYPES, record.getMedium());
    properties.setProperty(keys::KNX_INDIVIDUAL_ADDRESS, record.getIndividualAddress());
    properties.setProperty(keys::TUNNELING_DEVICE_NAME, record.getFriendlyName());
    properties.setProperty(keys::TUNNELING_MAC_ADDRESS, record.getMacAddress().toVector());
    const std::vector<uint8_t> serial = record.getSerialNumber().toVector();
    properties.setProperty(keys::KNX_SERIAL_NUMBER, std::vector<unsigned char>(serial.begin(), serial.end()));
    properties.setProperty(keys::KNX_PROGRAMMING_MODE, record.isProgrammingMode());
    // A record may lack the medium status, maximum APDU length or mask version; a null one leaves
    // the property as it was. For the status only bit 0 counts: 0x01 stores 1, 0x00 stores 2.
    if (!record.getMediumStatus().isNull())
        properties.setProperty(keys::KNX_KNX_BUS_STATE,
            static_cast<unsigned>((record.getMediumStatus().value() & 0x01) ? 1 : 2));
    if (!record.getMaxLocalApduLength().isNull())
        properties.setProperty(keys::KNX_MAX_APDU_LENGTH, record.getMaxLocalApduLength().value());
    if (!record.getMaskVersion().isNull())
        properties.setProperty(keys::KNX_MASK_VERSION, record.getMaskVersion().value());
    properties.setProperty(keys::TUNNELING_IS_ROUTING_SERVICE_SUPPORTED, record.hasService(ROUTING_FAMILY));
    // Needs the device management family at version 2 or higher; its mere presence is not enough.
    properties.setProperty(keys::KNX_IS_TLL_SUPPORTED,
        record.hasService(DEVICE_MANAGEMENT_FAMILY) && record.getServiceVersion(DEVICE_MANAGEMENT_FAMILY) >= 2);

    const unsigned core = record.getServiceVersion(CORE_FAMILY);
    properties.setProperty(keys::TUNNELING_CORE_VERSION, core);
    const unsigned tunneling = record.getServiceVersion(TUNNELING_FAMILY);
    properties.setProperty(keys::TUNNELING_TUNNELING_VERSION, tunneling);
    properties.setProperty(keys::TUNNELING_SECURITY_IS_SECURITY_SUPPORTED, record.hasService(SECURITY_FAMILY));
    const bool tunnelingSecure = record.hasSecureService(TUNNELING_FAMILY);
    properties.setProperty(keys::TUNNELING_SECURITY_IS_TUNNELING_SECURE, tunnelingSecure);
    const bool managementSecure = record.hasSecureService(DEVICE_MANAGEMENT_FAMILY);
    properties.setProperty(keys::TUNNELING_SECURITY_IS_MANAGEMENT_SECURE, managementSecure);
    const bool secure = tunnelingSecure || managementSecure;
    // The NAT setting is hidden for such a server further down, so it is fixed here and not left
    // to the user.
    if (secure)
        properties.setProperty(keys::TUNNELING_USE_NAT_MODE, true);

    // A secured server is reached over TCP only, a core version 1 server over UDP only.
    const unsigned supported = (core >= 2 ? TCP : 0) | (secure ? 0 : UDP);
    properties.setProperty(keys::TUNNELING_SUPPORTED_TRANSPORT_PROTOCOLS, supported);
    unsigned protocol = 0;
    if (properties.hasProperty(keys::TUNNELING_TRANSPORT_PROTOCOL)
        && !properties.isPropertyEmpty(keys::TUNNELING_TRANSPORT_PROTOCOL))
        protocol = properties.getAs<unsigned>(keys::TUNNELING_TRANSPORT_PROTOCOL);
    // Keeps the stored choice only if its bits all lie within the mask, otherwise prefers TCP.
    // With mask 3 a stored 1 stays UDP; with mask 2 it turns into TCP; with mask 1 a stored 2
    // turns into UDP, since 2 & ~1 is not zero.
    if (protocol == 0 || (protocol & ~supported) != 0)
        protocol = (supported & TCP) ? TCP : UDP;
    properties.setProperty(keys::TUNNELING_TRANSPORT_PROTOCOL, protocol);

    // Both lists are filled in the same pass, so entry n of one belongs to the same slot as entry
    // n of the other.
    if (tunneling >= 2)
    {
        std::vector<uint16_t> addresses;
        std::vector<uint32_t> slots;
        for (const TunnelingSlotInfo& slot : record.getTunnelingSlots())
        {
            addresses.push_back(slot.getIndividualAddress());
            // Packs address and status into one number, address in the upper half: 0x1105 with
            // status 0x0005 becomes 0x11050005. Widening before the shift keeps addresses from
            // 0x8000 up out of the sign bit of an int.
            slots.push_back((static_cast<uint32_t>(slot.getIndividualAddress()) << 16) | slot.getStatus());
        }
        properties.setProperty(keys::KNX_IP_ADDITIONAL_INDIVIDUAL_ADDRESSES, addresses);
        properties.setProperty(keys::IP_TRANSPORT_TUNNELING_SLOTS, slots);
    }
    // Has to come after the new mask is stored, or the list would still show the previous server's
    // protocols.
    setTransportProtocolEnum(properties);

    utility::setPropertyVisible(properties, keys::TUNNELING_USE_NAT_MODE, !secure);
    for (const std::string* key : SECRET_KEYS)
        utility::setPropertyVisible(properties, *key, secure);
    // Only secured management locks these three; secured tunnelling alone leaves them changeable.
    // The flag is written either way, so a later record without secured management unlocks them
    // again.
    utility::setPropertyReadOnly(properties, keys::KNX_INDIVIDUAL_ADDRESS, managementSecure);
    utility::setPropertyReadOnly(properties, keys::KNX_PROGRAMMING_MODE, managementSecure);
    utility::setPropertyReadOnly(properties, keys::TUNNELING_DEVICE_NAME, managementSecure);
    utility::setPropertyVisible(properties, keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS, tunneling >= 2);
    // Runs on each update, since a record with other slots can make the stored request invalid.
    setRequestedAddressEnum(properties, record, tunneling);
}

} // namespace access
} // namespace lumora
