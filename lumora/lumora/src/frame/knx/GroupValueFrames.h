#ifndef Lumora_Frame_Knx_GroupValueFrames_INCLUDED
#define Lumora_Frame_Knx_GroupValueFrames_INCLUDED

// Group value services, with the 4-bit APCI (0 read, 1 response, 2 write in
// byte 0 bits 1-0 and byte 1 bits 7-6). A response or write whose value fits
// in six bits carries it in byte 1 bits 5-0 (the Short classes); a longer
// value follows from byte 2 (the long classes). The factory picks the form by
// length; these classes do not check it. "apci" is the 4-bit code itself.
//
// Every class: the constructor views (attach true) or copies the bytes and
// throws BufferTooSmallException (0x7002) below 2 bytes; initialize writes
// only the APCI bits (a short value in byte 1 bits 5-0 stays); toProperties
// describes the fields, "---" for one that cannot be read. One thread at a time.

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace knx {

/// A_GroupValue_Read (4-bit APCI 0): "apci" only.
class GroupValueRead : public AbstractProtocolFrame
{
public:
    GroupValueRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_GroupValue_Response, long form (4-bit APCI 1): "data", a byte vector from byte 2.
class GroupValueResponse : public AbstractProtocolFrame
{
public:
    GroupValueResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_GroupValue_Response, short form (4-bit APCI 1): "data", uint8_t from byte 1 bits 5-0.
class GroupValueResponseShort : public AbstractProtocolFrame
{
public:
    GroupValueResponseShort(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_GroupValue_Write, long form (4-bit APCI 2): "data", a byte vector from byte 2.
class GroupValueWrite : public AbstractProtocolFrame
{
public:
    GroupValueWrite(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_GroupValue_Write, short form (4-bit APCI 2): "data", uint8_t from byte 1 bits 5-0.
class GroupValueWriteShort : public AbstractProtocolFrame
{
public:
    GroupValueWriteShort(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
