/*
 * Checks the property-based settings of DeviceService and what is derived from them: validation,
 * the addressing of outgoing requests, the usable APDU length and the values handed to a
 * sub-service. Cases that only touch properties pass a null service port. The usable length needs
 * a real one, because it depends on the keyring that the access port names. Settings are changed
 * on a live service and read again, so the results have to follow the current properties.
 */
#include "services/DeviceService.h"

#include "access/core/PortKeys.h"
#include "connector/SdkKeys.h"
#include "knx/ApplicationScaffolds.h"
#include "services/ServicePort.h"
#include "services/ServicesException.h"
#include "services/device/PropertyValueRead.h"
#include "knxsecurity/Keyring.h"
#include "knxsecurity/KeyringManager.h"
#include "support/TestKnxPort.h"

#include <gtest/gtest.h>

#include <string>

using lumora::services::DeviceService;
using lumora::services::InvalidInputParameterException;
namespace keys = lumora::keys;

namespace {

// The first argument is the kernel, which is null here, so the service port works directly on the
// test port.
std::shared_ptr<lumora::services::ServicePort> directServicePort()
{
    return std::make_shared<lumora::services::ServicePort>(nullptr, std::make_shared<lumora::test::TestKnxPort>());
}

// Returns the exception's message, or an empty string when validation passes. It also checks the
// error code and that the display text is the same message behind a fixed prefix. An exception of
// an unrelated type passes through to the test.
std::string validationMessage(DeviceService& service)
{
    try
    {
        service.validateInputs();
    }
    catch (const InvalidInputParameterException& e)
    {
        EXPECT_EQ(0x2005, e.code());
        EXPECT_EQ("Invalid input parameter: " + e.message(), e.displayText());
        return e.message();
    }
    return std::string();
}

} // namespace

TEST(DeviceServiceTest, freshDeviceServiceHasTheDeviceDefaults)
{
    DeviceService service(nullptr);
    EXPECT_EQ("DeviceService", service.getPropertyString(keys::SERVICE_TYPE));
    EXPECT_EQ(0x1101, service.getIndividualAddress());
    EXPECT_EQ(15, service.getAs<int>(keys::INPUT_MAX_APDU_LENGTH));
    EXPECT_FALSE(service.isConnectionOriented());
    EXPECT_EQ(0, service.getAs<int>(keys::SERVICE_ERROR_CODE));
    EXPECT_EQ(1000u, service.getTimeout());
}

TEST(DeviceServiceTest, maxApduLengthMustLieWithin15And254)
{
    DeviceService service(nullptr);
    // Both limits are valid themselves; 14 and 255 below are their nearest neighbours outside.
    for (int valid : {15, 254})
    {
        service.setProperty(keys::INPUT_MAX_APDU_LENGTH, valid);
        EXPECT_EQ("", validationMessage(service)) << valid;
    }
    for (int invalid : {14, 255})
    {
        service.setProperty(keys::INPUT_MAX_APDU_LENGTH, invalid);
        EXPECT_EQ("input.MaxApduLength (valid range = 15 - 254)", validationMessage(service)) << invalid;
    }
}

TEST(DeviceServiceTest, addressIsAcceptedAsTextHexTextOrNumberAndZeroIsRejected)
{
    DeviceService service(nullptr);
    // All three forms mean the same address: 1.1.1 packs to 0x1101, which is 4353 in decimal.
    for (const Poco::Dynamic::Var& address : {Poco::Dynamic::Var(std::string("1.1.1")),
             Poco::Dynamic::Var(std::string("0x1101")), Poco::Dynamic::Var(4353)})
    {
        service.setProperty(keys::INPUT_INDIVIDUAL_ADDRESS, address);
        EXPECT_EQ(0x1101, service.getIndividualAddress());
    }
    // Zero can be read as an address, so it is validation that rejects it and names the input.
    // Text that is no address fails with a ServicesException instead.
    service.setProperty(keys::INPUT_INDIVIDUAL_ADDRESS, std::string("0.0.0"));
    EXPECT_EQ("input.IndividualAddress", validationMessage(service));
    service.setProperty(keys::INPUT_INDIVIDUAL_ADDRESS, std::string("gateway"));
    EXPECT_THROW(service.validateInputs(), lumora::services::ServicesException);
}

