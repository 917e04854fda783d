/*
 * Makes bus-monitor test data and reads files back for checking. The packet makers turn cEMI bytes
 * or text into timestamped packets, rowOf wraps a packet with the fields a row holds, and
 * groupWriteRows and telegramMix produce rows and packets in bulk. Files are read through outside
 * programs or a digest; a tool that fails adds a non-fatal test failure and yields a null string,
 * so the calling test carries on.
 */
#include "support/TelegramRows.h"

#include "access/core/KnxPacket.h"
#include "connector/TagPacket.h"
#include "support/CemiTelegrams.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace mek {
namespace test {

using lumora::test::Bytes;
namespace cemi = lumora::test::cemi;

lumora::connector::PacketPtr knxPacket(const std::vector<uint8_t>& bytes)
{
    auto packet = std::make_shared<lumora::access::KnxPacket>(bytes);
    packet->setTimestamp();
    packet->setConnectorDescription("test port");
    return packet;
}

lumora::connector::PacketPtr groupWritePacket(uint16_t source, uint16_t group, uint16_t value)
{
    // The value goes in high byte first, and the second cast keeps the low eight bits: 0x1234
    // becomes 0x12, 0x34.
    return knxPacket(cemi::lData(cemi::L_DATA_IND, source, group, true,
        cemi::apdu(0x00, 0x080, {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)})));
}

lumora::connector::PacketPtr commentPacket(const std::string& text, int level)
{
    auto packet = std::make_shared<lumora::connector::TagPacket>(text, level);
    packet->setTimestamp();
    return packet;
}

RowPtr rowOf(const lumora::connector::PacketPtr& packet, int number, bool visible)
{
    auto row = std::make_shared<Row>();
    row->packet = packet;
    row->bytes = packet->getBuffer();
    row->properties = packet->toPropertyCollection();
    row->number = number;
    row->protocol = "knx";
    row->direction = "Rx";
    row->telegram = QString::number(number);
    row->isVisible = visible;
    return row;
}

std::vector<RowPtr> groupWriteRows(int first, int count)
{
    std::vector<RowPtr> rows;
    // The group repeats after 50 rows while number and value go on: with first 1, i = 50 gives row
    // 51, group 0x0800 again and value 50. Values wrap after 65535.
    for (int i = 0; i < count; ++i)
        rows.push_back(rowOf(groupWritePacket(0x1101, static_cast<uint16_t>(0x0800 + i % 50), static_cast<uint16_t>(i)),
            first + i));
    return rows;
}

std::vector<lumora::connector::PacketPtr> telegramMix(std::size_t count, std::mt19937& random)
{
    std::vector<lumora::connector::PacketPtr> packets;
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> address(0, 0xFFFF);
    // Stays within the four bits of a KNX transport sequence number, which cases 4 and 5 make of
    // it.
    std::uniform_int_distribution<int> small(0, 15);
    const char* const comments[] = {"it's an error", "warning", "KNX bus connected"};
    // Source, destination and value are drawn before the kind, whether the kind uses them or not.
    // The order of the draws decides what a given seed yields, so an added or moved draw changes
    // the telegrams after it.
    for (std::size_t i = 0; i < count; ++i)
    {
        const uint16_t source = static_cast<uint16_t>(address(random));
        const uint16_t destination = static_cast<uint16_t>(address(random));
        const uint8_t value = static_cast<uint8_t>(small(random));
        switch (kind(random))
        {
        case 0: packets.push_back(knxPacket(cemi::lData(cemi::L_DATA_IND, source, destination, true,
                    cemi::apdu(0x00, 0x000)))); break;
        case 1: packets.push_back(groupWritePacket(source, destination, static_cast<uint16_t>(address(random)))); break;
        case 2: packets.push_back(knxPacket(cemi::groupWrite(source, destination, value))); break;
        case 3: packets.push_back(knxPacket(cemi::lData(cemi::L_DATA_CON, source, destination, true,
                    cemi::apdu(0x00, 0x040, {value})))); break;
        case 4: packets.push_back(knxPacket(cemi::lData(cemi::L_DATA_IND, source, destination, false,
                    cemi::apdu(cemi::tDataConnected(value), 0x300)))); break;
        case 5: packets.push_back(knxPacket(cemi::lData(cemi::L_DATA_IND, source, destination, false,
                    {cemi::tAck(value)}))); break;
        case 6: packets.push_back(knxPacket({0x2B, 0x00, 0xCC})); break;
        case 7: packets.push_back(knxPacket({0x2B, 0x00, static_cast<uint8_t>(value * 16)})); break;
        // One index picks both text and level, so they stay paired: value 7 gives index 1,
        // "warning" at level 1.
        case 8: packets.push_back(commentPacket(comments[value % 3], value % 3)); break;
        default: packets.push_back(knxPacket(cemi::lData(cemi::L_DATA_REQ, 0, destination, false,
                    {cemi::tConnect()}))); break;
        }
    }
    return packets;
}

QString sqlite3(const QString& file, const QString& command)
{
    QProcess process;
    process.start("sqlite3", {file, command});
    // The wait gives false after 20 seconds or when the program could not start; the exit code is
    // read only once the process has finished.
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
    {
        ADD_FAILURE() << "sqlite3 failed: " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pythonCsvRows(const QString& file, const QString& separator)
{
    // File and separator reach the script as sys.argv[1] and sys.argv[2], so they need no quoting
    // inside its text. The empty newline setting leaves line breaks within quoted fields to the
    // csv module.
    QProcess python;
    python.start("python3", {"-c",
                                "import csv,sys,json\n"
                                "rows=list(csv.reader(open(sys.argv[1],newline=''),delimiter=sys.argv[2]))\n"
                                "print(json.dumps(rows))",
                                file, separator});
    if (!python.waitForFinished(20000) || python.exitCode() != 0)
    {
        ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

int countRows(const QAbstractItemModel& model, const QString& service, const QString& destinationPrefix,
    const QString& apci)
{
    // Column numbers of the telegram model: Service 6, Dest-Addr 10, APCI 18.
    int count = 0;
    for (int row = 0; row < model.rowCount(); ++row)
    {
        // A null apci, the default, skips the last test; an empty one that is not null matches
        // only rows whose APCI is empty.
        if (model.index(row, 6).data().toString() == service
            && model.index(row, 10).data().toString().startsWith(destinationPrefix)
            && (apci.isNull() || model.index(row, 18).data().toString() == apci))
            ++count;
    }
    return count;
}

QByteArray fileDigest(const QString& file)
{
    QFile input(file);
    // A file that cannot be opened gives an empty digest and, unlike the tools above, no test
    // failure.
    if (!input.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&input);
    return hash.result();
}

} // namespace test
} // namespace mek
