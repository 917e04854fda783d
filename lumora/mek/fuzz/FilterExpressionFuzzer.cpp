// Filter expressions on a stored telegram list. An expression comes from the
// user or from the filter table of a telegram-list file; when it parses, the
// stored list must decide every telegram as live filtering decides it
// (FilterSql.h).
//
// The input holds up to four expressions, one a line. Those that parse become
// a filter set (the first active filter that matches decides) with the
// actions Hide, Tag and Drop in turn; the set is applied to a handful of
// stored telegrams, and each row's decision (dropped, hidden or tagged, and
// with which colour) is compared with the live decision on the same
// telegram's description. A statement the stored list refuses is a failure
// too: the list would show the telegrams unfiltered. Every text reaches the
// filters through a QString (line edit, settings, filter table), so the
// input does as well.

#include "FuzzSupport.h"

#include "access/core/KnxPacket.h"
#include "connector/TagPacket.h"
#include "filter/FilterExpression.h"
#include "lumora/access/busmonitor/TelegramListDatabase.h"

#include <Poco/Channel.h>
#include <Poco/Exception.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using lumora::fuzz::Bytes;
using lumora::utility::PropertyCollection;

// Records what the telegram list logs as an error.
class ErrorRecorder : public Poco::Channel
{
public:
    void log(const Poco::Message& message) override { errors.push_back(message.getText()); }
    std::vector<std::string> errors;
};

Poco::AutoPtr<ErrorRecorder> recorder;

std::shared_ptr<lumora::connector::Packet> knx(const Bytes& bytes)
{
    return std::make_shared<lumora::access::KnxPacket>(bytes);
}

std::shared_ptr<lumora::connector::Packet> withProtocol(const Bytes& bytes, const std::string& protocol)
{
    auto packet = std::make_shared<lumora::access::AccessPacket>(bytes);
    packet->setProtocol(protocol);
    return packet;
}

// A handful of telegrams as the bus monitor stores them: numbers above and
// below text order, addresses at both ends, comments with quotes, blanks and
// a non-ASCII letter, a busmonitor acknowledgement and a KNXnet/IP frame.
std::vector<mek::RowPtr> makeRows()
{
    const std::vector<std::shared_ptr<lumora::connector::Packet>> packets = {
        knx({0x29, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x0A, 0x03, 0x03, 0x00, 0x80, 0x0C, 0x1A}),
        knx({0x29, 0x00, 0xBC, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00}),
        knx({0x2E, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x0A, 0x03, 0x01, 0x00, 0x81}),
        knx({0x29, 0x00, 0xB0, 0x60, 0x00, 0x00, 0x11, 0x05, 0x00, 0x80}),
        knx({0x2B, 0x00, 0xCC}),
        withProtocol({0x06, 0x10, 0x04, 0x20, 0x00, 0x15, 0x04, 0x01, 0x00, 0x00, 0x29, 0x00, 0xBC, 0xE0, 0x11,
                         0x01, 0x0A, 0x03, 0x01, 0x00, 0x80},
            "KNXnet/IP"),
        std::make_shared<lumora::connector::TagPacket>("it's an error", 0),
        std::make_shared<lumora::connector::TagPacket>("KNX bus connected", 2),
        std::make_shared<lumora::connector::TagPacket>("Gr\xC3\xB6\xC3\x9F" "e 50%", 1),
    };
    std::vector<mek::RowPtr> rows;
    for (const auto& packet : packets)
    {
        auto row = std::make_shared<mek::Row>();
        row->packet = packet;
        row->number = static_cast<int>(rows.size()) + 1;
        row->properties = packet->toPropertyCollection();
        row->propertyTexts = mek::TelegramListDatabase::propertyTexts(row->properties);
        rows.push_back(row);
    }
    // A description with fields that could not be read, numbers beyond int and
    // values with zero bytes (texts from a list file or a comment).
    auto odd = std::make_shared<mek::Row>(*rows.back());
    odd->number = static_cast<int>(rows.size()) + 1;
    odd->properties = PropertyCollection();
    odd->properties.setProperty("frame.protocol", std::string("knx"));
    odd->properties.setProperty("level", std::string("---"));
    odd->properties.setProperty("big", static_cast<uint32_t>(3000000000u));
    odd->properties.setProperty("text", std::string("Z"));
    odd->properties.setProperty("note", std::string("7\0" "3", 3));
    odd->properties.setProperty("tail", std::string("Z\0", 2));
    odd->propertyTexts = mek::TelegramListDatabase::propertyTexts(odd->properties);
    rows.push_back(odd);
    return rows;
}

