// Bus-monitor benchmarks, printed as a small report:
//
// 1. Capture path against the raw SQLite ceiling, on the same telegrams in the
//    same run: the ceiling is a bare loop of prepared inserts (1 log row and
//    the telegram's property rows, batches of 100, one transaction each); the
//    capture path is BusMonitorModel::addTelegram on a port thread (describe,
//    decrypt, filter, texts) with the GUI thread handing rows to the store and
//    the writer thread storing them, until the list is closed with every row.
// 2. Opening a large list (MEK_BENCH_LIST_ROWS, default 1,000,000 telegrams):
//    time to the first screenful beside a bare sqlite3 query of the same rows,
//    and a screenful at random positions.
// 3. Re-filtering the stored list through SQL: rows per second.
// 4. A bus-monitor page with the large list open, on the GUI thread: the
//    longest stall of the event loop (gaps between the ticks of a 1 ms timer)
//    while a screenful is shown at random positions (one jump every 50 ms, as
//    a dragged scroll bar gives), and while the page follows new rows at the
//    rate of a flooded tunnel (MEK_BENCH_FOLLOW_RATE telegrams/s, default
//    1000, fed from a port thread for MEK_BENCH_FOLLOW_SECONDS, default 5),
//    and while it captures a real knxd tunnel that a second tunnel client
//    floods with group writes as fast as knxd acknowledges them (knxd in a
//    network namespace made here; left out where none can be made).
// 5. Text export of the whole list through the page: time and the peak
//    resident memory above the memory before the export (the rows are
//    streamed into the file, never gathered).
//
// Environment: MEK_BENCH_CAPTURE (telegrams of the capture run, default
// 20000), MEK_BENCH_LIST_ROWS, MEK_BENCH_FOLLOW_RATE, MEK_BENCH_FOLLOW_SECONDS, MEK_BENCH_DIR (working folder, default the
// system's temporary folder).

#include "filter/FilterExpression.h"
#include "lumora/access/busmonitor/BusMonitorPage.h"
#include "lumora/access/busmonitor/BusmonitorModel.h"
#include "lumora/access/busmonitor/TelegramView.h"
#include "lumora/access/connection/AccessPortSelectBar.h"
#include "lumora/access/connection/MultiAccessPortManager.h"
#include "lumora/access/busmonitor/TelegramListDatabase.h"
#include "access/core/KnxPacket.h"
#include "access/ip/tunneling/TunnelingConnector.h"
#include "support/KnxdServer.h"
#include "support/StallMeter.h"
#include "support/TelegramRows.h"
#include "utility/ValueText.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QProcess>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Packets = std::vector<lumora::connector::PacketPtr>;
using mek::test::StallMeter;
namespace test = mek::test;

int environmentNumber(const char* name, int fallback)
{
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : value.toInt();
}

// Bus traffic as a flooded line carries it: group writes, reads and responses
// and some individual and connected telegrams.
Packets busTraffic(int count)
{
    std::mt19937 random(42);
    Packets packets;
    while (static_cast<int>(packets.size()) < count)
    {
        for (const auto& packet : test::telegramMix(1000, random))
        {
            const std::string protocol = packet->getProperties().getPropertyOrDefault("frame.protocol", std::string())
                                             .convert<std::string>();
            if (protocol == "knx" && packet->getBuffer().size() > 9 && static_cast<int>(packets.size()) < count)
                packets.push_back(packet);
        }
    }
    return packets;
}

struct PreparedTelegram
{
    std::vector<std::string> texts;  // the 19 text columns
    std::vector<std::pair<std::string, std::string>> properties;
};

