/*
 * Checks that port configurations survive a round trip through an INI file with their value types,
 * and that damaged entries are dropped singly. A connector with one property of each stored kind
 * is written by store() and read back by load(), both working on the same file in a temporary
 * directory. Between the two calls several tests open the file themselves, either to inspect what
 * was written or to replace a value or type name. The parameterised tests at the end do this with
 * numbers kept as text and numbers kept typed, and also check what load() logs.
 */
#include "lumora/access/connection/UserPortSettings.h"

#include "core/RGBType.h"

#include "access/core/PortKeys.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mek {
namespace {

using Bytes = std::vector<unsigned char>;

/// A connector whose configuration holds one value of every stored kind,
/// like a tunnelling port with its security settings.
class ConfiguredConnector : public lumora::connector::Connector
{
public:
    // The casts and suffixes matter: a Var remembers the exact type it was given, and the tests
    // expect that type after loading. A bare 3671 would be held as int, and extracting it as
    // unsigned short would then fail.
    ConfiguredConnector()
    {
        setProperty("port.type", std::string("knx.ip.tunneling"));
        setProperty(lumora::keys::TUNNELING_SERVER_PORT, static_cast<unsigned short>(3671));
        setProperty(lumora::keys::TUNNELING_USE_NAT_MODE, true);
        setProperty(lumora::keys::TUNNELING_IP_ADDRESS, std::string("192.168.1.10"));
        setProperty(lumora::keys::TUNNELING_SECURITY_USER_ID, static_cast<unsigned char>(3));
        setProperty(lumora::keys::TUNNELING_SECURITY_PASSWORD, std::string("secret"));
        setProperty(lumora::keys::TUNNELING_SECURITY_AUTHENTICATION_CODE, std::string("code"));
        setProperty(lumora::keys::KNX_L_DATA_CONFIRM_TIMEOUT, 3000u);
        setProperty(lumora::keys::KNX_LAYER, Poco::Int64(1));
        setProperty("test.bytes", Bytes{0x00, 0xFA});
        setProperty("test.float", 0.5f);
        setProperty("test.colour", RGBType{1, 2, 3});
        setProperty("test.empty", Poco::Dynamic::Var());
    }

    // The key test.absent is announced although the constructor never sets it, and test.empty has
    // a Var without a value. Storing therefore meets both a missing and an empty property.
    void getConfigurationKeys(std::set<std::string>& keys) const override
    {
        Connector::getConfigurationKeys(keys);
        keys.insert({lumora::keys::TUNNELING_SERVER_PORT, lumora::keys::TUNNELING_USE_NAT_MODE,
            lumora::keys::TUNNELING_IP_ADDRESS, lumora::keys::TUNNELING_SECURITY_USER_ID,
            lumora::keys::TUNNELING_SECURITY_PASSWORD, lumora::keys::TUNNELING_SECURITY_AUTHENTICATION_CODE,
            lumora::keys::KNX_L_DATA_CONFIRM_TIMEOUT, lumora::keys::KNX_LAYER, "test.bytes", "test.float",
            "test.colour", "test.empty", "test.absent"});
    }
};

class UserPortSettingsTest : public ::testing::Test
{
protected:
    QString path() const { return dir.filePath("settings.ini"); }

    // Removing the group first keeps entries of an earlier call from mixing with the new ones. The
    // settings object ends with this function, which writes its changes to the file before a test
    // looks at it.
    void store(const std::map<int, ConnectorPtr>& ports)
    {
        QSettings settings(path(), QSettings::IniFormat);
        settings.remove("AccessPortManager");
        settings.beginGroup("AccessPortManager");
        UserPortSettings::storeUserPorts(settings, ports);
        settings.endGroup();
    }

    // Opens the file anew, so the result comes from the stored settings and not from the
    // connectors. Entry 1 of the stored array becomes element 0 of the returned vector.
    std::vector<lumora::utility::PropertyCollection> load()
    {
        QSettings settings(path(), QSettings::IniFormat);
        settings.beginGroup("AccessPortManager");
        std::vector<lumora::utility::PropertyCollection> ports;
        UserPortSettings::loadUserPorts(settings, ports);
        return ports;
    }