struct StoredList
{
    mek::TelegramListDatabase database;
    std::vector<mek::RowPtr> rows;

    // The rows as captured, after a Drop filter removed some of them.
    void refill()
    {
        if (database.isOpen() && database.countRows() == static_cast<int>(rows.size()))
            return;
        database.open(":memory:", "fuzz", false);
        database.createTables();
        std::vector<int64_t> ids;
        std::string error;
        if (!database.writeRows(rows, true, ids, error))
        {
            std::fprintf(stderr, "cannot store the telegrams: %s\n", error.c_str());
            std::abort();
        }
    }
};

StoredList* list = nullptr;

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (result.size() < 4 && start <= text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

[[noreturn]] void disagree(const mek::Filters& filters, const mek::Row& row, const std::string& what)
{
    std::fprintf(stderr, "stored and live filtering disagree on telegram %d: %s\nfilters:\n", row.number,
        what.c_str());
    for (const auto& filter : filters)
        std::fprintf(stderr, "  action %d: [%s]\n", filter->settings().action, filter->settings().expression.c_str());
    std::fprintf(stderr, "telegram: %s\n", row.properties.toString().c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    lumora::fuzz::quietLogging();
    recorder = new ErrorRecorder;
    Poco::Logger& logger = Poco::Logger::get("mek.lumora.access.busmonitor.SqliteRowStore");
    logger.setChannel(recorder);
    logger.setLevel(Poco::Message::PRIO_ERROR);
    new QCoreApplication(*argc, *argv);
    list = new StoredList;
    list->rows = makeRows();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size)).toStdString();
    static const int32_t ACTIONS[] = {mek::Hide, mek::Tag, mek::Drop};
    mek::Filters filters;
    for (const std::string& line : lines(text))
    {
        try
        {
            mek::AbstractFilter::Ptr filter = mek::parseFilterExpression(line);
            const int index = static_cast<int>(filters.size());
            filter->settings().action = ACTIONS[index % 3];
            filter->settings().color = "c" + std::to_string(index);
            filter->settings().fontStyle = index & 3;
            filters.add(filter);
        }
        catch (const Poco::Exception&)
        {
            // Not an expression: the filter table and the editors skip it.
        }
    }
    if (filters.empty())
        return 0;

    list->refill();
    recorder->errors.clear();
    // A few short expressions always become SQL: a refusal, reported or
    // logged, is a disagreement with live filtering too.
    const std::vector<std::string> refused = list->database.applyFilters(filters);
    if (!refused.empty() || !recorder->errors.empty())
    {
        std::fprintf(stderr, "the stored list refused a filter: %s\n",
            (refused.empty() ? recorder->errors.front() : refused.front()).c_str());
        disagree(filters, *list->rows.front(), "a statement failed");
    }

    for (const mek::RowPtr& row : list->rows)
    {
        const mek::FilterSettings live = filters.match(row->properties);
        const mek::RowPtr stored = list->database.readRow(true, row->number);
        if (live.active && live.action == mek::Drop)
        {
            if (stored)
                disagree(filters, *row, "live drops it, the stored list keeps it");
            continue;
        }
        if (!stored)
            disagree(filters, *row, "the stored list dropped it, live keeps it");
        if (stored->isFiltered != live.active)
            disagree(filters, *row, live.active ? "live decides it, the stored list does not" : "the stored list decides it, live does not");
        if (!live.active)
            continue;
        if (stored->isVisible != (live.action == mek::Tag) || stored->color.toStdString() != live.color)
            disagree(filters, *row, "a different filter decided it (colour " + stored->color.toStdString() + ", live "
                    + live.color + ")");
    }
    return 0;
}
