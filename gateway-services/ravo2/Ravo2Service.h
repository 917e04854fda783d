#ifndef Ravo2_Ravo2Service_INCLUDED
#define Ravo2_Ravo2Service_INCLUDED

// Gateway services.
//
// Ravo2Service                     base: a device service on interface object 6
// DeviceConfigurationRead          property 51: channel count, application id, version
// ChannelConfigurationRead         properties 80-88: channel attributes and titles
// ChannelLinksRead / ...Write      property 101 + channel: the links of one channel
// IDBaseRead / IDBaseWrite         properties 52, 53: EnOcean ID base and its write cycles
// SecurityChannelData{Read,Write}  function property 157: a channel's key and RLC
// SecurityDeviceData{ReadCount,Read,Write,Clear}
//                                  function property 156: the secure EnOcean devices
// BusMonitor                       decoder of the gateway's bus-monitor reports (no service)
//
// Calling sequence: fill the "input." keys (or call read/write/clear), execute:
// validateInputs, run; each KNX request of run is a sub-service (property
// value read/write, function property command/state read) that shares the
// service port and copies every "input." key, so address, timeout, hop count
// and connection mode of the gateway service apply to all its requests.
// Threads: a service runs on the caller's thread and blocks while it waits.
// Ownership: the caller owns the service; services share the service port.

#include "services/DeviceService.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ravo2 {

/// Base of the gateway services: a lumora device service that always
/// addresses interface object 6. "service.type" "Ravo2Service" until a
/// concrete service sets its own.
class Ravo2Service : public lumora::services::DeviceService
{
public:
    explicit Ravo2Service(ServicePortPtr servicePort);
    /// Sub-service: the parent's service port and, after the defaults, its inputs.
    explicit Ravo2Service(const lumora::services::Service& parent);
    ~Ravo2Service() override;

    /// The interface object of every gateway property: 6.
    static uint8_t getObjectIndex();

protected:
    /// The bytes of a property value read (sub-service) of object 6.
    std::vector<uint8_t> readProperty(uint8_t propertyId, uint8_t elements, uint16_t startIndex);
    /// A verified property value write (sub-service) of object 6.
    void writeProperty(uint8_t propertyId, uint8_t elements, uint16_t startIndex, const std::vector<uint8_t>& data);
    /// A function property command on object 6; NegativeResponseException
    /// (0x200E) when the gateway answers with return code 0.
    void command(uint8_t propertyId, const std::vector<uint8_t>& data);
    /// A function property state read on object 6: the answer's data;
    /// NegativeResponseException when the return code is 0.
    std::vector<uint8_t> stateRead(uint8_t propertyId, const std::vector<uint8_t>& data);
    /// A security record read in parts: state reads [index + 1, part] for
    /// part 0 to parts - 1, their data joined in part order.
    std::vector<uint8_t> readRecord(uint8_t propertyId, uint8_t index, uint8_t parts);
    /// A security record written in parts: commands [index + 1, part] and
    /// the part's bytes (at most 10 of record per part).
    void writeRecord(uint8_t propertyId, uint8_t index, const std::vector<uint8_t>& record);

    /// The byte vector under key: Poco's "Can not convert %s to %s." for
    /// another type, "Can not extract empty value." for an empty value.
    std::vector<uint8_t> getBytes(const std::string& key) const;
    /// key must hold exactly size bytes, else InvalidInputParameterException
    /// (0x2005) naming the key.
    void requireSize(const std::string& key, std::size_t size) const;
    /// InvalidInputParameterException (0x2005) with key as message.
    [[noreturn]] static void invalidInput(const std::string& key);
    /// DeviceErrorException (0x2006) with text as message.
    [[noreturn]] static void deviceError(const std::string& text);
    /// NegativeResponseException (0x200E).
    [[noreturn]] static void refused();
};

} // namespace ravo2

#endif
