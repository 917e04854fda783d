#ifndef Lumora_Frame_AbstractProtocolFrame_INCLUDED
#define Lumora_Frame_AbstractProtocolFrame_INCLUDED

// The frame layer.
//
// Buffer                 bytes, owned or viewed, with bounds-checked access
// AbstractProtocolFrame  base of every frame class of every protocol family
// FrameException         OutOfBoundsException (0x7001), BufferTooSmallException (0x7002)
//
// KNX link layer (frame/knx):
// CemiFrame              entry points: isValidCemiFrame, cemiToProperties by message code
// LPDU, Busmonitor, Rf   L_Data, raw/bus-monitor and RF messages; Transport: T_Data messages
// GenericMProp*, MFuncProp*  local device management messages
// ControlField1/2, NPDU, TPDU, AdditionalInfo  the views the messages are made of
// Factory                APDU bytes -> the service's frame class, or a plain Buffer
//
// Describing a received cEMI message: cemiToProperties -> message class over
// a view of the bytes -> nested one-byte views and the additional information
// -> Factory::create over a view of the APDU -> the service frame, merged
// under "apdu.". Nothing is copied on the way.
//
// A frame class adds no data of its own (a few hold member views of their
// sub-frames); its fields are fixed byte and bit positions. Decoding builds
// nested views over the same bytes without copying; frames that are built or
// edited own their bytes. Describing a frame (toProperties) is the monitoring
// path: a field that cannot be read is written as "---" and never hides the
// others. Building and checking frames is the protocol path: it throws the
// frame exceptions. Frames are used by one thread at a time.

#include "frame/Buffer.h"
#include "frame/FrameException.h"

namespace lumora {
namespace frame {

/// Base of every frame: describe (toProperties), check (isValid) and write
/// the class's fixed bits and defaults (initialize).
class AbstractProtocolFrame : public Buffer
{
public:
    AbstractProtocolFrame() = default;
    explicit AbstractProtocolFrame(uint32_t size);
    AbstractProtocolFrame(uint32_t size, uint32_t capacity);
    AbstractProtocolFrame(const uint8_t* data, uint32_t size, bool attach);
    explicit AbstractProtocolFrame(const std::vector<uint8_t>& bytes);
    AbstractProtocolFrame(const AbstractProtocolFrame& other) = default;
    AbstractProtocolFrame& operator=(const AbstractProtocolFrame& other) = default;
    ~AbstractProtocolFrame() override;

    void toProperties(utility::PropertyCollection& properties) const override;
    /// Whether the bytes form a valid frame of the class; true by default.
    virtual bool isValid() const;
    /// Writes the fixed header bits and default values; nothing by default.
    virtual void initialize();

    /// Lets a variable-length field in the middle take newLength bytes while
    /// the bytes behind it follow; the field's own bytes are not written.
    /// Returns whether the lengths differed. OutOfBoundsException when the
    /// frame would exceed its capacity (reserve first).
    bool resizeRegion(uint32_t offset, uint32_t oldLength, uint32_t newLength);
};

} // namespace frame
} // namespace lumora

#endif
