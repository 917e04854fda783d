#ifndef Ravo2_Tests_GatewayServiceChecks_INCLUDED
#define Ravo2_Tests_GatewayServiceChecks_INCLUDED

#include "support/GatewayTestBench.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace ravo2 {
namespace test {

/// The route most service tests take: straight to the port, connectionless.
inline lumora::test::ServiceRoute directRoute()
{
    return {false, false, "DirectIndividual"};
}

/// A service S on the bench's service port, addressed to the gateway.
template <typename S>
std::unique_ptr<S> makeService(GatewayTestBench& bench, unsigned int timeoutMs = 1000)
{
    std::unique_ptr<S> created(new S(bench.servicePort()));
    bench.configure(*created, timeoutMs);
    return created;
}

/// What a failing run threw: the Poco class name, code and message.
struct Failure
{
    std::string name;
    int code = 0;
    std::string message;
};

inline Failure failureOf(const std::function<void()>& run)
{
    try
    {
        run();
    }
    catch (const Poco::Exception& exception)
    {
        return {exception.name(), exception.code(), exception.message()};
    }
    ADD_FAILURE() << "no Poco exception";
    return {};
}

} // namespace test
} // namespace ravo2

#endif
