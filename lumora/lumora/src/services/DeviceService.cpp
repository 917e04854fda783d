/*
 * Runs request and answer exchanges with a single device and holds the inputs they depend on. A
 * request is first shaped by prepareTelegram, which takes address and transport kind from the
 * properties; a static send operation then sends it and waits. The waiting variants end in
 * sendAndWaitWith, which owns the receive queue and the rule for refused sends, while the lambda
 * passed to it decides which packet counts as the answer. Address and length are checked in
 * validateInputs, not in the setter or getters.
 */
#include "services/DeviceService.h"

#include "access/core/KnxPort.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "connector/SdkKeys.h"
#include "knx/cemi/Frame.h"
#include "services/AddressExtraction.h"
#include "services/ServicePort.h"
#include "services/ServicesException.h"
#include "stack/KnxStack.h"

namespace lumora {
namespace services {

DeviceService::DeviceService(ServicePortPtr servicePort) : Service(std::move(servicePort))
{
    setProperty(keys::SERVICE_TYPE, keys::DEVICE_SERVICE_TYPE_NAME);
    setProperty(keys::INPUT_INDIVIDUAL_ADDRESS, DEFAULT_INDIVIDUAL_ADDRESS);
    setProperty(keys::INPUT_MAX_APDU_LENGTH, DEFAULT_MAX_APDU_LENGTH);
    setProperty(keys::INPUT_CONNECTION_ORIENTED, false);
}

DeviceService::~DeviceService() = default;

uint16_t DeviceService::getIndividualAddress() const
{
    return extractIndividualAddress(getProperty(keys::INPUT_INDIVIDUAL_ADDRESS));
}

void DeviceService::setIndividualAddress(uint16_t address)
{
    setProperty(keys::INPUT_INDIVIDUAL_ADDRESS, address);
}

bool DeviceService::isConnectionOriented() const
{
    return getAs<bool>(keys::INPUT_CONNECTION_ORIENTED);
}

void DeviceService::setConnectionOriented(bool connectionOriented)
{
    setProperty(keys::INPUT_CONNECTION_ORIENTED, connectionOriented);
}

unsigned int DeviceService::getMaxApduDataLength() const
{
    ServicePort& servicePort = getServicePortChecked();
    const std::shared_ptr<access::KnxPort> port = servicePort.getAccessPort();
    unsigned int overhead = 0;
    // Without a stack, or with one that is not a KnxStack, no overhead is taken off and the full
    // input value is returned.
    if (const std::shared_ptr<stack::AbstractStack> portStack = port->getStack())
    {
        if (auto* knxStack = dynamic_cast<stack::KnxStack*>(portStack.get()))
            overhead = static_cast<unsigned int>(knxStack->getSecurityOverhead(getIndividualAddress(), true));
    }
    const unsigned int maximum = getAs<Poco::UInt16>(keys::INPUT_MAX_APDU_LENGTH);
    // The comparison keeps the unsigned subtraction from wrapping: with a maximum of 15, an
    // overhead of 13 leaves 2 and one of 15 or more gives 0.
    return overhead < maximum ? maximum - overhead : 0;
}

void DeviceService::validateInputs()
{
    // A text that names no address throws 0x2000 from the getter before this comparison is made.
    if (getIndividualAddress() == 0)
        throw InvalidInputParameterException(keys::INPUT_INDIVIDUAL_ADDRESS, 0x2005);
    const unsigned int maxApduLength = getAs<Poco::UInt16>(keys::INPUT_MAX_APDU_LENGTH);
    if (maxApduLength < MIN_APDU_LENGTH || maxApduLength > MAX_APDU_LENGTH)
        throw InvalidInputParameterException(keys::INPUT_MAX_APDU_LENGTH + " (valid range = 15 - 254)", 0x2005);
}

void DeviceService::prepareTelegram(knx::AbstractFrame& telegram)
{
    // Has to come first: the base step resets the telegram and would wipe the transport kind,
    // destination and priority set below.
    Service::prepareTelegram(telegram);
    if (isConnectionOriented())
        knx::setTpciDataConnected(telegram);
    else
        knx::setTpciDataIndividual(telegram);
    if (auto* cemi = dynamic_cast<knx::cemi::Frame*>(&telegram))
        cemi->setBroadcastFlag(1);
    telegram.setDestination(getIndividualAddress());
    telegram.setPriority(0);
}

bool DeviceService::trySend(ServicePort& servicePort, knx::BaseTelegramFormatter& request)
{
    try
    {
        servicePort.send(request, ServicePort::CONFIRM_TIMEOUT_MS);
        return true;
    }
    catch (NegativeConfirmException&)
    {
        return false;
    }
}

template <typename Wait>
void DeviceService::sendAndWaitWith(DeviceService& service, knx::BaseTelegramFormatter& request,
    knx::BaseTelegramFormatter& response, Wait&& wait)
{
    ServicePort& servicePort = service.getServicePortChecked();
    // The queue lives until this function returns or throws, so packets that arrive while trySend
    // is still blocking are kept for the wait.
    connector::ScopedQueueConnectorRxQueue queue(servicePort.getConnector());
    // A refusal is only remembered here, since the device may answer all the same; other send
    // failures leave at once and skip the wait.
    const bool sent = trySend(servicePort, request);
    auto* requestFrame = dynamic_cast<knx::AbstractFrame*>(&request);
    auto* responseFrame = dynamic_cast<knx::AbstractFrame*>(&response);
    // A connected request is answered over the same connection: the wait
    // then expects a numbered answer and gets the connection's extra time.
    if (requestFrame && responseFrame && requestFrame->getKind() == knx::KIND_T_DATA_CONNECTED
        && responseFrame->getKind() == knx::KIND_T_DATA_INDIVIDUAL)
        responseFrame->setNumbered(true);
    try
    {
        wait(servicePort, queue, static_cast<int>(service.getTimeout()));
    }
    catch (ResponseTimeoutException&)
    {
        // The remembered send result picks the error: an accepted request keeps its timeout, a
        // refused one is reported as the refusal. A cancellation is not caught here and passes
        // through.
        if (sent)
            throw;
        throw NegativeConfirmException(0x2004);
    }
}

void DeviceService::sendAndWait(DeviceService& service, knx::BaseTelegramFormatter& request,
    knx::BaseTelegramFormatter& response, uint16_t source, uint16_t destination)
{
    sendAndWaitWith(service, request, response,
        [&](ServicePort& port, connector::ScopedQueueConnectorRxQueue& queue, int limit) {
            port.waitForResponse(queue, response, limit, source, destination);
        });
}

void DeviceService::sendAndWaitFromDestination(
    DeviceService& service, knx::BaseTelegramFormatter& request, knx::BaseTelegramFormatter& response)
{
    auto* requestFrame = dynamic_cast<knx::AbstractFrame*>(&request);
    // A request that is not an AbstractFrame has no destination to read, and the resulting 0
    // accepts an answer from any sender.
    const uint16_t source = requestFrame ? requestFrame->getDestination() : 0;
    sendAndWait(service, request, response, source, 0);
}

void DeviceService::sendAndWaitIf(DeviceService& service, knx::BaseTelegramFormatter& request,
    knx::BaseTelegramFormatter& response, const Predicate& predicate)
{
    // The lambda borrows response and predicate by reference, which holds because sendAndWaitWith
    // calls it before returning.
    sendAndWaitWith(service, request, response,
        [&](ServicePort& port, connector::ScopedQueueConnectorRxQueue& queue, int limit) {
            port.waitForResponseIf(queue, response, limit, predicate);
        });
}

} // namespace services
} // namespace lumora
