#ifndef Lumora_KnxnetipFormats_ConnectionBlocks_INCLUDED
#define Lumora_KnxnetipFormats_ConnectionBlocks_INCLUDED

// Connection request information (CRI) and connection response data (CRD):
// structure length and connection type, then the fields of the kind.
//
// | class                 | fields after the two bytes       | size | type |
// | AbstractCRI/CRD       | none                             | 2    | -    |
// | TunnelingCRI          | KNX layer, reserved              | 4    | 0x04 |
// | ExtendedTunnelingCRI  | KNX layer, reserved, address     | 6    | 0x04 |
// | ManagementCRI         | none                             | 2    | 0x03 |
// | TunnelingCRD          | individual address               | 4    | 0x04 |
// A block is valid when its structure length is its size and, where the table
// gives one, the type matches.

#include "knx/ByteFormatter.h"
#include "knx/Formatter.h"
#include "knx/WordFormatter.h"

namespace lumora {
namespace knx {

enum ConnectionType : uint8_t
{
    DEVICE_MGMT_CONNECTION = 0x03,
    TUNNEL_CONNECTION = 0x04
};

/// Structure length and connection type (the base of CRIs and CRDs).
class ConnectionBlock : public Formatter
{
public:
    ~ConnectionBlock() override;
    bool isValid() const override;
    /// Structure length := size.
    void reset() override;
    uint8_t getStructureLength() const { return _length.value; }
    uint8_t getConnectionType() const { return _type.value; }

protected:
    ConnectionBlock();
    /// Valid with this connection type.
    bool hasType(uint8_t type) const { return _type.value == type && ConnectionBlock::isValid(); }
    ByteFormatter _type;

private:
    ByteFormatter _length;
};

class AbstractCRI : public ConnectionBlock
{
public:
    AbstractCRI();
    ~AbstractCRI() override;
};

class TunnelingCRI : public AbstractCRI
{
public:
    TunnelingCRI();
    ~TunnelingCRI() override;
    bool isValid() const override;
    void reset() override;
    uint8_t getKnxLayer() const { return _layer.value; }
    void setKnxLayer(uint8_t layer) { _layer.value = layer; }

private:
    ByteFormatter _layer;
    ByteFormatter _reserved;
};

class ExtendedTunnelingCRI : public TunnelingCRI
{
public:
    ExtendedTunnelingCRI();
    ~ExtendedTunnelingCRI() override;
    uint16_t getIndividualAddress() const { return _address.value; }
    void setIndividualAddress(uint16_t address) { _address.value = address; }

private:
    WordFormatter _address;
};

class ManagementCRI : public AbstractCRI
{
public:
    ManagementCRI();
    ~ManagementCRI() override;
    bool isValid() const override;
    void reset() override;
};

class AbstractCRD : public ConnectionBlock
{
public:
    AbstractCRD();
    ~AbstractCRD() override;
};

class TunnelingCRD : public AbstractCRD
{
public:
    TunnelingCRD();
    ~TunnelingCRD() override;
    bool isValid() const override;
    void reset() override;
    uint16_t getIndividualAddress() const { return _address.value; }
    void setIndividualAddress(uint16_t address) { _address.value = address; }

private:
    WordFormatter _address;
};

} // namespace knx
} // namespace lumora

#endif
