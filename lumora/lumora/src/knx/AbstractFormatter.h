#ifndef Lumora_Knx_AbstractFormatter_INCLUDED
#define Lumora_Knx_AbstractFormatter_INCLUDED

#include "knx/Buffer.h"

#include <vector>

namespace lumora {
namespace knx {

/// One unit of a telegram: knows its size, whether its content is valid,
/// how to read itself from bytes and write itself to bytes. read and write
/// get a view positioned at the formatter's first byte and return the bytes
/// consumed or written; a missing byte throws Poco::Exception "Invalid Buffer".
class AbstractFormatter
{
public:
    virtual ~AbstractFormatter();

    /// Bytes the formatter occupies when written.
    virtual int size() const = 0;
    virtual bool isValid() const = 0;
    /// Back to the class's defaults; nothing here.
    virtual void reset();
    virtual void beforeRead();
    virtual void afterRead();
    /// Derived fields (lengths, codes) are computed here.
    virtual void beforeWrite();
    virtual void afterWrite();
    virtual int read(const Buffer& buffer) = 0;
    virtual int write(Buffer& buffer) = 0;

    /// beforeRead, read, afterRead; returns what read returned.
    int readBuffer(const Buffer& buffer);
    /// beforeWrite, write, afterWrite; returns what write returned.
    int writeBuffer(Buffer& buffer);
};

/// Whole-formatter read over a byte vector: beforeRead, read, afterRead on a
/// view of the bytes; the bytes consumed. Read errors pass through.
int readFrom(AbstractFormatter& formatter, const std::vector<uint8_t>& bytes);
/// Whole-formatter write: bytes resized to the formatter's size (new bytes
/// zero), then beforeWrite, write, afterWrite; the bytes written.
int writeTo(AbstractFormatter& formatter, std::vector<uint8_t>& bytes);
/// readFrom, then isValid: true only when the read threw nothing and the
/// formatter is valid (a receiver's test whether bytes are the expected frame).
bool readValid(AbstractFormatter& formatter, const std::vector<uint8_t>& bytes);

} // namespace knx
} // namespace lumora

#endif
