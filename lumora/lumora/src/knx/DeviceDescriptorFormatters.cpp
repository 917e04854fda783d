/*
 * Holds a replaceable descriptor formatter as a child, sharing its ownership while the child list
 * refers to it by raw pointer.
 */
#include "knx/DeviceDescriptorFormatters.h"

#include "knx/GreedyFormatter.h"

#include <Poco/Exception.h>

namespace lumora {
namespace knx {

DeviceDescriptor_Response_Formatter::DeviceDescriptor_Response_Formatter()
{
    setDescriptorFormatter(std::make_shared<GreedyFormatter>());
}

DeviceDescriptor_Response_Formatter::~DeviceDescriptor_Response_Formatter()
{
    remove(_descriptor.get());
}

void DeviceDescriptor_Response_Formatter::setDescriptorFormatter(const std::shared_ptr<AbstractFormatter>& formatter)
{
    // The old formatter must leave the children before the assignment, which may destroy it. A
    // null argument leaves no child.
    remove(_descriptor.get());
    _descriptor = formatter;
    if (_descriptor)
        add(_descriptor.get());
}

std::vector<uint8_t> DeviceDescriptor_Response_Formatter::getDescriptorData()
{
    if (!_descriptor)
        throw Poco::Exception("Formatter for descriptor not set");
    // Sized first, because the view cannot grow while the formatter writes.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(_descriptor->size()), 0);
    Buffer view(bytes);
    _descriptor->writeBuffer(view);
    return bytes;
}

} // namespace knx
} // namespace lumora
