#ifndef Lumora_Kernel_RfReceptionFilter_INCLUDED
#define Lumora_Kernel_RfReceptionFilter_INCLUDED

#include "connector/Connector.h"
#include "connector/Packet.h"

#include <vector>

namespace lumora {
namespace kernel {

/// The RF reception filter shared by the LinkLayer and the
/// LinkLayerAdapterConnector. Stateless; runs on the thread that delivers
/// the port's received packets.

/// True (deliver) unless port is a KNX RF port ("knx.media_types" bit 0x10)
/// and the packet is a KnxPacket that the port's RF domain check refuses or
/// that is an individually addressed L_Data.ind for another device than the
/// port's "knx.individual_address" (destination 0 passes). True as well for
/// no packet or no port. Reading "knx.rf_domain_address" may throw
/// Poco::InvalidAccessException or Poco::BadCastException.
bool rfReceptionFilter(const connector::Packet::Ptr& packet, connector::Connector* port);

/// The port's "knx.rf_domain_address" (empty vector when absent).
std::vector<unsigned char> readRfDomainAddress(connector::Connector& port);

/// Whether an L_Data.ind may be delivered to the port whose own individual
/// address is ownAddress: false only for an individually addressed one whose
/// destination is neither 0 nor ownAddress. Unreadable bytes: true.
bool isForThisDevice(const connector::Packet::Bytes& bytes, unsigned ownAddress);

} // namespace kernel
} // namespace lumora

#endif
