#ifndef Lumora_Knx_Buffer_INCLUDED
#define Lumora_Knx_Buffer_INCLUDED

// The telegram formatter library.
//
// Buffer                 non-owning view on bytes; the only thing formatters read and write
// AbstractFormatter      one field: size, isValid, reset, read/write with before/after hooks
// Formatter              composite: reads and writes its children one after the other
// BaseTelegramFormatter  a whole telegram: message code first, then the class's children
// GenericTelegram        a telegram class with a fixed message code
// AbstractFrame          L_Data-like telegrams (cemi::Frame, emi1::Frame): addresses, TPCI, APCI
//
// A telegram class is declared by the order in which it adds its members as
// children; the wire bytes are the concatenation of the children's bytes.
// Telegrams own their members by value and are used by one thread at a time.
// Reading past a view throws Poco::Exception "Invalid Buffer".

#include <cstdint>
#include <vector>

namespace lumora {
namespace knx {

/// A non-owning view on bytes (null and 0 for an empty view). Every access
/// checks the last position it touches and throws Poco::Exception "Invalid
/// Buffer" (code 0) outside the view. Never frees anything.
class Buffer
{
public:
    Buffer();
    Buffer(uint8_t* data, uint32_t size);
    /// A view over the vector's storage (empty vector: null, 0).
    explicit Buffer(std::vector<uint8_t>& bytes);

    /// Passes when data is not null and position < size.
    void check(uint32_t position) const;
    uint8_t getAt(uint32_t position) const;
    uint16_t getWordAt(uint32_t position) const;
    const uint8_t* getRange(uint32_t position, uint32_t count) const;
    void setAt(uint32_t position, uint8_t value);
    void setWordAt(uint32_t position, uint16_t value);
    /// Copies count bytes; nothing when source is null or count 0.
    void setRange(uint32_t position, const uint8_t* source, uint32_t count);

    /// The view from position on (empty at or past the end).
    Buffer from(uint32_t position) const;

    uint8_t* data() const { return _data; }
    uint32_t size() const { return _size; }

private:
    uint8_t* _data;
    uint32_t _size;
};

/// The view a composite hands to each child while writing.
template <typename B>
class BufferDecorator : public B
{
public:
    explicit BufferDecorator(const B& buffer) :
        B(buffer)
    {
    }
};

} // namespace knx
} // namespace lumora

#endif
