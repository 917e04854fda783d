/*
 * Pins the filter colour table, the order of the TPDU choices and the Qt meta type registrations
 * against literal values. The byte vector tests go from the raw QDataStream form to a QSettings
 * ini file, which stores custom types through those same stream operators.
 */
#include "core/MekConstants.h"
#include "core/MetaTypes.h"

#include <QBuffer>
#include <QDataStream>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

namespace mek {
namespace {

TEST(MekConstantsTest, filterColoursWrapAfterThirtyOne)
{
    ASSERT_EQ(FILTER_COLORS.size(), 31);
    EXPECT_EQ(filterColor(6), "khaki");
    // Index 31 wraps to the first colour, since 31 % 31 = 0, while 30 is still the last entry.
    EXPECT_EQ(filterColor(31), "lightblue");
    EXPECT_EQ(filterColor(30), "bisque");
}

TEST(MekConstantsTest, tpduChoicesInViewOrder)
{
    EXPECT_STREQ(TPDU_FILTER_CHOICES[0].label, "All unnumbered data packets");
    EXPECT_STREQ(TPDU_FILTER_CHOICES[7].expression, "tpdu.data_control_flag == 1 and tpdu.control_data == 3");
}

TEST(MetaTypesTest, sdkTypesAreRegisteredUnderTheirNames)
{
    for (const char* name : {"PacketPtr", "ConnectorPtr", "lumora::connector::Connector::Ptr", "std::string",
             "std::vector<unsigned char>", "lumora::utility::PropertyCollection", "mek::TreeItem::Ptr"})
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
    EXPECT_STREQ(QVariant::fromValue(std::vector<unsigned char>{1}).typeName(), "std::vector<unsigned char>");
}

TEST(MetaTypesTest, byteVectorStreamsAsCountAndBytes)
{
    QByteArray data;
    {
        QDataStream out(&data, QIODevice::WriteOnly);
        // A big-endian 32-bit count comes first, then the raw bytes: 00000003 and 0102ff.
        out << std::vector<unsigned char>{0x01, 0x02, 0xFF};
    }
    EXPECT_EQ(data, QByteArray::fromHex("00000003" "0102ff"));
    QDataStream in(data);
    // Starts non-empty to pin that reading appends: 0x55 stays in front of the three streamed
    // bytes.
    std::vector<unsigned char> back{0x55};
    in >> back;
    EXPECT_EQ(back, (std::vector<unsigned char>{0x55, 0x01, 0x02, 0xFF}));
}

TEST(MetaTypesTest, byteVectorSurvivesTheSettingsStore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bytes.ini");
    {
        // The inner scope matters, because the QSettings destructor writes out pending changes.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue("bytes", QVariant::fromValue(std::vector<unsigned char>{0x0A, 0x0B}));
    }
    QSettings settings(path, QSettings::IniFormat);
    const QVariant value = settings.value("bytes");
    EXPECT_EQ(value.value<std::vector<unsigned char>>(), (std::vector<unsigned char>{0x0A, 0x0B}));
}

} // namespace
} // namespace mek
