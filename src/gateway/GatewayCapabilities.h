#ifndef Solvane_Gateway_GatewayCapabilities_INCLUDED
#define Solvane_Gateway_GatewayCapabilities_INCLUDED

#include <cstdint>

/// The manufacturer code is one of the codes under which a gateway of the
/// family is accepted.
bool isAcceptedManufacturer(uint16_t manufacturer);

/// The application id is one of the family's applications.
bool isKnownApplicationId(uint32_t appId);

/// The application id is one of the two security-capable applications; only
/// those have channel flags, channel security data, secure devices, the
/// device-name property and the download counter.
bool isSecurityCapableApplication(uint32_t appId);

/// The device version (PID_VERSION) is 0x0803 or higher.
bool isSecurityCapableVersion(uint16_t version);

#endif
