#ifndef Lumora_Frame_KnxNetIp_TunnelingFeatureBody_INCLUDED
#define Lumora_Frame_KnxNetIp_TunnelingFeatureBody_INCLUDED

#include "frame/AbstractProtocolFrame.h"
#include "frame/knxnetip/structure/ConnectionHeader.h"

#include <vector>

namespace lumora {
namespace frame {
namespace knxnetip {

/// Body of TUNNELLING_FEATURE_GET, _RESPONSE, _SET and _INFO (0x0422-0x0425):
/// connection header (structure length n), feature identifier at n, return
/// code at n+1, feature value from n+2 to the end. Not made by the body
/// factory: users lay it over a received frame's body themselves. Protocol
/// path: accessors throw the frame exceptions.
class TunnelingFeatureBody : public AbstractProtocolFrame
{
public:
    /// Over given bytes (view when attach is true), without a size check.
    TunnelingFeatureBody(const uint8_t* data, uint32_t size, bool attach);
    /// 6 bytes: 04 00 00 00 00 00.
    TunnelingFeatureBody();
    /// size zero bytes with byte 0 = 4 (OutOfBoundsException when size is 0).
    explicit TunnelingFeatureBody(uint32_t size);

    /// A view of bytes 0 to n-1; BufferTooSmallException (0x7002) when n is
    /// below 4, OutOfBoundsException (0x7001) when it passes the body.
    ConnectionHeader getConnectionHeader() const;
    uint8_t getFeatureId() const;
    uint8_t getReturnCode() const;
    /// Copy of the bytes from n+2 to the end (empty when the body ends at
    /// n+2); OutOfBoundsException when it ends before.
    std::vector<uint8_t> getFeatureValue() const;
    void setFeatureId(uint8_t featureId);
    /// Writes the value from n+2 on, growing the body as needed;
    /// OutOfBoundsException when the body ends before n+2.
    void setFeatureValue(const std::vector<uint8_t>& value);

private:
    uint32_t valueOffset() const;
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
