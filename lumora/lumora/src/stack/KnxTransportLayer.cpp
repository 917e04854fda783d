/*
 * Supplies only construction and destruction; packet passing is inherited from the base classes.
 */
#include "stack/KnxTransportLayer.h"

namespace lumora {
namespace stack {

KnxTransportLayer::KnxTransportLayer(AbstractStack* stack) :
    KnxLayer(ID, stack)
{
}

KnxTransportLayer::~KnxTransportLayer() = default;

} // namespace stack
} // namespace lumora
