/*
 * Checks the exception classes of the access layer and the function that turns a KNXnet/IP status
 * byte into one of them. Two tables drive parameterised tests: one row per exception class for
 * code, name, cloning and rethrowing, and one row per status for the exception thrown and the
 * warning logged. The status test records the logger around the call, so that the thrown exception
 * and the log are judged together. Plain tests cover what the tables cannot express: status 0,
 * catching by base class, and the display text with a message.
 */
#include "access/core/AccessException.h"
#include "support/LogCapture.h"

#include <Poco/Format.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace lumora {
namespace access {
namespace {

struct FamilyCase
{
    std::string className;
    // A factory instead of an instance keeps the row copyable, and the caller owns the object it
    // returns.
    std::function<Poco::Exception*()> make;  // code-only constructor, default code
    int code;
    std::string name;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FamilyCase; without it a failure would show the row as raw bytes.
void PrintTo(const FamilyCase& c, std::ostream* os)
{
    *os << c.className;
}

// Each E gets its own captureless lambda, which erases the type: the table can hold rows of
// different classes in one std::function type.
template <typename E>
FamilyCase row(const std::string& className, int code, const std::string& name)
{
    return FamilyCase{className, [] { return new E(); }, code, name};
}

// Stringizing E ties the class name to the type that is created. The name also becomes the test's
// suffix, so it must be a plain, unqualified identifier and occur once in the table.
#define FAMILY_ROW(E, code, name) row<E>(#E, code, name)

class AccessExceptionFamilyTest : public testing::TestWithParam<FamilyCase>
{
};

// Follows one object through creation, clone and rethrow. The clone must keep both name and code,
// since it is the clone that gets thrown later.
TEST_P(AccessExceptionFamilyTest, carriesItsNameTextAndCode)
{
    const FamilyCase& c = GetParam();
    std::unique_ptr<Poco::Exception> e(c.make());
    EXPECT_EQ(c.code, e->code());
    EXPECT_EQ(c.name, e->name());
    EXPECT_EQ(c.name, e->displayText());
    std::unique_ptr<Poco::Exception> copy(e->clone());
    EXPECT_EQ(c.name, copy->name());
    EXPECT_EQ(c.code, copy->code());
    // Passes for a derived class even if its rethrow() threw a sliced base object, which is why
    // the type is compared again below.
    EXPECT_THROW(copy->rethrow(), AccessPortException);
    try
    {
        copy->rethrow();
    }
    catch (Poco::Exception& thrown)
    {
        // Caught by reference, the object keeps its dynamic type, so typeid names the class really
        // thrown. A class that inherited rethrow() from its parent would show the parent's name
        // here. The std::string on one side makes this a comparison of text, not of pointers.
        EXPECT_EQ(std::string(typeid(*e).name()), typeid(thrown).name());
    }
}

// Codes are not unique: 0x100B belongs to KnxNetIpException and AnyErrorException, 0x1011 to
// NoMoreConnectionsException and DeviceManagementAlreadyOpenException. In these pairs the name
// text tells the classes apart, so a handler must not rely on the code alone.
INSTANTIATE_TEST_SUITE_P(Family, AccessExceptionFamilyTest,
    testing::Values(FAMILY_ROW(AccessPortException, 0x1000, "lumoraAccess exception"),
        FAMILY_ROW(PortOpenException, 0x1002, "The port is not open"),
        FAMILY_ROW(UnsupportedPortTypeException, 0x1003, "The port type is not supported"),
        FAMILY_ROW(UnsupportedProtocolException, 0x1004, "The protocol is not supported"),
        FAMILY_ROW(UnsupportedLayerException, 0x1005, "The layer is not supported"),
        FAMILY_ROW(ProtocolWriteValidationException, 0x1006, "Protocol write validation failed"),
        FAMILY_ROW(UnsupportedLocalDeviceMgmtPropertyException, 0x1007,
            "The local device management property is not supported"),
        FAMILY_ROW(WriteLocalDeviceMgmtException, 0x1008, "Write local device management failed"),
        FAMILY_ROW(NoResponseLocalDeviceException, 0x1009, "No response from local device"),
        FAMILY_ROW(LDataConfirmTimeoutException, 0x100A, "L_Data.con timeout"),
        FAMILY_ROW(KnxNetIpException, 0x100B, "KNXnet/IP exception"),
        FAMILY_ROW(AnyErrorException, 0x100B,
            "Any further undefined, possibly implementation specific error has occurred"),
        FAMILY_ROW(HostProtocolTypeException, 0x100C, "The requested host protocol is not supported"),
        FAMILY_ROW(VersionNotSupportedException, 0x100D, "The requested protocol version is not supported"),
        FAMILY_ROW(SequenceNumberException, 0x100E, "The received sequence number is out of order"),
        FAMILY_ROW(ConnectionTypeException, 0x100F, "The device does not support the requested connection type"),
        FAMILY_ROW(ConnectionOptionException, 0x1010,
            "The device does not support one or more requested connection options"),
        FAMILY_ROW(NoMoreConnectionsException, 0x1011, "Device can not open any more connections"),
        FAMILY_ROW(DeviceManagementAlreadyOpenException, 0x1011,
            "Device management connection already used by other client"),
        FAMILY_ROW(TunnelingLayerException, 0x1012, "The device does not support the requested tunneling layer"),
        FAMILY_ROW(ConnectionIdException, 0x1013,
            "The device cannot find an active data connection with the specified ID"),
        FAMILY_ROW(DataConnectionException, 0x1014,
            "The device detects an error concerning the data connection with the specified ID"),
        FAMILY_ROW(KnxConnectionException, 0x1015, "No connection to the KNX bus"),
        FAMILY_ROW(InvalidTelegramException, 0x1016, "Invalid Telegram"),
        FAMILY_ROW(TelegramTimeoutException, 0x1017, "Telegram timeout"),
        FAMILY_ROW(NoPreferredProtocolFoundException, 0x1023, "No preferred protocol found"),
        FAMILY_ROW(NoPreferredLayerFoundException, 0x1024, "No preferred layer found"),
        FAMILY_ROW(ProtocolNotSetException, 0x1025, "The protocol is not set"),
        FAMILY_ROW(NoMoreUniqueConnectionsException, 0x1027, "Device has no more now unique additional addresses"),
        FAMILY_ROW(AuthorisationErrorException, 0x1028,
            "The client is not authorized to use the requested individual address"),
        FAMILY_ROW(TunnellingAddressException, 0x1029,
            "The requested individual address is not a tunneling individual address"),
        FAMILY_ROW(ConnectionInUseException, 0x102A, "The requested individual address is in use"),
        FAMILY_ROW(DeviceAuthenticationCodeInvalidException, 0x102B, "The device authentication code is invalid"),
        FAMILY_ROW(AuthenticationFailedException, 0x102C, "The authentication failed"),
        FAMILY_ROW(LRawConfirmTimeoutException, 0x10F0, "L_Raw.con timeout")),
    [](const testing::TestParamInfo<FamilyCase>& info) { return info.param.className; });

struct StatusCase
{
    int status;
    int code;  // code of the exception thrown
    std::string name;  // its name text
    // Empty for a known status; the UNKNOWN text here also marks the row as one that must log a
    // warning.
    std::string message;
};

// The %X of Poco::format takes an unsigned argument, hence the cast; status 15 prints as "status
// 0x0F".
void PrintTo(const StatusCase& c, std::ostream* os)
{
    *os << Poco::format("status 0x%02X", static_cast<unsigned>(c.status));
}

class KnxNetIpStatusTest : public testing::TestWithParam<StatusCase>
{
};

// Serves as the expected exception message, as the text searched for in the log, and as the mark
// of an unknown row.
const std::string UNKNOWN = "Unknown KNXnet/IP status code";

TEST_P(KnxNetIpStatusTest, mapsStatusToItsException)
{
    const StatusCase& c = GetParam();
    // Has to exist before the call, or the warning would be written unrecorded.
    test::LogCapture log("knx.access.Exception");
    try
    {
        checkKnxNetIpStatus(static_cast<std::uint8_t>(c.status));
        // Without this a status that returns normally would skip the handler and its checks. FAIL
        // also leaves the test, so the log is not examined then. An exception outside the
        // KnxNetIpException family is not caught here and fails the test through GoogleTest.
        FAIL() << "status did not throw";
    }
    catch (KnxNetIpException& e)
    {
        EXPECT_EQ(c.code, e.code());
        EXPECT_EQ(c.name, e.name());
        EXPECT_EQ(c.message, e.message());
    }
    // Derived from the row, so a known status, whose message is empty, also proves that nothing
    // was logged as unknown.
    const bool unknown = c.message == UNKNOWN;
    EXPECT_EQ(unknown ? 1u : 0u, log.count(UNKNOWN));
    if (unknown)
    {
        // The log gives the status in decimal: 0xFF must appear as "Unknown KNXnet/IP status code
        // 255".
        EXPECT_EQ(1u, log.count(Poco::format("Unknown KNXnet/IP status code %d", c.status)));
        EXPECT_EQ(Poco::Message::PRIO_WARNING, log.priorityOf(UNKNOWN));
    }
}

StatusCase known(int status, int code, const std::string& name)
{
    return StatusCase{status, code, name, ""};
}

// An unknown status becomes the code itself, not the class default 0x100B: 0x2A is thrown as a
// KnxNetIpException with code 42.
StatusCase unknown(int status)
{
    return StatusCase{status, status, "KNXnet/IP exception", UNKNOWN};
}

// The unknown rows probe the gaps between and after the known values, such as 0x2A to 0x2C and
// 0x2F. Exception codes do not follow status order (0x25 gives 0x1027, 0x29 gives 0x1012), so each
// pair is spelled out. Status 0 cannot be a row, because the test demands a throw.
INSTANTIATE_TEST_SUITE_P(Statuses, KnxNetIpStatusTest,
    testing::Values(known(0x01, 0x100C, "The requested host protocol is not supported"),
        known(0x02, 0x100D, "The requested protocol version is not supported"),
        known(0x04, 0x100E, "The received sequence number is out of order"),
        known(0x0F, 0x100B, "Any further undefined, possibly implementation specific error has occurred"),
        known(0x21, 0x1013, "The device cannot find an active data connection with the specified ID"),
        known(0x22, 0x100F, "The device does not support the requested connection type"),
        known(0x23, 0x1010, "The device does not support one or more requested connection options"),
        known(0x24, 0x1011, "Device can not open any more connections"),
        known(0x25, 0x1027, "Device has no more now unique additional addresses"),
        known(0x26, 0x1014, "The device detects an error concerning the data connection with the specified ID"),
        known(0x27, 0x1015, "No connection to the KNX bus"),
        known(0x28, 0x1028, "The client is not authorized to use the requested individual address"),
        known(0x29, 0x1012, "The device does not support the requested tunneling layer"),
        known(0x2D, 0x1029, "The requested individual address is not a tunneling individual address"),
        known(0x2E, 0x102A, "The requested individual address is in use"), unknown(0x03), unknown(0x10),
        unknown(0x20), unknown(0x2A), unknown(0x2B), unknown(0x2C), unknown(0x2F), unknown(0xFF)),
    [](const testing::TestParamInfo<StatusCase>& info) { return Poco::format("Status%02X", static_cast<unsigned>(info.param.status)); });

TEST(KnxNetIpStatusCheckTest, statusZeroReturnsWithoutLogging)
{
    test::LogCapture log("knx.access.Exception");
    EXPECT_NO_THROW(checkKnxNetIpStatus(0));
    EXPECT_TRUE(log.texts().empty());
}

// EXPECT_THROW accepts derived classes as a catch clause does. In a chain of handlers the one for
// DeviceManagementAlreadyOpenException must therefore come before the one for
// NoMoreConnectionsException, or it is never reached.
TEST(AccessExceptionHierarchyTest, deviceManagementAlreadyOpenIsCaughtAsItsBases)
{
    EXPECT_THROW(throw DeviceManagementAlreadyOpenException(), NoMoreConnectionsException);
    EXPECT_THROW(throw DeviceManagementAlreadyOpenException(), KnxNetIpException);
    EXPECT_THROW(throw DeviceManagementAlreadyOpenException(), AccessPortException);
}

// Without a message there is no trailing colon, and giving a message must leave the class's
// default code in place.
TEST(AccessExceptionHierarchyTest, displayTextAddsTheMessageAfterAColon)
{
    EXPECT_EQ("L_Data.con timeout", LDataConfirmTimeoutException().displayText());
    EXPECT_EQ("L_Data.con timeout: 1/0/1", LDataConfirmTimeoutException("1/0/1").displayText());
    EXPECT_EQ(0x100A, LDataConfirmTimeoutException("1/0/1").code());
}

} // namespace
} // namespace access
} // namespace lumora
