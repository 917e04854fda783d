// The description client against the scripted server on loopback: a core
// version 2 server gets the extended search, whose blocks complete the record.

#include "access/ip/details/KnxNetIpDescriptionClient.h"

#include "support/ScriptedKnxNetIpServer.h"

#include <gtest/gtest.h>

namespace lumora {
namespace access {
namespace {

using Bytes = std::vector<uint8_t>;

// The header takes six bytes: its own size 0x06, version 0x10, then service and total length, high
// byte first. The length includes the header, so a body of 12 bytes gives 0x0012.
Bytes frame(uint16_t service, const Bytes& body)
{
    const std::size_t length = body.size() + 6;
    Bytes bytes{0x06, 0x10, static_cast<uint8_t>(service >> 8), static_cast<uint8_t>(service),
        static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// The first byte 0x36 is the block length: 24 fixed bytes plus the name field of 30 make 54. The
// name is padded with zeros and must not exceed 30 bytes, or the copy would run past text.
Bytes deviceInformation()
{
    Bytes dib{0x36, 0x01, 0x02, 0x00, 0x11, 0xFA, 0x00, 0x00, 0x00, 0xFA, 0x01, 0x02, 0x03, 0x04, 224, 0, 23, 12,
        0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    const std::string name = "scripted";
    Bytes text(30, 0);
    std::copy(name.begin(), name.end(), text.begin());
    dib.insert(dib.end(), text.begin(), text.end());
    return dib;
}

Bytes plus(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Length 0x08 and type 0x02, then pairs of service family and version. The first pair, 02 02,
// announces core version 2.
const Bytes SERVICES{0x08, 0x02, 0x02, 0x02, 0x04, 0x02, 0x05, 0x01};

TEST(KnxNetIpDescriptionClientTest, coreVersion2ServerIsAskedForSecuredServicesAndSlots)
{
    test::ScriptedKnxNetIpServer server;
    server.setHandler([](const Bytes& request, test::ScriptedKnxNetIpServer& s) {
        const uint16_t service = test::ScriptedKnxNetIpServer::serviceOf(request);
        if (service == 0x0203)
        {
            s.sendToClient(frame(0x0204, plus(deviceInformation(), SERVICES)), true);
            return true;
        }
        if (service == 0x020B)
        {
            // Names port 0x0E57, which is 3671; the record is expected to hold the port given to
            // describe.
            const Bytes hpai{0x08, 0x01, 127, 0, 0, 1, 0x0E, 0x57};
            // Block type 0x06 with family 4, version 1, which hasSecureService(4) has to find.
            const Bytes secured{0x04, 0x06, 0x04, 0x01};
            // After length 0x0C, type 0x07 and the two bytes 0x00F8 come slots of four bytes,
            // address then status: 0x11F0 with 0x0007 and 0x11F1 with 0x0004.
            const Bytes slots{0x0C, 0x07, 0x00, 0xF8, 0x11, 0xF0, 0x00, 0x07, 0x11, 0xF1, 0x00, 0x04};
            s.sendToClient(frame(0x020C, plus(plus(plus(plus(hpai, deviceInformation()), SERVICES), secured), slots)),
                true);
            return true;
        }
        return false;
    });
    KnxNetIpDescriptionClient client;
    const KnxNetIpDeviceRecord record = client.describe("127.0.0.1", server.address(), server.udpPort(), false);
    EXPECT_EQ("scripted", record.getFriendlyName());
    EXPECT_EQ(0x11FA, record.getIndividualAddress());
    EXPECT_EQ(2, record.getServiceVersion(2));
    EXPECT_TRUE(record.hasSecureService(4));
    ASSERT_EQ(2u, record.getTunnelingSlots().size());
    EXPECT_EQ(0x11F1, record.getTunnelingSlots()[1].getIndividualAddress());
    EXPECT_EQ(0x0004, record.getTunnelingSlots()[1].getStatus());
    EXPECT_EQ("127.0.0.1", record.getNetworkInterface().toString());
    EXPECT_EQ(server.udpPort(), record.getPort());
    // The request has 6 bytes of header, 8 of HPAI and 4 of search parameter, 18 in all. The
    // parameter asks for block types 0x06 and 0x07, the two that the plain description reply did
    // not contain.
    const Bytes search = server.waitFor(0x020B);
    ASSERT_EQ(18u, search.size());
    EXPECT_EQ((Bytes{0x04, 0x04, 0x06, 0x07}), Bytes(search.end() - 4, search.end()));
}

TEST(KnxNetIpDescriptionClientTest, wrongServiceTypeFailsAtOnce)
{
    test::ScriptedKnxNetIpServer server;
    server.setHandler([](const Bytes& request, test::ScriptedKnxNetIpServer& s) {
        if (test::ScriptedKnxNetIpServer::serviceOf(request) != 0x0203)
            return false;
        // A well-formed frame whose service does not answer 0x0203. It must be refused by its
        // type, even though it contains the same device blocks as a description.
        s.sendToClient(frame(0x0202, plus(plus(Bytes{0x08, 0x01, 127, 0, 0, 1, 0x0E, 0x57}, deviceInformation()),
                                         SERVICES)),
            true);
        return true;
    });
    KnxNetIpDescriptionClient client("127.0.0.1");
    try
    {
        client.describe(server.address(), server.udpPort());
        FAIL() << "a search response accepted as description";
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ("Unexpected KNXnet/IP frame", e.message());
    }
}

} // namespace
} // namespace access
} // namespace lumora
