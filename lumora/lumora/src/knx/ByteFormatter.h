/*
 * Carries one byte between the start of a view and a public value, returning 1 as the count used.
 */
#ifndef Lumora_Knx_ByteFormatter_INCLUDED
#define Lumora_Knx_ByteFormatter_INCLUDED

#include "knx/AbstractFormatter.h"

namespace lumora {
namespace knx {

/// One byte (0 after construction).
class ByteFormatter : public AbstractFormatter
{
public:
    int size() const override { return 1; }
    bool isValid() const override { return true; }
    int read(const Buffer& buffer) override
    {
        // On an empty view getAt throws before the assignment, so value keeps its old content.
        value = buffer.getAt(0);
        return 1;
    }
    int write(Buffer& buffer) override
    {
        buffer.setAt(0, value);
        return 1;
    }

    uint8_t value = 0;
};

} // namespace knx
} // namespace lumora

#endif
