/*
 * Checks the service exceptions from a table: a row holds an instance, its code and its name, and
 * one parameterized test compares them and then clones and rethrows the instance. A separate test
 * covers the types that must also be caught as NoResponseFromDeviceException.
 */
#include "services/ServicesException.h"
#include "support/PrintedName.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace lumora::services;

struct ExceptionCase
{
    // Held through the base class so that different exception types fit one table, and shared so
    // that rows can be copied.
    std::shared_ptr<Poco::Exception> exception;
    int code;
    std::string name;
};

// Found by GoogleTest through argument lookup; it prints the name in place of the raw bytes of the
// row.
void PrintTo(const ExceptionCase& row, std::ostream* out)
{
    *out << row.name;
}

// E appears in no parameter, so the caller has to name it.
template <typename E>
ExceptionCase make(int code, const std::string& name)
{
    return ExceptionCase{std::make_shared<E>(code), code, name};
}

class ServicesExceptionTest : public ::testing::TestWithParam<ExceptionCase>
{
};

} // namespace

TEST_P(ServicesExceptionTest, hasItsNameCodeAndFamily)
{
    const ExceptionCase& c = GetParam();
    EXPECT_EQ(c.code, c.exception->code());
    EXPECT_EQ(c.name, c.exception->displayText());
    // clone hands over ownership, hence the unique_ptr. Rethrowing through the Poco base must
    // still throw the real type, or handlers for ServicesException would miss it.
    std::unique_ptr<Poco::Exception> copy(c.exception->clone());
    EXPECT_EQ(c.name, copy->name());
    EXPECT_THROW(copy->rethrow(), ServicesException);
}

INSTANTIATE_TEST_SUITE_P(Family, ServicesExceptionTest,
    ::testing::Values(make<ServicesException>(0x2000, "lumoraServices exception"),
        make<ServicePortNotSetException>(0x2002, "Service port not set"),
        make<OperationCancelledException>(0x2003, "Operation canceled"),
        make<NoResponseFromDeviceException>(0x2004, "No response from device"),
        make<ResponseTimeoutException>(0x2004, "No response from device"),
        make<NegativeConfirmException>(0x2004, "No response from device (received negative L_Data.con)"),
        make<InvalidInputParameterException>(0x2005, "Invalid input parameter"),
        make<DeviceErrorException>(0x2006, "Device error"),
        make<NoDeviceInProgModeException>(0x2009, "No device in programming mode"),
        make<MoreDevicesInProgModeException>(0x200A, "More than one device in programming mode"),
        make<AccessPortNotSetException>(0x200D, "Access port not set"),
        make<NegativeResponseException>(0x200E, "Negative Response"),
        make<DisconnectedException>(0x2010, "Connection Disconnected")),
    lumora::test::PrintedName());

TEST(ServicesExceptionFamilyTest, timeoutsAndNegativeConfirmationsAreNoResponses)
{
    EXPECT_THROW(throw ResponseTimeoutException(0x2004), NoResponseFromDeviceException);
    EXPECT_THROW(throw NegativeConfirmException(0x2004), NoResponseFromDeviceException);
}
