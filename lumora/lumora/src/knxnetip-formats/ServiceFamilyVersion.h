#ifndef Lumora_KnxnetipFormats_ServiceFamilyVersion_INCLUDED
#define Lumora_KnxnetipFormats_ServiceFamilyVersion_INCLUDED

#include <cstdint>

namespace lumora {
namespace access {

/// One entry of a KNXnet/IP supported-service-families list: family id, then
/// version (2 KNXnet/IP Core, 4 Tunnelling, 5 Routing, ...). A plain value.
class ServiceFamilyVersion
{
public:
    enum Family : uint8_t
    {
        CORE = 2,
        DEVICE_MANAGEMENT = 3,
        TUNNELLING = 4,
        ROUTING = 5
    };

    ServiceFamilyVersion(uint8_t family, uint8_t version) :
        _family(family),
        _version(version)
    {
    }

    uint8_t getFamily() const { return _family; }
    uint8_t getVersion() const { return _version; }
    bool operator==(const ServiceFamilyVersion& other) const
    {
        return _family == other._family && _version == other._version;
    }

private:
    uint8_t _family;
    uint8_t _version;
};

} // namespace access
} // namespace lumora

#endif
