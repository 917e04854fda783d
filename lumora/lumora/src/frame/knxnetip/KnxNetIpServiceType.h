#ifndef Lumora_Frame_KnxNetIp_KnxNetIpServiceType_INCLUDED
#define Lumora_Frame_KnxNetIp_KnxNetIpServiceType_INCLUDED

#include <cstdint>

namespace lumora {
namespace frame {
namespace knxnetip {

/// KNXnet/IP service type identifiers (header bytes 2-3) of the services whose
/// bodies this model knows, with the KNXnet/IP standard's names.
enum KnxNetIpServiceType : uint16_t
{
    SEARCH_REQUEST = 0x0201,
    SEARCH_RESPONSE = 0x0202,
    DESCRIPTION_REQUEST = 0x0203,
    DESCRIPTION_RESPONSE = 0x0204,
    SEARCH_REQUEST_EXTENDED = 0x020B,
    SEARCH_RESPONSE_EXTENDED = 0x020C,
    TUNNELLING_FEATURE_GET = 0x0422,
    TUNNELLING_FEATURE_RESPONSE = 0x0423,
    TUNNELLING_FEATURE_SET = 0x0424,
    TUNNELLING_FEATURE_INFO = 0x0425,
    SECURE_WRAPPER = 0x0950,
    SESSION_REQUEST = 0x0951,
    SESSION_RESPONSE = 0x0952,
    SESSION_AUTHENTICATE = 0x0953,
    SESSION_STATUS = 0x0954,
    TIMER_NOTIFY = 0x0955
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
