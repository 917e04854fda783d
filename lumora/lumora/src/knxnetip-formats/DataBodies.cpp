/*
 * Sets up the request and acknowledgement bodies by registering their fields with the base class,
 * the connection header ahead of the raw cEMI bytes.
 */
#include "knxnetip-formats/DataBodies.h"

namespace lumora {
namespace knx {

DataRequestBody::DataRequestBody(uint16_t serviceType) :
    KnxNetIpBody(serviceType)
{
    add(&_connectionHeader);
    add(&_data);
}

DataRequestBody::~DataRequestBody() = default;

void DataRequestBody::reset()
{
    // Channel id and sequence counter survive this, because the header's own reset sets only
    // length and status.
    _connectionHeader.reset();
    _data.data.clear();
}

TunnelingRequestBody::TunnelingRequestBody() :
    DataRequestBody(TUNNELLING_REQUEST)
{
}

DeviceConfigurationRequestBody::DeviceConfigurationRequestBody() :
    DataRequestBody(DEVICE_CONFIGURATION_REQUEST)
{
}

DataAckBody::DataAckBody(uint16_t serviceType, bool checkServiceType) :
    KnxNetIpBody(serviceType, checkServiceType)
{
    add(&_connectionHeader);
}

DataAckBody::~DataAckBody() = default;

void DataAckBody::reset()
{
    _connectionHeader.reset();
}

TunnelingAckBody::TunnelingAckBody() :
    DataAckBody(TUNNELLING_ACK, true)
{
}

DeviceConfigurationAckBody::DeviceConfigurationAckBody() :
    DataAckBody(DEVICE_CONFIGURATION_ACK, true)
{
}

// With the check off, KnxNetIpFrame::isValid skips comparing service types, so the 0 never has to
// match.
GenericDataAckBody::GenericDataAckBody() :
    DataAckBody(0, false)
{
}

} // namespace knx
} // namespace lumora
