#ifndef Lumora_Frame_Knx_Rf_INCLUDED
#define Lumora_Frame_Knx_Rf_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knx {

class Busmonitor;

/// A KNX RF data-link frame as a bus-monitor message may carry it: blocks of
/// data, each followed by a 2-byte CRC (never checked here). The first block
/// has 10 data bytes (bytes 0-11), every further one up to 16.
///
///   0 L-field (bytes after it, CRCs not counted)   1 0x44   2 0xFF
///   3 RF-Info   4-9 serial number or domain address   10-11 CRC
///   12 bits 3-0 extended frame format   13-14 source   15-16 destination
///   17 address type and hop count (7-4), frame number (3-1), broadcast type (0)
///   18 TPCI   19.. APCI and data
class Rf : public AbstractProtocolFrame
{
public:
    /// Over the bytes (view when attach); no length check.
    Rf(const uint8_t* data, uint32_t size, bool attach);

    /// Describes the frame as its converted bus-monitor message ("frame.name"
    /// "Busmonitor") with "frame.data" = the radio frame. OutOfBoundsException
    /// for a frame of fewer than 19 bytes.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// At least 12 bytes, L-field matching the block count, 0x44 and 0xFF.
    /// Never throws.
    bool isValid() const override;

    /// An equivalent L_Raw.req (0x10) bus-monitor message with an RF Info
    /// block, owning its bytes. OutOfBoundsException below 19 bytes.
    Busmonitor toBusmonitor() const;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
