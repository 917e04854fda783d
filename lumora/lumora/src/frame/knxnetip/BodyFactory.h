#ifndef Lumora_Frame_KnxNetIp_BodyFactory_INCLUDED
#define Lumora_Frame_KnxNetIp_BodyFactory_INCLUDED

#include "frame/AbstractProtocolFrame.h"

#include <memory>

namespace lumora {
namespace frame {
namespace knxnetip {

/// The typed body object for a service type, viewing size bytes at data
/// (attach = true: the bytes must outlive it and stay where they are).
///
/// SEARCH_REQUEST and DESCRIPTION_REQUEST give an Hpai, the search,
/// description and extended search responses and requests their body
/// classes, the IP Secure services theirs; any other service type is logged
/// as the warning "Unsupported service type %d" on "lumora.frame.knxnetip.Frame"
/// and gives a plain AbstractProtocolFrame. Protocol path:
/// BufferTooSmallException (0x7002) for a body below its class minimum.
/// Callers cast the result dynamically to the class they expect.
std::shared_ptr<AbstractProtocolFrame> createKnxNetIpBody(uint16_t serviceType, const uint8_t* data, uint32_t size);

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
