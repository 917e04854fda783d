// A bus-monitor page capturing from a real KNXnet/IP tunnel (knxd inside a
// network namespace made by the test), drawn into a screenshot. Under Xvfb
// (the CTest entry BusMonitorPageCapturesUnderXvfb) the page is drawn by the
// X platform; in the unit-test run by the offscreen one.

#include "access/ip/tunneling/TunnelingConnector.h"
#include "lumora/access/busmonitor/BusMonitorPage.h"
#include "lumora/access/busmonitor/BusmonitorModel.h"
#include "lumora/access/busmonitor/FrameInterpretationView.h"
#include "lumora/access/busmonitor/TelegramView.h"
#include "lumora/access/connection/AccessPortSelectBar.h"
#include "lumora/access/connection/MultiAccessPortManager.h"
#include "support/Eventually.h"
#include "support/KnxdServer.h"
#include "support/ModalDriver.h"
#include "support/TelegramRows.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iostream>

namespace mek {
namespace {

class BusMonitorPageKnxdTest : public lumora::test::KnxdTest
{
};

TEST_F(BusMonitorPageKnxdTest, capturesGroupWritesSentWithKnxtoolAndDrawsThePage)
{
    BusMonitorPage page(false);
    page.resize(1360, 800);
    page.newDocument();
    auto connector = std::make_shared<lumora::access::TunnelingConnector>();
    connector->storeConnectionParameters(knxd().serverAddress(), knxd().serverAddress(), knxd().port(), 1, false);
    // The manager is process-wide and outlives the page; the id it returns is needed to tick the
    // port here and to remove it at the end.
    const int portId = MultiAccessPortManager::instance()->addUserPort(connector);
    page.accessPortButton()->multiAccessPort()->addAccessPort(portId);
    // Comes before open(), so that the page already listens when the first telegram arrives.
    page.connectCapture();
    connector->open();

    const int telegrams = 12;
    for (int i = 0; i < telegrams; ++i)
    {
        // Every third telegram (i = 2, 5, 8, 11) carries two bytes, the other eight the single
        // value i % 2. For i = 11 the second byte is 176; from i = 16 on, the cast would wrap.
        if (i % 3 == 2)
            knxd().groupWrite("2/1/" + std::to_string(i), {static_cast<uint8_t>(0x0C), static_cast<uint8_t>(i * 16)});
        else
            knxd().groupSwrite("2/1/" + std::to_string(i), static_cast<unsigned>(i % 2));
    }
    EXPECT_TRUE(lumora::test::eventually([&]() {
        // Captured rows reach the model through the event loop, so each poll has to run it before
        // counting. The count takes only L-Data.ind rows, which leaves out other services.
        QCoreApplication::processEvents();
        return test::countRows(*page.model(), "L-Data.ind", "2/1/", "GrpValWrite") == telegrams;
    }));
    connector->close();
    page.disconnectCapture();

    // The last group write selected, its decoded fields in the detail view.
    int last = page.model()->rowCount() - 1;
    // Other rows may follow the last group write, so the search walks back over them. It ends at
    // row 0 at the latest, and an empty model skips it.
    while (last > 0 && page.model()->data(page.model()->index(last, BusMonitorModel::APCI)).toString() != "GrpValWrite")
        --last;
    page.show();
    page.findChild<QToolButton*>("buttonDetailView")->setChecked(true);
    page.findChild<QToolButton*>("buttonFilter")->setChecked(true);
    // Lets the newly opened panes take their place first, so that the row is centred in the
    // table's final height.
    QCoreApplication::processEvents();
    const QModelIndex current = page.model()->index(last, BusMonitorModel::TELEGRAM);
    page.telegramView()->setCurrentIndex(current);
    page.telegramView()->scrollTo(current, QAbstractItemView::PositionAtCenter);
    QCoreApplication::processEvents();
    EXPECT_EQ("KNX cEMI", page.interpretationView()->model()->index(0, 0).data().toString());

    const QString path = test::saveScreenshot(&page, "busmonitor-page");
    ASSERT_FALSE(path.isEmpty());
    const QImage shot(path);
    // The page is measured in logical pixels and the image in physical ones: at a ratio of 2, 1360
    // x 800 gives 2720 x 1600.
    EXPECT_EQ(page.size() * page.devicePixelRatioF(), shot.size());
    // Otherwise the port would stay registered for later tests in the same process.
    MultiAccessPortManager::instance()->removeUserPort(portId);
    std::cout << "screenshot " << path.toStdString() << " on " << QGuiApplication::platformName().toStdString() << "\n";
}

} // namespace
} // namespace mek