    // Created anew for each test and deleted with its content afterwards, so no settings pass from
    // one test to the next.
    QTemporaryDir dir;
};

TEST_F(UserPortSettingsTest, twoPortsComeBackWithTheirTypes)
{
    auto second = std::make_shared<ConfiguredConnector>();
    second->setProperty(lumora::keys::TUNNELING_SERVER_PORT, static_cast<unsigned short>(3700));
    // The map keys 4 and 9 do not appear in the file: the ports are numbered 1 and 2 in key order,
    // and come back as elements 0 and 1.
    store({{4, std::make_shared<ConfiguredConnector>()}, {9, second}});
    {
        QSettings settings(path(), QSettings::IniFormat);
        EXPECT_EQ(settings.value("AccessPortManager/userports/size").toInt(), 2);
        EXPECT_EQ(settings.value("AccessPortManager/userports/1/type_name/knx.ip.tunneling.server_port").toString(),
            "ushort");
        EXPECT_EQ(settings.value("AccessPortManager/userports/2/value/knx.ip.tunneling.server_port").toInt(), 3700);
        EXPECT_EQ(settings.value("AccessPortManager/userports/1/type_name/knx.ip.tunneling.use_nat_mode").toString(),
            "bool");
        EXPECT_EQ(settings.value("AccessPortManager/userports/1/type_name/test.bytes").toString(),
            "std::vector<unsigned char>");
    }
    const auto ports = load();
    ASSERT_EQ(ports.size(), 2u);
    const auto& first = ports[0];
    EXPECT_EQ(first.getPropertyString("port.type"), "knx.ip.tunneling");
    const auto serverPort = first.getProperty(lumora::keys::TUNNELING_SERVER_PORT);
    // The exact type is compared because extract does not convert: it throws when the held type
    // differs from the requested one.
    EXPECT_EQ(serverPort.type(), typeid(unsigned short));
    EXPECT_EQ(serverPort.extract<unsigned short>(), 3671);
    EXPECT_EQ(ports[1].getProperty(lumora::keys::TUNNELING_SERVER_PORT).extract<unsigned short>(), 3700);
    EXPECT_EQ(first.getProperty(lumora::keys::TUNNELING_USE_NAT_MODE).extract<bool>(), true);
    EXPECT_EQ(first.getProperty(lumora::keys::TUNNELING_SECURITY_USER_ID).extract<unsigned char>(), 3);
    EXPECT_EQ(first.getProperty(lumora::keys::KNX_L_DATA_CONFIRM_TIMEOUT).extract<unsigned int>(), 3000u);
    // Stored from an Int64 but read back as int, so the integer width is the one thing here that
    // does not survive the round trip.
    EXPECT_EQ(first.getProperty(lumora::keys::KNX_LAYER).extract<int>(), 1);
    EXPECT_EQ(first.getProperty(lumora::keys::TUNNELING_IP_ADDRESS).extract<std::string>(), "192.168.1.10");
    EXPECT_EQ(first.getProperty("test.bytes").extract<Bytes>(), (Bytes{0x00, 0xFA}));
    EXPECT_EQ(first.getProperty("test.float").extract<float>(), 0.5f);
    EXPECT_EQ(first.getProperty("test.colour").convert<std::string>(), "1 , 2, 3");
    EXPECT_FALSE(first.hasProperty("test.empty"));
    EXPECT_FALSE(first.hasProperty("test.absent"));
}

TEST_F(UserPortSettingsTest, secretsAreNeverWritten)
{
    store({{0, std::make_shared<ConfiguredConnector>()}});
    // The raw bytes are searched, since a lookup through QSettings would find a secret only under
    // the key it was asked for.
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("secret"));
    EXPECT_FALSE(text.contains("authenticationCode"));
    EXPECT_FALSE(text.contains("security.password"));
    const auto ports = load();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_FALSE(ports[0].hasProperty(lumora::keys::TUNNELING_SECURITY_PASSWORD));
    // The user id shares the security settings with the password but is still stored, so the
    // exclusion goes by single key and not by the whole set.
    EXPECT_TRUE(ports[0].hasProperty(lumora::keys::TUNNELING_SECURITY_USER_ID));
}

// An entry consists of two lines, one under value and one under type_name. Only the type names are
// damaged here; the values stay in the file, yet cannot be restored without a known type.
TEST_F(UserPortSettingsTest, unknownOrMissingTypeNameDropsOnlyThatKey)
{
    store({{0, std::make_shared<ConfiguredConnector>()}});
    {
        QSettings settings(path(), QSettings::IniFormat);
        settings.setValue("AccessPortManager/userports/1/type_name/knx.ip.tunneling.use_nat_mode", "NoSuchType");
        settings.remove("AccessPortManager/userports/1/type_name/knx.ip.tunneling.ip_address");
    }
    const auto ports = load();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_FALSE(ports[0].hasProperty(lumora::keys::TUNNELING_USE_NAT_MODE));
    EXPECT_FALSE(ports[0].hasProperty(lumora::keys::TUNNELING_IP_ADDRESS));
    EXPECT_TRUE(ports[0].hasProperty(lumora::keys::TUNNELING_SERVER_PORT));
}

