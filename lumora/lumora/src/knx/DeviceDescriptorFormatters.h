#ifndef Lumora_Knx_DeviceDescriptorFormatters_INCLUDED
#define Lumora_Knx_DeviceDescriptorFormatters_INCLUDED

#include "knx/Formatter.h"
#include "knx/WordFormatter.h"

#include <memory>
#include <vector>

namespace lumora {
namespace knx {

/// Device descriptor type 0: the mask version, one 16-bit word.
class DeviceDescriptorType0_Formatter : public WordFormatter
{
};

/// A_DeviceDescriptor_Response data: one child, the descriptor formatter
/// (a GreedyFormatter until another one is set).
class DeviceDescriptor_Response_Formatter : public Formatter
{
public:
    DeviceDescriptor_Response_Formatter();
    ~DeviceDescriptor_Response_Formatter() override;

    /// Replaces the descriptor formatter (the old one leaves the children).
    void setDescriptorFormatter(const std::shared_ptr<AbstractFormatter>& formatter);
    /// The descriptor formatter written to a new vector; Poco::Exception
    /// "Formatter for descriptor not set" without one.
    std::vector<uint8_t> getDescriptorData();

private:
    std::shared_ptr<AbstractFormatter> _descriptor;
};

} // namespace knx
} // namespace lumora

#endif
