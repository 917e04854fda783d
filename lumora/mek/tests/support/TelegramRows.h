#ifndef Mek_Tests_Support_TelegramRows_INCLUDED
#define Mek_Tests_Support_TelegramRows_INCLUDED

// Telegrams, rows and telegram-list files for the bus-monitor tests.

#include "lumora/access/busmonitor/Row.h"

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace mek {
namespace test {

/// A received KNX packet ("knx", described from its cEMI bytes).
lumora::connector::PacketPtr knxPacket(const std::vector<uint8_t>& cemi);
/// A group value write from source to group with a two-byte value.
lumora::connector::PacketPtr groupWritePacket(uint16_t source, uint16_t group, uint16_t value);
/// A comment packet.
lumora::connector::PacketPtr commentPacket(const std::string& text, int level);

/// A row as the model makes it (packet, properties and number), visible and undecided.
RowPtr rowOf(const lumora::connector::PacketPtr& packet, int number, bool visible = true);
/// Rows numbered first .. first + count - 1 of group writes.
std::vector<RowPtr> groupWriteRows(int first, int count);

/// A realistic mix of telegrams: group reads, writes and responses, individual
/// and connected telegrams, LL-ACKs, L_Data.con, bus-monitor frames and
/// comments of every level, with random addresses and values.
std::vector<lumora::connector::PacketPtr> telegramMix(std::size_t count, std::mt19937& random);

/// Runs the sqlite3 command-line tool on the file; its standard output.
/// Empty with a test failure when the tool cannot run.
QString sqlite3(const QString& file, const QString& command);
/// Python's csv module reads the file with the separator; the rows as JSON
/// (a list of lists of strings). Empty with a test failure when Python fails.
QString pythonCsvRows(const QString& file, const QString& separator);
/// Rows of the model whose "Service" column is service and whose
/// "Dest-Addr" column starts with destinationPrefix; with apci, whose
/// "APCI" column is apci as well.
int countRows(const QAbstractItemModel& model, const QString& service, const QString& destinationPrefix,
    const QString& apci = QString());
/// SHA-256 of the file's bytes.
QByteArray fileDigest(const QString& file);

} // namespace test
} // namespace mek

#endif
