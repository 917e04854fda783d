#include "access/core/KnxPort.h"

#include "access/core/PortKeys.h"
#include "stack/KnxStack.h"

namespace lumora {
namespace access {

namespace {

// The stack only keeps the pointer while the port's bases are built; it
// first uses it when a packet travels.
std::shared_ptr<stack::AbstractStack> createStack(KnxPort* port)
{
    return std::make_shared<stack::KnxStack>(port);
}

} // namespace

KnxPort::KnxPort() :
    AccessPort(createStack(this))
{
    initProperties();
}

KnxPort::~KnxPort() = default;

std::shared_ptr<stack::KnxStack> KnxPort::getKnxStack() const
{
    return std::dynamic_pointer_cast<stack::KnxStack>(getStack());
}

bool KnxPort::isLazyConfirm() const
{
    return getAs<bool>(keys::KNX_LAZY_CONFIRM);
}

void KnxPort::initProperties()
{
    setProperty(keys::KNX_LAZY_CONFIRM, false);
    setProperty(keys::KNX_KEYRING_ID, std::string());
}

} // namespace access
} // namespace lumora
