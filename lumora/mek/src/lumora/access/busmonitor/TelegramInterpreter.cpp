/*
 * Turns the decoded properties of one telegram into the short texts of a telegram list: service,
 * addresses, control flags, transport and security details, and application data. Small helpers at
 * the top read a property as text, number or flag and settle what a missing one means; the public
 * functions each build one text from them and share no state. Application data takes the longest
 * path: the field names of a frame come from the field catalogue, formatField writes label and
 * value, and getFieldValueName adds a name for the value, which may depend on a second field of
 * the same frame.
 */
#include "lumora/access/busmonitor/TelegramInterpreter.h"

#include "core/ExceptionMessage.h"
#include "frame/knx/KnxFieldCatalogue.h"
#include "knx/KnxTexts.h"
#include "knx/MessageCodes.h"
#include "knx/PropertyNames.h"
#include "lumora/access/busmonitor/AbbreviationHolder.h"
#include "utility/NumberText.h"
#include "utility/ValueText.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>
#include <Poco/String.h>

#include <QObject>

#include <cctype>
#include <cstring>
#include <vector>

namespace mek {

namespace {

using Var = Poco::Dynamic::Var;

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("mek.TelegramInterpreter");
    return instance;
}

// A missing property becomes an empty Var, which the helpers below turn into an empty text, a
// default or false instead of an error.
Var valueOf(const TelegramProperties& properties, const std::string& key)
{
    return properties.getPropertyOrDefault(key, Var());
}

std::string text(const TelegramProperties& properties, const std::string& key)
{
    const Var value = valueOf(properties, key);
    return value.isEmpty() ? std::string() : value.convert<std::string>();
}

QString qtext(const TelegramProperties& properties, const std::string& key)
{
    return QString::fromStdString(text(properties, key));
}

bool present(const TelegramProperties& properties, const std::string& key)
{
    return !valueOf(properties, key).isEmpty();
}

// Separates real numbers from placeholder texts such as "---", which are present but would make
// number throw.
bool holdsInteger(const TelegramProperties& properties, const std::string& key)
{
    const Var value = valueOf(properties, key);
    return !value.isEmpty() && value.isInteger();
}

// Throws the strict number reader's error for a text such as "---" or "+5".
uint32_t number(const TelegramProperties& properties, const std::string& key, uint32_t defaultValue = 0)
{
    const Var value = valueOf(properties, key);
    return value.isEmpty() ? defaultValue : lumora::utility::numberValue<uint32_t>(value);
}

// The presence check matters when 0 is expected: number alone reads a missing field as 0 and would
// call it equal.
bool equals(const TelegramProperties& properties, const std::string& key, uint32_t expected)
{
    return present(properties, key) && number(properties, key) == expected;
}

// Integers count by value. Of the texts only an empty one, "0" and "false" in any case are false,
// so "00" or "off" counts as true.
bool asBool(const TelegramProperties& properties, const std::string& key, bool defaultValue)
{
    const Var value = valueOf(properties, key);
    if (value.isEmpty())
        return defaultValue;
    if (value.isInteger())
        return value.convert<int64_t>() != 0;
    const std::string content = value.convert<std::string>();
    return !(content.empty() || content == "0" || Poco::icompare(content, "false") == 0);
}

// Value texts of a few fields, by frame family.
struct ValueName
{
    uint32_t value;
    const char* text;
};

const ValueName DESCRIPTOR_TYPES[] = {{0, "Mask"}, {2, "Easy"}, {63, "Err"}};
const ValueName ERASE_CODES[] = {
    {1, "Restart"}, {2, "Factory"}, {3, "IA"}, {4, "AP"}, {5, "Param"}, {6, "Links"}, {7, "Factory\\IA"}};
const ValueName RESTART_ERRORS[] = {{0, "None"}, {1, "Access"}, {2, "Unsupp"}, {3, "ChNum"}};
const ValueName ADC_CHANNELS[] = {{1, "V"}, {4, "PEI"}};

// An unlisted value gives an empty text, which fieldText shows as the bare number without
// parentheses. In ERASE_CODES 3 gives "IA" and 8 gives nothing.
template <std::size_t N>
std::string lookup(const ValueName (&table)[N], uint32_t value)
{
    for (const ValueName& entry : table)
    {
        if (entry.value == value)
            return entry.text;
    }
    return std::string();
}

bool isOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names)
    {
        if (name == candidate)
            return true;
    }
    return false;
}

