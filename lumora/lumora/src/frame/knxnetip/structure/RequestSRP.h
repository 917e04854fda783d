#ifndef Lumora_Frame_KnxNetIp_RequestSRP_INCLUDED
#define Lumora_Frame_KnxNetIp_RequestSRP_INCLUDED

#include "frame/knxnetip/structure/SRP.h"

#include <vector>

namespace lumora {
namespace frame {
namespace knxnetip {

/// The SRP of type 4 (request DIBs): its data are the requested description
/// type codes, one byte each. Built without the mandatory flag. Describes
/// itself as "SRP".
class RequestSRP : public SRP
{
public:
    /// Most codes that the one-byte structure length can count.
    enum { MAXIMUM_CODES = 253 };

    /// Type code 4, structure length codes + 2, then the codes: 04 04 06 07
    /// for the codes 6 and 7. OutOfBoundsException (0x7001) for more than
    /// 253 codes, which the structure length cannot count.
    explicit RequestSRP(const std::vector<uint8_t>& descriptionTypeCodes);
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
