/*
 * Tests the about box and the splash picture against plain white images written to a temporary
 * directory, so no picture has to come with the tests.
 */
#include "core/AboutDialog.h"

#include "support/ModalDriver.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace mek {
namespace {

QString writeImage(const QTemporaryDir& dir, const QString& name, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

TEST(AboutDialogTest, showsVersionBuildDateAndScaledIcon)
{
    // Set before the dialog is built, so that the label can take up the version even if the
    // constructor fills it.
    QCoreApplication::setApplicationVersion("22.0.0");
    QTemporaryDir dir;
    AboutDialog dialog;
    EXPECT_EQ(dialog.findChild<QLabel*>("labelVersion")->text(),
        QString("Version: 22.0.0 (%1)").arg(__DATE__));
    dialog.setIcon(writeImage(dir, "wide.png", 160, 80));
    // The longer side becomes 80 and the ratio is kept: 160x80 is halved to 80x40, and 256x256
    // below becomes 80x80.
    EXPECT_EQ(dialog.findChild<QLabel*>("labelIcon")->pixmap(Qt::ReturnByValue).size(), QSize(80, 40));
    dialog.setIcon(writeImage(dir, "square.png", 256, 256));
    EXPECT_EQ(dialog.findChild<QLabel*>("labelIcon")->pixmap(Qt::ReturnByValue).size(), QSize(80, 80));
    dialog.setDescription("Link configuration tool");
    EXPECT_TRUE(dialog.findChild<QLabel*>("labelProgramInfo")->text().contains("Link configuration tool"));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    test::saveScreenshot(&dialog, "AboutDialog");
}

TEST(AboutDialogTest, enterClosesTheBox)
{
    AboutDialog dialog;
    // Without show() the dialog would be invisible anyway, and the check below would pass whatever
    // the key did.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(AboutDialogTest, splashPaintsVersionAndMissingImageStaysEmpty)
{
    QTemporaryDir dir;
    const QPixmap plain(writeImage(dir, "splash.png", 500, 400));
    const QPixmap painted = splashPixmap(dir.filePath("splash.png"));
    EXPECT_EQ(painted.size(), QSize(500, 400));
    // The sizes are equal, so the difference must lie in the pixels painted on top.
    EXPECT_NE(painted.toImage(), plain.toImage());
    EXPECT_TRUE(splashPixmap(dir.filePath("none.png")).isNull());
}

} // namespace
} // namespace mek
