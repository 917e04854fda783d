#ifndef Lumora_Services_Device_SwitchProgMode_INCLUDED
#define Lumora_Services_Device_SwitchProgMode_INCLUDED

#include "services/DeviceService.h"

namespace lumora {
namespace services {

/// Switches the programming mode (the programming LED) of one device on or
/// off ("input.EnableProgMode"), through its programming-mode property
/// (object 0, PID_PROG_MODE 54) or its memory byte at 0x60 (bit 7 the
/// parity of bits 0 to 6). "input.RealisationType": 0 unknown (property,
/// then memory), 1 property, 2 memory, 3 decide by the mask version; after
/// a run it holds 1 or 2 when the run decided it.
///
/// Logs to "lumora.service.SwitchProgMode".
class SwitchProgMode : public DeviceService
{
public:
    enum RealisationType
    {
        REALISATION_UNKNOWN = 0,
        REALISATION_PROPERTY = 1,
        REALISATION_MEMORY = 2,
        REALISATION_BY_MASK_VERSION = 3
    };

    static constexpr uint8_t PROG_MODE_OBJECT_INDEX = 0;
    static constexpr uint8_t PROG_MODE_PROPERTY_ID = 54;
    static constexpr uint16_t PROG_MODE_MEMORY_ADDRESS = 0x60;

    explicit SwitchProgMode(ServicePortPtr servicePort);
    ~SwitchProgMode() override;

    /// Writes "input.IndividualAddress", "input.EnableProgMode",
    /// "input.RealisationType", then execute.
    bool write(uint16_t individualAddress, bool enable, unsigned int realisationType);

    /// Device-service checks, then the realisation type (0 to 3);
    /// InvalidInputParameterException (0x2005) "input.RealisationType".
    void validateInputs() override;

    /// The memory byte for value: bits 0 to 6 kept, bit 7 their parity.
    static uint8_t withParity(uint8_t value);

protected:
    /// Reads the programming-mode byte, replaces bit 0 and writes it back
    /// (verified). Errors of the sub-services propagate.
    bool run() override;

private:
    unsigned int getRealisationType() const;
    void setRealisationType(unsigned int type);
    uint8_t readProgModeProperty();
    uint8_t readProgModeMemory();
    uint8_t readProgModeAuto();
    void writeProgMode(uint8_t value);
};

} // namespace services
} // namespace lumora

#endif
