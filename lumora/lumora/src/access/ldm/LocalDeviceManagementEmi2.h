#ifndef Lumora_Access_LocalDeviceManagementEmi2_INCLUDED
#define Lumora_Access_LocalDeviceManagementEmi2_INCLUDED

#include "access/ldm/LocalDeviceManagement.h"

namespace lumora {
namespace access {

/// Local device management of an interface that speaks EMI2. In this form
/// it supports no operation yet: each throws
/// UnsupportedLocalDeviceMgmtPropertyException (0x1007); readMaxApduLength
/// gives 15 without a telegram.
class LocalDeviceManagementEmi2 : public LocalDeviceManagement
{
public:
    explicit LocalDeviceManagementEmi2(KnxPort* port);
    ~LocalDeviceManagementEmi2() override;
};

} // namespace access
} // namespace lumora

#endif
