#include "access/ldm/LocalDeviceManagementEmi1.h"

namespace lumora {
namespace access {

LocalDeviceManagementEmi1::LocalDeviceManagementEmi1(KnxPort* port) :
    LocalDeviceManagement(port)
{
}

LocalDeviceManagementEmi1::~LocalDeviceManagementEmi1() = default;

} // namespace access
} // namespace lumora
