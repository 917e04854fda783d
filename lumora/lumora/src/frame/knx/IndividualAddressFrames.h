#ifndef Lumora_Frame_Knx_IndividualAddressFrames_INCLUDED
#define Lumora_Frame_Knx_IndividualAddressFrames_INCLUDED

// Individual address services, plain and by 6-byte serial number. All six
// report the 10-bit APCI, also the plain read, response and write whose APCI
// the KNX standard codes in four bits (so bits 5-0 of byte 1 enter "apci").
// Serial number in bytes 2-7; the new address (big-endian) in bytes 2-3 of the
// plain write and bytes 8-9 of the serial-number write.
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

/// A_IndividualAddress_Read (APCI 0x100), at least 2 bytes: "apci" only.
class IndividualAddressRead : public AbstractProtocolFrame
{
public:
    IndividualAddressRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_IndividualAddress_Response (APCI 0x140), at least 2 bytes: "apci" only.
class IndividualAddressResponse : public AbstractProtocolFrame
{
public:
    IndividualAddressResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_IndividualAddressSerialNumber_Read (APCI 0x3DC), at least 8 bytes: "serial_number".
class IndividualAddressSerialNumberRead : public AbstractProtocolFrame
{
public:
    IndividualAddressSerialNumberRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_IndividualAddressSerialNumber_Response (APCI 0x3DD), at least 12 bytes: "serial_number" (bytes 8-11 have no
/// key).
class IndividualAddressSerialNumberResponse : public AbstractProtocolFrame
{
public:
    IndividualAddressSerialNumberResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_IndividualAddressSerialNumber_Write (APCI 0x3DE), at least 14 bytes: "serial_number", "new_address" (bytes
/// 10-13 have no key).
class IndividualAddressSerialNumberWrite : public AbstractProtocolFrame
{
public:
    IndividualAddressSerialNumberWrite(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_IndividualAddress_Write (APCI 0x0C0), at least 4 bytes: "new_address".
class IndividualAddressWrite : public AbstractProtocolFrame
{
public:
    IndividualAddressWrite(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
