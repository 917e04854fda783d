// Entry point of the SDK's test executable. The process runs in a network of
// its own (loopback only) where it has the privilege, so that nothing a test
// sends can leave the machine; the tests that need peers make their own
// namespaces inside it, as before.
#include "support/NetworkNamespace.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // First, while this is the only thread.
    if (!lumora::test::isolateTestProcess())
        return 1;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
