#ifndef Lumora_Tests_Support_CemiInterfaceObjects_INCLUDED
#define Lumora_Tests_Support_CemiInterfaceObjects_INCLUDED

// The interface objects of a simulated cEMI interface: answers M_PropRead.req
// (0xFC) with M_PropRead.con (0xFB), M_PropWrite.req (0xF6) with
// M_PropWrite.con (0xF5) and M_Reset.req (0xF1) with M_Reset.ind (0xF0).
// Frames are parsed byte by byte, independent of the formatter library:
//   [0] code  [1-2] object type  [3] instance  [4] property id
//   [5] count (4 bits) and start index high bits  [6] start index low byte  [7..] data
//
// A property holds elements of one size; element 0 reads as the element
// count (2 bytes). An absent property, a read-only one or an index past the
// end gets a negative answer (count 0, one error byte). Used from the
// owning test port's transmit path under its lock; not thread-safe itself.

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace lumora {
namespace test {

class CemiInterfaceObjects
{
public:
    using Bytes = std::vector<uint8_t>;

    // cEMI property error codes used in negative answers.
    static constexpr uint8_t ERROR_READ_ONLY = 0x05;
    static constexpr uint8_t ERROR_VOID_DP = 0x07;
    static constexpr uint8_t ERROR_INDEX_RANGE = 0x09;

    /// The properties of a cEMI TP interface (mask version 0x07B0, link
    /// layer, individual address 1.1.255, maximum APDU length 254).
    CemiInterfaceObjects();

    /// elements: the value as consecutive elements of elementSize bytes;
    /// capacity: the most elements a write may reach (0: the value's count).
    void setProperty(uint16_t objectType, uint8_t propertyId, uint8_t elementSize, const Bytes& elements,
        unsigned capacity = 0);
    void removeProperty(uint16_t objectType, uint8_t propertyId);
    /// All elements; empty when absent.
    Bytes property(uint16_t objectType, uint8_t propertyId) const;
    void setReadOnly(uint16_t objectType, uint8_t propertyId, bool readOnly);
    /// Writes are answered positively but change nothing (a device that
    /// ignores them).
    void setIgnoreWrites(bool ignore);
    /// A silent interface answers nothing at all.
    void setSilent(bool silent) { _silent = silent; }
    /// Message code of positive write answers: 0xF5, or a quirk (0xFB, 0x00).
    void setWriteAnswerCode(uint8_t code);

    /// The answers to one sent frame; empty for frames it does not handle.
    std::vector<Bytes> answer(const Bytes& frame);

    /// Number of M_PropRead.req and M_PropWrite.req frames handled.
    unsigned readCount() const { return _reads; }
    unsigned writeCount() const { return _writes; }

private:
    struct Property
    {
        uint8_t elementSize = 1;
        Bytes value;
        unsigned capacity = 0;
        bool readOnly = false;
    };
    using Key = std::pair<uint16_t, uint8_t>;

    Bytes read(const Bytes& request);
    Bytes write(const Bytes& request);

    std::map<Key, Property> _properties;
    bool _ignoreWrites = false;
    bool _silent = false;
    uint8_t _writeAnswerCode = 0xF5;  // M_PropWrite.con
    unsigned _reads = 0;
    unsigned _writes = 0;
};

} // namespace test
} // namespace lumora

#endif
