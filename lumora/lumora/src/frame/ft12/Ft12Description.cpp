/*
 * Classifies bytes as one of three FT1.2 shapes and describes them through the matching frame
 * class. The start character doubles as the type code, so detection result and switch labels are
 * the same constants.
 */
#include "frame/ft12/Ft12Description.h"

#include "frame/FieldDescription.h"
#include "frame/ft12/AckFrame.h"
#include "frame/ft12/FixedLengthFrame.h"
#include "frame/ft12/VariableLengthFrame.h"

namespace lumora {
namespace frame {
namespace ft12 {

namespace {

const uint32_t FIXED_FRAME_SIZE = 4;
// The form without data: 68 L L 68, control field, checksum and 16 make 4 + 1 + 1 + 1 = 7 bytes.
const uint32_t SMALLEST_VARIABLE_FRAME = 7;

struct ControlBit
{
    const char* key;
    uint8_t shift;
    uint8_t mask;
};

const ControlBit CONTROL_FIELD[] = {
    {"dir", 7, 0x01},
    {"prm", 6, 0x01},
    {"fcb", 5, 0x01},
    {"fcv", 4, 0x01},
    {"function_code", 0, 0x0F},
};

} // namespace

uint8_t detectFrameType(const Buffer& bytes)
{
    const uint32_t size = bytes.size();
    if (size == 1)
        return bytes.getByte(0) == ACK_CHARACTER ? ACK_CHARACTER : 0;
    if (size == FIXED_FRAME_SIZE)
        return bytes.getByte(0) == FIXED_START && bytes.getByte(3) == END_CHARACTER ? FIXED_START : 0;
    // The size test comes first so that both reads stay inside the buffer; the two L bytes are not
    // compared.
    if (size >= SMALLEST_VARIABLE_FRAME && bytes.getByte(0) == VARIABLE_START
        && bytes.getByte(size - 1) == END_CHARACTER)
        return VARIABLE_START;
    return 0;
}

bool isFt12Frame(const Buffer& bytes)
{
    return detectFrameType(bytes) != 0;
}

void describeFt12Frame(utility::PropertyCollection& properties, const Buffer& bytes)
{
    switch (detectFrameType(bytes))
    {
    case ACK_CHARACTER:
        AckFrame(bytes.getData(), bytes.size(), true).toProperties(properties);
        break;
    case FIXED_START:
        FixedLengthFrame(bytes.getData(), bytes.size(), true).toProperties(properties);
        break;
    case VARIABLE_START:
        VariableLengthFrame(bytes.getData(), bytes.size(), true).toProperties(properties);
        break;
    default:
        break;
    }
}

void describeControlField(utility::PropertyCollection& properties, const Buffer& frame, uint32_t offset)
{
    for (const ControlBit& bit : CONTROL_FIELD)
    {
        // Shifts, then masks: a control byte 0x73 gives dir 0, prm 1, fcb 1, fcv 1 and
        // function_code 3.
        describeField(properties, bit.key,
            [&] { return static_cast<uint8_t>((frame.getByte(offset) >> bit.shift) & bit.mask); });
    }
}

} // namespace ft12
} // namespace frame
} // namespace lumora
