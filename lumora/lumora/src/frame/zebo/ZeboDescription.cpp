/*
 * Turns object-server frames and their bodies into named properties with readable texts. A service
 * or TCP frame first writes its own fields, and the service name then replaces its class name.
 * Bodies are described separately: serviceBodyToProperties picks a describer by service code, and
 * those for item lists share walkItems, handing it a length rule and a function that adds texts.
 * Output goes straight into the caller's collection, so what was written before an exception stays
 * there.
 */
#include "frame/zebo/ZeboDescription.h"

#include "frame/zebo/DatapointDescriptionItem.h"
#include "frame/zebo/DatapointValueItem.h"
#include "frame/zebo/DescriptionStringItem.h"
#include "frame/zebo/ServerItem.h"
#include "frame/zebo/SetDatapointValueItem.h"
#include "frame/zebo/ZeboService.h"
#include "frame/zebo/ZeboServiceCodes.h"
#include "frame/zebo/ZeboServiceTCP.h"
#include "frame/zebo/ZeboTexts.h"
#include "utility/PropertyAttributes.h"

#include <Poco/Latin1Encoding.h>
#include <Poco/TextConverter.h>
#include <Poco/UTF8Encoding.h>

#include <string>

namespace lumora {
namespace frame {
namespace zebo {

namespace {

/// How a kind of item is counted, grouped and labelled in a description.
struct ItemGroup
{
    const char* counter;     // "#_item" or "#_dp"
    const char* groupSuffix; // the counter without its "#"
    const char* label;       // after "<i+1>"
};

// For i = 0 the keys start with "0_item" and the label reads "1. Item": keys count from 0, labels
// from 1.
const ItemGroup SERVER_ITEMS = {"#_item", "_item", ". Item"};
const ItemGroup DATAPOINTS = {"#_dp", "_dp", ". Datapoint"};

// Reads each byte as one Latin-1 character, so bytes from 0x80 upward grow to two: 0xFC becomes
// 0xC3 0xBC. The result can therefore be longer than the item's string length.
std::string latin1ToUtf8(const std::string& text)
{
    Poco::Latin1Encoding latin1;
    Poco::UTF8Encoding utf8;
    Poco::TextConverter converter(latin1, utf8, '?');
    std::string result;
    converter.convert(text, result);
    return result;
}

/// The common walk. lengthOf gives an item's own length from its first
/// bytes; addTexts adds the item kind's keys to the item's description.
template <typename Item, typename LengthOf, typename AddTexts>
void walkItems(utility::PropertyCollection& out, const Buffer& body, uint16_t count, const ItemGroup& group,
    LengthOf lengthOf, AddTexts addTexts)
{
    // Written before the first item is read, so the announced count is kept even when the walk
    // ends early with an exception.
    out.setProperty(group.counter, count);
    uint32_t offset = 0;
    for (uint16_t i = 0; i < count; ++i)
    {
        // The view runs to the end of the body because the item's length is known only after its
        // own length field has been read.
        const Buffer rest = body.getBuffer(offset);
        Item item(rest.getData(), rest.size(), true);
        // Must come before setSize, since it reads the length from the uncut item. A value item
        // with length byte 2 gives 4 + 2 = 6, so the next item starts 6 bytes further on.
        const uint32_t length = lengthOf(item);
        // Without this cut, toProperties would show the bytes of the following items as part of
        // this item's value.
        item.setSize(length);

        const std::string prefix = std::to_string(i) + group.groupSuffix;
        utility::setPropertyDescription(out, prefix, std::to_string(i + 1) + group.label);
        // A collection per item keeps equal keys such as "id" apart until the merge puts them
        // under the item's prefix.
        utility::PropertyCollection itemProperties;
        item.toProperties(itemProperties);
        addTexts(itemProperties, item, i);
        out.mergeFiltered("", prefix, itemProperties, false);
        offset += length;
    }
}

// Reads the byte before writing, so an empty body throws without leaving a key behind. The text
// function is a plain pointer taking uint8_t and returning std::string; a function passed here
// must match that type exactly.
void describeOneByte(utility::PropertyCollection& out, const Buffer& body, const char* key,
    std::string (*text)(uint8_t))
{
    const uint8_t value = body.getByte(0);
    out.setProperty(key, static_cast<uint32_t>(value));
    out.setProperty(std::string(key) + ":description", text(value));
}

std::string errorCodeText(uint8_t value)
{
    return getErrorCodeText(value);
}

} // namespace

// The frame writes "frame.name" as "ZeboService" first, so the service name has to be set
// afterwards. Sub service 0x05 ends as "GetDatapointValue.req".
void serviceToProperties(utility::PropertyCollection& out, const ZeboService& frame)
{
    frame.toProperties(out);
    out.setProperty("frame.name", getServiceName(frame.getSubService()));
}

void serviceTcpToProperties(utility::PropertyCollection& out, const ZeboServiceTCP& frame)
{
    frame.toProperties(out);
    // Kept in a named variable because the service below is only a view of the bytes this buffer
    // gives access to.
    const Buffer carried = frame.getService();
    // Throws for a carried part below 6 bytes: a 15-byte TCP frame leaves 15 - 10 = 5. The TCP
    // fields are already in the collection by then.
    const ZeboService service(carried.getData(), carried.size(), true);
    utility::PropertyCollection serviceProperties;
    serviceToProperties(serviceProperties, service);
    out.merge(serviceProperties, false);
    // The merge does not overwrite, so the TCP frame's own name is still in place and the service
    // name must be copied over explicitly.
    out.setProperty("frame.name", serviceProperties.getProperty("frame.name"));
    out.setProperty("frame.protocol", std::string("zebo.tcp"));
}

void serviceBodyToProperties(utility::PropertyCollection& out, uint8_t service, uint16_t startItem,
    uint16_t numberOfItems, const std::vector<uint8_t>& body)
{
    const Buffer bytes(body);
    // For the responses 0x81, 0x83, 0x84, 0x85 and 0x87 a count of 0 means that body byte 0 is an
    // error code. Requests and indications do not use this: 0x06 with count 0 just yields "#_dp" =
    // 0.
    const bool errorOnly = numberOfItems == 0;
    switch (service)
    {
    case 0x02:
    case 0xC2:
        describeServerItems(out, bytes, numberOfItems);
        break;
    case 0x05:
        describeFilter(out, bytes);
        break;
    case 0x06:
        describeSetDatapointValues(out, bytes, numberOfItems);
        break;
    case 0x81:
        errorOnly ? describeErrorCode(out, bytes) : describeServerItems(out, bytes, numberOfItems);
        break;
    case 0x83:
        errorOnly ? describeErrorCode(out, bytes) : describeDatapointDescriptions(out, bytes, numberOfItems);
        break;
    case 0x84:
        errorOnly ? describeErrorCode(out, bytes) : describeDescriptionStrings(out, bytes, startItem, numberOfItems);
        break;
    case 0x85:
        errorOnly ? describeErrorCode(out, bytes) : describeDatapointValues(out, bytes, numberOfItems);
        break;
    case 0x87:
        errorOnly ? describeErrorCode(out, bytes) : describeParameterBytes(out, bytes, startItem, numberOfItems);
        break;
    // These two responses are read as an error code whatever the item count says.
    case 0x82:
    case 0x86:
        describeErrorCode(out, bytes);
        break;
    case 0xC1:
        describeDatapointValues(out, bytes, numberOfItems);
        break;
    default:
        break;
    }
}

// An item is a 2-byte id, a length byte and the data, hence the 3: data length 2 gives 5 bytes.
// Even an empty item moves the walk on by 3.
void describeServerItems(utility::PropertyCollection& out, const Buffer& body, uint16_t count)
{
    walkItems<ServerItem>(out, body, count, SERVER_ITEMS,
        [](const ServerItem& item) { return 3u + item.getDataLength(); },
        [](utility::PropertyCollection& properties, const ServerItem& item, uint16_t) {
            properties.setProperty("id:description", getServerItemName(item.getId()));
        });
}

// These items have no length field, so the walk advances by a constant. Byte 3 is the
// configuration flags, behind the 2-byte id and the value type.
void describeDatapointDescriptions(utility::PropertyCollection& out, const Buffer& body, uint16_t count)
{
    walkItems<DatapointDescriptionItem>(out, body, count, DATAPOINTS,
        [](const DatapointDescriptionItem&) { return DatapointDescriptionItem::MINIMUM_SIZE; },
        [](utility::PropertyCollection& properties, const DatapointDescriptionItem& item, uint16_t) {
            properties.setProperty("value_type:description", getValueTypeText(item.getValueType()));
            properties.setProperty("config_flags:description", getConfigFlagsText(item.getByte(3)));
            properties.setProperty("dpt:description", getDptText(item.getDpt()));
        });
}

// The items carry no datapoint id, only a 2-byte length and the string, so the id comes from the
// position: startItem 10 and i = 2 give 12.
void describeDescriptionStrings(utility::PropertyCollection& out, const Buffer& body, uint16_t startItem,
    uint16_t count)
{
    walkItems<DescriptionStringItem>(out, body, count, DATAPOINTS,
        [](const DescriptionStringItem& item) { return 2u + item.getStringLength(); },
        [startItem](utility::PropertyCollection& properties, const DescriptionStringItem& item, uint16_t i) {
            properties.setProperty("id", static_cast<uint16_t>(startItem + i));
            const std::string text = item.getString(2, item.getStringLength());
            properties.setProperty("description:description", latin1ToUtf8(text));
        });
}

// The 4 covers the 2-byte id, the state and the length byte; the value follows.
void describeDatapointValues(utility::PropertyCollection& out, const Buffer& body, uint16_t count)
{
    walkItems<DatapointValueItem>(out, body, count, DATAPOINTS,
        [](const DatapointValueItem& item) { return 4u + item.getLength(); },
        [](utility::PropertyCollection& properties, const DatapointValueItem& item, uint16_t) {
            properties.setProperty("state:description", getTransmissionStateText(item.getState()));
        });
}

void describeSetDatapointValues(utility::PropertyCollection& out, const Buffer& body, uint16_t count)
{
    walkItems<SetDatapointValueItem>(out, body, count, DATAPOINTS,
        [](const SetDatapointValueItem& item) { return 4u + item.getLength(); },
        [](utility::PropertyCollection& properties, const SetDatapointValueItem& item, uint16_t) {
            properties.setProperty("command:description", getDatapointCommandText(item.getCommand()));
        });
}

// Parameter bytes have no item structure, so body byte i is the value itself and walkItems is not
// needed. Keys count from 0 whatever the start item is.
void describeParameterBytes(utility::PropertyCollection& out, const Buffer& body, uint16_t, uint16_t count)
{
    out.setProperty("#_byte", count);
    for (uint16_t i = 0; i < count; ++i)
    {
        const std::string key = std::to_string(i) + "_byte";
        utility::setPropertyDescription(out, key, std::to_string(i + 1) + ". Byte");
        out.setProperty(key, body.getByte(i));
    }
}

void describeFilter(utility::PropertyCollection& out, const Buffer& body)
{
    describeOneByte(out, body, "filter", getFilterText);
}

void describeErrorCode(utility::PropertyCollection& out, const Buffer& body)
{
    describeOneByte(out, body, "error_code", errorCodeText);
}

} // namespace zebo
} // namespace frame
} // namespace lumora
