/*
 * Answers what a port type is called and which icon it gets from one constant table, and supplies
 * the small filters, splits and orderings used on ports and type lists. Lookups by key pass
 * through findType, whose null result makes the callers fall back to the key itself or a generic
 * icon. The functions that take a port read its type, description and properties first and then
 * hand plain strings or bits to the table lookups.
 */
#include "lumora/access/connection/AccessPortTypes.h"

#include "core/MekConstants.h"

#include "access/core/KnxPort.h"
#include "access/core/PortKeys.h"

#include <Poco/Logger.h>

#include <algorithm>

namespace mek {

namespace {

struct PortType
{
    const char* key;
    const char* displayName;
    // The plain icon, then the TP, RF and PL icons of the USB kinds (null elsewhere).
    const char* icon;
    const char* tpIcon;
    const char* rfIcon;
    const char* plIcon;
};

// Only the key identifies a row: display names repeat, for instance "knx.usb" and "knx.zebo.usb"
// both show "KNX USB". A key must not occur twice, as findType stops at the first match.
const PortType PORT_TYPES[] = {
    {"knx.ip.tunneling", "KNXnet/IP Tunneling", ":images/knx_ip_tunn.png", nullptr, nullptr, nullptr},
    {"knx.ip.routing", "KNXnet/IP Routing", ":/images/knx_ip_rout.png", nullptr, nullptr, nullptr},
    {"knx.ip.management", "KNXnet/IP Management", ":/images/knx_ip_man.png", nullptr, nullptr, nullptr},
    {"knx.usb", "KNX USB", ":images/knx_usb.png", ":images/knx_usb_tp.png", ":images/knx_usb_rf.png",
        ":images/knx_usb_pl.png"},
    {"knx.zebo.usb", "KNX USB", ":images/knx_zebo_usb.png", ":images/knx_zebo_usb_tp.png",
        ":images/knx_zebo_usb_rf.png", ":images/knx_zebo_usb_pl.png"},
    {"knx.serial.ft12", "KNX FT1.2 Serial", ":images/knx_ft_12.png", nullptr, nullptr, nullptr},
    {"zebo.knx.ft12.serial", "KNX FT1.2 Serial", ":/images/knx_zebo_ft_12.png", nullptr, nullptr, nullptr},
    {"knx.serial.pelk", "KNX Pelk Serial", ":images/knx_pelk.png", nullptr, nullptr, nullptr},
    {"knx.link_layer_server", "KNX Link Layer Server", ":/images/knx_lls.png", nullptr, nullptr, nullptr},
    {"zebo.serial.ft12", "ZEBO FT1.2 Serial", ":images/zebo_serial.png", nullptr, nullptr, nullptr},
    {"zebo.tcp.2x", "ZEBO TCP", ":images/zebo_ip.png", nullptr, nullptr, nullptr},
    {"zebo.tcp", "ZEBO TCP", ":images/zebo_ip.png", nullptr, nullptr, nullptr},
    {"zebo.tcp.1x", "ZEBO TCP (1.x)", ":images/zebo_ip.png", nullptr, nullptr, nullptr},
    {"raw.serial", "Generic Serial", ":images/user.png", nullptr, nullptr, nullptr},
    {"datagram", "Generic UDP/IP Datagram", ":images/user.png", nullptr, nullptr, nullptr},
    {"multicast", "Generic Multicast", ":images/user.png", nullptr, nullptr, nullptr},
    {"knx.loopback", "Loopback Port", ":images/user.png", nullptr, nullptr, nullptr},
    {"pcap", "pcap", ":images/pcap.png", nullptr, nullptr, nullptr},
};

const char* const UNKNOWN_ICON = ":images/user.png";
// Single-bit masks, so one media value can name several media: 0x12 has both the TP and the RF bit
// set.
const unsigned int MEDIUM_TP = 0x02;
const unsigned int MEDIUM_PL = 0x04;
const unsigned int MEDIUM_RF = 0x10;

const PortType* findType(const std::string& key)
{
    // The key is a std::string, so == compares the characters and not the pointers.
    for (const PortType& type : PORT_TYPES)
        if (key == type.key)
            return &type;
    return nullptr;
}

} // namespace

QString accessPortTypeDisplayName(const std::string& type)
{
    const PortType* found = findType(type);
    return QString::fromStdString(found ? found->displayName : type);
}

QString accessPortIconName(const std::string& type, unsigned int mediaTypes)
{
    const PortType* found = findType(type);
    if (!found)
        return UNKNOWN_ICON;
    // The order of the tests decides for ports with several media: 0x12 (TP and RF) gives the TP
    // icon, 0x14 (RF and PL) the RF icon. Rows with null medium icons fall through to the plain
    // one whatever the bits say.
    if (found->tpIcon && (mediaTypes & MEDIUM_TP))
        return found->tpIcon;
    if (found->rfIcon && (mediaTypes & MEDIUM_RF))
        return found->rfIcon;
    if (found->plIcon && (mediaTypes & MEDIUM_PL))
        return found->plIcon;
    return found->icon;
}

QString getAccessPortIconImage(const ConnectorPtr& port)
{
    try
    {
        std::string type = port->getPortType();
        // A port of this type that lacks the property, or has it false, is drawn with the icons of
        // the USB_PORT_TYPE key. Only the local copy of the type changes, the port keeps its own.
        if (type == "knx.zebo.usb" && !port->getPropertyOrDefault("knx.is_zebo_supported", false).convert<bool>())
            type = lumora::keys::USB_PORT_TYPE;
        // Without the property the value is 0, no medium bit matches and the plain icon results.
        const unsigned int media = port->getPropertyOrDefault(lumora::keys::KNX_MEDIA_TYPES, 0).convert<unsigned int>();
        return accessPortIconName(type, media);
    }
    catch (const Poco::Exception& e)
    {
        Poco::Logger::get("mek.lumora.access.AccessPortManager").warning("Error in getAccessPortIconImage " + e.displayText());
        return QString();
    }
}

QString getAccessPortDisplayText(const ConnectorPtr& port)
{
    QString text = QString::fromStdString(port->getDescription());
    const Poco::Dynamic::Var programming = port->getPropertyOrDefault(lumora::keys::KNX_PROGRAMMING_MODE, false);
    // The default covers a missing property, the isEmpty test one that exists without a value:
    // converting an empty Var would throw.
    if (!programming.isEmpty() && programming.convert<bool>())
        text += " (P)";
    return text;
}

void removePortTypes(std::vector<std::string>& types, const std::vector<std::string>& remove)
{
    // remove_if only moves the kept keys to the front and returns their new end; erase then cuts
    // off the rest. From {a, b, c, b} with remove {b} this leaves {a, c}.
    types.erase(std::remove_if(types.begin(), types.end(),
                    [&](const std::string& type) {
                        return std::find(remove.begin(), remove.end(), type) != remove.end();
                    }),
        types.end());
}

bool isBlacklisted(const QStringList& blacklist, const ConnectorPtr& port)
{
    // Compares the bare description, so the " (P)" that getAccessPortDisplayText may append must
    // not be part of a blacklist entry.
    return blacklist.contains(QString::fromStdString(port->getDescription()), Qt::CaseSensitive);
}

bool isAccessPortBlacklisted(const ConnectorPtr& port)
{
    const Poco::Dynamic::Var value = port->getPropertyOrDefault(PORT_BLACKLIST_KEY, false);
    return !value.isEmpty() && value.convert<bool>();
}

void splitAccessPorts(const std::map<int, ConnectorPtr>& ports, std::map<int, ConnectorPtr>& knxPorts,
    std::map<int, ConnectorPtr>& otherPorts)
{
    // The result maps are not cleared first: entries already there stay unless the same id comes
    // again. A null port fails the cast and lands in otherPorts.
    for (const auto& entry : ports)
    {
        if (std::dynamic_pointer_cast<lumora::access::KnxPort>(entry.second))
            knxPorts[entry.first] = entry.second;
        else
            otherPorts[entry.first] = entry.second;
    }
}

bool lessAccessPort(const ConnectorPtr& left, const ConnectorPtr& right)
{
    const std::string leftType = left->getPortType();
    const std::string rightType = right->getPortType();
    // Descriptions count only between equal types. Two ports equal in both give false in either
    // direction, as std::sort demands of its comparison.
    if (leftType != rightType)
        return leftType < rightType;
    return left->getDescription() < right->getDescription();
}

} // namespace mek
