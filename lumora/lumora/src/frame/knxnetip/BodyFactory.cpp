/*
 * Turns a service type and a run of body bytes into an object of the class that handles that
 * service. A constant table pairs each supported type with a creator function; createKnxNetIpBody
 * scans it and calls the first match. A type without a row ends in a logged warning and a generic
 * frame, so the caller gets an object to work with either way.
 */
#include "frame/knxnetip/BodyFactory.h"

#include "frame/knxnetip/KnxNetIpServiceType.h"
#include "frame/knxnetip/body/DescriptionResponseBody.h"
#include "frame/knxnetip/body/ExtendedSearchRequestBody.h"
#include "frame/knxnetip/body/ExtendedSearchResponseBody.h"
#include "frame/knxnetip/body/SearchResponseBody.h"
#include "frame/knxnetip/body/SessionRequestBody.h"
#include "frame/knxnetip/body/SessionResponseBody.h"
#include "frame/knxnetip/secure/SecureWrapperBody.h"
#include "frame/knxnetip/secure/SessionAuthenticateBody.h"
#include "frame/knxnetip/secure/SessionStatusBody.h"
#include "frame/knxnetip/secure/TimerNotifyBody.h"
#include "frame/knxnetip/structure/Hpai.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

#include <iterator>

namespace lumora {
namespace frame {
namespace knxnetip {

namespace {

using BodyCreator = std::shared_ptr<AbstractProtocolFrame> (*)(const uint8_t*, uint32_t);

// Gives every body class the same plain function signature, so that the table can hold pointers to
// them; the address of a constructor cannot be taken.
template <typename Body>
std::shared_ptr<AbstractProtocolFrame> make(const uint8_t* data, uint32_t size)
{
    return std::make_shared<Body>(data, size, true);
}

struct BodyClass
{
    uint16_t serviceType;
    BodyCreator create;
};

// The minimum sizes are the classes' own: Hpai and the secure bodies check
// theirs, the others take whatever bytes there are.
const BodyClass BODY_CLASSES[] = {
    {SEARCH_REQUEST, &make<Hpai>},
    {SEARCH_RESPONSE, &make<SearchResponseBody>},
    {DESCRIPTION_REQUEST, &make<Hpai>},
    {DESCRIPTION_RESPONSE, &make<DescriptionResponseBody>},
    {SEARCH_REQUEST_EXTENDED, &make<ExtendedSearchRequestBody>},
    {SEARCH_RESPONSE_EXTENDED, &make<ExtendedSearchResponseBody>},
    {SECURE_WRAPPER, &make<SecureWrapperBody>},
    {SESSION_REQUEST, &make<SessionRequestBody>},
    {SESSION_RESPONSE, &make<SessionResponseBody>},
    {SESSION_AUTHENTICATE, &make<SessionAuthenticateBody>},
    {SESSION_STATUS, &make<SessionStatusBody>},
    {TIMER_NOTIFY, &make<TimerNotifyBody>},
};

// The local static looks the logger up on the first call only and keeps the reference for later
// ones.
Poco::Logger& frameLogger()
{
    static Poco::Logger& logger = Poco::Logger::get("lumora.frame.knxnetip.Frame");
    return logger;
}

} // namespace

std::shared_ptr<AbstractProtocolFrame> createKnxNetIpBody(uint16_t serviceType, const uint8_t* data, uint32_t size)
{
    // The tunnelling feature types have no row: 0x0422 passes through the whole table and is
    // logged below as 1058.
    for (const BodyClass& bodyClass : BODY_CLASSES)
    {
        if (bodyClass.serviceType == serviceType)
            return bodyClass.create(data, size);
    }
    Poco::Logger& logger = frameLogger();
    // The level check saves formatting the text when warnings are off. In Poco::format %d expects
    // an int, hence the cast from uint16_t.
    if (logger.warning())
        logger.warning(Poco::format("Unsupported service type %d", static_cast<int>(serviceType)));
    return std::make_shared<AbstractProtocolFrame>(data, size, true);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