// The groups differ in the fields that identify a property: GROUP_P uses object_index and
// property_id, GROUP_N object_type and pid, GROUP_E and GROUP_M interface_object_type and
// property_id. fieldValueName picks the fields by group, so a frame name in the wrong group would
// lose its value names.
const std::initializer_list<const char*> GROUP_P = {"PropertyDescriptionRead", "PropertyDescriptionResponse",
    "PropertyValueRead", "PropertyValueResponse", "PropertyValueWrite", "FunctionPropertyCommand",
    "FunctionPropertyStateRead", "FunctionPropertyStateResponse"};
const std::initializer_list<const char*> GROUP_N = {"NetworkParameterRead", "NetworkParameterResponse",
    "NetworkParameterWrite", "SystemNetworkParameterRead", "SystemNetworkParameterResponse",
    "SystemNetworkParameterWrite"};
const std::initializer_list<const char*> GROUP_E = {"PropertyExtValueRead", "PropertyExtValueResponse",
    "PropertyExtValueWriteCon", "PropertyExtValueWriteConRes", "PropertyExtValueWriteUnCon",
    "PropertyExtValueInfoReport", "PropertyExtDescriptionRead", "PropertyExtDescriptionResponse",
    "FunctionPropertyExtCommand", "FunctionPropertyExtStateRead", "FunctionPropertyExtStateResponse"};
const std::initializer_list<const char*> GROUP_M = {
    "MFuncPropReq", "MFuncPropCon", "GenericMPropWithoutData", "GenericMPropWithData", "GenericMPropNegative"};

// Reads the companion field without a default. An exception from here ends in getFieldValueName,
// which then gives no name.
uint32_t secondField(const TelegramProperties& properties, const std::string& prefix, const std::string& field)
{
    return lumora::utility::numberValue<uint32_t>(properties.getProperty(prefix + field));
}

// The first matching frame group decides, and a field it does not name gives an empty text. The
// prefix is empty for fields of the frame itself and "apdu." for those of its APDU; it is needed
// to find the companion field.
std::string fieldValueName(const std::string& frameName, const std::string& field, uint32_t value,
    const TelegramProperties& properties, const std::string& prefix)
{
    if (isOneOf(frameName, {"DeviceDescriptorRead", "DeviceDescriptorResponse"}) && field == "descriptor_type")
        return lookup(DESCRIPTOR_TYPES, value);
    if (frameName == "RestartType1" && field == "erase_code")
        return lookup(ERASE_CODES, value);
    if (frameName == "RestartType1Response" && field == "error_code")
        return lookup(RESTART_ERRORS, value);
    if (isOneOf(frameName, {"ADCRead", "ADCResponse"}) && field == "channel_nr")
        return lookup(ADC_CHANNELS, value);
    if (isOneOf(frameName, GROUP_P))
    {
        if (field == "object_index")
            return value == 0 ? lumora::knx::getObjectTypeName(0, "") : std::string();
        // The frame carries the index of an object and not its type, so only two cases can be
        // named: ids up to 50, looked up under type 0 whatever the object, and any id of object 0.
        // Id 60 of object 3 stays unnamed. For ids up to 50 the object index is not even read.
        if (field == "property_id" && (value <= 50 || secondField(properties, prefix, "object_index") == 0))
            return getPropertyShortName(0, static_cast<uint16_t>(value));
        if (frameName == "PropertyDescriptionResponse" && field == "type")
            return lumora::knx::getPropertyDataTypeName(static_cast<uint8_t>(value), "");
        return std::string();
    }
    if (isOneOf(frameName, GROUP_N))
    {
        if (field == "object_type")
            return lumora::knx::getObjectTypeName(static_cast<uint16_t>(value), "");
        // A property id has a meaning only together with its object type, so the type is fetched
        // from the same frame.
        if (field == "pid")
            return getPropertyShortName(
                static_cast<uint16_t>(secondField(properties, prefix, "object_type")), static_cast<uint16_t>(value));
        return std::string();
    }
    const bool groupE = isOneOf(frameName, GROUP_E);
    const bool groupM = isOneOf(frameName, GROUP_M);
    if (groupE || groupM)
    {
        if (field == "interface_object_type")
            return lumora::knx::getObjectTypeName(static_cast<uint16_t>(value), "");
        if (field == "property_id")
            return getPropertyShortName(static_cast<uint16_t>(secondField(properties, prefix, "interface_object_type")),
                static_cast<uint16_t>(value));
        if (frameName == "PropertyExtDescriptionResponse" && field == "pdt")
            return lumora::knx::getPropertyDataTypeName(static_cast<uint8_t>(value), "");
        if (groupM && field == "error")
            return lumora::knx::getPropertyErrorShortText(static_cast<uint8_t>(value));
        return std::string();
    }
    if (isOneOf(frameName, {"MemoryExtReadResponse", "MemoryExtWriteResponse"}) && field == "return_code")
        return lumora::knx::getReturnCodeShortText(static_cast<uint8_t>(value));
    return std::string();
}

