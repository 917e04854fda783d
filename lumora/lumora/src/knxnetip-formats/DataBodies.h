#ifndef Lumora_KnxnetipFormats_DataBodies_INCLUDED
#define Lumora_KnxnetipFormats_DataBodies_INCLUDED

// Bodies of the data services:
//
// | body                            | service | check | fields                         |
// | TunnelingRequestBody            | 0x0420  | yes   | ConnectionHeader, cEMI (raw)   |
// | DeviceConfigurationRequestBody  | 0x0310  | yes   | ConnectionHeader, cEMI (raw)   |
// | TunnelingAckBody                | 0x0421  | yes   | ConnectionHeader               |
// | DeviceConfigurationAckBody      | 0x0311  | yes   | ConnectionHeader               |
// | GenericDataAckBody              | 0       | no    | ConnectionHeader (either ack)  |

#include "knx/GreedyFormatter.h"
#include "knxnetip-formats/Hpai.h"
#include "knxnetip-formats/KnxNetIpHeader.h"

#include <vector>

namespace lumora {
namespace knx {

class DataRequestBody : public KnxNetIpBody
{
public:
    explicit DataRequestBody(uint16_t serviceType);
    ~DataRequestBody() override;
    ConnectionHeader& getConnectionHeader() { return _connectionHeader; }
    const ConnectionHeader& getConnectionHeader() const { return _connectionHeader; }
    /// The cEMI frame.
    const std::vector<uint8_t>& getData() const { return _data.data; }
    void setData(const std::vector<uint8_t>& data) { _data.data = data; }
    /// Connection header reset, data cleared.
    void reset() override;

private:
    ConnectionHeader _connectionHeader;
    GreedyFormatter _data;
};

class TunnelingRequestBody : public DataRequestBody
{
public:
    TunnelingRequestBody();
};

class DeviceConfigurationRequestBody : public DataRequestBody
{
public:
    DeviceConfigurationRequestBody();
};

class DataAckBody : public KnxNetIpBody
{
public:
    DataAckBody(uint16_t serviceType, bool checkServiceType);
    ~DataAckBody() override;
    ConnectionHeader& getConnectionHeader() { return _connectionHeader; }
    const ConnectionHeader& getConnectionHeader() const { return _connectionHeader; }
    uint8_t getStatus() const { return _connectionHeader.getStatus(); }
    void setStatus(uint8_t status) { _connectionHeader.setStatus(status); }
    /// Connection header reset.
    void reset() override;

private:
    ConnectionHeader _connectionHeader;
};

class TunnelingAckBody : public DataAckBody
{
public:
    TunnelingAckBody();
};

class DeviceConfigurationAckBody : public DataAckBody
{
public:
    DeviceConfigurationAckBody();
};

class GenericDataAckBody : public DataAckBody
{
public:
    GenericDataAckBody();
};

} // namespace knx
} // namespace lumora

#endif
