#include "knx/AbstractFormatter.h"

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

} // namespace knx
} // namespace lumora
