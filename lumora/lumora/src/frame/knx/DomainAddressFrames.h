#ifndef Lumora_Frame_Knx_DomainAddressFrames_INCLUDED
#define Lumora_Frame_Knx_DomainAddressFrames_INCLUDED

// Domain-address services, all with a 10-bit APCI (0x3E0 to 0x3EE).
//
// Most services come in forms that differ by the medium whose address they
// carry, and only the APDU length tells them apart (the factory chooses):
//   Pl  the 2-byte powerline domain address, "domain_address" as uint16_t;
//   Rf  the 6-byte RF domain address, "domain_address" as a byte vector;
//   Ip  (serial-number write and response) the 4-byte multicast address,
//       and in the response the routing security version and the 16-byte
//       backbone key.
// "serial_number" is always bytes 2-7. Bytes after the last field of a class
// are described only in "frame.data" and "frame.size".
//
// Every class: the constructor views (attach true) or copies the bytes and
// throws BufferTooSmallException (0x7002) below its minimum, whatever the
// APCI or "type" byte holds; initialize writes the APCI and, for the two
// selective reads only, their defaults (OutOfBoundsException on a shortened
// frame, earlier writes stay); toProperties describes the fields, "---" for
// one that cannot be read. One thread at a time.

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace knx {

/// A_DomainAddress_Write, PL form (APCI 0x3E0); at least 4 bytes: "domain_address" (16 bits, bytes 2-3).
class DomainAddressWritePl : public AbstractProtocolFrame
{
public:
    DomainAddressWritePl(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_DomainAddress_Write, RF form (APCI 0x3E0); at least 8 bytes: "domain_address" (6 bytes, bytes 2-7).
class DomainAddressWriteRf : public AbstractProtocolFrame
{
public:
    DomainAddressWriteRf(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_DomainAddress_Read (APCI 0x3E1); at least 2 bytes: "apci" only.
class DomainAddressRead : public AbstractProtocolFrame
{
public:
    DomainAddressRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_DomainAddress_Response, PL form (APCI 0x3E2); at least 4 bytes: "domain_address" (16 bits, bytes 2-3).
class DomainAddressResponsePl : public AbstractProtocolFrame
{
public:
    DomainAddressResponsePl(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_DomainAddress_Response, RF form (APCI 0x3E2); at least 8 bytes: "domain_address" (6 bytes, bytes 2-7).
class DomainAddressResponseRf : public AbstractProtocolFrame
{
public:
    DomainAddressResponseRf(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_DomainAddressSelective_Read, type 0 (APCI 0x3E3); at least 7 bytes: "type",
/// "domain_address_base", "individual_address_start", "individual_address_range";
/// initialize writes "type" 0.
class DomainAddressSelectiveType0Read : public AbstractProtocolFrame
{
public:
    DomainAddressSelectiveType0Read(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_DomainAddressSelective_Read, type 1 (APCI 0x3E3); at least 16 bytes: "type",
/// "domain_address_start", "domain_address_end", "reserved"; initialize writes
/// "type" 1 and "reserved" 0.
class DomainAddressSelectiveType1Read : public AbstractProtocolFrame
{
public:
    DomainAddressSelectiveType1Read(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_DomainAddressSerialNumber_Read (APCI 0x3EC); at least 8 bytes: "serial_number".
class DomainAddressSerialNumberRead : public AbstractProtocolFrame
{
public:
    DomainAddressSerialNumberRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_DomainAddressSerialNumber_Response, PL form (APCI 0x3ED); at least 10
/// bytes: "serial_number", "domain_address" (16 bits, bytes 8-9).
class DomainAddressSerialNumberResponsePl : public AbstractProtocolFrame
{
public:
    DomainAddressSerialNumberResponsePl(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_DomainAddressSerialNumber_Response, RF form (APCI 0x3ED); at least 14
/// bytes: "serial_number", "domain_address" (6 bytes, bytes 8-13).
class DomainAddressSerialNumberResponseRf : public AbstractProtocolFrame
{
public:
    DomainAddressSerialNumberResponseRf(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_DomainAddressSerialNumber_Response, IP form (APCI 0x3ED); at least 29
/// bytes: "serial_number", "multicast_address", "routing_security_version",
/// "backbone_key".
class DomainAddressSerialNumberResponseIp : public AbstractProtocolFrame
{
public:
    DomainAddressSerialNumberResponseIp(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_DomainAddressSerialNumber_Write, PL form (APCI 0x3EE); at least 10 bytes:
/// "serial_number", "domain_address" (16 bits, bytes 8-9).
class DomainAddressSerialNumberWritePl : public AbstractProtocolFrame
{
public:
    DomainAddressSerialNumberWritePl(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_DomainAddressSerialNumber_Write, RF form (APCI 0x3EE); at least 14 bytes:
/// "serial_number", "domain_address" (6 bytes, bytes 8-13).
class DomainAddressSerialNumberWriteRf : public AbstractProtocolFrame
{
public:
    DomainAddressSerialNumberWriteRf(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_DomainAddressSerialNumber_Write, IP form (APCI 0x3EE); at least 12 bytes:
/// "serial_number", "multicast_address". The routing port also builds it over
/// an outgoing APDU to tell the IP form from the others.
class DomainAddressSerialNumberWriteIp : public AbstractProtocolFrame
{
public:
    DomainAddressSerialNumberWriteIp(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
