/*
 * Builds extended search requests: an endpoint structure (HPAI) followed by any number of search
 * parameters (SRPs), whose position depends on the HPAI's own length byte.
 */
#include "frame/knxnetip/body/ExtendedSearchRequestBody.h"

#include "frame/knxnetip/KnxNetIpFrame.h"
#include "frame/knxnetip/structure/Hpai.h"
#include "frame/knxnetip/structure/RequestSRP.h"
#include "support/FrameDescriptionChecks.h"

#include <gtest/gtest.h>

using namespace lumora::frame;
using namespace lumora::frame::knxnetip;
using lumora::test::hexBytes;

TEST(ExtendedSearchRequestBodyTest, hpaiThenRequestSrp)
{
    Hpai hpai;
    hpai.setHostProtocolCode(Hpai::IPV4_UDP);
    ExtendedSearchRequestBody body(hpai);
    body.setSRPs({RequestSRP({6, 7})});
    // The parameter's length counts its two leading bytes, so the data 06 07 gives 04.
    EXPECT_EQ(hexBytes("08 01 00 00 00 00 00 00 04 04 06 07"), body.getVector());

    // A second call replaces the earlier list. The body is now 8 + 3 + 2 = 13 bytes, hence 19 with
    // the frame header.
    body.setSRPs({RequestSRP({1}), RequestSRP({})});
    EXPECT_EQ(hexBytes("08 01 00 00 00 00 00 00 03 04 01 02 04"), body.getVector());

    const KnxNetIpFrame frame(SEARCH_REQUEST_EXTENDED, body);
    EXPECT_EQ(19u, frame.size());
    EXPECT_TRUE(frame.isValid());

    // An HPAI length of 6 is below the required 8, so there is no valid place to write the
    // parameters.
    std::vector<uint8_t> bad = hexBytes("06 01 00 00 00 00");
    ExtendedSearchRequestBody shortHpai(bad.data(), 6, false);
    EXPECT_THROW(shortHpai.setSRPs({RequestSRP({6})}), BufferTooSmallException);
}
