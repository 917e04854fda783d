#ifndef Lumora_Frame_KnxNetIp_SRP_INCLUDED
#define Lumora_Frame_KnxNetIp_SRP_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knxnetip {

/// Search request parameter block of the extended search request: structure
/// length, type code (bit 7 the mandatory flag, bits 6-0 the SRP type), then
/// structure length - 2 bytes of type-specific data. Protocol path: accessors
/// throw OutOfBoundsException (0x7001) for bytes that are not there.
class SRP : public AbstractProtocolFrame
{
public:
    enum
    {
        MINIMUM_SIZE = 2,
        MANDATORY_FLAG = 0x80,
        TYPE_REQUEST_DIBS = 4
    };

    /// Own 2 bytes: 02 00.
    SRP();

    uint8_t getStructureLength() const;
    uint8_t getTypeCode() const;
    /// Copy of the bytes from 2 up to the structure length; OutOfBoundsException
    /// when that length is below 2 or passes the size.
    std::vector<uint8_t> getTypeData() const;
    void setStructureLength(uint8_t length);
    void setTypeCode(uint8_t typeCode);

    /// Monitoring path: "frame.name" "SRP", "structure_length", "type_code",
    /// "type_data" (each "---" when unreadable).
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Byte 0 := 2; other bytes unchanged.
    void initialize() override;
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
