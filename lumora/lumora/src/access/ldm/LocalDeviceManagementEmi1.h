#ifndef Lumora_Access_LocalDeviceManagementEmi1_INCLUDED
#define Lumora_Access_LocalDeviceManagementEmi1_INCLUDED

#include "access/ldm/LocalDeviceManagement.h"

namespace lumora {
namespace access {

/// Local device management of an interface that speaks EMI1. In this form
/// it supports no operation yet: each throws
/// UnsupportedLocalDeviceMgmtPropertyException (0x1007); readMaxApduLength
/// gives 15 without a telegram.
class LocalDeviceManagementEmi1 : public LocalDeviceManagement
{
public:
    explicit LocalDeviceManagementEmi1(KnxPort* port);
    ~LocalDeviceManagementEmi1() override;
};

} // namespace access
} // namespace lumora

#endif
