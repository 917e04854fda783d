// The IP Secure bodies of the frame model checked against tshark's KNXnet/IP
// dissector: datagrams built with the bodies' setters, read back through the
// body factory and compared with tshark's reading of the same bytes.
#include "frame/knxnetip/KnxNetIpFrame.h"
#include "frame/knxnetip/body/SessionRequestBody.h"
#include "frame/knxnetip/body/SessionResponseBody.h"
#include "frame/knxnetip/secure/SecureWrapperBody.h"
#include "frame/knxnetip/secure/SessionAuthenticateBody.h"
#include "frame/knxnetip/secure/SessionStatusBody.h"
#include "frame/knxnetip/secure/TimerNotifyBody.h"
#include "frame/knxnetip/structure/Hpai.h"
#include "support/Tshark.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using namespace lumora::frame;
using namespace lumora::frame::knxnetip;
using lumora::utility::PropertyCollection;

namespace {

std::vector<uint8_t> wrapper()
{
    // The setters fill the 16 bytes ahead of the encrypted part: session identifier 2, sequence
    // information 6, serial number 6 and message tag 2.
    SecureWrapperBody body;
    body.setSecureSessionIdentifier(0x0001);
    body.setSequenceInformation(0x000000000005);
    body.setSerialNumber({0x00, 0xFA, 0x12, 0x34, 0x56, 0x78});
    body.setMessageTag(0xABCD);
    KnxNetIpFrame frame(SECURE_WRAPPER, body);
    // What the encryption adds: 10 inner bytes in front of the code.
    AbstractProtocolFrame grown(std::vector<uint8_t>(42, 0x33));
    // Copies those 16 leading bytes over the filler. The other 26 bytes stay 0x33, 10 for the
    // inner frame and 16 for the code.
    grown.setBuffer(0, 16, body);
    // Replacing the body also updates the total length to 6 + 42 = 48, which the test compares
    // with tshark's value.
    frame.setBody(grown);
    return frame.getVector();
}

std::vector<uint8_t> timerNotify()
{
    TimerNotifyBody body;
    body.setTimerValue(0x000000001000);
    body.setSerialNumber({0x00, 0xFA, 0x12, 0x34, 0x56, 0x78});
    body.setMessageTag(0x1234);
    body.setMessageAuthenticationCode(std::vector<uint8_t>(16, 0x44));
    return KnxNetIpFrame(TIMER_NOTIFY, body).getVector();
}

std::vector<uint8_t> sessionRequest()
{
    SessionRequestBody body;
    body.setPublicKey(std::vector<uint8_t>(32, 0x5A));
    return KnxNetIpFrame(SESSION_REQUEST, body).getVector();
}

std::vector<uint8_t> sessionResponse()
{
    // This body is laid out by hand: a 2-byte session identifier, high byte first and here 2, then
    // 32 key bytes and 16 code bytes, 50 in all.
    std::vector<uint8_t> body(50, 0x77);
    body[0] = 0x00;
    body[1] = 0x02;
    return KnxNetIpFrame(SESSION_RESPONSE, body).getVector();
}

std::vector<uint8_t> sessionAuthenticate()
{
    SessionAuthenticateBody body;
    body.setUserId(2);
    body.setMessageAuthenticationCode(std::vector<uint8_t>(16, 0x66));
    return KnxNetIpFrame(SESSION_AUTHENTICATE, body).getVector();
}

std::vector<uint8_t> sessionStatus()
{
    SessionStatusBody body;
    body.setStatus(2);
    return KnxNetIpFrame(SESSION_STATUS, body).getVector();
}

unsigned long number(const std::string& text)
{
    // Base 0 lets the prefix choose the radix, so both "0x0950" and "48" are read correctly. Text
    // without a number makes stoul throw, which fails the test.
    return std::stoul(text, nullptr, 0);
}

} // namespace

TEST(SecureBodiesTsharkTest, bodiesAgreeWithTshark)
{
    if (!lumora::test::tsharkAvailable())
        GTEST_SKIP() << "tshark not installed";
    // The order here fixes the row numbers used below: 0 wrapper, 1 session request, 2 session
    // response, 3 authenticate, 4 status, 5 timer notify.
    const lumora::test::Datagrams datagrams
        = {wrapper(), sessionRequest(), sessionResponse(), sessionAuthenticate(), sessionStatus(), timerNotify()};
    // The order of the field names likewise fixes the columns, from 0 for the service type to 7
    // for the structure length.
    const lumora::test::FieldRows rows = lumora::test::tsharkFields(datagrams,
        {"knxip.service", "knxip.totallength", "knxip.session", "knxip.tag", "knxip.user", "knxip.session.status",
            "knxip.hostprotocol", "knxip.struct.length"});
    // Must stop the test on a mismatch, since the rows are indexed by datagram number from here
    // on.
    ASSERT_EQ(datagrams.size(), rows.size());

    std::vector<PropertyCollection> bodies(datagrams.size());
    std::vector<KnxNetIpFrame> frames;
    for (size_t i = 0; i < datagrams.size(); ++i)
    {
        frames.emplace_back(datagrams[i]);
        ASSERT_TRUE(frames[i].isValid());
        EXPECT_EQ(number(rows[i][0]), frames[i].getServiceType());
        EXPECT_EQ(number(rows[i][1]), frames[i].getHeader().getTotalLength());
        // The factory picks the body class from the service type, and its values are kept as
        // properties for the comparisons after the loop.
        frames[i].createBody()->toProperties(bodies[i]);
    }
    EXPECT_EQ(number(rows[0][2]), bodies[0].getAs<unsigned int>("secure_session_identifier"));
    EXPECT_EQ(number(rows[0][3]), bodies[0].getAs<unsigned int>("message_tag"));
    // 42 body bytes less the 16 in front and the 16 of the code leave 10.
    EXPECT_EQ(10u, bodies[0].getProperty("encapsulated_frame").extract<std::vector<uint8_t>>().size());
    // sessionRequest() sets nothing but the key, so the TCP host protocol and the structure length
    // of 8 come from the body's default endpoint.
    EXPECT_EQ(number(rows[1][6]), Hpai::IPV4_TCP);
    EXPECT_EQ("8", rows[1][7]);
    // The cast to a reference throws std::bad_cast if the factory built another body type, so it
    // checks the choice of class as well as the identifier.
    EXPECT_EQ(number(rows[2][2]), dynamic_cast<const SessionResponseBody&>(*frames[2].createBody())
                                      .getSecureSessionIdentifier());
    EXPECT_EQ(number(rows[3][4]), bodies[3].getAs<unsigned int>("user_id"));
    EXPECT_EQ(number(rows[4][5]), bodies[4].getAs<unsigned int>("status"));
    EXPECT_EQ(number(rows[5][3]), bodies[5].getAs<unsigned int>("message_tag"));
}