// One field as "Label=value", with its value name in parentheses.
QString fieldText(const FieldAttributes& attributes, const std::string& frameName, const std::string& field,
    const Var& value, bool showEmpty, const TelegramProperties& properties, const std::string& prefix)
{
    QString result = formatField(attributes, field, value, showEmpty);
    // Only integers are looked up; a text value keeps its plain form. For erase_code 3 in
    // RestartType1, "(IA)" is appended.
    if (!result.isEmpty() && !value.isEmpty() && value.isInteger())
    {
        const std::string name = getFieldValueName(frameName, field, value.convert<uint32_t>(), properties, prefix);
        if (!name.empty())
            result += QString("(%1)").arg(QString::fromStdString(name));
    }
    return result;
}

// A frame of the program's exchange with its own interface: a cEMI frame
// (also inside a KNXnet/IP device configuration request) whose message code
// is of the given class.
bool isLocalFrame(const TelegramProperties& properties, bool (*isOfClass)(uint8_t))
{
    // Of the KNXnet/IP frames only a device configuration request can qualify, so a tunnelling
    // request is not local even when its message code would fit the class.
    const QString protocol = getProtocolText(properties);
    if (protocol == "KNXnet/IP")
    {
        if (properties.getProperty("frame.name").convert<std::string>() != "DeviceConfigurationRequest")
            return false;
    }
    else if (protocol != "knx")
        return false;
    return holdsInteger(properties, "message_code")
        && isOfClass(static_cast<uint8_t>(number(properties, "message_code")));
}

QString addressText(const TelegramProperties& properties, int direction, bool source)
{
    // Direction 1 is from the program to the interface: its source is "PC" and its destination
    // "Local". In the other direction the two change places, which the comparison of both flags
    // expresses. Frames that are not local get an empty text.
    const bool tx = direction == 1;
    if (isLocalManagementFrame(properties) || isLocalTransportFrame(properties))
        return (tx == source) ? QObject::tr("PC") : QObject::tr("Local");
    return QString();
}

} // namespace

QString getProtocolText(const TelegramProperties& properties)
{
    return qtext(properties, "frame.protocol");
}

