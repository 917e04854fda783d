#ifndef Lumora_Knx_SerialNumberFormatter_INCLUDED
#define Lumora_Knx_SerialNumberFormatter_INCLUDED

#include "knx/AbstractFormatter.h"
#include "knx/SixByteArray.h"

namespace lumora {
namespace knx {

/// Six bytes in order: a KNX serial number.
class SerialNumberFormatter : public AbstractFormatter
{
public:
    int size() const override;
    bool isValid() const override;
    /// All six bytes 0.
    void reset() override;
    int read(const Buffer& buffer) override;
    int write(Buffer& buffer) override;

    SixByteArray value;
};

/// Six bytes in order: a MAC address (the serial number's behaviour).
class MacAddressFormatter : public SerialNumberFormatter
{
};

} // namespace knx
} // namespace lumora

#endif
