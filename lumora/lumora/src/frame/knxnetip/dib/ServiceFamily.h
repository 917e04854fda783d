#ifndef Lumora_Frame_KnxNetIp_ServiceFamily_INCLUDED
#define Lumora_Frame_KnxNetIp_ServiceFamily_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knxnetip {

/// One entry of a supported or secured service families DIB: service family
/// identifier and version.
class ServiceFamily : public AbstractProtocolFrame
{
public:
    enum { SIZE = 2 };

    /// Over given bytes (view when attach is true); BufferTooSmallException
    /// (0x7002) below 2 bytes.
    ServiceFamily(const uint8_t* data, uint32_t size, bool attach);

    uint8_t getId() const;
    uint8_t getVersion() const;

    /// Monitoring path: "frame.name" "ServiceFamily", "id", "version".
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Identifier 0, version 1.
    void initialize() override;
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
