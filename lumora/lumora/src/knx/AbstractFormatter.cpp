/*
 * Wraps the raw read and write of a telegram unit in their before and after hooks, and lets
 * callers work on byte vectors through a Buffer view.
 */
#include "knx/AbstractFormatter.h"

#include <Poco/Exception.h>

namespace lumora {
namespace knx {

AbstractFormatter::~AbstractFormatter() = default;

void AbstractFormatter::reset()
{
}

void AbstractFormatter::beforeRead()
{
}

void AbstractFormatter::afterRead()
{
}

void AbstractFormatter::beforeWrite()
{
}

void AbstractFormatter::afterWrite()
{
}

int AbstractFormatter::readBuffer(const Buffer& buffer)
{
    beforeRead();
    const int count = read(buffer);
    afterRead();
    return count;
}

int AbstractFormatter::writeBuffer(Buffer& buffer)
{
    beforeWrite();
    const int count = write(buffer);
    afterWrite();
    return count;
}

int readFrom(AbstractFormatter& formatter, const std::vector<uint8_t>& bytes)
{
    // the view is only read from
    Buffer view(const_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    return formatter.readBuffer(view);
}

// The buffer is laid out before beforeWrite runs, so that hook must not make the formatter larger
// than size() reported.
int writeTo(AbstractFormatter& formatter, std::vector<uint8_t>& bytes)
{
    bytes.assign(static_cast<std::size_t>(formatter.size()), 0);
    Buffer view(bytes);
    return formatter.writeBuffer(view);
}

bool readValid(AbstractFormatter& formatter, const std::vector<uint8_t>& bytes)
{
    try
    {
        readFrom(formatter, bytes);
    }
    catch (const Poco::Exception&)
    {
        // Only Poco exceptions count as unreadable. The formatter may then hold partly read
        // fields, and afterRead has not run.
        return false;
    }
    return formatter.isValid();
}

} // namespace knx
} // namespace lumora
