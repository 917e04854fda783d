/*
 * Checks which body object a KnxNetIpFrame creates for its service type. A table gives the
 * expected class and the minimum body length for each supported type, and the parameterised test
 * builds a frame for every row. The remaining tests cover the fallback to a plain frame with a
 * logged warning, faults in the header, and a body that is accepted although it is too short for
 * all of its fields.
 */
#include "frame/knxnetip/BodyFactory.h"

#include "frame/knxnetip/KnxNetIpFrame.h"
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
#include "support/FrameDescriptionChecks.h"
#include "support/LogCapture.h"
#include "support/PrintedName.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using namespace lumora::frame;
using namespace lumora::frame::knxnetip;
using lumora::test::hexBytes;
using lumora::test::LogCapture;

namespace {

struct FactoryCase
{
    uint16_t serviceType;
    // Zero means that no minimum is tested for this type, and the check with a short body is
    // skipped.
    uint32_t minimumBody;
    std::function<bool(const AbstractProtocolFrame*)> isExpectedClass;
};

void PrintTo(const FactoryCase& row, std::ostream* out)
{
    *out << "service type 0x" << std::hex << std::uppercase << row.serviceType << std::dec
         << ", body of at least " << row.minimumBody;
}

// Compares the exact dynamic type, so neither the plain fallback frame nor a class derived from
// Body would pass. The pointer must not be null, because typeid on a dereferenced null pointer
// throws.
template <typename Body>
std::function<bool(const AbstractProtocolFrame*)> is()
{
    return [](const AbstractProtocolFrame* body) { return typeid(*body) == typeid(Body); };
}

} // namespace

// Only the TEST_P uses this fixture. The plain TEST cases below share its name but not its
// parameter, and the table's cases run as ServiceTypes/BodyFactoryTest.
class BodyFactoryTest : public ::testing::TestWithParam<FactoryCase>
{
};

TEST_P(BodyFactoryTest, createsTheBodyClassOfTheServiceTypeAsAView)
{
    const FactoryCase& c = GetParam();
    // At least 3 bytes, so that rows with a minimum of 0 still have a body to compare. The first
    // byte is 8, which for the Hpai rows agrees with their 8-byte structure.
    std::vector<uint8_t> body(std::max<uint32_t>(c.minimumBody, 3), 0);
    body[0] = 8;
    const KnxNetIpFrame frame(c.serviceType, body);
    const std::shared_ptr<AbstractProtocolFrame> created = frame.createBody();
    ASSERT_TRUE(created);
    EXPECT_TRUE(c.isExpectedClass(created.get())) << std::hex << c.serviceType;
    // The body starts right behind the 6-byte header and points into the frame's own memory, so
    // the frame has to outlive it.
    EXPECT_EQ(frame.getData() + 6, created->getData());
    EXPECT_EQ(body.size(), created->size());
    if (c.minimumBody > 0)
    {
        // One byte below the minimum must already fail, which together with the success above
        // fixes the limit exactly.
        const KnxNetIpFrame tooShort(c.serviceType, std::vector<uint8_t>(c.minimumBody - 1, 8));
        EXPECT_THROW(tooShort.createBody(), BufferTooSmallException) << std::hex << c.serviceType;
    }
}

INSTANTIATE_TEST_SUITE_P(ServiceTypes, BodyFactoryTest,
    ::testing::Values(FactoryCase{SEARCH_REQUEST, 8, is<Hpai>()},
        FactoryCase{SEARCH_RESPONSE, 0, is<SearchResponseBody>()},
        FactoryCase{DESCRIPTION_REQUEST, 8, is<Hpai>()},
        FactoryCase{DESCRIPTION_RESPONSE, 0, is<DescriptionResponseBody>()},
        FactoryCase{SEARCH_REQUEST_EXTENDED, 0, is<ExtendedSearchRequestBody>()},
        FactoryCase{SEARCH_RESPONSE_EXTENDED, 0, is<ExtendedSearchResponseBody>()},
        FactoryCase{SECURE_WRAPPER, 32, is<SecureWrapperBody>()},
        FactoryCase{SESSION_REQUEST, 0, is<SessionRequestBody>()},
        FactoryCase{SESSION_RESPONSE, 0, is<SessionResponseBody>()},
        FactoryCase{SESSION_AUTHENTICATE, 18, is<SessionAuthenticateBody>()},
        FactoryCase{SESSION_STATUS, 2, is<SessionStatusBody>()},
        FactoryCase{TIMER_NOTIFY, 30, is<TimerNotifyBody>()}),
    lumora::test::PrintedName());

TEST(BodyFactoryTest, unsupportedServiceTypeIsLoggedAndKeptAsPlainFrame)
{
    // Has to exist before createBody is called, or the warning would not be captured.
    LogCapture log("lumora.frame.knxnetip.Frame");
    const KnxNetIpFrame frame(0x0530, hexBytes("29 00 BC E0 11 01 0A 03 01 00 80"));
    const std::shared_ptr<AbstractProtocolFrame> body = frame.createBody();
    EXPECT_EQ(typeid(AbstractProtocolFrame), typeid(*body));
    EXPECT_EQ(hexBytes("29 00 BC E0 11 01 0A 03 01 00 80"), body->getVector());
    ASSERT_EQ(1u, log.texts().size());
    // The log shows the type in decimal: 0x0530 is 1328.
    EXPECT_EQ("Unsupported service type 1328", log.texts()[0]);
    EXPECT_EQ(Poco::Message::PRIO_WARNING, log.priorityOf("Unsupported service type"));

    // The tunnelling feature bodies are laid over the body by their users.
    const KnxNetIpFrame feature(TUNNELLING_FEATURE_GET, hexBytes("04 01 00 00 03 00"));
    EXPECT_EQ(typeid(AbstractProtocolFrame), typeid(*feature.createBody()));
}

TEST(BodyFactoryTest, headerFaultsReachTheCaller)
{
    // The two faults differ in type: a default frame fails on reading out of bounds, while a
    // header that declares a length of 5 is rejected as too small.
    EXPECT_THROW(KnxNetIpFrame().createBody(), OutOfBoundsException);
    EXPECT_THROW(KnxNetIpFrame(hexBytes("05 10 02 03 00 05")).createBody(), BufferTooSmallException);
}

TEST(BodyFactoryTest, sessionResponseWithShortBodyIsMadeButItsFieldsPastTheEndThrow)
{
    // Twenty bytes of 1 reach the session identifier, read as 0x0101, but not the end of the
    // authentication code. The factory sets no minimum for this type, so the error comes from the
    // getter.
    const KnxNetIpFrame frame(SESSION_RESPONSE, std::vector<uint8_t>(20, 1));
    const auto body = std::dynamic_pointer_cast<SessionResponseBody>(frame.createBody());
    ASSERT_TRUE(body);
    EXPECT_EQ(0x0101, body->getSecureSessionIdentifier());
    // A try block instead of EXPECT_THROW, because the error code of the exception is checked too.
    // FAIL reports the case where nothing is thrown.
    try
    {
        body->getMessageAuthenticationCode();
        FAIL();
    }
    catch (const OutOfBoundsException& e)
    {
        EXPECT_EQ(0x7001, e.code());
    }
}
