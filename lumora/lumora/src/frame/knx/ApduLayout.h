#ifndef Lumora_Frame_Knx_ApduLayout_INCLUDED
#define Lumora_Frame_Knx_ApduLayout_INCLUDED

// The field-description engine of the KNX application frames.
//
// Every application-service frame class (GroupValueWrite, PropertyValueRead,
// ADCRead, ...) is a named class that derives directly from
// AbstractProtocolFrame and keeps nothing but its bytes. What differs between
// the classes is data, held in one constant ApduLayout per class:
//
//   name             "frame.name", the class name exactly as spelled
//   minimum length   the constructor refuses fewer bytes (0x7002)
//   APCI and form    4-bit (short services: group value, memory, restart, ADC,
//                    device descriptor) or 10-bit; gives the "apci" key and
//                    the first initialisation writes
//   fields           one row per key after "apci", in wire order
//   defaults         the ordered writes of initialize after the APCI
//
// How to declare a class (header of its family):
//
//   /// A_Foo_Read (APCI 0x3AB); at least 5 bytes.
//   class FooRead : public AbstractProtocolFrame
//   {
//   public:
//       FooRead(const uint8_t* data, size_t size, bool attach);
//       void toProperties(utility::PropertyCollection& properties) const override;
//       void initialize() override;
//   };
//
// and in the family's source file:
//
//   namespace {
//   const ApduLayout fooRead{"FooRead", 5, ApciForm::tenBit, 0x3AB,
//       {
//           // key, offset, bytes, shift, mask, kind
//           {"object_index", 2, 1, 0, 0xFF, ApduValue::uint8},
//           {"start_index", 3, 2, 0, 0x0FFF, ApduValue::uint16},
//           {"data", 5, 0, 0, 0, ApduValue::rest},
//       },
//       {{3, 0xF0, 0x10}}}; // initialize: byte 3 bits 7-4 := 0001
//   }
//   LUMORA_KNX_APDU_FRAME(FooRead, fooRead)
//
// A field reads `bytes` bytes big-endian from `offset`, shifts the number
// right by `shift` and masks it with `mask` (so a 12-bit field in bits 3-0 of
// byte 4 and byte 5 is {4, 2, 0, 0x0FFF}; the 4-bit APCI is {0, 2, 6, 0x0F}).
// `bytes` is the byte count of a fixed run for ApduValue::bytes and unused for
// ApduValue::rest (a run from `offset` to the end). An enumerated field points
// at an ApduEnumeration defined before the layout in the same source file.
// Classes of a family that share leading rows keep them in one vector defined
// before the layouts and add their own with joinFields(header, {...rows}).
// Every fixed field and every default write lies below the minimum length and
// a run starts at the latest there; the constructor asserts this.
// Hand-written members (RestartType1::isResponse, ...) sit next to the macro.
// Tests: tests/support/ApduFrameTestSuite.h (decode and per-class tables).

#include "frame/AbstractProtocolFrame.h"

#include <Poco/Dynamic/Var.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace lumora {
namespace utility {
class PropertyCollection;
}

namespace frame {
namespace knx {

/// Value kind of a described field, i.e. the exact type held by its dynamic value.
enum class ApduValue : uint8_t
{
    uint8,  ///< uint8_t
    uint16, ///< uint16_t
    uint32, ///< uint32_t
    bytes,  ///< std::vector<uint8_t> of a fixed number of bytes
    rest    ///< std::vector<uint8_t> from the offset to the last byte (empty at offset == size)
};

/// Where the APCI lies: 4-bit (byte 0 bits 1-0, byte 1 bits 7-6) or 10-bit
/// (byte 0 bits 1-0, all of byte 1).
enum class ApciForm : uint8_t
{
    fourBit,
    tenBit
};

/// The enumeration attributes of one field: "<key>.enum.count" (int) and per
/// entry "<key>.enum.<i>.key" and "<key>.enum.<i>.value" (texts). The full
/// attribute keys and values are built once, when the table is built.
class ApduEnumeration
{
public:
    /// entries: (display text, value as decimal text), in entry order.
    ApduEnumeration(const std::string& fieldKey,
        std::initializer_list<std::pair<const char*, const char*>> entries);

