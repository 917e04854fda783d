/*
 * Checks the conversion between Poco::Dynamic::Var and QVariant in both directions. The
 * parameterised cases must keep type and value, while the single tests pin the lossy conversions:
 * wide integers, colours and date-times.
 */
#include "core/VariantBridge.h"

#include <Poco/Exception.h>

#include <QColor>
#include <QDateTime>

#include <gtest/gtest.h>

#include <ostream>

namespace mek {
namespace {

struct RoundTripCase
{
    const char* name;
    Poco::Dynamic::Var value;
    // Compared with userType(), so it can also hold an id that is handed out at run time, as for
    // the byte vector.
    int qtType;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class VariantBridgeRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(VariantBridgeRoundTrip, keepsTypeAndValue)
{
    const RoundTripCase& c = GetParam();
    const QVariant qt = varToQVariant(c.value);
    EXPECT_EQ(qt.userType(), c.qtType);
    const Poco::Dynamic::Var back = qVariantToVar(qt);
    EXPECT_EQ(back.type(), c.value.type());
    // Compares the text forms, which gives one check for every held type.
    EXPECT_EQ(back.convert<std::string>(), c.value.convert<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Types, VariantBridgeRoundTrip,
    ::testing::Values(RoundTripCase{"bool", true, QMetaType::Bool},
        RoundTripCase{"uchar", static_cast<unsigned char>(200), QMetaType::UChar},
        RoundTripCase{"ushort", static_cast<unsigned short>(3671), QMetaType::UShort},
        RoundTripCase{"uint", 4000000000u, QMetaType::UInt},
        RoundTripCase{"float", 1.5f, QMetaType::Float},
        RoundTripCase{"double", 2.25, QMetaType::Double},
        RoundTripCase{"string", std::string("192.168.1.10"), QMetaType::QString},
        RoundTripCase{"emptyBytes", std::vector<unsigned char>{}, registerByteVectorMetaType()},
        RoundTripCase{"bytes", std::vector<unsigned char>{1, 2, 3}, registerByteVectorMetaType()}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST(VariantBridgeTest, emptyAndInvalidMapToEachOther)
{
    EXPECT_FALSE(varToQVariant(Poco::Dynamic::Var()).isValid());
    EXPECT_TRUE(qVariantToVar(QVariant()).isEmpty());
}

TEST(VariantBridgeTest, otherIntegersComeBackAsSigned32)
{
    const Poco::Dynamic::Var back = qVariantToVar(varToQVariant(Poco::Int64(5)));
    EXPECT_EQ(back.type(), typeid(int));
    EXPECT_EQ(back.extract<int>(), 5);
    // 2147483648 is one more than the largest signed 32-bit value, so the conversion throws
    // instead of wrapping to a negative number.
    EXPECT_THROW(varToQVariant(Poco::UInt64(2147483648ull)), Poco::RangeException);
}

TEST(VariantBridgeTest, colourDropsAlphaAndHasItsTextForm)
{
    const Poco::Dynamic::Var rgb = qVariantToVar(QColor(10, 20, 30, 128));
    ASSERT_EQ(rgb.type(), typeid(RGBType));
    // The blank before the first comma is part of the expected text.
    EXPECT_EQ(rgb.convert<std::string>(), "10 , 20, 30");
    // The alpha of 128 is lost on the way into RGBType, so the colour comes back opaque.
    EXPECT_EQ(varToQVariant(rgb).value<QColor>(), QColor(10, 20, 30, 255));
    EXPECT_THROW(rgb.convert<Poco::Int32>(), Poco::BadCastException);
    try
    {
        rgb.convert<bool>();
        // Reached when no exception is thrown; without it a successful conversion would pass
        // unnoticed.
        FAIL();
    }
    catch (const Poco::BadCastException& e)
    {
        EXPECT_EQ(e.message(), "RGBType -> bool");
    }
}

TEST(VariantBridgeTest, dateTimeBecomesItsText)
{
    const QDateTime time(QDate(2022, 8, 29), QTime(12, 0));
    const Poco::Dynamic::Var value = qVariantToVar(time);
    EXPECT_EQ(value.type(), typeid(std::string));
    // The expectation is Qt's own text for the same value, so the test does not fix a date format
    // itself.
    EXPECT_EQ(value.extract<std::string>(), QVariant(time).toString().toStdString());
}

TEST(VariantBridgeTest, signedQtIntegersBecomeInt)
{
    EXPECT_EQ(qVariantToVar(QVariant(qlonglong(-7))).extract<int>(), -7);
    EXPECT_EQ(qVariantToVar(QVariant(42)).extract<int>(), 42);
}

} // namespace
} // namespace mek