double rawCeiling(const Packets& packets, const QString& path, double& propertiesPerTelegram)
{
    {
        mek::TelegramListDatabase schema;
        schema.open(path, "bench-ceiling-schema", false);
        schema.createTables();
    }
    std::vector<PreparedTelegram> prepared;
    std::size_t propertyRows = 0;
    for (const auto& packet : packets)
    {
        PreparedTelegram telegram;
        const auto description = packet->toPropertyCollection();
        std::vector<std::string> keys;
        description.getKeys(keys);
        for (const auto& key : keys)
            telegram.properties.emplace_back(
                key, lumora::utility::formatValue(description.getProperty(key), false, true));
        propertyRows += keys.size();
        const std::string hex = lumora::utility::formatValue(description.getProperty("frame.data"), true, true);
        telegram.texts.assign(19, "1.1.1");
        telegram.texts[18] = hex;
        prepared.push_back(telegram);
    }
    propertiesPerTelegram = double(propertyRows) / packets.size();

    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* row = nullptr;
    sqlite3_stmt* property = nullptr;
    sqlite3_prepare_v2(db,
        "insert into telegram_log ( id, number, protocol, message_code, interface, service, source_address, "
        "destination_address, control, priority, routing_count, tpci, sequence_no, apci, al_data, additional_info, "
        "ll_ack, direction, start_item, number_of_items, telegram_string, timestamp, color, is_bold, is_italic, "
        "is_visible, is_filtered ) VALUES ( NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ? )",
        -1, &row, nullptr);
    sqlite3_prepare_v2(db, "insert into telegram_prop ( id, telegram_id, attr, val ) VALUES ( NULL, ?, ?, ? )", -1,
        &property, nullptr);
    QElapsedTimer timer;
    timer.start();
    for (std::size_t start = 0; start < prepared.size(); start += 100)
    {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (std::size_t i = start; i < std::min(prepared.size(), start + 100); ++i)
        {
            const PreparedTelegram& telegram = prepared[i];
            sqlite3_reset(row);
            sqlite3_bind_int64(row, 1, static_cast<sqlite3_int64>(i + 1));
            for (int c = 0; c < 19; ++c)
                sqlite3_bind_text(row, 2 + c, telegram.texts[c].data(), int(telegram.texts[c].size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(row, 21, 122192928000000000LL);
            sqlite3_bind_text(row, 22, "", 0, SQLITE_TRANSIENT);
            for (int c = 23; c <= 26; ++c)
                sqlite3_bind_int(row, c, c == 25);
            sqlite3_step(row);
            const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
            for (const auto& entry : telegram.properties)
            {
                sqlite3_reset(property);
                sqlite3_bind_int64(property, 1, id);
                sqlite3_bind_text(property, 2, entry.first.data(), int(entry.first.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(property, 3, entry.second.data(), int(entry.second.size()), SQLITE_TRANSIENT);
                sqlite3_step(property);
            }
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            std::printf("ceiling commit failed: %s\n", sqlite3_errmsg(db));
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    sqlite3_finalize(row);
    sqlite3_finalize(property);
    sqlite3_close(db);
    return packets.size() / seconds;
}

// Capture through the model until every telegram is in the file; the stored count.
double capturePath(const Packets& packets, const QString& savePath, int& stored)
{
    mek::BusMonitorModel model;
    QElapsedTimer timer;
    timer.start();
    std::atomic<bool> done{false};
    double portSeconds = 0;
    std::thread port([&]() {
        for (const auto& packet : packets)
            model.addTelegram(packet, 0);
        portSeconds = timer.nsecsElapsed() / 1e9;
        done = true;
    });
    while (!done || model.hasPendingRows())
    {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    port.join();
    QCoreApplication::processEvents();
    const std::string working = static_cast<mek::SqliteRowStore&>(model.store()).temporaryPath();
    model.store().closeStore();   // writes the last rows
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("  port thread alone: %.0f telegrams/s\n", packets.size() / portSeconds);
    QFile::remove(savePath);
    QFile::copy(QString::fromStdString(working), savePath);
    {
        mek::TelegramListDatabase check;
        check.open(savePath, "bench-capture-check", true);
        stored = check.countRows();
    }
    return packets.size() / seconds;
}

// Doubles the captured list until it holds rows telegrams (numbers and ids stay 1, 2, 3 ...).
void growList(const QString& path, int rows)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA synchronous = OFF; DROP INDEX idx1; DROP INDEX idx2; DROP INDEX idx3; DROP INDEX idx4;",
        nullptr, nullptr, nullptr);
    const char* columns = "protocol, message_code, interface, service, source_address, destination_address, control, "
                          "priority, routing_count, tpci, sequence_no, apci, al_data, additional_info, ll_ack, "
                          "direction, start_item, number_of_items, telegram_string, timestamp, color, is_bold, "
                          "is_italic, is_visible, is_filtered";
    for (;;)
    {
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, "select count(*) from telegram_log", -1, &count, nullptr);
        sqlite3_step(count);
        const long long c = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
        if (c >= rows)
            break;
        const long long take = std::min<long long>(c, rows - c);
        const std::string grow = "BEGIN; insert into telegram_log (id, number, " + std::string(columns)
            + ") select id + " + std::to_string(c) + ", number + " + std::to_string(c) + ", " + columns
            + " from telegram_log where id <= " + std::to_string(take)
            + "; insert into telegram_prop (telegram_id, attr, val) select telegram_id + " + std::to_string(c)
            + ", attr, val from telegram_prop where telegram_id <= " + std::to_string(take) + "; COMMIT;";
        char* error = nullptr;
        if (sqlite3_exec(db, grow.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
        {
            std::printf("growing failed: %s\n", error);
            break;
        }
    }
    sqlite3_exec(db,
        "CREATE INDEX idx1 ON telegram_log(number); CREATE INDEX idx2 ON telegram_log(is_filtered); "
        "CREATE INDEX idx3 ON telegram_prop(attr); CREATE INDEX idx4 ON telegram_prop(telegram_id);",
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

const int SCREENFUL = 40;

void readScreenful(mek::BusMonitorModel& model, int first)
{
    for (int r = first; r < first + SCREENFUL && r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            model.data(model.index(r, c));
}

double secondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// Runs the event loop for the given time.
void runEventLoop(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when absent.
long statusKilobytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::stol(line.substr(key.size() + 1));
    }
    return -1;
}

// Starts a new peak of the resident memory (VmHWM) at the current size.
void resetMemoryPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The page captures one tunnel of knxd while a second tunnel client sends
// group writes as fast as knxd acknowledges them.
void followFloodedTunnel(mek::BusMonitorPage& page, int seconds)
{
    std::unique_ptr<lumora::test::NetworkNamespace> ns;
    try
    {
        ns.reset(new lumora::test::NetworkNamespace());
    }
    catch (const std::exception& e)
    {
        std::printf("  flooded knxd tunnel: left out, no network namespace here (%s)\n", e.what());
        return;
    }
    const auto inside = ns->enter();
    lumora::test::KnxdServer knxd(*ns);
    auto capture = std::make_shared<lumora::access::TunnelingConnector>();
    auto flooder = std::make_shared<lumora::access::TunnelingConnector>();
    for (const auto& connector : {capture, flooder})
        connector->storeConnectionParameters(knxd.serverAddress(), knxd.serverAddress(), knxd.port(), 1, false);
    const int portId = mek::MultiAccessPortManager::instance()->addUserPort(capture);
    page.accessPortButton()->multiAccessPort()->addAccessPort(portId);
    page.connectCapture();
    capture->open();
    flooder->open();

    const std::vector<uint8_t> groupWrite{0x11, 0x00, 0xBC, 0xE0, 0x00, 0x00, 0x0A, 0x03, 0x01, 0x00, 0x81};
    const int before = page.model()->rowCount();
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    StallMeter meter;
    meter.start();
    std::thread flood([&]() {
        while (!stop)
        {
            flooder->send(std::make_shared<lumora::access::KnxPacket>(groupWrite));
            ++sent;
        }
    });
    runEventLoop(seconds * 1000);
    stop = true;
    flood.join();
    runEventLoop(200);
    const double stall = meter.stop();
    flooder->close();
    capture->close();
    page.disconnectCapture();
    mek::MultiAccessPortManager::instance()->removeUserPort(portId);
    QCoreApplication::processEvents();
    std::printf("  following a flooded knxd tunnel for %d s (%.0f group writes/s, %d rows added): longest "
                "GUI-thread stall %.1f ms\n",
        seconds, static_cast<double>(sent) / seconds, page.model()->rowCount() - before, stall);
}

void pageBenchmarks(const QString& list, int listRows, const Packets& packets, const QString& exportPath)
{
    mek::BusMonitorPage page(false);
    page.resize(1280, 800);
    page.show();
    if (!page.loadFile(list))
        return;
    QCoreApplication::processEvents();
    QScrollBar* bar = page.telegramView()->verticalScrollBar();
    std::printf("page: %d rows shown\n", page.model()->rowCount());

    StallMeter meter;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> position(0, std::max(0, bar->maximum()));
    QTimer jumps;
    jumps.setInterval(50);
    QObject::connect(&jumps, &QTimer::timeout, [&]() { bar->setValue(position(random)); });
    meter.start();
    jumps.start();
    runEventLoop(3000);
    jumps.stop();
    std::printf("  screenful at random positions (60 jumps in 3 s): longest GUI-thread stall %.1f ms\n", meter.stop());

    const int rate = environmentNumber("MEK_BENCH_FOLLOW_RATE", 1000);
    const int seconds = environmentNumber("MEK_BENCH_FOLLOW_SECONDS", 5);
    bar->setValue(bar->maximum());
    const int before = page.model()->rowCount();
    std::atomic<bool> stop{false};
    meter.start();
    std::thread port([&]() {
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; !stop && i < static_cast<long>(rate) * seconds; ++i)
        {
            page.model()->addTelegram(packets[static_cast<std::size_t>(i) % packets.size()], 0);
            std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000000L / rate));
        }
    });
    runEventLoop(seconds * 1000 + 200);
    stop = true;
    port.join();
    QCoreApplication::processEvents();
    const double followStall = meter.stop();
    std::printf("  following new rows at %d telegrams/s for %d s (%d rows added, auto-scroll %s): longest "
                "GUI-thread stall %.1f ms\n",
        rate, seconds, page.model()->rowCount() - before,
        page.telegramView()->autoScrollState() == Qt::Checked ? "on" : "suspended", followStall);

    page.disconnectCapture();
    followFloodedTunnel(page, seconds);
    const long rssBefore = statusKilobytes("VmRSS");
    resetMemoryPeak();
    const double exportSeconds = secondsOf([&]() { page.exportFile(exportPath); });
    const long peak = statusKilobytes("VmHWM");
    std::printf("export: %d rows to a %.0f MB text file in %.1f s; resident memory %.0f MB before, peak %.0f MB "
                "(+%.0f MB)\n",
        page.model()->rowCount(), QFileInfo(exportPath).size() / 1e6, exportSeconds, rssBefore / 1024.0,
        peak / 1024.0, (peak - rssBefore) / 1024.0);
    (void)listRows;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The page's port selector reads and writes settings: a folder of the run's own.
    QTemporaryDir settingsDir;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("mek_bench");
    const int captureCount = environmentNumber("MEK_BENCH_CAPTURE", 20000);
    const int listRows = environmentNumber("MEK_BENCH_LIST_ROWS", 1000000);
    const QByteArray base = qgetenv("MEK_BENCH_DIR");
    QTemporaryDir dir(base.isEmpty() ? QDir::tempPath() + "/mek_bench_XXXXXX" : QString(base) + "/mek_bench_XXXXXX");

    const Packets packets = busTraffic(captureCount);
    double propertiesPerTelegram = 0;
    const double ceiling = rawCeiling(packets, dir.filePath("ceiling.qlog"), propertiesPerTelegram);
    int stored = 0;
    const QString list = dir.filePath("list.qlog");
    const double capture = capturePath(packets, list, stored);
    std::printf("capture: %d telegrams, %.1f property rows each\n", captureCount, propertiesPerTelegram);
    std::printf("  raw SQLite ceiling (bare prepared inserts, batches of 100): %.0f telegrams/s\n", ceiling);
    std::printf("  capture path (describe, decrypt, filter, texts, store):   %.0f telegrams/s\n", capture);
    std::printf("  ratio capture / ceiling: %.2f; stored %d of %d telegrams\n", capture / ceiling, stored, captureCount);

    if (listRows <= 0)
        return 0;
    growList(list, listRows);
    std::printf("list: %d telegrams, file %.0f MB\n", listRows, QFileInfo(list).size() / 1e6);

    QProcess cli;
    const double bare = secondsOf([&]() {
        cli.start("sqlite3", {list, QString("select * from telegram_log where number <= %1").arg(SCREENFUL)});
        cli.waitForFinished(60000);
    });
    mek::BusMonitorModel model;
    const double open = secondsOf([&]() {
        model.open(list.toStdString());
        readScreenful(model, 0);
    });
    std::printf("  open and first screenful: %.1f ms; bare sqlite3 query of the same rows: %.1f ms\n", open * 1e3,
        bare * 1e3);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> position(0, std::max(0, model.rowCount() - SCREENFUL));
    double worst = 0;
    double total = 0;
    const int samples = 20;
    for (int i = 0; i < samples; ++i)
    {
        const double t = secondsOf([&]() { readScreenful(model, position(random)); });
        worst = std::max(worst, t);
        total += t;
    }
    std::printf("  screenful at a random position: %.2f ms average, %.2f ms worst of %d\n", total / samples * 1e3,
        worst * 1e3, samples);

    mek::Filters filters;
    for (const auto& filter : model.filters())
        filters.add(filter);
    auto hide = mek::parseFilterExpression("control_field_2.hop_count < 6");
    hide->settings().action = mek::Hide;
    filters.add(hide);
    auto tag = mek::parseFilterExpression("apdu.apci == 2 and destination > 30000");
    tag->settings().color = "khaki";
    filters.add(tag);
    const double firstFilter = secondsOf([&]() {
        model.setFilters(filters);
        model.resetRowCount();
    });
    const double refilter = secondsOf([&]() {
        model.setFilters(filters);
        model.resetRowCount();
    });
    std::printf("  re-filter in SQL: %.0f rows/s (%.1f s; the first run, waiting for the working copy: %.1f s)\n",
        listRows / refilter, refilter, firstFilter);

    pageBenchmarks(list, listRows, packets, dir.filePath("export.csv"));
    // As the program does on closing: the port manager ends while the application lives.
    mek::MultiAccessPortManager::instance()->shutdown();
    return 0;
}
