#ifndef Lumora_Knx_NullFormatter_INCLUDED
#define Lumora_Knx_NullFormatter_INCLUDED

#include "knx/AbstractFormatter.h"

namespace lumora {
namespace knx {

/// A formatter without bytes (services without data).
class NullFormatter : public AbstractFormatter
{
public:
    int size() const override { return 0; }
    bool isValid() const override { return true; }
    int read(const Buffer&) override { return 0; }
    int write(Buffer&) override { return 0; }
};

} // namespace knx
} // namespace lumora

#endif