TEST(DeviceServiceTest, requestsAreAddressedToTheDeviceWithSystemPriority)
{
    DeviceService service(nullptr);
    service.setIndividualAddress(0x1203);
    service.setProperty(keys::INPUT_HOP_COUNT, 5);
    lumora::knx::PropertyValue_Read_Scaffold request;
    // A priority other than the expected 0 shows that prepareTelegram overwrites what the request
    // had before.
    request.setPriority(3);
    service.prepareTelegram(request);
    EXPECT_EQ(0x1203, request.getDestination());
    EXPECT_EQ(0, request.getPriority());
    EXPECT_EQ(5, request.getHopCount());
    EXPECT_EQ(0x3D5, request.getApci());
    EXPECT_TRUE(request.isIndividualAddressed());
    EXPECT_EQ(lumora::knx::KIND_T_DATA_INDIVIDUAL, request.getKind());

    // The same request is prepared again, so its kind has to switch from individual to connected.
    service.setConnectionOriented(true);
    service.prepareTelegram(request);
    EXPECT_EQ(lumora::knx::KIND_T_DATA_CONNECTED, request.getKind());
}

TEST(DeviceServiceTest, usableApduLengthIsTheMaximumWithoutDataSecurity)
{
    DeviceService service(directServicePort());
    EXPECT_EQ(15u, service.getMaxApduDataLength());
    service.setProperty(keys::INPUT_MAX_APDU_LENGTH, 254);
    EXPECT_EQ(254u, service.getMaxApduDataLength());
}

TEST(DeviceServiceTest, usableApduLengthLosesTheDataSecurityOverheadForAToolKey)
{
    // KeyringManager is reached through a shared instance that outlives this test. The id is
    // therefore specific to the test, and the keyring is removed at the end so that other tests do
    // not find it.
    const std::string keyringId("services-device-service-test");
    auto keyring = std::make_shared<lumora::knxsecurity::Keyring>();
    keyring->addDevice(0x1101, {std::vector<uint8_t>(16, 0x5A), {}, std::nullopt, std::nullopt});
    lumora::knxsecurity::KeyringManager::instance().addKeyring(keyringId, keyring);
    auto port = std::make_shared<lumora::test::TestKnxPort>();
    // The port names its keyring by id, and the device entry is then looked up by the service's
    // individual address.
    port->setProperty(keys::KNX_KEYRING_ID, keyringId);
    DeviceService service(std::make_shared<lumora::services::ServicePort>(nullptr, port));
    // The overhead is 13: the default maximum of 15 leaves 2, and a maximum of 13 leaves exactly
    // 0.
    EXPECT_EQ(2u, service.getMaxApduDataLength());
    service.setProperty(keys::INPUT_MAX_APDU_LENGTH, 13);
    EXPECT_EQ(0u, service.getMaxApduDataLength());
    // The keyring has no entry for 0x1102, so nothing is subtracted and the full 13 is usable.
    service.setIndividualAddress(0x1102);
    EXPECT_EQ(13u, service.getMaxApduDataLength());
    lumora::knxsecurity::KeyringManager::instance().removeKeyring(keyringId);
}

TEST(DeviceServiceTest, usableApduLengthNeedsServicePortAndPort)
{
    // Construction accepts either null; the failure comes when the length is asked for, with a
    // different exception type for each missing part.
    DeviceService withoutServicePort(nullptr);
    EXPECT_THROW(withoutServicePort.getMaxApduDataLength(), lumora::services::ServicePortNotSetException);
    DeviceService withoutPort(std::make_shared<lumora::services::ServicePort>(nullptr, nullptr));
    EXPECT_THROW(withoutPort.getMaxApduDataLength(), lumora::services::AccessPortNotSetException);
}

TEST(DeviceServiceTest, subServiceCarriesTheParentsAddressTimeoutHopCountAndConnectionMode)
{
    DeviceService parent(directServicePort());
    // Address, timeout and connection mode differ from the defaults 0x1101, 1000 and false, so a
    // child that merely kept its own defaults would fail.
    parent.setIndividualAddress(0x1207);
    parent.setProperty(keys::INPUT_TIMEOUT, 250u);
    parent.setProperty(keys::INPUT_HOP_COUNT, 3);
    parent.setConnectionOriented(true);
    lumora::services::PropertyValueRead child(parent);
    EXPECT_EQ("PropertyValueRead", child.getPropertyString(keys::SERVICE_TYPE));
    EXPECT_EQ(0x1207, child.getIndividualAddress());
    EXPECT_EQ(250u, child.getTimeout());
    EXPECT_EQ(3, child.getAs<int>(keys::INPUT_HOP_COUNT));
    EXPECT_TRUE(child.isConnectionOriented());
    // Parent and child share one service port object, so the child sends through the same access
    // port.
    EXPECT_EQ(parent.getServicePort(), child.getServicePort());
}