// From the most specific source to the least: the KNXnet/IP service type, the two request names,
// the message code, the frame name. The request names come before the message code, because such a
// frame can carry the code of the telegram inside it and would otherwise be shown under that.
QString getServiceText(const TelegramProperties& properties)
{
    const std::string name = text(properties, "frame.name");
    if (getProtocolText(properties) == "KNXnet/IP" && properties.hasProperty("header.service_type"))
        return QString::fromStdString(lumora::knx::getKnxNetIpServiceName(
            lumora::utility::numberValue<uint16_t>(properties.getProperty("header.service_type"))));
    if (name == "TunnellingRequest" || name == "DeviceConfigurationRequest")
        return QString::fromStdString(name);
    if (holdsInteger(properties, "message_code"))
        return QString::fromStdString(
            lumora::knx::getMessageCodeName(static_cast<uint8_t>(number(properties, "message_code"))));
    return QString::fromStdString(name);
}

QString getStartItemText(const TelegramProperties& properties)
{
    return qtext(properties, "start_item");
}

QString getNumberOfItemsText(const TelegramProperties& properties)
{
    return qtext(properties, "number_of_items");
}

bool isLocalManagementFrame(const TelegramProperties& properties)
{
    return isLocalFrame(properties, lumora::knx::isManagementMessageCode);
}

bool isLocalTransportFrame(const TelegramProperties& properties)
{
    return isLocalFrame(properties, lumora::knx::isTransportMessageCode);
}

QString getSourceText(const TelegramProperties& properties, int direction)
{
    if (holdsInteger(properties, "source"))
    {
        const uint32_t source = number(properties, "source");
        // A sent telegram with source 0 is shown as the program itself; a received one keeps 0
        // formatted as an address.
        if (source == 0 && direction == 1)
            return QObject::tr("PC");
        return QString::fromStdString(lumora::utility::formatIndividualAddress(source));
    }
    return addressText(properties, direction, true);
}

// Without an address type the destination is taken as a group address. The individual case is
// decided first, so that 0 means a broadcast only for group addressing; a missing system broadcast
// flag then gives the ordinary "Broadc".
QString getDestinationText(const TelegramProperties& properties, int direction)
{
    if (holdsInteger(properties, "destination"))
    {
        const uint32_t destination = number(properties, "destination");
        if (!asBool(properties, "control_field_2.destination_address_type", true))
            return QString::fromStdString(lumora::utility::formatIndividualAddress(destination));
        if (destination == 0)
            return asBool(properties, "control_field_1.system_broadcast_flag", true) ? "Broadc" : "SysBroadc";
        return QString::fromStdString(lumora::utility::formatGroupAddress(destination));
    }
    return addressText(properties, direction, false);
}

// An empty value gives no text, while a number outside the four codes gives "ERROR". A value that
// is no number makes numberValue throw.
std::string getAckText(const Var& value)
{
    if (value.isEmpty())
        return std::string();
    switch (lumora::utility::numberValue<uint32_t>(value))
    {
    case 0xCC: return "ACK";
    case 0x0C: return "NACK";
    case 0xC0: return "BUSY";
    case 0x00: return "NK+BS";
    default: return "ERROR";
    }
}

// Acknowledge, poll and invalid frames have one fixed text; any other format goes on to the flags.
// Frame type 1, repeat flag 0, message code 0x11 and confirm flag 1 give "S !R E"; with another
// message code it is "S R E".
QString getControlText(const TelegramProperties& properties)
{
    const std::string kind = text(properties, "frame_format");
    if (!kind.empty() && kind != "l_data")
    {
        if (kind == "l_ack")
            return QString::fromStdString(getAckText(valueOf(properties, "l_ack_type")));
        if (kind == "l_poll")
            return "POLL";
        if (kind == "l_invalid")
            return "ERROR";
    }
    QString result;
    if (present(properties, "control_field_1.frame_type_flag"))
        result += number(properties, "control_field_1.frame_type_flag") == 1 ? "S" : "L";
    // The repeat flag reads differently by message code, so it is skipped when that is no integer.
    // A flag other than 0 adds two blanks in place of the mark.
    if (present(properties, "control_field_1.repeat_flag") && holdsInteger(properties, "message_code"))
    {
        if (number(properties, "control_field_1.repeat_flag") != 0)
            result += "  ";
        else
            result += number(properties, "message_code") == 0x11 ? " !R" : " R";
    }
    if (equals(properties, "control_field_1.confirm_flag", 1))
        result += " E";
    return result;
}

