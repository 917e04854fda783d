/*
 * Compares constants of lumora::keys with literal texts, and checks that the two multicast address
 * constants agree and that the default serial number keeps its length.
 */
#include "access/core/PortKeys.h"
#include "connector/SdkKeys.h"

#include <gtest/gtest.h>

namespace keys = lumora::keys;

// Stored user ports and property editors find values by these texts, so the
// ones with capitals, digits and shared prefixes are pinned here.
TEST(SdkKeysTest, keysKeepTheirExactTexts)
{
    // Each row points at the constant itself, and the comparison below goes by content because one
    // side is a std::string.
    const std::vector<std::pair<const std::string*, const char*>> table{
        {&keys::TUNNELING_SECURITY_AUTHENTICATION_CODE, "knx.ip.tunneling.security.authenticationCode"},
        {&keys::TUNNELING_SECURITY_IS_SECURITY_SUPPORTED, "knx.ip.tunneling.security.01_is_security_supported"},
        {&keys::ROUTING_SECURITY_IS_SECURE, "knx.ip.routing.security.01_is_secure"},
        {&keys::INPUT_VERIFY_PRINCIPLE_WRITTING, "input.VerifyPrincipleWritting"},
        {&keys::TUNNELING_PORT_TYPE, "knx.ip.tunneling"},
        {&keys::ROUTING_PORT_TYPE, "knx.ip.routing"},
        {&keys::USB_PORT_TYPE, "knx.usb"},
        {&keys::USB_INDEX_INTERNAL, "knx.usb.index.internal"},
        {&keys::FRAME_CONNECTOR_DESCRIPTION, "frame.connector_description"},
        {&keys::LAST_ERROR_CODE, "last_error_code"},
    };
    for (const auto& row : table)
        EXPECT_EQ(row.second, *row.first);
}

TEST(SdkKeysTest, routingDefaultsAndSystemMulticastAddressAgree)
{
    // This check ties the two constants to each other and the next one pins the value, so changing
    // both alike still fails.
    EXPECT_EQ(keys::SYSTEM_MULTICAST_ADDRESS, keys::DEFAULT_ROUTING_MULTICAST_ADDRESS);
    EXPECT_EQ("224.0.23.12", keys::SYSTEM_MULTICAST_ADDRESS);
    EXPECT_EQ(6u, keys::DEFAULT_ROUTING_SERIAL_NUMBER.size());
}
