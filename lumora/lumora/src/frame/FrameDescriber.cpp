/*
 * Turns raw frame bytes into named properties and answers questions about the fields of a frame
 * type. The text form of describeFrame resolves the protocol name through a table, falls back to
 * detection on the bytes, and then joins the number form, whose switch hands the bytes to the
 * matching frame code. The field queries take a separate path through a table of function pointers
 * keyed by the same protocol numbers. Both tables are constant, so calls share no mutable state
 * here.
 */
#include "frame/FrameDescriber.h"

#include "frame/Buffer.h"
#include "frame/ProtocolDetection.h"
#include "frame/ft12/Ft12Description.h"
#include "frame/ft12/Ft12FieldCatalogue.h"
#include "frame/ip/IpFieldCatalogue.h"
#include "frame/ip/ServiceFrame.h"
#include "frame/knx/CemiFrame.h"
#include "frame/knx/KnxFieldCatalogue.h"
#include "frame/stack_rpc/DvRpcPacket.h"
#include "frame/stack_rpc/StackRpcFieldCatalogue.h"
#include "frame/usb/ReportDescription.h"
#include "frame/usb/UsbFieldCatalogue.h"
#include "frame/zebo/ZeboDescription.h"
#include "frame/zebo/ZeboFieldCatalogue.h"
#include "frame/zebo/ZeboService.h"
#include "frame/zebo/ZeboServiceTCP.h"

#include <Poco/Exception.h>

