#ifndef Lumora_KnxnetipFormats_ConnectionBodies_INCLUDED
#define Lumora_KnxnetipFormats_ConnectionBodies_INCLUDED

// Bodies of the connection services, in wire order:
//
// | body                                 | service | fields                               | size     |
// | TunnelingConnectRequestBody          | 0x0205  | control Hpai, data Hpai, TunnelingCRI | 20      |
// | ExtendedTunnelingConnectRequestBody  | 0x0205  | ... ExtendedTunnelingCRI              | 22      |
// | ManagementConnectRequestBody         | 0x0205  | ... ManagementCRI                     | 18      |
// | PositiveConnectResponseBody          | 0x0206  | channel id, status, data Hpai         | 10      |
// | GenericPositiveConnectResponseBody   | 0x0206  | ... then the CRD as raw bytes         | 10 + CRD |
// | NegativeConnectResponseBody          | 0x0206  | channel id, status                    | 2       |
// | ConnectionStateRequestBody           | 0x0207  | channel id, reserved 0, control Hpai  | 10      |
// | ConnectionStateResponseBody          | 0x0208  | channel id, status                    | 2       |
// | DisconnectRequestBody                | 0x0209  | channel id, reserved 0, control Hpai  | 10      |
// | DisconnectResponseBody               | 0x020A  | channel id, status                    | 2       |

#include "knx/GreedyFormatter.h"
#include "knxnetip-formats/ConnectionBlocks.h"
#include "knxnetip-formats/Hpai.h"
#include "knxnetip-formats/KnxNetIpHeader.h"

#include <vector>

namespace lumora {
namespace knx {

/// Control and data endpoint; the subclass adds its CRI.
class ConnectRequestBody : public KnxNetIpBody
{
public:
    ~ConnectRequestBody() override;
    Hpai& getControlEndpoint() { return _controlEndpoint; }
    Hpai& getDataEndpoint() { return _dataEndpoint; }

protected:
    ConnectRequestBody();

private:
    Hpai _controlEndpoint;
    Hpai _dataEndpoint;
};

/// A connect request body with the CRI type C.
template <typename C>
class CriConnectRequestBody : public ConnectRequestBody
{
public:
    CriConnectRequestBody() { add(&_cri); }
    C& getCri() { return _cri; }

private:
    C _cri;
};

class TunnelingConnectRequestBody : public CriConnectRequestBody<TunnelingCRI>
{
};

class ExtendedTunnelingConnectRequestBody : public CriConnectRequestBody<ExtendedTunnelingCRI>
{
};

class ManagementConnectRequestBody : public CriConnectRequestBody<ManagementCRI>
{
};

/// Channel id and status: the negative connect response, the connection
/// state and the disconnect responses.
class ChannelStatusBody : public KnxNetIpBody
{
public:
    explicit ChannelStatusBody(uint16_t serviceType);
    ~ChannelStatusBody() override;
    uint8_t getChannelId() const { return _channelId.value; }
    void setChannelId(uint8_t id) { _channelId.value = id; }
    uint8_t getStatus() const { return _status.value; }
    void setStatus(uint8_t status) { _status.value = status; }

private:
    ByteFormatter _channelId;
    ByteFormatter _status;
};

class PositiveConnectResponseBody : public ChannelStatusBody
{
public:
    PositiveConnectResponseBody();
    ~PositiveConnectResponseBody() override;
    Hpai& getDataEndpoint() { return _dataEndpoint; }

private:
    Hpai _dataEndpoint;
};

class GenericPositiveConnectResponseBody : public PositiveConnectResponseBody
{
public:
    GenericPositiveConnectResponseBody();
    ~GenericPositiveConnectResponseBody() override;
    /// The CRD bytes (all bytes behind the data endpoint).
    const std::vector<uint8_t>& getCrd() const { return _crd.data; }
    void setCrd(const std::vector<uint8_t>& crd) { _crd.data = crd; }

private:
    GreedyFormatter _crd;
};

class NegativeConnectResponseBody : public ChannelStatusBody
{
public:
    NegativeConnectResponseBody();
};

class ConnectionStateResponseBody : public ChannelStatusBody
{
public:
    ConnectionStateResponseBody();
};

class DisconnectResponseBody : public ChannelStatusBody
{
public:
    DisconnectResponseBody();
};

/// Channel id, reserved byte (0), control endpoint: the connection state and
/// disconnect requests.
class ChannelRequestBody : public KnxNetIpBody
{
public:
    explicit ChannelRequestBody(uint16_t serviceType);
    ~ChannelRequestBody() override;
    /// Reserved byte 0.
    void reset() override;
    uint8_t getChannelId() const { return _channelId.value; }
    void setChannelId(uint8_t id) { _channelId.value = id; }
    Hpai& getControlEndpoint() { return _controlEndpoint; }

private:
    ByteFormatter _channelId;
    ByteFormatter _reserved;
    Hpai _controlEndpoint;
};

class ConnectionStateRequestBody : public ChannelRequestBody
{
public:
    ConnectionStateRequestBody();
};

class DisconnectRequestBody : public ChannelRequestBody
{
public:
    DisconnectRequestBody();
};

} // namespace knx
} // namespace lumora

#endif
