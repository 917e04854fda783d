// Capture from a real KNXnet/IP tunnel (knxd inside a network namespace made
// by the test) into a telegram list that the sqlite3 tool then reads.

#include "access/ip/tunneling/TunnelingConnector.h"
#include "lumora/access/busmonitor/BusmonitorModel.h"
#include "support/Eventually.h"
#include "support/KnxdServer.h"
#include "support/TelegramRows.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mek {
namespace {

class BusmonitorKnxdCaptureTest : public lumora::test::KnxdTest
{
};

TEST_F(BusmonitorKnxdCaptureTest, capturesTunnelTelegramsIntoAListThatSqlite3Reads)
{
    const int telegrams = 10;
    BusMonitorModel model;
    auto connector = std::make_shared<lumora::access::TunnelingConnector>();
    connector->storeConnectionParameters(knxd().serverAddress(), knxd().serverAddress(), knxd().port(), 1, false);
    // As the multi-port capture does: the model takes packets on the connector's thread.
    boost::signals2::scoped_connection capture = connector->getPacketSignal().connect(
        [&model](lumora::connector::PacketPtr packet, int direction) { model.addTelegram(packet, direction); });
    connector->open();
    for (int i = 0; i < telegrams; ++i)
        knxd().groupSwrite("1/2/" + std::to_string(i + 1), static_cast<unsigned>(i));
    EXPECT_TRUE(lumora::test::eventually([&]() {
        QCoreApplication::processEvents();
        // The cEMI indications to the group addresses; the tunnel's KNXnet/IP
        // datagrams are rows of their own.
        return test::countRows(model, "L-Data.ind", "1/2/") == telegrams;
    }));
    connector->close();
    capture.disconnect();
    QCoreApplication::processEvents();

    QTemporaryDir dir;
    const QString path = dir.filePath("tunnel.qlog");
    model.save(path.toStdString());
    EXPECT_EQ(QString("%1\n").arg(telegrams),
        test::sqlite3(path, "select count(*) from telegram_log where destination_address like '1/2/%' and service = "
                            "'L-Data.ind' and apci = 'GrpValWrite'"));
    EXPECT_EQ(QString("%1\n").arg(telegrams),
        test::sqlite3(path, "select count(*) from telegram_prop p join telegram_log l on l.id = p.telegram_id where "
                            "l.protocol = 'knx' and p.attr = 'destination' and p.val between 2561 and 2570"));
}

} // namespace
} // namespace mek