namespace lumora {
namespace frame {

namespace {

using AttributeMap = std::map<std::string, Poco::Dynamic::Var>;

struct ProtocolName
{
    const char* name;
    int protocol;
};

// Compared in this order, whole and case-sensitive.
const ProtocolName PROTOCOL_NAMES[] = {
    {"knx", PROTOCOL_KNX},
    {"KNXnet/IP", PROTOCOL_KNXNETIP},
    {"usb", PROTOCOL_USB},
    {"stack_rpc", PROTOCOL_STACK_RPC},
    {"zebo", PROTOCOL_ZEBO},
    {"zebo.tcp", PROTOCOL_ZEBO_TCP},
    {"ft12", PROTOCOL_FT12},
};

// Ties a protocol number to the two free functions of its field catalogue. Plain function pointers
// let the table below name them directly, so a new catalogue must match both signatures exactly.
struct Catalogue
{
    int protocol;
    std::vector<std::string> (*fieldNames)(const std::string&);
    void (*fieldAttributes)(const std::string&, AttributeMap&);
};

// The object server has one catalogue for both of its forms.
const Catalogue CATALOGUES[] = {
    {PROTOCOL_KNX, knx::getFieldNames, knx::getFieldAttributes},
    {PROTOCOL_KNXNETIP, ip::getFieldNames, ip::getFieldAttributes},
    {PROTOCOL_USB, usb::getFieldNames, usb::getFieldAttributes},
    {PROTOCOL_STACK_RPC, stack_rpc::getFieldNames, stack_rpc::getFieldAttributes},
    {PROTOCOL_ZEBO_TCP, zebo::getFieldNames, zebo::getFieldAttributes},
    {PROTOCOL_ZEBO, zebo::getFieldNames, zebo::getFieldAttributes},
    {PROTOCOL_FT12, ft12::getFieldNames, ft12::getFieldAttributes},
};

// Linear search that returns a pointer into the constant table, which stays valid for the whole
// run; null means the protocol has no catalogue, as for PROTOCOL_UNKNOWN, and both callers test
// for it.
const Catalogue* findCatalogue(int protocol)
{
    for (const Catalogue& catalogue : CATALOGUES)
    {
        if (catalogue.protocol == protocol)
            return &catalogue;
    }
    return nullptr;
}

/// cEMI frames; a frame with message code 0xF0 that the cEMI description
/// names "zebo" is an object-server service, described over the same keys.
void describeCemi(utility::PropertyCollection& properties, const uint8_t* data, uint32_t size)
{
    // Must come first: the "frame.protocol" value it leaves in the collection decides whether the
    // second description runs.
    knx::cemiToProperties(properties, Buffer(data, size, true));
    const Poco::Dynamic::Var protocol = properties.getPropertyOrDefault("frame.protocol", std::string());
    if (protocol.convert<std::string>() == "zebo")
        zebo::serviceToProperties(properties, zebo::ZeboService(data, size, true));
}

// Here the factory picks the concrete service frame, so the description depends on the object it
// returns. A null result becomes an exception before any key is written.
void describeKnxNetIp(utility::PropertyCollection& properties, const uint8_t* data, uint32_t size)
{
    const std::shared_ptr<ip::ServiceFrame> frame = ip::ServiceFrame::create(data, size, false);
    if (!frame)
        throw Poco::Exception("Unrecognised service frame type");
    frame->toProperties(properties);
}

} // namespace

void describeFrame(utility::PropertyCollection& properties, const uint8_t* data, std::size_t size, int protocol)
{
    // A view never reaches past the caller's size; a size beyond 32 bits only shortens it.
    const uint32_t length = static_cast<uint32_t>(size);
    // Shared by the USB, FT1.2 and default branches; the other branches build their own frame
    // objects from the pointer and length.
    const Buffer bytes(data, length, true);
    switch (protocol)
    {
    case PROTOCOL_KNX:
        describeCemi(properties, data, length);
        break;
    case PROTOCOL_KNXNETIP:
        describeKnxNetIp(properties, data, length);
        break;
    case PROTOCOL_USB:
        usb::reportToProperties(properties, bytes);
        break;
    case PROTOCOL_STACK_RPC:
        // The temporary packet lives until the end of the full statement, so the description is
        // finished before the view goes away.
        stack_rpc::DvRpcPacket(data, length, true).toProperties(properties);
        break;
    case PROTOCOL_ZEBO_TCP:
        zebo::serviceTcpToProperties(properties, zebo::ZeboServiceTCP(data, length, true));
        break;
    case PROTOCOL_ZEBO:
        zebo::serviceToProperties(properties, zebo::ZeboService(data, length, true));
        break;
    case PROTOCOL_FT12:
        ft12::describeFt12Frame(properties, bytes);
        break;
    default:
        // The qualified call selects Buffer's own description, the fallback for numbers without a
        // frame class.
        bytes.Buffer::toProperties(properties);
        break;
    }
}

void describeFrame(utility::PropertyCollection& properties, const uint8_t* data, std::size_t size,
    const std::string& protocol)
{
    // An unknown name is no error. "KNX", for example, differs in case from the row "knx", gives
    // 0, and so leaves the choice to the bytes. A known name skips detection, even if the bytes
    // would fit another protocol.
    int number = getProtocolType(protocol);
    if (number == PROTOCOL_UNKNOWN)
        number = detectProtocol(data, size);
    // When detection finds nothing either, number is still 0 and the default branch of the switch
    // describes plain bytes.
    describeFrame(properties, data, size, number);
}

int getProtocolType(const std::string& protocol)
{
    for (const ProtocolName& entry : PROTOCOL_NAMES)
    {
        if (protocol == entry.name)
            return entry.protocol;
    }
    return PROTOCOL_UNKNOWN;
}

std::vector<std::string> getFrameFieldNames(int protocol, const std::string& frameName)
{
    const Catalogue* catalogue = findCatalogue(protocol);
    return catalogue ? catalogue->fieldNames(frameName) : std::vector<std::string>();
}

void getFrameFieldAttributes(int protocol, const std::string& frameName, AttributeMap& attributes)
{
    // For a protocol without a catalogue the caller's map is left untouched, including entries it
    // already holds.
    const Catalogue* catalogue = findCatalogue(protocol);
    if (catalogue)
        catalogue->fieldAttributes(frameName, attributes);
}

} // namespace frame
} // namespace lumora
