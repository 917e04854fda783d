/*
 * Turns gateway reports into rows of the bus monitor list and supplies what the extra columns
 * show. addIndication checks a report, builds a packet from its frame bytes, copies the wanted
 * values under "eno." keys and passes it to the base model. The views later call data, which lets
 * enoData read those keys back from the row; other columns and roles fall through to the base
 * model. The "eno." properties are thus the only link between the two halves, and a key changed in
 * one must be changed in the other.
 */
#include "BusMonitorModel.h"

#include "core/ExceptionMessage.h"
#include "gateway/RemoteControl.h"

#include "access/core/KnxPacket.h"
#include "utility/NumberText.h"

#include <QColor>
#include <QPixmap>

namespace {

const lumora::utility::OncePerKindLog::Words DATA_FAILURE = {
    "Error in data %s", Poco::Message::PRIO_ERROR, "Unknown error in data", Poco::Message::PRIO_ERROR};

/// The telegram types of the gateway's reports: 0 and 1 EnOcean data up and
/// down, 2 and 3 KNX up and down, 4 KNX mark, 5 and 6 (secure) teach-in.
constexpr int LAST_TELEGRAM_TYPE = 6;

bool isEnOceanKind(int type)
{
    return type == 0 || type == 1 || type == 5 || type == 6;
}

bool isKnxKind(int type)
{
    return type >= 2 && type <= 4;
}

/// 1 for the types that travel from the radio or bus side up to the gateway.
int gatewayDirection(int type)
{
    return type == 0 || type == 2 || type == 5 || type == 6 ? 1 : 0;
}

// Needs at least four bytes, which the callers check first. The bytes 01 82 AB 3C give 0x0182AB3C.
// The casts come before the shifts because a byte of 0x80 or more, promoted to a signed int, would
// not fit after a shift by 24.
uint32_t bigEndian(const std::vector<uint8_t>& bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

/// Row properties come back as texts from a stored list; these readers take
/// both forms, a text as digits only (a stored list shows what the live one
/// did), and say when a value does not read.
template <typename T>
bool readNumber(const lumora::utility::PropertyCollection& properties, const std::string& key, T& value)
{
    try
    {
        // The assignment happens only after a successful conversion, so value keeps its old
        // content when a Poco exception is caught.
        value = lumora::utility::numberValue<T>(properties.getProperty(key));
        return true;
    }
    catch (const Poco::Exception&)
    {
        mek::logCaught("BusmonitorModel", "Reading number " + key + " of a report", Poco::Message::PRIO_DEBUG);
        return false;
    }
}

/// The fallback for a value that is missing or does not read.
int intProperty(const lumora::utility::PropertyCollection& properties, const std::string& key, int fallback)
{
    int value = fallback;
    return properties.hasProperty(key) && readNumber(properties, key, value) ? value : fallback;
}

void copyIfPresent(const lumora::utility::PropertyCollection& from, const std::string& fromKey,
    lumora::connector::Packet& to, const std::string& toKey)
{
    if (from.hasProperty(fromKey))
        to.getProperties().setProperty(toKey, from.getProperty(fromKey));
}

QString hexByte(int value)
{
    // The mask lets callers pass a wider number and get its lowest byte; idText relies on this
    // when it shifts an id. The padding keeps two digits, so 10 gives "0A".
    return QString("%1").arg(value & 0xFF, 2, 16, QChar('0')).toUpper();
}

QString idText(uint32_t id)
{
    return QString("%1 %2 %3 %4").arg(hexByte(int(id >> 24)), hexByte(int(id >> 16)), hexByte(int(id >> 8)), hexByte(int(id)));
}

// With RORG 0xA5, function 2 and type 5 the result is "A5-02-05". If function or type is missing,
// dashes fill the rest to the same eight characters, "A5------". Without a RORG the text is empty.
QString eepText(const lumora::utility::PropertyCollection& properties)
{
    if (!properties.hasProperty("eno.eep.rorg"))
        return QString();
    QString text = hexByte(intProperty(properties, "eno.eep.rorg", 0)) + "-";
    if (properties.hasProperty("eno.eep.function") && properties.hasProperty("eno.eep.type"))
        return text + hexByte(intProperty(properties, "eno.eep.function", 0)) + "-"
            + hexByte(intProperty(properties, "eno.eep.type", 0));
    return text + "-----";
}

} // namespace

BusMonitorModel::BusMonitorModel(QObject* parent, std::shared_ptr<RemoteControl> remoteControl)
    : mek::BusMonitorModel(parent)
    , _remoteControl(std::move(remoteControl))
{
    // Rows are time-stamped and keep their "eno." keys through the packets'
    // properties, as they are whenever a port manager exists.
    lumora::connector::Packet::setPropertiesEnabled(true);
    enableLoadProperties(true);
}

QString BusMonitorModel::typeText(int telegramType)
{
    switch (telegramType)
    {
    case 0:
    case 1: return QObject::tr("Eno Data");
    case 2:
    case 3:
    case 4: return QObject::tr("KNX");
    case 5: return QObject::tr("Eno Teach-In");
    case 6: return QObject::tr("Eno Teach-In (Sec)");
    default: return QObject::tr("Unknown");
    }
}

void BusMonitorModel::addIndication(const lumora::utility::PropertyCollection& report)
{
    // A missing or unreadable type becomes -1 and is dropped by the range test below, just like a
    // type above 6.
    const int type = intProperty(report, "raw.TelegramType", -1);
    if (type < 0 || type > LAST_TELEGRAM_TYPE)
        return;
    std::vector<uint8_t> id;
    if (isEnOceanKind(type))
    {
        // The id is read as four bytes; a shorter one would be read beyond its end.
        try
        {
            // A missing id becomes an empty vector and one of another type throws; both end with
            // fewer than four bytes, so the report makes no row.
            id = report.getPropertyOrDefault("raw.Id", std::vector<uint8_t>()).extract<std::vector<uint8_t>>();
        }
        catch (const Poco::Exception&)
        {
            mek::logCaught("BusmonitorModel", "Reading the EnOcean id of a report");
            id.clear();
        }
        if (id.size() < 4)
            return;
    }
    // Unlike the id, the frame bytes are optional: when they are missing or cannot be extracted,
    // the row is still made, from an empty buffer and the properties set below.
    std::vector<uint8_t> bytes;
    try
    {
        bytes = report.getPropertyOrDefault("packet.buffer", std::vector<uint8_t>()).extract<std::vector<uint8_t>>();
    }
    catch (const Poco::Exception&)
    {
        mek::logCaught("BusmonitorModel", "Reading the frame bytes of a report");
        bytes.clear();
    }
    auto packet = std::make_shared<lumora::access::KnxPacket>(bytes);
    lumora::utility::PropertyCollection& properties = packet->getProperties();
    // The properties are complete before addTelegram receives the packet, as the base model's
    // writer thread may store the row from then on.
    properties.setProperty("eno.gateway_direction", gatewayDirection(type));
    properties.setProperty("eno.telegram_type", type);
    copyIfPresent(report, "decoded.Data", *packet, "eno.data");
    if (isEnOceanKind(type))
    {
        properties.setProperty("eno.id", bigEndian(id));
        copyIfPresent(report, "raw.RORG", *packet, "eno.eep.rorg");
        copyIfPresent(report, "decoded.RSSI", *packet, "eno.rssi");
        copyIfPresent(report, "raw.FUNC", *packet, "eno.eep.function");
        copyIfPresent(report, "raw.TYPE", *packet, "eno.eep.type");
    }
    else
    {
        copyIfPresent(report, "decoded.GO", *packet, "eno.knx.group_object");
        copyIfPresent(report, "decoded.GroupAddress", *packet, "eno.knx.group_address");
    }
    addTelegram(packet, 0);
}

bool BusMonitorModel::isKnownId(uint32_t id) const
{
    if (!_remoteControl)
        return false;
    for (const Channel::Ptr& channel : _remoteControl->channels())
    {
        if (!channel)
            continue;
        for (const Channel::Link& link : channel->links())
        {
            // bigEndian needs four bytes. A link of another length ends the search in this
            // channel, and the next channel is tried.
            if (link.size() != 4)
                break;
            if (bigEndian(link) == id)
                return true;
        }
    }
    return false;
}

int BusMonitorModel::columnCount(const QModelIndex& parent) const
{
    // The rows of a table have no children, so a valid parent gets zero columns.
    return parent.isValid() ? 0 : ENO_COLUMN_COUNT;
}

QVariant BusMonitorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < DIRECTION_COLUMN || section >= ENO_COLUMN_COUNT)
        return mek::BusMonitorModel::headerData(section, orientation, role);
    // This column's header is an icon; its name is given only under Qt::UserRole, while the text
    // columns answer that role and the display role alike.
    if (section == DIRECTION_COLUMN)
    {
        if (role == Qt::UserRole)
            return tr("Direction");
        if (role == Qt::DecorationRole)
            return QPixmap(":/images/direction.png");
        return QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::UserRole)
        return QVariant();
    static const char* const titles[] = {QT_TR_NOOP("Type"), QT_TR_NOOP("Data"), QT_TR_NOOP("ID"),
        QT_TR_NOOP("EEP/RORG"), QT_TR_NOOP("RSSI")};
    // The table holds source texts that are only marked for translation, and tr looks them up on
    // each call, so a language change takes effect. Section 25 gives index 25 - 23 = 2, "ID".
    return tr(titles[section - TYPE_COLUMN]);
}

