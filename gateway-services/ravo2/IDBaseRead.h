#ifndef Ravo2_IDBaseRead_INCLUDED
#define Ravo2_IDBaseRead_INCLUDED

#include "ravo2/Ravo2Service.h"

#include <vector>

namespace ravo2 {

/// Reads the EnOcean ID base (property 53, 4 bytes) into "output.ID", then
/// its remaining write cycles (property 52, 1 byte) into
/// "output.RemainingCycle". An answer of another size raises
/// InvalidInputParameterException naming the output ("output.ID",
/// "output.RemainingCycle"); "output.ID" is written before property 52 is
/// read. Built only as a sub-service of another service.
class IDBaseRead : public Ravo2Service
{
public:
    explicit IDBaseRead(const lumora::services::Service& parent);
    ~IDBaseRead() override;

    /// Sets "input.IndividualAddress", then execute.
    bool read(uint16_t individualAddress);

protected:
    bool run() override;
};

/// The outputs of a finished IDBaseRead.
class IDBaseRead_Out
{
public:
    explicit IDBaseRead_Out(const IDBaseRead& service);

    std::vector<uint8_t> getId() const;
    /// "output.RemainingCycle".
    uint8_t getRemainingCycles() const;

private:
    const IDBaseRead* _service;
};

} // namespace ravo2

#endif
