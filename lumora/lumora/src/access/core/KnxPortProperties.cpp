/*
 * Gives the port its default values, descriptions and editor attributes, and routes each checked
 * write to the function responsible for it. resetProperties runs the base class reset and then
 * initProperties, which also derives the protocol and layer choices from the masks of supported
 * values. In setPropertyChecked, interface keys go to a write function, the keyring id is applied
 * before it is stored, and other keys go to the base class.
 */
#include "access/core/KnxPort.h"

#include "access/core/PortKeys.h"
#include "connector/SdkKeys.h"
#include "knx/KnxTexts.h"
#include "knx/MaskVersion.h"
#include "utility/PropertyAttributes.h"

#include <map>

// The property table of the KNX port: keys, descriptions, defaults and the
// attributes a generic property editor reads, and the checked write path.

namespace lumora {
namespace access {

namespace {

struct PropertyRow
{
    const std::string& key;
    const char* description;
    bool readOnly;
};

// Rows 1 to 8 get a value (written in initProperties), all a description
// and the read-only attribute, in this order.
const PropertyRow PROPERTY_TABLE[] = {
    {keys::PORT_TYPE, "Port Type", true},
    {keys::KNX_L_DATA_CONFIRM_TIMEOUT, "L-Data.con Timeout (ms)", false},
    {keys::KNX_LAZY_CONFIRM, "Lazy Confirm", false},
    {keys::KNX_AUTO_REINITIALIZE_AFTER_RESET, "Auto reinitialize after Reset.ind", false},
    {keys::KNX_FILTER_RF_DOMAIN_ADDRESS, "Filter RF Domain Address", false},
    {keys::KNX_KNX_BUS_STATE, "KNX Bus State", true},
    {keys::KNX_ROUTE_TRANSPORT_PACKET, "Show Transport Frames", false},
    {keys::KNX_KEYRING_ID, "Keyring Project", false},
    {keys::KNX_SUPPORTED_PROTOCOLS, "Supported Protocols", true},
    {keys::KNX_PROTOCOL, "Protocol", false},
    {keys::KNX_SUPPORTED_LAYERS, "Supported Layers", true},
    {keys::KNX_LAYER, "Layer", false},
    {keys::KNX_IS_TLL_SUPPORTED, "TL Local Supported", true},
    {keys::KNX_MASK_VERSION, "Mask Version", true},
    {keys::KNX_MEDIA_TYPES, "Media Types", true},
    {keys::KNX_INDIVIDUAL_ADDRESS, "Individual Address", false},
    {keys::KNX_PL_DOMAIN_ADDRESS, "PL Domain Address", false},
    {keys::KNX_RF_DOMAIN_ADDRESS, "RF Domain Address", false},
    {keys::KNX_SERIAL_NUMBER, "Serial Number", true},
    {keys::KNX_MANUFACTURER_ID, "Manufacturer Id", true},
    {keys::KNX_PROGRAMMING_MODE, "Programming Mode", false},
    {keys::KNX_MAX_APDU_LENGTH, "Max APDU Length", true},
};

const char* const ROUTE_TRANSPORT_PACKET_HELP =
    "Route the packets of the transport communication to the telegram view.\ntrue = enabled: display packets\n"
    "false = disable";
const char* const TLL_SUPPORTED_HELP = "Is cEMI local transport layer supported\ntrue = supported\nfalse = not supported";
const char* const FILTER_RF_DOMAIN_ADDRESS_HELP =
    "Enables or disables filtering for rf domain address for L-Data.ind telegrams.\n"
    "If enabled than telegrams for other domains will not route.\n"
    "Only available, if medium of interface is RF. If it has a other medium nothing happens.\n\n"
    "true = enabled:\n\t- system broadcast: route\n\t- broadcast for own domain: route\n"
    "\t- broadcast for other domains: not route\nfalse = disabled:\n\t- route all";

// Hidden means not shown, not unused: getConfigurationKeys still lists four of these, and the
// running port goes on reading them, for example the confirmation timeout in waitConfirm.
const std::string* const HIDDEN_KEYS[] = {&keys::PORT_TYPE, &keys::KNX_L_DATA_CONFIRM_TIMEOUT, &keys::KNX_LAZY_CONFIRM,
    &keys::KNX_AUTO_REINITIALIZE_AFTER_RESET, &keys::KNX_MASK_VERSION, &keys::KNX_FILTER_RF_DOMAIN_ADDRESS};
// Written to the interface first (writeable mode 2).
const std::string* const INTERFACE_KEYS[] = {&keys::KNX_PROTOCOL, &keys::KNX_LAYER, &keys::KNX_INDIVIDUAL_ADDRESS,
    &keys::KNX_PL_DOMAIN_ADDRESS, &keys::KNX_RF_DOMAIN_ADDRESS, &keys::KNX_PROGRAMMING_MODE};

const std::string KEYRING_SPECIAL_ENUM("KnxKeyringProject");

// The index in the returned list is the bit number of a layer flag: bit 5 gives the mask 1 << 5 =
// 0x20, and its name lands in names[5]. Bits not listed keep a blank name. The size 25 fits the
// highest listed bit, 24; a higher bit needs a longer vector, or the assignment writes past its
// end.
std::vector<std::string> layerFlagNames()
{
    std::vector<std::string> names(25);
    for (uint32_t bit : {0u, 1u, 2u, 5u, 15u, 24u})
        names[bit] = knx::getLayerName(1u << bit);
    return names;
}

} // namespace

// Overwrites values that were changed since the last call. The supported protocols and layers get
// no value here; the enumeration updates below take 0 when there is none.
void KnxPort::initProperties()
{
    setProperty(keys::PORT_TYPE, keys::KNX_PORT_TYPE_NAME);
    // In milliseconds; waitConfirm skips waiting altogether when this is 0.
    setProperty(keys::KNX_L_DATA_CONFIRM_TIMEOUT, 1000u);
    setProperty(keys::KNX_LAZY_CONFIRM, false);
    setProperty(keys::KNX_AUTO_REINITIALIZE_AFTER_RESET, true);
    setProperty(keys::KNX_FILTER_RF_DOMAIN_ADDRESS, true);
    // 0 is the entry Unknown in the enumeration set further down. setKnxBusState compares a new
    // state with this value and raises no event when they are equal.
    setProperty(keys::KNX_KNX_BUS_STATE, 0u);
    setProperty(keys::KNX_ROUTE_TRANSPORT_PACKET, false);
    setProperty(keys::KNX_KEYRING_ID, std::string());
    for (const PropertyRow& row : PROPERTY_TABLE)
    {
        utility::setPropertyDescription(*this, row.key, row.description);
        utility::setPropertyReadOnly(*this, row.key, row.readOnly);
    }
    utility::setPropertyAdditionalDescription(*this, keys::KNX_ROUTE_TRANSPORT_PACKET, ROUTE_TRANSPORT_PACKET_HELP);
    utility::setPropertyAdditionalDescription(*this, keys::KNX_IS_TLL_SUPPORTED, TLL_SUPPORTED_HELP);
    for (const std::string* key : HIDDEN_KEYS)
        utility::setPropertyVisible(*this, *key, false);
    for (const std::string* key : INTERFACE_KEYS)
        utility::setPropertyWriteableMode(*this, *key, 2);
    utility::setPropertyIsIndividualAddress(*this, keys::KNX_INDIVIDUAL_ADDRESS, true);
    utility::setPropertyWriteableMode(*this, keys::KNX_KEYRING_ID, 1);
    utility::setPropertySpecialEnum(*this, keys::KNX_KEYRING_ID, KEYRING_SPECIAL_ENUM);
    utility::setPropertyEnum(
        *this, keys::KNX_KNX_BUS_STATE, {{"Unknown", 0}, {"Disconnected", 1}, {"Connected", 2}});
    // Both lists are worked out from the supported values as they are now, so they must be updated
    // again after those values change.
    updateProtocolEnum();
    updateLayerEnum();
    std::map<uint32_t, std::string> maskVersions;
    knx::maskVersionShortNames(maskVersions);
    utility::EnumEntries maskVersionEntries;
    // The map runs in ascending order of mask version; an enumeration entry takes the name first,
    // hence the swap.
    for (const auto& entry : maskVersions)
        maskVersionEntries.emplace_back(entry.second, entry.first);
    utility::setPropertyEnum(*this, keys::KNX_MASK_VERSION, maskVersionEntries);
    utility::setPropertyFlags(*this, keys::KNX_SUPPORTED_LAYERS, layerFlagNames());
    utility::setPropertyFlags(*this, keys::KNX_SUPPORTED_PROTOCOLS,
        {knx::getEmiTypeName(PROTOCOL_EMI1), knx::getEmiTypeName(PROTOCOL_EMI2), knx::getEmiTypeName(PROTOCOL_CEMI)});
    // The position is the bit number, as in layerFlagNames: 0x12 has bits 1 and 4 set and stands
    // for TP and RF. The reserved entries keep the names behind them at the right bit.
    utility::setPropertyFlags(*this, keys::KNX_MEDIA_TYPES, {"reserved", "TP", "PL", "reserved", "RF", "IP"});
    utility::setPropertyAdditionalDescription(*this, keys::KNX_FILTER_RF_DOMAIN_ADDRESS, FILTER_RF_DOMAIN_ADDRESS_HELP);
}

void KnxPort::resetProperties()
{
    AccessPort::resetProperties();
    initProperties();
}

// Offers the protocols whose bit is set in the supported mask. A mask of 0, also assumed when the
// property is missing, offers EMI1, EMI2 and cEMI; with only the bits of EMI2 and cEMI set, the
// list has these two. PROTOCOL_NONE needs its own bit and is not offered for 0.
void KnxPort::updateProtocolEnum()
{
    const unsigned supported = getPropertyOrDefault(keys::KNX_SUPPORTED_PROTOCOLS, 0u).convert<unsigned>();
    utility::EnumEntries entries;
    for (uint32_t protocol : {PROTOCOL_EMI1, PROTOCOL_EMI2, PROTOCOL_CEMI})
    {
        if (supported == 0 || (supported & protocol))
            entries.emplace_back(knx::getEmiTypeName(protocol), protocol);
    }
    if (supported & PROTOCOL_NONE)
        entries.emplace_back(knx::getEmiTypeName(PROTOCOL_NONE), PROTOCOL_NONE);
    utility::setPropertyEnum(*this, keys::KNX_PROTOCOL, entries);
}

// Follows the rule of updateProtocolEnum: a mask of 0 yields link, busmonitor, raw and local
// transport layer. LAYER_NONE and LAYER_OBJECT_SERVER appear only when their own bit is reported.
void KnxPort::updateLayerEnum()
{
    const unsigned supported = getPropertyOrDefault(keys::KNX_SUPPORTED_LAYERS, 0u).convert<unsigned>();
    utility::EnumEntries entries;
    if (supported & LAYER_NONE)
        entries.emplace_back(knx::getLayerName(LAYER_NONE), LAYER_NONE);
    // Transport layer and application layer are never offered.
    for (uint32_t layer : {LAYER_LINK, LAYER_BUSMONITOR, LAYER_RAW, LAYER_TRANSPORT_LOCAL})
    {
        if (supported == 0 || (supported & layer))
            entries.emplace_back(knx::getLayerName(layer), layer);
    }
    if (supported & LAYER_OBJECT_SERVER)
        entries.emplace_back(knx::getLayerName(LAYER_OBJECT_SERVER), LAYER_OBJECT_SERVER);
    utility::setPropertyEnum(*this, keys::KNX_LAYER, entries);
}

// Adds to the set and keeps what is already in it. Of the interface keys only protocol and layer
// are listed, not the addresses or the programming mode.
void KnxPort::getConfigurationKeys(std::set<std::string>& configurationKeys) const
{
    AccessPort::getConfigurationKeys(configurationKeys);
    configurationKeys.insert({keys::KNX_L_DATA_CONFIRM_TIMEOUT, keys::KNX_LAZY_CONFIRM,
        keys::KNX_AUTO_REINITIALIZE_AFTER_RESET, keys::KNX_FILTER_RF_DOMAIN_ADDRESS, keys::KNX_PROTOCOL,
        keys::KNX_LAYER, keys::KNX_ROUTE_TRANSPORT_PACKET, keys::KNX_KEYRING_ID});
}

// convert accepts other types, such as a number given as text, and throws when the value does not
// fit. extract demands that the Var already holds a byte vector, so a serial number given as text
// throws. Serial number and manufacturer id are accepted here although the table marks them
// read-only.
void KnxPort::setPropertyChecked(const std::string& key, const Poco::Dynamic::Var& value)
{
    // Interface keys bypass the read-only check: they go to the interface
    // first and are stored only when the write succeeded.
    if (key == keys::KNX_PROTOCOL)
        setProtocol(value.convert<unsigned>());
    else if (key == keys::KNX_LAYER)
        setLayer(value.convert<unsigned>());
    else if (key == keys::KNX_INDIVIDUAL_ADDRESS)
        writeIndividualAddress(value.convert<unsigned>());
    else if (key == keys::KNX_PL_DOMAIN_ADDRESS)
        writePlDomainAddress(value.convert<unsigned>());
    else if (key == keys::KNX_RF_DOMAIN_ADDRESS)
        writeRfDomainAddress(value.extract<std::vector<unsigned char>>());
    else if (key == keys::KNX_SERIAL_NUMBER)
        writeSerialNumber(value.extract<std::vector<unsigned char>>());
    else if (key == keys::KNX_MANUFACTURER_ID)
        writeManufacturerId(value.convert<unsigned>());
    else if (key == keys::KNX_PROGRAMMING_MODE)
        writeProgrammingMode(value.convert<bool>());
    else if (key == keys::KNX_KEYRING_ID)
    {
        if (value.isEmpty())
            throw Poco::InvalidAccessException("Can not convert empty value.");
        const std::string text = value.convert<std::string>();
        // If this throws, the stored keyring id keeps its old value.
        applyKeyring(text);
        setProperty(key, text);
    }
    else
        AccessPort::setPropertyChecked(key, value);
}

// Calls the same write function as setPropertyChecked does for this key, as do the next three
// setters for theirs.
void KnxPort::setIndividualAddress(unsigned address)
{
    writeIndividualAddress(address);
}

void KnxPort::setManufacturerId(unsigned id)
{
    writeManufacturerId(id);
}

void KnxPort::setRfDomainAddress(const std::vector<unsigned char>& address)
{
    writeRfDomainAddress(Poco::Dynamic::Var(address));
}

void KnxPort::setSerialNumber(const std::vector<unsigned char>& serialNumber)
{
    writeSerialNumber(Poco::Dynamic::Var(serialNumber));
}

// Only stores the flag. notifyRx reads it anew for each KNX packet on an RF medium, so a change
// counts from the next packet on.
void KnxPort::setFilterRfDomainAddress(bool on)
{
    setProperty(keys::KNX_FILTER_RF_DOMAIN_ADDRESS, on);
}

void KnxPort::setRouteTransportPacket(bool on)
{
    setProperty(keys::KNX_ROUTE_TRANSPORT_PACKET, on);
}

bool KnxPort::isFilterRfDomainAddress() const
{
    return getAs<bool>(keys::KNX_FILTER_RF_DOMAIN_ADDRESS);
}

bool KnxPort::isLazyConfirm() const
{
    return getAs<bool>(keys::KNX_LAZY_CONFIRM);
}

bool KnxPort::isRouteTransportPacket() const
{
    return getAs<bool>(keys::KNX_ROUTE_TRANSPORT_PACKET);
}

// The cast keeps the low 16 bits, so 0x07B0 passes unchanged.
std::string KnxPort::getMaskVersionText()
{
    return knx::maskVersionToString(static_cast<uint16_t>(getMaskVersion()));
}

std::string KnxPort::getMediaTypesText()
{
    return knx::getMediumText(getMediaTypes());
}

} // namespace access
} // namespace lumora
