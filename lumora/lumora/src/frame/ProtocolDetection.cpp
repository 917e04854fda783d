#include "frame/ProtocolDetection.h"

#include "frame/Buffer.h"
#include "frame/ProtocolType.h"
#include "frame/ft12/Ft12Description.h"
#include "frame/ip/ServiceFrame.h"
#include "frame/knx/CemiFrame.h"
#include "frame/stack_rpc/DvRpcPacket.h"
#include "frame/usb/ReportDescription.h"
#include "frame/zebo/ZeboServiceCodes.h"

namespace lumora {
namespace frame {

namespace {

// Below these sizes the frame classes would refuse the bytes with an
// exception; answering first keeps detection cheap on short frames.
const std::size_t KNXNETIP_HEADER_SIZE = 6;

/// Runs check on a view of the bytes; any exception means "not this protocol".
template <typename Check>
bool acceptsView(const uint8_t* data, std::size_t size, Check check)
{
    try
    {
        return check(Buffer(data, static_cast<uint32_t>(size), true));
    }
    catch (...)
    {
        return false;
    }
}

struct Validator
{
    bool (*accepts)(const uint8_t*, std::size_t);
    int protocol;
};

// The order decides between protocols whose checks overlap.
const Validator VALIDATORS[] = {
    {isKnxFrame, PROTOCOL_KNX},
    {isKnxNetIpFrame, PROTOCOL_KNXNETIP},
    {isUsbFrame, PROTOCOL_USB},
    {isStackRpcFrame, PROTOCOL_STACK_RPC},
    {isZeboTcpFrame, PROTOCOL_ZEBO_TCP},
    {isZeboFrame, PROTOCOL_ZEBO},
    {isFt12Frame, PROTOCOL_FT12},
};

} // namespace

int detectProtocol(const uint8_t* data, std::size_t size)
{
    for (const Validator& validator : VALIDATORS)
    {
        if (validator.accepts(data, size))
            return validator.protocol;
    }
    return PROTOCOL_UNKNOWN;
}

bool isKnxFrame(const uint8_t* data, std::size_t size)
{
    return acceptsView(data, size, [](const Buffer& bytes) { return knx::isValidCemiFrame(bytes); });
}

bool isKnxNetIpFrame(const uint8_t* data, std::size_t size)
{
    if (size < KNXNETIP_HEADER_SIZE)
        return false;
    try
    {
        // A plain service frame: only the header counts, its body check always passes.
        ip::ServiceFrame frame(data, static_cast<uint32_t>(size), false);
        return frame.isWellFormed();
    }
    catch (...)
    {
        return false;
    }
}

bool isUsbFrame(const uint8_t* data, std::size_t size)
{
    return acceptsView(data, size, [](const Buffer& bytes) { return usb::isValidReport(bytes); });
}

bool isStackRpcFrame(const uint8_t* data, std::size_t size)
{
    if (size < stack_rpc::DvRpcPacket::HEADER_SIZE)
        return false;
    return acceptsView(data, size, [](const Buffer& bytes) {
        const stack_rpc::DvRpcPacket packet(bytes.getData(), bytes.size(), true);
        return stack_rpc::checkDvRpcPacket(packet) == stack_rpc::DVRPC_OK;
    });
}

bool isZeboTcpFrame(const uint8_t* data, std::size_t size)
{
    return acceptsView(data, size, [](const Buffer& bytes) { return zebo::isValidServiceTcp(bytes); });
}

bool isZeboFrame(const uint8_t* data, std::size_t size)
{
    return acceptsView(data, size, [](const Buffer& bytes) { return zebo::isValidService(bytes); });
}

bool isFt12Frame(const uint8_t* data, std::size_t size)
{
    return acceptsView(data, size, [](const Buffer& bytes) { return ft12::isFt12Frame(bytes); });
}

} // namespace frame
} // namespace lumora
