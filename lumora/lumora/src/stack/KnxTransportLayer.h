#ifndef Lumora_Stack_KnxTransportLayer_INCLUDED
#define Lumora_Stack_KnxTransportLayer_INCLUDED

#include "stack/KnxLayer.h"

namespace lumora {
namespace stack {

/// Layer 1 of a KnxStack while the kernel's transport layer handles
/// connections: a pass-through in both directions.
class KnxTransportLayer : public KnxLayer
{
public:
    static constexpr uint32_t ID = 1;

    explicit KnxTransportLayer(AbstractStack* stack);
    ~KnxTransportLayer() override;
};

} // namespace stack
} // namespace lumora

#endif
