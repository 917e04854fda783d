#include "access/ldm/LocalDeviceManagementEmi2.h"

namespace lumora {
namespace access {

LocalDeviceManagementEmi2::LocalDeviceManagementEmi2(KnxPort* port) :
    LocalDeviceManagement(port)
{
}

LocalDeviceManagementEmi2::~LocalDeviceManagementEmi2() = default;

} // namespace access
} // namespace lumora
