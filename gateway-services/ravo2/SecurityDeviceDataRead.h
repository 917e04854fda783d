#ifndef Ravo2_SecurityDeviceDataRead_INCLUDED
#define Ravo2_SecurityDeviceDataRead_INCLUDED

#include "ravo2/Ravo2Service.h"

#include <vector>

namespace ravo2 {

/// Reads the record of secure device "input.DeviceIndex" (function property
/// 156, parts 0 to 2) into "output.EnoId" (bytes 0-3), "output.Slf" (byte 4),
/// "output.Rlc" (bytes 5-8) and "output.Key" (bytes 9 to the end). The byte
/// outputs are emptied at the start and again on a refusal
/// (NegativeResponseException). Joined data shorter than 9 bytes:
/// DeviceErrorException "Datatype size error" (0x2006).
class SecurityDeviceDataRead : public Ravo2Service
{
public:
    explicit SecurityDeviceDataRead(ServicePortPtr servicePort);
    ~SecurityDeviceDataRead() override;

    /// Sets the address and device index, then execute.
    bool read(uint16_t individualAddress, uint8_t deviceIndex);

protected:
    bool run() override;

private:
    void clearOutputs();
};

/// The outputs of a finished SecurityDeviceDataRead.
class SecurityDeviceDataRead_Out
{
public:
    explicit SecurityDeviceDataRead_Out(const SecurityDeviceDataRead& service);

    std::vector<uint8_t> getEnoId() const;
    uint8_t getSlf() const;
    std::vector<uint8_t> getRlc() const;
    std::vector<uint8_t> getKey() const;

private:
    std::vector<uint8_t> bytes(const std::string& key) const;

    const SecurityDeviceDataRead* _service;
};

} // namespace ravo2

#endif