QString getPriorityText(const TelegramProperties& properties)
{
    if (!present(properties, "control_field_1.priority"))
        return QString();
    static const char* const PRIORITIES[] = {"sys", "hi", "al", "lo"};
    const uint32_t priority = number(properties, "control_field_1.priority");
    // The bound keeps a larger number from reading past the table: 2 gives "al", 4 gives an empty
    // text.
    return priority < 4 ? PRIORITIES[priority] : QString();
}

QString getHopCountText(const TelegramProperties& properties)
{
    return qtext(properties, "control_field_2.hop_count");
}

// A flag of 1 marks a control telegram, whose kind follows from numbered and control_data
// together: 0 and 0 is "Open", 1 and 2 is "T-Ack". Pairs that do not belong together, such as 0
// and 2, and missing fields give an empty text.
QString getTpciText(const TelegramProperties& properties)
{
    if (!present(properties, "tpdu.data_control_flag") || !present(properties, "tpdu.numbered"))
        return QString();
    const uint32_t numbered = number(properties, "tpdu.numbered");
    if (number(properties, "tpdu.data_control_flag") != 1)
        return numbered == 1 ? "N-Data" : "U-Data";
    if (!present(properties, "tpdu.control_data"))
        return QString();
    const uint32_t control = number(properties, "tpdu.control_data");
    if (numbered == 0 && control == 0)
        return "Open";
    if (numbered == 0 && control == 1)
        return "Close";
    if (numbered == 1 && control == 2)
        return "T-Ack";
    if (numbered == 1 && control == 3)
        return "T-Nack";
    return QString();
}

QString getTlSequenceText(const TelegramProperties& properties)
{
    // Only numbered telegrams show a sequence number; a seq_no in an unnumbered one is left out.
    if (present(properties, "tpdu.numbered") && present(properties, "tpdu.seq_no")
        && number(properties, "tpdu.numbered") == 1)
        return qtext(properties, "tpdu.seq_no");
    return QString();
}

// An empty text means the telegram is not secured, whereas "Unknown" means it is but its scf is
// missing or not in the list.
QString getSecurityServiceText(const TelegramProperties& properties)
{
    if (text(properties, "apdu.frame.name") != "SecureApdu")
        return QString();
    if (!present(properties, "apdu.scf"))
        return "Unknown";
    switch (number(properties, "apdu.scf"))
    {
    case 0: return "S-Data";
    case 2: return "S-Sync.req";
    case 3: return "S-Sync.res";
    default: return "Unknown";
    }
}

QString getSecuritySequenceText(const TelegramProperties& properties)
{
    if (!present(properties, "apdu.seq_nr"))
        return QString();
    // The flags are those formatField passes for a field in hex mode.
    return QString::fromStdString(lumora::utility::formatValue(valueOf(properties, "apdu.seq_nr"), true, false));
}

QString getApciText(const TelegramProperties& properties)
{
    const std::string name = text(properties, "apdu.frame.name");
    // The content of a secured APDU cannot be named, so scf 0 is shown as "Encrypted". Any other
    // or missing scf leaves the text empty, and getSecurityServiceText tells the kind.
    if (name == "SecureApdu")
        return equals(properties, "apdu.scf", 0) ? "Encrypted" : QString();
    return QString::fromStdString(AbbreviationHolder::instance().getAbbreviation(name));
}

