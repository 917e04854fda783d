#ifndef Lumora_Frame_Knx_Factory_INCLUDED
#define Lumora_Frame_Knx_Factory_INCLUDED

#include "frame/Buffer.h"

#include <cstdint>
#include <memory>

namespace lumora {
namespace frame {
namespace knx {

class LPDU;

/// The service code on which the factory switches: the 4-bit APCI for the
/// group value, memory, device descriptor and restart services (0, 1, 2, 8,
/// 9, 10, 12, 13, 14) and for ADC read/response (6, 7), otherwise the 10-bit
/// APCI (0x0C0 and above). BufferTooSmallException below 2 bytes.
uint16_t getApci(const Buffer& apdu);
/// getApci over the LPDU's APDU (from its TPCI octet on); throws when the
/// frame holds fewer than two bytes from its TPCI octet on.
uint16_t getApci(const LPDU& lpdu);

/// Turns APDU bytes (TPCI octet first) into the application-service frame
/// object of their service, so that a telegram describes itself field by
/// field. Stateless apart from its logger "lumora.frame.knx.Factory";
/// callable from any thread.
class Factory
{
public:
    /// The frame object for the APDU: a view of its bytes (copy false; they
    /// must outlive the object) or an owned copy. Never empty: an APDU too
    /// short for its class, or of a service without class (logged as the
    /// warning "Unsupported APCI %d"), gives a plain Buffer.
    /// BufferTooSmallException below 2 bytes; allocation failures pass.
    static std::shared_ptr<Buffer> create(const Buffer& apdu, bool copy);
    /// Empty when the LPDU has no APDU; otherwise create over its APDU.
    static std::shared_ptr<Buffer> create(const LPDU& lpdu, bool copy);
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