TEST_F(UserPortSettingsTest, emptyStoreAndMissingGroup)
{
    // No settings file exists yet at this point, so this covers the very first start; storing an
    // empty map afterwards records a size of 0.
    EXPECT_TRUE(load().empty());
    store({});
    QSettings settings(path(), QSettings::IniFormat);
    EXPECT_EQ(settings.value("AccessPortManager/userports/size").toInt(), 0);
}

// A number the settings file holds as text is read as digits only, and
// only when its property's type can hold it: a sign, a blank, a comma or a
// value beyond the type makes that one entry unreadable, never another
// number. An entry refused is logged with the key and the reason.
struct StoredNumberCase
{
    // Becomes part of the test's name, so it has to be unique in the suite and free of blanks and
    // punctuation.
    std::string name;
    std::string key;
    QString text;
    bool kept;
};

// GoogleTest finds this overload through the namespace of its argument and uses it in messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const StoredNumberCase& c, std::ostream* os) { *os << c.name; }

// The base fixture is already a Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class StoredNumber : public UserPortSettingsTest, public ::testing::WithParamInterface<StoredNumberCase>
{
};

TEST_P(StoredNumber, isReadAsDigitsOnlyWithinItsType)
{
    const StoredNumberCase& c = GetParam();
    store({{0, std::make_shared<ConfiguredConnector>()}});
    {
        QSettings settings(path(), QSettings::IniFormat);
        // Replaces the value alone. The type name written by store() stays and decides which range
        // the new text is held to.
        settings.setValue(QString::fromStdString("AccessPortManager/userports/1/value/" + c.key), c.text);
    }
    // Created after storing, so that the counts below cover the messages of load() alone.
    lumora::test::LogCapture log("mek.lumora.access.UserPortSettings");
    const auto ports = load();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(c.kept, ports[0].hasProperty(c.key));
    // Asks for the property again because a failed EXPECT does not end the test, and reading a
    // missing property would hide the real failure.
    if (c.kept && ports[0].hasProperty(c.key))
    {
        EXPECT_EQ(c.text.toStdString(), ports[0].getProperty(c.key).convert<std::string>());
    }
    EXPECT_TRUE(ports[0].hasProperty(lumora::keys::TUNNELING_IP_ADDRESS)) << "the other entries stay";
    if (c.kept)
        EXPECT_TRUE(log.texts().empty()) << ::testing::PrintToString(log.texts());
    else
    {
        ASSERT_EQ(1u, log.count("Error in load user port property ")) << ::testing::PrintToString(log.texts());
        EXPECT_EQ(1u, log.count(c.key)) << "the log names the entry";
        // The text is expected unchanged, including its blanks: for " 3671" the log must show two
        // blanks after the colon.
        EXPECT_EQ(1u, log.count(": " + c.text.toStdString())) << "the log gives the text";
    }
}

// The values too large for their type are ones a plain cast would turn into a plausible number:
// 70000 cut to 16 bits gives 4464, 300 cut to 8 bits gives 44, and 4294967297 cut to 32 bits gives
// 1, the very value the connector stores for that key. The smallest int shows that a leading minus
// is accepted where the type is signed, while a plus is refused.
INSTANTIATE_TEST_SUITE_P(Texts, StoredNumber,
    ::testing::Values(StoredNumberCase{"Digits", lumora::keys::TUNNELING_SERVER_PORT, "3671", true},
        StoredNumberCase{"PlusSign", lumora::keys::TUNNELING_SERVER_PORT, "+3671", false},
        StoredNumberCase{"LeadingBlank", lumora::keys::TUNNELING_SERVER_PORT, " 3671", false},
        StoredNumberCase{"TrailingBlank", lumora::keys::TUNNELING_SERVER_PORT, "3671 ", false},
        StoredNumberCase{"ThousandsComma", lumora::keys::TUNNELING_SERVER_PORT, "3,671", false},
        StoredNumberCase{"ServerPortAtItsLargest", lumora::keys::TUNNELING_SERVER_PORT, "65535", true},
        StoredNumberCase{"ServerPortBeyondItsType", lumora::keys::TUNNELING_SERVER_PORT, "70000", false},
        StoredNumberCase{"UserIdAtItsLargest", lumora::keys::TUNNELING_SECURITY_USER_ID, "255", true},
        StoredNumberCase{"UserIdBeyondItsType", lumora::keys::TUNNELING_SECURITY_USER_ID, "300", false},
        StoredNumberCase{"IntAtItsSmallest", lumora::keys::KNX_LAYER, "-2147483648", true},
        StoredNumberCase{"IntBeyondItsType", lumora::keys::KNX_LAYER, "4294967297", false},
        StoredNumberCase{"UnsignedIntBeyondItsType", lumora::keys::KNX_L_DATA_CONFIRM_TIMEOUT, "4294967296", false}),
    [](const ::testing::TestParamInfo<StoredNumberCase>& info) { return info.param.name; });