// A local management frame has its fields at the top level and lists only those with a value.
// Other telegrams list the fields of their APDU, where an empty field still appears as its label
// and "=", so that the layout of the APDU stays visible. Without an APDU name the result is empty.
QString getApplicationDataText(const TelegramProperties& properties)
{
    QString result;
    FieldAttributes attributes;
    if (isLocalManagementFrame(properties))
    {
        const std::string frameName = text(properties, "frame.name");
        lumora::frame::knx::getFieldAttributes(frameName, attributes);
        for (const std::string& name : lumora::frame::knx::getFieldNames(frameName))
        {
            // getServiceText already shows the message code by name.
            if (name == "message_code")
                continue;
            const QString field = fieldText(attributes, frameName, name, valueOf(properties, name), false, properties, "");
            if (!field.isEmpty())
                result += field + " ";
        }
        return result;
    }
    const std::string apduName = text(properties, "apdu.frame.name");
    if (apduName.empty())
        return result;
    lumora::frame::knx::getFieldAttributes(apduName, attributes);
    for (const std::string& name : lumora::frame::knx::getFieldNames(apduName))
    {
        // These three have texts of their own in getSecurityServiceText, getSecuritySequenceText
        // and getApciText.
        if (name == "scf" || name == "seq_nr" || name == "apci")
            continue;
        // The catalogue knows the bare field name, but the telegram keeps the value under "apdu.",
        // so the prefix is added for the value and passed on for companion fields.
        result += fieldText(attributes, apduName, name, valueOf(properties, "apdu." + name), true, properties, "apdu.")
            + " ";
    }
    // A missing apci reads as 0 and so adds no float.
    const uint32_t apci = number(properties, "apdu.apci");
    if (apci == 1 || apci == 2)
        result += QString::fromStdString(getDptData(properties));
    return result;
}

QString getAdditionalInfoText(const TelegramProperties& properties)
{
    // A missing count reads as 0 and gives an empty text. Entries are counted from 0, so the first
    // type is found under "additional_info.0_info.type:description".
    const uint32_t count = number(properties, "additional_info.#_info");
    QStringList entries;
    for (uint32_t i = 0; i < count; ++i)
    {
        const std::string key = "additional_info." + std::to_string(i) + "_info";
        const std::string type = text(properties, key + ".type:description");
        const std::string info = text(properties, key + ".info:description");
        entries << QString::fromStdString(AbbreviationHolder::instance().getAbbreviation(type) + " " + info);
    }
    return entries.join(" | ");
}

QString getLlAckText(const TelegramProperties&)
{
    return QString();
}

// The telegram does not tell the type of its data, so the length alone decides: 2 bytes are read
// as a KNX float, 4 as an IEEE float, and other lengths give nothing. The result is one possible
// reading, shown next to the raw data. Exceptions are logged and give an empty text, so the rest
// of the application data still appears.
std::string getDptData(const TelegramProperties& properties)
{
    try
    {
        const Var value = valueOf(properties, "apdu.data");
        if (value.isEmpty() || !value.isVector())
            return std::string();
        const std::vector<unsigned char> bytes = value.extract<std::vector<unsigned char>>();
        if (bytes.size() == 2)
        {
            try
            {
                return Poco::format(" Float=%.2hf", lumora::knx::decodeKnxFloat(bytes[0], bytes[1]));
            }
            catch (const Poco::Exception&)
            {
                // Some byte pairs may have no valid float, which is ordinary for data of another
                // type; hence the debug level and the visible "Err".
                mek::logCaught("mek.TelegramInterpreter", "Decoding a KNX float", Poco::Message::PRIO_DEBUG);
                return " Float=Err";
            }
        }
        if (bytes.size() == 4)
        {
            // The first byte is the most significant: 41 A0 00 00 becomes 0x41A00000, which is 20.
            // Copying the bits with memcpy avoids reading an integer through a float pointer,
            // which C++ does not allow.
            const uint32_t bits = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8)
                | uint32_t(bytes[3]);
            float real = 0;
            std::memcpy(&real, &bits, sizeof(real));
            return Poco::format(" Float=%hf", real);
        }
        return std::string();
    }
    catch (const Poco::Exception& e)
    {
        logger().warning("Warning in getDptData " + e.displayText(), __FILE__, __LINE__);
    }
    catch (...)
    {
        logger().error("Unknown error in getDptData", __FILE__, __LINE__);
    }
    return std::string();
}

