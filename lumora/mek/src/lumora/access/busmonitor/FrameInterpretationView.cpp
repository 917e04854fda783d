/*
 * Turns the property collection that describes one telegram into rows of a tree. buildFieldTree
 * picks a builder by "frame.protocol"; the builder appends a frame item and passes the field names
 * of that frame type to addPropertyItems. From there addPropertyItem writes a value row or calls
 * addFrameItems for a nested frame, which comes back to addPropertyItems with a longer key prefix.
 * The builders keep no state between calls: the position in the collection is carried by the
 * prefix, the position in the tree by the parent item.
 */
#include "lumora/access/busmonitor/FrameInterpretationView.h"

#include "lumora/access/busmonitor/FieldItem.h"
#include "lumora/access/busmonitor/FrameInterpretationModel.h"

#include "core/AbstractTreeItemModel.h"
#include "frame/FrameDescriber.h"
#include "frame/zebo/ZeboDescription.h"
#include "frame/zebo/ZeboServiceCodes.h"
#include "knx/MessageCodes.h"
#include "utility/NumberText.h"
#include "utility/PropertyAttributes.h"
#include "utility/ValueText.h"

#include <QHeaderView>

namespace mek {

namespace {

// The cEMI and ZEBO builders pass these numbers to the frame describer themselves; for other
// protocols buildFieldTree asks getProtocolType.
constexpr int knxProtocol = 1;
constexpr int zeboProtocol = 6;

// Decides both columns of a field: an array shows its size as the raw text and its bytes as the
// interpretation. Strings are ruled out explicitly, so that a text is shown as text.
bool isByteArrayLike(const Poco::Dynamic::Var& value)
{
    return !value.isEmpty() && !value.isString() && value.isArray();
}

std::string sizeText(const TelegramProperties& properties, const std::string& prefix)
{
    return properties.getProperty(joinPropertyKey(prefix, "frame.size")).convert<std::string>() + " Byte(s)";
}

std::string dataText(const TelegramProperties& properties, const std::string& prefix)
{
    return lumora::utility::formatValue(properties.getProperty(joinPropertyKey(prefix, "frame.data")), true, true);
}

std::string hexText(const TelegramProperties& properties, const std::string& key)
{
    return lumora::utility::formatValue(properties.getProperty(key), true, false);
}

// For keys that may be absent: a missing key gives an empty text, where getProperty would throw. A
// frame without a name therefore still gets its item.
std::string textOrEmpty(const TelegramProperties& properties, const std::string& key)
{
    return properties.getPropertyOrDefault(key, std::string()).convert<std::string>();
}

// The object-server body: hexadecimal text cut at every blank (an empty piece
// fails to parse), or the bytes themselves.
std::vector<uint8_t> zeboBody(const Poco::Dynamic::Var& data)
{
    std::vector<uint8_t> bytes;
    if (data.isString())
    {
        const std::string text = data.extract<std::string>();
        std::size_t start = 0;
        // For "0A FF" the first pass takes "0A" and moves start to 3; the second finds no further
        // blank, takes the rest "FF" and ends the loop. A blank at the end leaves an empty last
        // piece.
        while (true)
        {
            const std::size_t blank = text.find(' ', start);
            const std::string piece = text.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
            // The mask keeps the low byte of a longer number: "1FF" is stored as 0xFF.
            bytes.push_back(static_cast<uint8_t>(lumora::utility::parseHexNumber(piece) & 0xFF));
            if (blank == std::string::npos)
                break;
            start = blank + 1;
        }
        return bytes;
    }
    // extract does not convert: a value holding another type than this vector throws.
    return data.extract<std::vector<uint8_t>>();
}

} // namespace

FrameInterpretationView::FrameInterpretationView(QWidget* parent)
    : QTreeView(parent), _model(new FrameInterpretationModel(this))
{
    setModel(_model);
    // The widths can be set only after setModel, because the header ignores a resize of sections
    // it does not have yet.
    header()->resizeSection(0, 200);
    header()->resizeSection(1, 100);
    header()->resizeSection(2, 200);
}

FrameInterpretationView::~FrameInterpretationView() = default;

void FrameInterpretationView::setTelegramProperties(const TelegramProperties& properties)
{
    // The old fields go first, so a telegram whose building throws does not leave those of its
    // predecessor on show. The lambda holds properties by reference and must not be kept beyond
    // this call.
    _model->clear();
    _model->rebuild([&properties](const TreeItem::Ptr& root) { buildFieldTree(properties, root); });
    // Has to follow the rebuild, since a model reset makes the view forget which items were
    // expanded.
    expandToDepth(1);
}

TreeItem::Ptr addFieldItem(const TreeItem::Ptr& parent, const std::string& name, const std::string& raw,
    const std::string& interpreted)
{
    auto item = std::make_shared<FieldItem>(name, raw, interpreted);
    AbstractTreeItemModel::appendItem(parent, item);
    return item;
}

// Nested frames are addressed by repeated joining: "tpdu" and "apdu" give "tpdu.apdu". The top
// level has an empty prefix, and its keys must not start with a dot.
std::string joinPropertyKey(const std::string& prefix, const std::string& name)
{
    return prefix.empty() ? name : prefix + "." + name;
}

// A collection without "frame.protocol" takes the last branch, with an empty display name. In that
// branch the protocol text itself labels the frame item.
void buildFieldTree(const TelegramProperties& properties, const TreeItem::Ptr& parent)
{
    if (properties.isEmpty())
        return;
    const std::string protocol = textOrEmpty(properties, "frame.protocol");
    if (protocol == "knx")
        addCemiFrameItems(properties, parent);
    else if (protocol == "zebo")
        addZeboFrameItems(properties, parent);
    else
        addFrameItems(protocol, properties, std::string(), lumora::frame::getProtocolType(protocol), parent);
}

void addCemiFrameItems(const TelegramProperties& properties, const TreeItem::Ptr& parent)
{
    const TreeItem::Ptr frame = addFieldItem(parent, "KNX cEMI", sizeText(properties, ""), dataText(properties, ""));
    // Read with getProperty, so a missing code throws when the frame item is already in the tree.
    const auto messageCode = lumora::utility::numberValue<uint8_t>(properties.getProperty("message_code"));
    addFieldItem(frame, "MessageCode", lumora::utility::formatValue(messageCode, true, false),
        lumora::knx::getMessageCodeName(messageCode));

    const std::string frameName = textOrEmpty(properties, "frame.name");
    std::vector<std::string> names = frameFieldNames(knxProtocol, frameName);
    FieldAttributes attributes;
    lumora::frame::getFrameFieldAttributes(knxProtocol, frameName, attributes);
    // The message code has a row of its own above, with its name as interpretation; left in the
    // list it would appear twice. The fixed lists of frameFieldNames do not contain it and stay
    // whole.
    if (!names.empty() && names.front() == "message_code")
        names.erase(names.begin());
    addPropertyItems(names, attributes, properties, std::string(), knxProtocol, frame);
}

// Works in two stages: the header fields come straight from the telegram's collection, then the
// body bytes are decoded into a second collection, which supplies the remaining rows.
void addZeboFrameItems(const TelegramProperties& properties, const TreeItem::Ptr& parent)
{
    const TreeItem::Ptr frame = addFieldItem(parent, "ZEBO", sizeText(properties, ""), dataText(properties, ""));
    const std::string frameName = textOrEmpty(properties, "frame.name");
    addFieldItem(frame, "MainService", hexText(properties, "main_service"), "ZEBO");
    addFieldItem(frame, "SubService", hexText(properties, "sub_service"), frameName);
    addFieldItem(frame, "StartItem", properties.getProperty("start_item").convert<std::string>(), std::string());
    addFieldItem(frame, "NumberOfItems", properties.getProperty("number_of_items").convert<std::string>(),
        std::string());

    const auto service = lumora::utility::numberValue<uint8_t>(properties.getProperty("sub_service"));
    const auto startItem = lumora::utility::numberValue<uint16_t>(properties.getProperty("start_item"));
    const auto count = lumora::utility::numberValue<uint16_t>(properties.getProperty("number_of_items"));
    // Unreadable body text throws here, after the frame item and its four header rows were added.
    const std::vector<uint8_t> body = zeboBody(properties.getProperty("data"));

    // The describer fills this local collection from the body. Its keys are looked up with an
    // empty prefix, and no field attributes are passed for them.
    TelegramProperties bodyProperties;
    lumora::frame::zebo::serviceBodyToProperties(bodyProperties, service, startItem, count, body);
    addPropertyItems(lumora::frame::zebo::getServiceFieldNames(service), FieldAttributes(), bodyProperties,
        std::string(), zeboProtocol, frame);
}

// Recurses through addPropertyItems and addPropertyItem, one level of the prefix at a time; nested
// frames keep the protocol number of the outer one. Size and data are read before the item is
// created, so if either is missing no item is added for this frame.
void addFrameItems(const std::string& displayName, const TelegramProperties& properties, const std::string& prefix,
    int protocol, const TreeItem::Ptr& parent)
{
    const std::string frameName = textOrEmpty(properties, joinPropertyKey(prefix, "frame.name"));
    const TreeItem::Ptr frame =
        addFieldItem(parent, displayName, sizeText(properties, prefix), dataText(properties, prefix));
    FieldAttributes attributes;
    lumora::frame::getFrameFieldAttributes(protocol, frameName, attributes);
    addPropertyItems(frameFieldNames(protocol, frameName), attributes, properties, prefix, protocol, frame);
}

void addPropertyItems(const std::vector<std::string>& names, const FieldAttributes& attributes,
    const TelegramProperties& properties, const std::string& prefix, int protocol, const TreeItem::Ptr& parent)
{
    for (const std::string& name : names)
    {
        if (name.empty() || name[0] != '#')
        {
            addPropertyItem(name, attributes, properties, prefix, protocol, parent);
            continue;
        }
        // The count is stored under the name including its "#". With "#name" holding 2, the loop
        // adds "0name" and "1name"; a missing count reads as 0 and adds nothing.
        const int count =
            lumora::utility::numberValue<int>(properties.getPropertyOrDefault(joinPropertyKey(prefix, name), 0));
        for (int i = 0; i < count; ++i)
            addPropertyItem(std::to_string(i) + name.substr(1), attributes, properties, prefix, protocol, parent);
    }
}

void addPropertyItem(const std::string& name, const FieldAttributes& attributes, const TelegramProperties& properties,
    const std::string& prefix, int protocol, const TreeItem::Ptr& parent)
{
    // The description is looked up by the bare name, without the prefix; only when there is none
    // is a label made from the name.
    std::string displayName = lumora::utility::getPropertyDescription(properties, name, std::string());
    if (displayName.empty())
        displayName = formatKeyName(name);
    const std::string key = joinPropertyKey(prefix, name);
    // A value stored under the key itself wins over a nested frame below it. A listed field with
    // neither is skipped silently, which lets the name lists contain fields that a given telegram
    // lacks.
    if (properties.hasProperty(key))
    {
        const Poco::Dynamic::Var value = properties.getProperty(key);
        // The describer's text for a value lies beside it, under the same key with ":description"
        // added. It is used for values that are not arrays; without one the interpreted column
        // stays empty.
        const Poco::Dynamic::Var description = properties.getPropertyOrDefault(key + ":description", Poco::Dynamic::Var());
        std::string interpreted;
        if (isByteArrayLike(value))
            interpreted = lumora::utility::formatValue(value, true, true);
        else if (!description.isEmpty())
            interpreted = description.convert<std::string>();
        addFieldItem(parent, displayName, formatFieldValue(attributes, name, value), interpreted);
    }
    else if (properties.hasProperty(key + ".frame.name"))
    {
        addFrameItems(displayName, properties, key, protocol, parent);
    }
}

// The three fixed lists are matched by frame name before the protocol is looked at, so they hold
// for any protocol number. The order of the names is the order of the rows.
std::vector<std::string> frameFieldNames(int protocol, const std::string& frameName)
{
    if (frameName == "LPDU")
        return {"additional_info_length", "additional_info", "control_field_1", "control_field_2", "source",
            "destination", "tpdu", "apdu"};
    if (frameName == "Busmonitor")
        return {"additional_info_length", "additional_info", "frame_format", "l_ack_type", "control_field_1",
            "control_field_2", "source", "destination", "tpdu", "apdu", "checksum"};
    if (frameName == "Transport")
        return {"additional_info_length", "additional_info", "apdu"};
    return lumora::frame::getFrameFieldNames(protocol, frameName);
}

std::string formatFieldValue(const FieldAttributes& attributes, const std::string& name,
    const Poco::Dynamic::Var& value)
{
    // Arrays leave here, so they get neither the display mode nor the suffix: three elements read
    // "3 Byte(s)".
    if (isByteArrayLike(value))
        return std::to_string(value.size()) + " Byte(s)";
    const bool hex = isHexField(attributes, name);
    return lumora::utility::formatValue(value, hex, !hex) + fieldSuffix(attributes, name);
}

} // namespace mek
