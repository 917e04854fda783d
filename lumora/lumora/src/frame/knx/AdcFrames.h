#ifndef Lumora_Frame_Knx_AdcFrames_INCLUDED
#define Lumora_Frame_Knx_AdcFrames_INCLUDED

// Analog-to-digital converter services, with the 4-bit APCI (6 read, 7
// response in byte 0 bits 1-0 and byte 1 bits 7-6). Byte 1 bits 5-0 hold the
// channel number ("channel_nr", enumerated with the eight channels 0 to 7),
// byte 2 the number of conversions ("read_count"), and the response adds the
// big-endian sum of the conversions in bytes 3-4 ("sum"). "apci" is the
// 4-bit code itself. The factory builds these classes only for channels 0 to
// 7; constructed directly they describe any channel as found.
//
// Every class: the constructor views (attach true) or copies the bytes and
// throws BufferTooSmallException (0x7002) below its minimum; initialize
// writes only the APCI bits (channel, count and sum keep their bytes;
// OutOfBoundsException on a shortened frame, earlier writes stay);
// toProperties describes the fields, "---" for one that cannot be read, and
// writes the channel enumeration in every case. One thread at a time.

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace knx {

/// A_ADC_Read (4-bit APCI 6); at least 3 bytes: "channel_nr", "read_count".
class ADCRead : public AbstractProtocolFrame
{
public:
    ADCRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_ADC_Response (4-bit APCI 7); at least 5 bytes: "channel_nr", "read_count", "sum".
class ADCResponse : public AbstractProtocolFrame
{
public:
    ADCResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
