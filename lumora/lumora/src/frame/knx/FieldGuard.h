#ifndef Lumora_Frame_Knx_FieldGuard_INCLUDED
#define Lumora_Frame_Knx_FieldGuard_INCLUDED

#include "frame/Buffer.h"
#include "frame/FieldDescription.h"
#include "utility/PropertyCollection.h"

#include <string>

namespace lumora {
namespace frame {
namespace knx {

/// Runs one guarded step of a description: any exception ends the step
/// only (whatever it wrote stays) and the description goes on.
template <typename Step>
void guardedStep(Step step)
{
    try
    {
        step();
    }
    catch (const std::exception&)
    {
    }
}

/// Reads (byte 0 & mask) shifted down to bit 0 (OutOfBoundsException when empty).
uint8_t getBitField(const Buffer& buffer, uint8_t mask, unsigned int shift);
/// Clears mask in byte 0, then sets value shifted into place, cut to the mask.
void setBitField(Buffer& buffer, uint8_t mask, unsigned int shift, uint8_t value);

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
