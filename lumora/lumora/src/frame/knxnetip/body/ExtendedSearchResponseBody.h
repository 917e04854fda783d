#ifndef Lumora_Frame_KnxNetIp_ExtendedSearchResponseBody_INCLUDED
#define Lumora_Frame_KnxNetIp_ExtendedSearchResponseBody_INCLUDED

#include "frame/AbstractProtocolFrame.h"
#include "frame/knxnetip/dib/DIB.h"
#include "frame/knxnetip/dib/DeviceInformationDIB.h"
#include "frame/knxnetip/dib/ExtendedDeviceInformationDIB.h"
#include "frame/knxnetip/dib/SecureServicesDIB.h"
#include "frame/knxnetip/dib/SupportedServicesDIB.h"
#include "frame/knxnetip/dib/TunnellingInformationDIB.h"

#include <optional>
#include <vector>

namespace lumora {
namespace frame {
namespace knxnetip {

/// SEARCH_RESPONSE_EXTENDED (0x020C) body: control endpoint HPAI, then DIBs
/// in any order. Protocol path: the getters throw the frame exceptions.
class ExtendedSearchResponseBody : public AbstractProtocolFrame
{
public:
    /// Over given bytes (view when attach is true), without a size check.
    ExtendedSearchResponseBody(const uint8_t* data, uint32_t size, bool attach);
    /// Views the same bytes when body is a view, copies them otherwise.
    explicit ExtendedSearchResponseBody(const Buffer& body);

    /// The DIBs behind the HPAI, each an own copy. BufferTooSmallException
    /// (0x7002) when the HPAI length is below 8 or a DIB's below 2;
    /// OutOfBoundsException (0x7001) when the HPAI runs past the body. A DIB
    /// whose length runs past the body is not taken and ends the walk: the
    /// complete DIBs before it are returned.
    std::vector<DIB> getDIBs() const;
    /// Copy of the first DIB of the type; empty when there is none.
    std::optional<DIB> findDIB(uint8_t typeCode) const;

    /// Typed own copies of the first DIB of each type (empty when absent);
    /// BufferTooSmallException when the found DIB is below the class minimum.
    std::optional<DeviceInformationDIB> getDeviceInformationDIB() const;
    std::optional<SupportedServicesDIB> getSupportedServicesDIB() const;
    std::optional<SecureServicesDIB> getSecureServicesDIB() const;
    std::optional<TunnellingInformationDIB> getTunnellingInformationDIB() const;
    std::optional<ExtendedDeviceInformationDIB> getExtendedDeviceInformationDIB() const;

private:
    template <typename Typed>
    std::optional<Typed> findTyped(uint8_t typeCode) const;
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
