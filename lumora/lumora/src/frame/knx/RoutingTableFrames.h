#ifndef Lumora_Frame_Knx_RoutingTableFrames_INCLUDED
#define Lumora_Frame_Knx_RoutingTableFrames_INCLUDED

// Routing table services of a router (10-bit APCI). The open request is its
// two APCI bytes; the read, response and write carry the number of bytes in
// all of byte 2 and the 16-bit address in bytes 3-4, the response and the
// write the table bytes from byte 5.
//
// Every class: the constructor views (attach true) or copies the bytes and
// throws BufferTooSmallException (0x7002) below its minimum length; initialize
// writes the APCI (OutOfBoundsException on a shortened frame, earlier writes
// stay); toProperties describes the fields, "---" for one that cannot be read.
// One thread at a time.

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace knx {

/// A_OpenRoutingTable_Req (APCI 0x3C0), at least 2 bytes: "apci" only.
class RoutingTableOpen : public AbstractProtocolFrame
{
public:
    RoutingTableOpen(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_ReadRoutingTable_Req (APCI 0x3C1), at least 5 bytes: "number", "address".
class RoutingTableRead : public AbstractProtocolFrame
{
public:
    RoutingTableRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_ReadRoutingTable_Res (APCI 0x3C2), at least 5 bytes: "number", "address", "data".
class RoutingTableResponse : public AbstractProtocolFrame
{
public:
    RoutingTableResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_WriteRoutingTable_Req (APCI 0x3C3), at least 5 bytes: "number", "address", "data".
class RoutingTableWrite : public AbstractProtocolFrame
{
public:
    RoutingTableWrite(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
