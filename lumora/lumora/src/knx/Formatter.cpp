/*
 * Treats a list of child formatters as one: sizes add up, validity needs each child's consent, and
 * read and write walk the children in the order add received them. Each child works on the bytes
 * that start where the counts returned by its predecessors end.
 */
#include "knx/Formatter.h"

#include <algorithm>

namespace lumora {
namespace knx {

Formatter::Formatter() = default;

Formatter::~Formatter() = default;

int Formatter::size() const
{
    int total = 0;
    for (const AbstractFormatter* child : _children)
        total += child->size();
    return total;
}

bool Formatter::isValid() const
{
    return std::all_of(_children.begin(), _children.end(), [](const AbstractFormatter* child) {
        return child->isValid();
    });
}

int Formatter::read(const Buffer& buffer)
{
    uint32_t position = 0;
    for (AbstractFormatter* child : _children)
        position += static_cast<uint32_t>(child->readBuffer(buffer.from(position)));
    return static_cast<int>(position);
}

int Formatter::write(Buffer& buffer)
{
    uint32_t position = 0;
    for (AbstractFormatter* child : _children)
    {
        BufferDecorator<Buffer> view(buffer.from(position));
        // The returned count places the next child: counts of 1, 1 and 3 give offsets 0, 1 and 2
        // and a total of 5.
        position += static_cast<uint32_t>(child->writeBuffer(view));
    }
    return static_cast<int>(position);
}

void Formatter::add(AbstractFormatter* child)
{
    _children.push_back(child);
}

void Formatter::remove(AbstractFormatter* child)
{
    _children.erase(std::remove(_children.begin(), _children.end(), child), _children.end());
}

} // namespace knx
} // namespace lumora