// The label is the abbreviation of the key name, so "erase_code" is looked up as "EraseCode". The
// suffix follows the value directly, without a blank. With showEmpty false, a value that formats
// to nothing drops the whole field, label included.
QString formatField(const FieldAttributes& attributes, const std::string& field, const Var& value, bool showEmpty)
{
    const std::string label = AbbreviationHolder::instance().getAbbreviation(formatKeyName(field));
    const std::string suffix = fieldSuffix(attributes, field);
    const bool hex = isHexField(attributes, field);
    const std::string valueText = lumora::utility::formatValue(value, hex, !hex);
    if (!showEmpty && valueText.empty())
        return QString();
    // Passing all three texts in one arg call replaces the markers in a single pass, so a "%2"
    // inside a label or value is not taken for a marker.
    return QString("%1=%2%3").arg(QString::fromStdString(label), QString::fromStdString(valueText),
        QString::fromStdString(suffix));
}

std::string fieldSuffix(const FieldAttributes& attributes, const std::string& field)
{
    const auto entry = attributes.find(field + ".suffix");
    return entry != attributes.end() && !entry->second.isEmpty() ? entry->second.convert<std::string>() : std::string();
}

bool isHexField(const FieldAttributes& attributes, const std::string& field)
{
    // The key has to match the attribute name letter by letter, including its spelling; without a
    // match the field is shown in the other mode.
    const auto mode = attributes.find(field + ".prefered_display_mode");
    return mode != attributes.end() && !mode->second.isEmpty() && mode->second.convert<std::string>() == "hex";
}

// A value name is an extra, so a failure, such as a missing companion field, costs only the name
// and is logged at debug level; the field itself is still shown.
std::string getFieldValueName(const std::string& frameName, const std::string& field, uint32_t value,
    const TelegramProperties& properties, const std::string& prefix)
{
    try
    {
        return fieldValueName(frameName, field, value, properties, prefix);
    }
    catch (...)
    {
        mek::logCaught("mek.TelegramInterpreter", "Naming the value of field " + field, Poco::Message::PRIO_DEBUG);
        return std::string();
    }
}

// Two numbered ranges are built instead of looked up: type 0 maps 101 to "Ch01Param" and 132 to
// "Ch32Param", type 16 maps 61 to "Str001" and 260 to "Str200". All other names lose their white
// space before the abbreviation is sought.
std::string getPropertyShortName(uint16_t objectType, uint16_t pid)
{
    if (objectType == 0 && pid >= 101 && pid <= 132)
        return QString("Ch%1Param").arg(pid - 100, 2, 10, QChar('0')).toStdString();
    if (objectType == 16 && pid >= 61 && pid <= 260)
        return QString("Str%1").arg(pid - 60, 3, 10, QChar('0')).toStdString();
    std::string name;
    for (char c : lumora::knx::getPropertyName(objectType, pid, ""))
    {
        // The cast is needed because isspace is undefined for negative char values, which bytes
        // above 127 can be.
        if (!std::isspace(static_cast<unsigned char>(c)))
            name += c;
    }
    return AbbreviationHolder::instance().getAbbreviation(name);
}

// Joins the parts between underscores, each with a capital first letter: "object_index" becomes
// "ObjectIndex". Empty parts from leading, trailing or double underscores are skipped, and an
// empty key gives an empty text.
std::string formatKeyName(const std::string& key)
{
    std::string result;
    std::size_t start = 0;
    while (start <= key.size())
    {
        std::size_t end = key.find('_', start);
        if (end == std::string::npos)
            end = key.size();
        if (end > start)
        {
            std::string part = key.substr(start, end - start);
            part[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[0])));
            result += part;
        }
        // After the last part end is the key's size, so start moves one past it and ends the loop.
        start = end + 1;
    }
    return result;
}

} // namespace mek