QVariant BusMonitorModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // An exception must not escape into the view that is painting. A failure is logged, and the
    // cell falls back to the base model's answer.
    try
    {
        return enoData(index, role);
    }
    catch (...)
    {
        _enoDataFailures.logInWords("data", DATA_FAILURE, __FILE__, __LINE__);
    }
    return mek::BusMonitorModel::data(index, role);
}

QVariant BusMonitorModel::enoData(const QModelIndex& index, int role) const
{
    const int column = index.column();
    // The display role covers types 23 to 26 only; direction and RSSI are drawn as icons, so their
    // text requests go to the base model.
    const bool ownText = role == Qt::DisplayRole && column >= TYPE_COLUMN && column <= EEP_COLUMN;
    const bool ownIcon = role == Qt::DecorationRole && (column == DIRECTION_COLUMN || column == RSSI_COLUMN);
    if (!ownText && !ownIcon && role != Qt::BackgroundRole)
        return mek::BusMonitorModel::data(index, role);
    // An index kept from before rows were removed may lie past the end, so it is answered here and
    // never reaches row().
    if (index.row() >= rowCount())
        return QVariant();
    // The cast is needed because this method is const and row() is not callable on a const model.
    // The local shared pointer keeps the row alive while its properties are read by reference.
    const std::shared_ptr<mek::Row> row = const_cast<BusMonitorModel*>(this)->row(index.row());
    const lumora::utility::PropertyCollection& properties = row->properties;
    if (role == Qt::BackgroundRole)
    {
        uint32_t id = 0;
        // A row without an id, such as a KNX row, keeps the base colour. An id that does not read
        // counts as unknown, and without a remote control isKnownId is false for each id, so those
        // rows are grey too.
        if (properties.hasProperty("eno.id") && !(readNumber(properties, "eno.id", id) && isKnownId(id)))
            return QColor("lightgray");
        return mek::BusMonitorModel::data(index, role);
    }
    const int type = intProperty(properties, "eno.telegram_type", -1);
    switch (column)
    {
    case DIRECTION_COLUMN:
    {
        const int direction = intProperty(properties, "eno.gateway_direction", -1);
        if (direction == 1)
            return QPixmap(":/images/up.png");
        if (direction == 0)
            return QPixmap(":/images/down.png");
        return QVariant();
    }
    case TYPE_COLUMN:
        return typeText(type);
    case DATA_COLUMN:
        return QString::fromStdString(
            properties.getPropertyOrDefault("eno.data", std::string()).convert<std::string>());
    case ID_COLUMN:
        if (type < 0 || type > LAST_TELEGRAM_TYPE)
            return QObject::tr("Unknown");
        // KNX rows have no radio id, so the column shows their group object instead; number 12
        // gives "GO nr: 12", and a missing one gives 0.
        if (isKnxKind(type))
            return QString::asprintf("GO nr: %d", intProperty(properties, "eno.knx.group_object", 0));
    {
        // An id that does not read is shown as unreadable, never as another id.
        uint32_t id = 0;
        if (properties.hasProperty("eno.id") && !readNumber(properties, "eno.id", id))
            return QString("---");
        // The id 0x0182AB3C is shown as "01 82 AB 3C". A row without the property keeps the
        // initial 0 and shows "00 00 00 00".
        return idText(id);
    }
    case EEP_COLUMN:
        return eepText(properties);
    case RSSI_COLUMN:
        if (!properties.hasProperty("eno.rssi"))
            return QVariant();
    {
        // Levels run from 1 to 4; there is no image for any other value.
        const QPixmap icon(QString(":/images/signal%1.png").arg(intProperty(properties, "eno.rssi", 0)));
        // A missing image leaves the pixmap null, and an empty variant then leaves the cell
        // without an icon. An unreadable level is treated as 0 and ends here too.
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    default:
        return mek::BusMonitorModel::data(index, role);
    }
}
