#ifndef Lumora_Services_DeviceService_INCLUDED
#define Lumora_Services_DeviceService_INCLUDED

#include "services/Service.h"

#include <cstdint>
#include <functional>

namespace lumora {
namespace knx {
class BaseTelegramFormatter;
}
namespace services {

/// A service addressed to one device: "input.IndividualAddress" (default
/// 0x1101, also accepted as text), "input.MaxApduLength" (15, valid 15 to
/// 254) and "input.ConnectionOriented" (false: T_Data_Individual; true:
/// T_Data_Connected over a transport connection).
///
/// The static send-and-wait operations are what the device services call
/// from run: they register a scoped receive queue before sending, so that
/// the answer cannot be missed, and unregister it in every case.
class DeviceService : public Service
{
public:
    using Predicate = std::function<bool()>;

    static constexpr uint16_t DEFAULT_INDIVIDUAL_ADDRESS = 0x1101;
    static constexpr uint16_t DEFAULT_MAX_APDU_LENGTH = 15;
    static constexpr uint16_t MIN_APDU_LENGTH = 15;
    static constexpr uint16_t MAX_APDU_LENGTH = 254;

    /// Service defaults, then the device-service keys.
    explicit DeviceService(ServicePortPtr servicePort);
    ~DeviceService() override;

    /// "input.IndividualAddress" through extractIndividualAddress
    /// (ServicesException 0x2000 when it names no address).
    uint16_t getIndividualAddress() const;
    void setIndividualAddress(uint16_t address);
    bool isConnectionOriented() const;
    void setConnectionOriented(bool connectionOriented);

    /// "input.MaxApduLength" less the KNX Data Security overhead towards the
    /// device (13 when the port's keyring holds a tool key for it), or 0
    /// when the overhead is not smaller. ServicePortNotSetException (0x2002),
    /// AccessPortNotSetException (0x200D).
    unsigned int getMaxApduDataLength() const;

    /// Address not 0, "input.MaxApduLength" within 15 to 254; else
    /// InvalidInputParameterException (0x2005) naming the key. Public: the
    /// gateway services call it from their own validators.
    void validateInputs() override;

    /// Sends request and waits "input.timeout" for a valid response from
    /// source and to destination (0 = any). A negative confirmation does
    /// not end the exchange: it is reported (NegativeConfirmException) only
    /// when no answer comes. ResponseTimeoutException without answer.
    static void sendAndWait(DeviceService& service, knx::BaseTelegramFormatter& request,
        knx::BaseTelegramFormatter& response, uint16_t source, uint16_t destination);
    /// sendAndWait with source = the request's destination, any destination.
    static void sendAndWaitFromDestination(
        DeviceService& service, knx::BaseTelegramFormatter& request, knx::BaseTelegramFormatter& response);
    /// sendAndWait with a predicate (bound by the caller to the service and
    /// the response) instead of the two addresses.
    static void sendAndWaitIf(DeviceService& service, knx::BaseTelegramFormatter& request,
        knx::BaseTelegramFormatter& response, const Predicate& predicate);
    /// ServicePort::send with the confirmation time; false on
    /// NegativeConfirmException, every other exception passes.
    static bool trySend(ServicePort& servicePort, knx::BaseTelegramFormatter& request);

    /// The Service step, then T_Data_Connected or T_Data_Individual by
    /// "input.ConnectionOriented", broadcast flag 1, destination := the
    /// individual address, system priority. Public: the gateway services
    /// and the shared run steps of the device services prepare their
    /// requests with it.
    void prepareTelegram(knx::AbstractFrame& telegram) override;

private:
    template <typename Wait>
    static void sendAndWaitWith(DeviceService& service, knx::BaseTelegramFormatter& request,
        knx::BaseTelegramFormatter& response, Wait&& wait);
};

} // namespace services
} // namespace lumora

#endif
