#include "support/NetworkNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::vector<std::string> interfaceNames()
{
    std::vector<std::string> names;
    if (struct if_nameindex* list = ::if_nameindex())
    {
        for (struct if_nameindex* entry = list; entry->if_index != 0; ++entry)
            names.push_back(entry->if_name);
        ::if_freenameindex(list);
    }
    std::sort(names.begin(), names.end());
    return names;
}

short interfaceFlags(const char* name)
{
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::snprintf(request.ifr_name, IFNAMSIZ, "%s", name);
    const int result = ::ioctl(sock, SIOCGIFFLAGS, &request);
    ::close(sock);
    return result == 0 ? request.ifr_flags : 0;
}

// The test main moved the process into a network of its own: whatever a test
// sends without a namespace of its own stays on this loopback.
TEST(ProcessNetworkTest, theTestProcessSeesOnlyLoopbackUpWithMulticast)
{
    LUMORA_REQUIRE_OWN_NETWORK();
    EXPECT_EQ(interfaceNames(), std::vector<std::string>{"lo"});
    const short flags = interfaceFlags("lo");
    EXPECT_TRUE(flags & IFF_UP);
    EXPECT_TRUE(flags & IFF_MULTICAST);
}

// The namespaces the tests make for their peers are made from the process's
// own, and leave it as it was.
TEST(ProcessNetworkTest, aTestsNamespaceLivesBesideTheProcessNetwork)
{
    LUMORA_REQUIRE_OWN_NETWORK();
    std::unique_ptr<lumora::test::NetworkNamespace> ns;
    try
    {
        ns.reset(new lumora::test::NetworkNamespace());
    }
    catch (const lumora::test::NetnsUnavailable& e)
    {
        LUMORA_NETNS_UNAVAILABLE(e.what());
    }
    std::vector<std::string> inside;
    ns->runInside([&] { inside = interfaceNames(); });
    EXPECT_EQ(inside, (std::vector<std::string>{"knx0", "knx1", "lo"}));
    EXPECT_EQ(interfaceNames(), std::vector<std::string>{"lo"});
}

} // namespace
