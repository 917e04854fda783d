#ifndef Lumora_Frame_Knx_UserMessageManufacturerFrames_INCLUDED
#define Lumora_Frame_Knx_UserMessageManufacturerFrames_INCLUDED

// Manufacturer-specific user messages, APCI 0x2F8 to 0x2FE (class number n
// for 0x2F8 + n; 0x2FF has no class). The frames give the message no inner
// structure: "data" is everything after the two APCI bytes. Seven separate
// classes, each with its own name and APCI.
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

/// Manufacturer user message 0 (APCI 0x2F8), at least 2 bytes: "data" from byte 2.
class UserMessageManufacturer0 : public AbstractProtocolFrame
{
public:
    UserMessageManufacturer0(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// Manufacturer user message 1 (APCI 0x2F9), at least 2 bytes: "data" from byte 2.
class UserMessageManufacturer1 : public AbstractProtocolFrame
{
public:
    UserMessageManufacturer1(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// Manufacturer user message 2 (APCI 0x2FA), at least 2 bytes: "data" from byte 2.
class UserMessageManufacturer2 : public AbstractProtocolFrame
{
public:
    UserMessageManufacturer2(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// Manufacturer user message 3 (APCI 0x2FB), at least 2 bytes: "data" from byte 2.
class UserMessageManufacturer3 : public AbstractProtocolFrame
{
public:
    UserMessageManufacturer3(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// Manufacturer user message 4 (APCI 0x2FC), at least 2 bytes: "data" from byte 2.
class UserMessageManufacturer4 : public AbstractProtocolFrame
{
public:
    UserMessageManufacturer4(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// Manufacturer user message 5 (APCI 0x2FD), at least 2 bytes: "data" from byte 2.
class UserMessageManufacturer5 : public AbstractProtocolFrame
{
public:
    UserMessageManufacturer5(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// Manufacturer user message 6 (APCI 0x2FE), at least 2 bytes: "data" from byte 2.
class UserMessageManufacturer6 : public AbstractProtocolFrame
{
public:
    UserMessageManufacturer6(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
