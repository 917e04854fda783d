#ifndef Lumora_Knx_WordFormatter_INCLUDED
#define Lumora_Knx_WordFormatter_INCLUDED

#include "knx/AbstractFormatter.h"

namespace lumora {
namespace knx {

/// A 16-bit value, most significant byte first (0 after construction).
class WordFormatter : public AbstractFormatter
{
public:
    int size() const override { return 2; }
    bool isValid() const override { return true; }
    int read(const Buffer& buffer) override
    {
        value = buffer.getWordAt(0);
        return 2;
    }
    int write(Buffer& buffer) override
    {
        buffer.setWordAt(0, value);
        return 2;
    }

    uint16_t value = 0;
};

} // namespace knx
} // namespace lumora

#endif