    /// Writes every attribute with setAttribute; each write is guarded on its
    /// own and a failed one is skipped. Never throws.
    void describe(utility::PropertyCollection& properties) const;

private:
    std::vector<std::pair<std::string, Poco::Dynamic::Var>> _attributes;
};

/// One described field: one table row.
struct ApduField
{
    std::string key;                             ///< property key, as the protocol texts spell it
    uint8_t offset;                              ///< first byte, counted from the TPCI octet
    uint8_t bytes;                               ///< bytes read big-endian (1-4), or the run length
    uint8_t shift;                               ///< right shift of the number read
    uint32_t mask;                               ///< mask applied after the shift
    ApduValue kind;                              ///< value kind
    const ApduEnumeration* enumeration = nullptr; ///< attributes written after the field, or none
};

/// The rows of `head` followed by those of `tail`: for the classes of a family
/// that share their leading fields (define `head` before the layouts that use it).
std::vector<ApduField> joinFields(const std::vector<ApduField>& head, std::initializer_list<ApduField> tail = {});

/// One initialisation write: the bits of `mask` in byte `offset` become the
/// bits of `value`. A mask of 0xFF writes the whole byte (setByte); any other
/// mask clears the mask (clearBits) and then sets `value` (setBits, also when
/// `value` is 0, so that the byte is bounds-checked like the clear).
struct ApduWrite
{
    uint8_t offset;
    uint8_t mask;
    uint8_t value;
};

/// The constant description of one application frame class; the engine that
/// checks, initialises and describes frames of that class.
class ApduLayout
{
public:
    ApduLayout(const char* name, uint32_t minimumLength, ApciForm form, uint16_t apci,
        std::vector<ApduField> fields, std::vector<ApduWrite> defaults = {});

    const std::string& name() const { return _name; }
    uint32_t minimumLength() const { return _minimumLength; }

    /// Protocol path: throws BufferTooSmallException (0x7002) when size is
    /// below the minimum length.
    void checkMinimum(size_t size) const;

    /// Protocol path: writes the APCI bits (bits 7-2 of byte 0 and, for the
    /// 4-bit form, bits 5-0 of byte 1 keep their value) and then the defaults,
    /// in order, through the bounds-checked accessors. The first write outside
    /// the frame throws OutOfBoundsException (0x7001); earlier writes stay.
    void initialize(Buffer& frame) const;

    /// Monitoring path: "frame.data", "frame.size" (through the frame's base
    /// description), "frame.protocol" "knx", "frame.name" (these unguarded),
    /// then "apci" and each field, each as a guarded unit: a field whose bytes
    /// are missing, or whose store throws, is set to the text "---". An
    /// enumerated field's attributes follow it, each write guarded on its own.
    /// Allocates nothing beyond the values handed to the collection.
    void describe(const AbstractProtocolFrame& frame, utility::PropertyCollection& properties) const;

private:
    void describeField(const ApduField& field, const Buffer& frame, utility::PropertyCollection& properties) const;

    std::string _name;
    uint32_t _minimumLength;
    std::vector<ApduField> _fields; // "apci" first
    std::vector<ApduWrite> _writes; // APCI writes first
};

} // namespace knx
} // namespace frame
} // namespace lumora

/// Defines the constructor, toProperties and initialize of an application
/// frame class declared as in the comment at the top of this header, over the
/// ApduLayout `layout`. Use inside namespace lumora::frame::knx.
#define LUMORA_KNX_APDU_FRAME(ClassName, layout)                                            \
    ClassName::ClassName(const uint8_t* data, size_t size, bool attach) :                   \
        AbstractProtocolFrame(data, static_cast<uint32_t>(size), attach)                    \
    {                                                                                       \
        (layout).checkMinimum(size);                                                        \
    }                                                                                       \
    void ClassName::toProperties(utility::PropertyCollection& properties) const             \
    {                                                                                       \
        (layout).describe(*this, properties);                                               \
    }                                                                                       \
    void ClassName::initialize()                                                            \
    {                                                                                       \
        AbstractProtocolFrame::initialize();                                                \
        (layout).initialize(*this);                                                         \
    }

#endif