// A number the settings file keeps typed ("@Variant(...)", as QSettings
// writes a short, an unsigned char or a float) is held to the same rule as
// one kept as text: a value of another type than its entry's is taken only
// when its digits are a number of the entry's type, never cut down or
// rounded to fit.
struct TypedNumberCase
{
    std::string name;
    std::string key;
    // The C++ type inside the variant is part of the case: 3671 as short and as ushort are written
    // differently and take different ways back.
    QVariant value;
    std::string kept;  ///< the value read, empty when the entry is refused
};

void PrintTo(const TypedNumberCase& c, std::ostream* os) { *os << c.name; }

class TypedNumber : public UserPortSettingsTest, public ::testing::WithParamInterface<TypedNumberCase>
{
};

TEST_P(TypedNumber, isReadOnlyWhenItsTypeCanHoldIt)
{
    const TypedNumberCase& c = GetParam();
    store({{0, std::make_shared<ConfiguredConnector>()}});
    {
        QSettings settings(path(), QSettings::IniFormat);
        settings.setValue(QString::fromStdString("AccessPortManager/userports/1/value/" + c.key), c.value);
    }
    {
        // Makes sure the case tests what it claims. Had QSettings written the number as plain
        // text, the test would pass or fail for the reasons StoredNumber already covers.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // QSettings writes the slash of a key as a backslash in INI files. The equals sign ends
        // the match, so a longer key with the same beginning is not taken.
        const QByteArray entry = QByteArray("1\\value\\") + c.key.c_str() + "=";
        QByteArray line;
        for (const QByteArray& each : file.readAll().split('\n'))
            if (each.contains(entry))
                line = each;
        // If no line matched, line is still empty and the assertion fails here too.
        ASSERT_TRUE(line.contains("@Variant(")) << "the value is not kept typed: " << line.toStdString();
    }
    lumora::test::LogCapture log("mek.lumora.access.UserPortSettings");
    const auto ports = load();
    ASSERT_EQ(ports.size(), 1u);
    // An empty expected text stands for refusal, so this one field gives both the outcome and the
    // value to compare.
    EXPECT_EQ(!c.kept.empty(), ports[0].hasProperty(c.key));
    if (!c.kept.empty() && ports[0].hasProperty(c.key))
    {
        EXPECT_EQ(c.kept, ports[0].getProperty(c.key).convert<std::string>());
    }
    EXPECT_TRUE(ports[0].hasProperty(lumora::keys::TUNNELING_IP_ADDRESS)) << "the other entries stay";
    if (c.kept.empty())
    {
        EXPECT_EQ(1u, log.count("Error in load user port property ")) << ::testing::PrintToString(log.texts());
        // Here the message must name the key followed by "is no", a stricter match than the bare
        // key looked for in the text cases.
        EXPECT_EQ(1u, log.count(c.key + " is no ")) << "the log names the entry";
    }
    else
        EXPECT_TRUE(log.texts().empty()) << ::testing::PrintToString(log.texts());
}

// The first two cases show that a different type is no obstacle while the number fits. The refused
// ones would change under a cast: -1 would become 65535 as unsigned short, 3.5 would lose its
// fraction, and 300 would become 44 as unsigned char.
INSTANTIATE_TEST_SUITE_P(Values, TypedNumber,
    ::testing::Values(
        TypedNumberCase{"ServerPortOfItsOwnType", lumora::keys::TUNNELING_SERVER_PORT,
            QVariant::fromValue<ushort>(3671), "3671"},
        TypedNumberCase{"ServerPortAsShort", lumora::keys::TUNNELING_SERVER_PORT, QVariant::fromValue<short>(3671),
            "3671"},
        TypedNumberCase{"ServerPortNegative", lumora::keys::TUNNELING_SERVER_PORT, QVariant::fromValue<short>(-1), ""},
        TypedNumberCase{"ServerPortFraction", lumora::keys::TUNNELING_SERVER_PORT, QVariant::fromValue<float>(3.5f),
            ""},
        TypedNumberCase{"UserIdBeyondItsType", lumora::keys::TUNNELING_SECURITY_USER_ID,
            QVariant::fromValue<ushort>(300), ""}),
    [](const ::testing::TestParamInfo<TypedNumberCase>& info) { return info.param.name; });

} // namespace
} // namespace mek
