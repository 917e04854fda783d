/*
 * Builds connection blocks that state their own size in the first byte. Constructors that add
 * fields reset afterwards, so the length follows the growing size: for ExtendedTunnelingCRI it
 * goes 2, 4, 6. Validation compares the length with that size and, in the concrete blocks, the
 * type too.
 */
#include "knxnetip-formats/ConnectionBlocks.h"

namespace lumora {
namespace knx {

ConnectionBlock::ConnectionBlock()
{
    // The add order puts the length first on the wire, although _type is declared before it.
    add(&_length);
    add(&_type);
    ConnectionBlock::reset();
}

ConnectionBlock::~ConnectionBlock() = default;

bool ConnectionBlock::isValid() const
{
    // A length byte of 6 read into a 4-byte TunnelingCRI makes it invalid.
    return _length.value == size();
}

void ConnectionBlock::reset()
{
    _length.value = static_cast<uint8_t>(size());
}

AbstractCRI::AbstractCRI() = default;
AbstractCRI::~AbstractCRI() = default;

TunnelingCRI::TunnelingCRI()
{
    add(&_layer);
    add(&_reserved);
    TunnelingCRI::reset();
}

TunnelingCRI::~TunnelingCRI() = default;

bool TunnelingCRI::isValid() const
{
    return hasType(TUNNEL_CONNECTION);
}

void TunnelingCRI::reset()
{
    ConnectionBlock::reset();
    _type.value = TUNNEL_CONNECTION;
}

ExtendedTunnelingCRI::ExtendedTunnelingCRI()
{
    add(&_address);
    // Runs the inherited TunnelingCRI reset again, now that the address counts towards the size.
    reset();
}

ExtendedTunnelingCRI::~ExtendedTunnelingCRI() = default;

ManagementCRI::ManagementCRI()
{
    ManagementCRI::reset();
}

ManagementCRI::~ManagementCRI() = default;

bool ManagementCRI::isValid() const
{
    return hasType(DEVICE_MGMT_CONNECTION);
}

void ManagementCRI::reset()
{
    ConnectionBlock::reset();
    _type.value = DEVICE_MGMT_CONNECTION;
}

AbstractCRD::AbstractCRD() = default;
AbstractCRD::~AbstractCRD() = default;

TunnelingCRD::TunnelingCRD()
{
    add(&_address);
    TunnelingCRD::reset();
}

TunnelingCRD::~TunnelingCRD() = default;

bool TunnelingCRD::isValid() const
{
    return hasType(TUNNEL_CONNECTION);
}

void TunnelingCRD::reset()
{
    ConnectionBlock::reset();
    _type.value = TUNNEL_CONNECTION;
}

} // namespace knx
} // namespace lumora
