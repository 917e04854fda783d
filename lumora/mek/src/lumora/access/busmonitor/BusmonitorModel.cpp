/*
 * Turns captured packets into rows of the telegram table and serves them to the views. addTelegram
 * describes, decrypts, filters and formats a packet on the caller's thread, then parks the row in
 * _pendingRows under _mutex. The insert signal brings onInsert to the model's thread, which moves
 * the parked rows into the SqliteRowStore and announces the visible ones. The store holds rows
 * hidden by a filter as well, while _shownRowCount counts what the views may ask for and must
 * change only inside Qt's begin and end calls. Reading goes the other way, from data through
 * columnText and row to the store.
 */
#include "lumora/access/busmonitor/BusmonitorModel.h"

#include "core/ExceptionMessage.h"
#include "core/TextColor.h"
#include "filter/FilterExpression.h"
#include "frame/knx/Factory.h"
#include "frame/knx/LPDU.h"
#include "frame/knx/SecureApdu.h"
#include "knxsecurity/DataSecurity.h"
#include "knxsecurity/KeyringManager.h"
#include "lumora/access/busmonitor/TelegramInterpreter.h"
#include "utility/ExceptionText.h"
#include "utility/ValueText.h"

#include <Poco/DateTimeFormatter.h>
#include <Poco/LocalDateTime.h>
#include <Poco/Logger.h>

#include <QColor>
#include <QFont>
#include <QPixmap>

namespace mek {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("mek.BusmonitorModel");
    return instance;
}

const lumora::utility::OncePerKindLog::Words CAPTURE_FAILURE = {"Error in onPacketIndication %s",
    Poco::Message::PRIO_ERROR, "Unknown error in onPacketIndication", Poco::Message::PRIO_ERROR};
// A description that fails leaves the telegram captured with what it has.
const lumora::utility::OncePerKindLog::Words DESCRIPTION_FAILURE = {"Warning in fillPropertyCollection %s",
    Poco::Message::PRIO_WARNING, "Unknown error in fillPropertyCollection", Poco::Message::PRIO_ERROR};

// 100 ns units from 1582-10-15 to 1970-01-01.
const int64_t GREGORIAN_OFFSET_MICROSECONDS = 12219292800000000LL;

// Describes one column: its header texts and the Row member that supplies its cells.
struct ColumnInfo
{
    const char* title;     // null: no title (icon column)
    // Handed out untranslated under Qt::UserRole, and present for the icon columns too, which have
    // no title.
    const char* userName;
    const char* toolTip;
    QString Row::*field;   // null: filled by the model itself
};

// Indexed directly by column number, so the entries must stay in the order of the model's column
// constants. The member pointer lets columnText serve most columns with one line: for the APCI
// column it reads the row's apci. Columns with a null pointer are NUM, PROTOCOL, DIRECTION and
// TIMESTAMP, which need their own treatment.
const ColumnInfo COLUMNS[BusMonitorModel::COLUMN_COUNT] = {
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Num"), "Num", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Number"), nullptr},
    {nullptr, "Protocol", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Protocol"), nullptr},
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Telegram"), "Telegram", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Telegram"), &Row::telegram},
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Interface"), "Interface", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Capture Interface"), &Row::captureInterface},
    {nullptr, "Direction", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Direction"), nullptr},
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Timestamp"), "Timestamp", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Timestamp"), nullptr},
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Service"), "Service", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Service"), &Row::service},
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Start"), "Start", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "ZEBO Start Item"), &Row::startItem},
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "No"), "No", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "ZEBO Number of Items"), &Row::numberOfItems},
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Src-Addr"), "Src-Addr", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "KNX Source Address"), &Row::sourceAddress},
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Dest-Addr"), "Dest-Addr", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "KNX Destination Address"), &Row::destinationAddress},
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Control"), "Control", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "KNX Control Flags"), &Row::control},
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Prio"), "Prio", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "KNX Priority"), &Row::priority},
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "H-Cnt"), "H-Cnt", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "KNX Hop Counter"), &Row::hopCount},
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "TPCI"), "TPCI", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "KNX TPCI"), &Row::tpci},
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "TL-Seq"), "TL-Seq", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "KNX Transport Layer Sequence Number"), &Row::sequenceNumber},
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Sec-Service"), "Sec-Service", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "KNX Security Service"), &Row::securityService},
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Sec-SeqNr"), "Sec-SeqNr", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "KNX Security Sequence Number"), &Row::securitySequenceNumber},
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "APCI"), "APCI", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "KNX APCI"), &Row::apci},
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "AL-Data"), "AL-Data", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Application Layer Data"), &Row::alData},
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Additional-Info"), "Additional-Info", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "Additional Info"), &Row::additionalInfo},
    {QT_TRANSLATE_NOOP("mek::BusMonitorModel", "LL-Ack"), "LL-Ack", QT_TRANSLATE_NOOP("mek::BusMonitorModel", "KNX Link Layer Ack"), &Row::llAck},
};

const int CENTRED = Qt::AlignHCenter | Qt::AlignVCenter;
const int RIGHT = Qt::AlignRight | Qt::AlignVCenter;
const int LEFT = Qt::AlignLeft | Qt::AlignVCenter;

// Builds a filter that hides its matches but starts inactive, so it has no effect until someone
// switches it on. The type, not the name, is what ensureInternalFilters later recognises it by.
AbstractFilter::Ptr internalFilter(const char* name, const char* expression, FilterType type)
{
    AbstractFilter::Ptr filter = parseFilterExpression(expression);
    FilterSettings& settings = filter->settings();
    settings.active = false;
    settings.action = Hide;
    settings.name = name;
    settings.type = type;
    return filter;
}

} // namespace

BusMonitorModel::BusMonitorModel(QObject* parent):
    BusMonitorModel(std::make_shared<SqliteRowStore>(), parent)
{
}

// The error handler is installed before the store is created, so that errors reported from then on
// reach storeError. The two internal filters go in front of the global ones.
BusMonitorModel::BusMonitorModel(std::shared_ptr<SqliteRowStore> store, QObject* parent):
    QAbstractTableModel(parent), _store(std::move(store))
{
    registerMetaTypes();
    _store->setErrorHandler([this](const std::string& text) { emit storeError(QString::fromStdString(text)); });
    Filters filters;
    filters.add(createLlAckFilter());
    filters.add(createLDataConFilter());
    for (const auto& filter : GlobalFilters::instance())
        filters.add(filter);
    _store->create();
    // The store keeps copies: a page's edits never reach the global set or another page.
    _store->setFilters(filters, false);
    // With Qt's automatic connection, onInsert runs directly when addTelegram is called on the
    // model's own thread and is queued to it from any other thread.
    connect(this, &BusMonitorModel::insert, this, &BusMonitorModel::onInsert);
}

BusMonitorModel::~BusMonitorModel()
{
    try
    {
        _store->closeStore();
    }
    catch (...)
    {
        // Out of a destructor nothing may pass (it would end the program),
        // not even a failure of the log; the list's file is left to the
        // store's own destructor.
        try
        {
            logger().error("Unable to close the telegram list: " + lumora::utility::currentExceptionText());
        }
        catch (...)
        {
            // Nothing is left that could tell.
        }
    }
    // The store is shared and may outlive the model; its handler captured this model and must not
    // be called afterwards.
    _store->setErrorHandler(nullptr);
}

AbstractFilter::Ptr BusMonitorModel::createLlAckFilter()
{
    return internalFilter("Hide KNX LL-ACKs", "frame_format like l_ack", InternalLlAck);
}

AbstractFilter::Ptr BusMonitorModel::createLDataConFilter()
{
    return internalFilter("Hide KNX L-Data.con", "message_code == 46", InternalLDataCon);
}

// Takes one packet from capture to the pending list. The costly work is done without the lock,
// which is held only to append the row. A direction of 1 means "Tx", anything else "Rx".
void BusMonitorModel::addTelegram(std::shared_ptr<lumora::connector::Packet> packet, int direction)
{
    try
    {
        // Counted before the filters decide, so a dropped telegram leaves a gap: if number 5 is
        // dropped, the list shows 4 and then 6.
        const int number = ++_numberCounter;
        auto row = std::make_shared<Row>();
        row->hasDecryptedProperties = fillPropertyCollection(row->properties, packet);
        // Matching uses the properties after decryption, so a filter can also test the plain
        // content of a secured telegram.
        const FilterSettings result = _store->filterSet()->match(row->properties);
        if (result.active && result.action == Drop)
            return;
        row->packet = packet;
        row->number = number;
        row->direction = direction == 1 ? "Tx" : "Rx";
        // Converts microseconds since 1970 into 100 ns units since 1582-10-15: first the shift,
        // then the factor ten. A packet stamped exactly 1970-01-01 00:00 UTC gets
        // 122192928000000000. timestampText reverses this.
        row->timestamp = (packet->getTimestamp().epochMicroseconds() + GREGORIAN_OFFSET_MICROSECONDS) * 10;
        row->protocol = getProtocolText(row->properties);
        row->captureInterface = QString::fromStdString(packet->getConnectorDescription());
        row->telegram = telegramText(row->properties);
        row->bytes = packet->getBuffer();
        fillRowTexts(*row, row->properties, direction);
        // When decryption added properties, the texts are made from a fresh description of the
        // packet, so the decrypted properties do not go into these property texts.
        if (_store->storeProperties())
            row->propertyTexts = TelegramListDatabase::propertyTexts(
                row->hasDecryptedProperties ? packet->toPropertyCollection() : row->properties);
        if (result.active)
        {
            if (!result.color.empty())
                row->color = QString::fromStdString(result.color);
            // The font style is a bit set: 1 is bold, 2 is italic, 3 is both.
            row->isBold = (result.fontStyle & 1) != 0;
            row->isItalic = (result.fontStyle & 2) != 0;
            // Drop has already returned above, so a matching row is either tagged and shown, or
            // kept in the store without being shown.
            row->isVisible = result.action == Tag;
            row->isFiltered = true;
        }
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // A counter of 0 means the list was emptied since this telegram was numbered.
            if (_numberCounter == 0)
                return;
            // Only the telegram that finds the list empty sends the signal. Ten telegrams arriving
            // before onInsert runs cause one signal, and that one call takes all ten.
            first = _pendingRows.empty();
            _pendingRows.push_back(row);
        }
        // Emitted after the lock is released: on the model's own thread onInsert runs inside this
        // call and locks the same mutex, which is not recursive.
        if (first)
            emit insert();
    }
    catch (...)
    {
        // Runs for every captured packet: each kind of failure is told once.
        _packetFailures.logInWords("Capturing a telegram", CAPTURE_FAILURE, __FILE__, __LINE__);
    }
}

// Fills the collection from the packet and, for KNX frames, adds the decrypted content if a
// keyring fits. True means that decryption succeeded and the collection may hold more than the
// packet itself describes. False covers every other outcome, including a failure; whatever was
// filled in before that stays usable.
bool BusMonitorModel::fillPropertyCollection(lumora::utility::PropertyCollection& collection,
    const std::shared_ptr<lumora::connector::Packet>& packet)
{
    try
    {
        // Done first, so that a failure in the decryption below still leaves the packet's ordinary
        // description.
        collection = packet->toPropertyCollection();
        if (packet->getProperties().getPropertyOrDefault("frame.protocol", std::string()) != std::string("knx"))
            return false;
        const auto keyrings = lumora::knxsecurity::KeyringManager::instance().getKeyrings();
        if (keyrings.empty())
            return false;
        const std::vector<uint8_t>& bytes = packet->getBuffer();
        std::vector<uint8_t> plain;
        // Each keyring is tried in turn, and the first that yields a non-empty result wins. An
        // empty result means that this keyring did not fit.
        for (const auto& entry : keyrings)
        {
            plain = lumora::knxsecurity::DataSecurity::decrypt(bytes, *entry.second, 0);
            if (!plain.empty())
                break;
        }
        if (plain.empty())
            return false;
        lumora::frame::knx::LPDU lpdu(plain);
        if (!lpdu.hasApdu())
            return false;
        const lumora::frame::Buffer apdu = lpdu.getApdu(false);
        lumora::frame::knx::SecureApdu secure(apdu.getData(), apdu.size(), true);
        const lumora::frame::Buffer data = secure.getData();
        // If any of the low three bits of this byte is set, the plain data is kept as raw bytes;
        // otherwise it is parsed as a frame of its own and described field by field.
        if ((apdu.getByte(2) & 0x07) != 0)
        {
            collection.setProperty("apdu.plain", data.getVector());
            return true;
        }
        try
        {
            std::shared_ptr<lumora::frame::Buffer> frame = lumora::frame::knx::Factory::create(data, true);
            if (frame)
            {
                // Collected separately and merged only when complete, so a description that throws
                // halfway leaves no partial fields behind.
                lumora::utility::PropertyCollection description;
                frame->toProperties(description);
                collection.mergeFiltered("", "apdu", description, true);
            }
        }
        catch (...)
        {
            mek::logCaught("mek.BusmonitorModel", "Describing the plain APDU of a secure frame", Poco::Message::PRIO_DEBUG);
            // A plain APDU that does not describe itself leaves the secure one shown.
        }
        return true;
    }
    catch (...)
    {
        // Runs for every captured packet: each kind of failure is told once.
        _packetFailures.logInWords("Describing a captured telegram", DESCRIPTION_FAILURE, __FILE__, __LINE__);
    }
    return false;
}

// Formats all text columns once, at capture, so that painting a cell only has to read a string.
void BusMonitorModel::fillRowTexts(Row& row, const lumora::utility::PropertyCollection& collection, int direction)
{
    row.service = getServiceText(collection);
    row.sourceAddress = getSourceText(collection, direction);
    row.destinationAddress = getDestinationText(collection, direction);
    row.control = getControlText(collection);
    row.priority = getPriorityText(collection);
    row.hopCount = getHopCountText(collection);
    row.tpci = getTpciText(collection);
    row.sequenceNumber = getTlSequenceText(collection);
    row.apci = getApciText(collection);
    row.alData = getApplicationDataText(collection);
    row.additionalInfo = getAdditionalInfoText(collection);
    row.llAck = getLlAckText(collection);
    row.startItem = getStartItemText(collection);
    row.numberOfItems = getNumberOfItemsText(collection);
    row.securityService = getSecurityServiceText(collection);
    row.securitySequenceNumber = getSecuritySequenceText(collection);
    // Tells row() that nothing has to be added later.
    row.textsComplete = true;
}

// Picks the first available source: the text carried by the telegram itself, then the formatted
// frame bytes, and last the whole property list as text.
QString BusMonitorModel::telegramText(const lumora::utility::PropertyCollection& collection) const
{
    if (collection.hasProperty("mek.telegram"))
        return QString::fromStdString(collection.getPropertyString("mek.telegram"));
    if (collection.hasProperty("frame.data"))
        return QString::fromStdString(lumora::utility::formatValue(collection.getProperty("frame.data"), true, true));
    return QString::fromStdString(collection.toString());
}

// Moves the pending rows into the store and tells the views about the visible ones. With 10 rows
// shown and 5 taken, of which 3 are visible, rows 10 to 12 are inserted and the count becomes 13.
void BusMonitorModel::onInsert()
{
    setModified(true);
    std::vector<std::shared_ptr<Row>> taken;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Swapping empties the list in one short step, so capture is not held up while the store
        // writes. It also makes the next telegram find an empty list and signal again.
        taken.swap(_pendingRows);
    }
    int visible = 0;
    for (const auto& row : taken)
    {
        _store->addRow(row);
        if (row->isVisible)
            ++visible;
    }
    // Without this return the range would end before it starts, which beginInsertRows does not
    // allow.
    if (visible == 0)
        return;
    beginInsertRows(QModelIndex(), _shownRowCount, _shownRowCount + visible - 1);
    _shownRowCount += visible;
    endInsertRows();
}

// Empties the list and starts numbering again at 1. The views are told before the store is
// cleared, so they no longer ask for rows that are about to go.
void BusMonitorModel::removeAllTelegrams()
{
    setModified(true);
    if (_shownRowCount != 0)
    {
        beginRemoveRows(QModelIndex(), 0, _shownRowCount - 1);
        _shownRowCount = 0;
        endRemoveRows();
    }
    _store->clear();
    // The pending rows and the counter are reset under one lock. A telegram numbered earlier but
    // not yet appended then finds the counter at 0 in addTelegram and is discarded instead of
    // turning up in the emptied list.
    std::lock_guard<std::mutex> lock(_mutex);
    _pendingRows.clear();
    _numberCounter = 0;
}

void BusMonitorModel::enableStoreProperties(bool enable)
{
    _store->setStoreProperties(enable);
}

bool BusMonitorModel::enableLoadProperties(bool enable)
{
    return _store->setLoadProperties(enable);
}

bool BusMonitorModel::isStoreProperties() const
{
    return _store->storeProperties();
}

// Replaces the list with a stored one inside a model reset. Numbering continues from the file's
// last row: if that is 250, the next captured telegram gets 251. A negative result from the store
// is logged and leaves an empty list, whereas an exception is passed on to the caller.
void BusMonitorModel::open(const std::string& fileName)
{
    beginResetModel();
    try
    {
        const int n = _store->openStore(fileName);
        _numberCounter = _store->lastRowNumber();
        _shownRowCount = _store->visibleRowCount();
        if (n < 0 || _numberCounter < 0 || _shownRowCount < 0)
        {
            logger().error("Unable to open store " + fileName);
            _shownRowCount = 0;
            _numberCounter = 0;
        }
    }
    catch (...)
    {
        // The reset has to be finished even on failure, or the attached views would stay locked in
        // it.
        endResetModel();
        throw;
    }
    endResetModel();
    // The opened list may come with filters that lack the internal ones, so they are completed
    // here. The modified flag is cleared last, since opening is not an edit.
    ensureInternalFilters();
    setModified(false);
}

// If saving throws, the flag is not reached and the list still counts as modified.
void BusMonitorModel::save(const std::string& fileName)
{
    _store->saveStore(fileName);
    setModified(false);
}

void BusMonitorModel::setModified(bool modified)
{
    if (_modifiedFlag == modified)
        return;
    _modifiedFlag = modified;
    // Sent only when the state really changes. The parameter has the same name as the signal,
    // hence the explicit this.
    emit this->modified(modified);
}

// Adds whichever internal filter is missing in front of the existing ones and leaves those in
// their order. With both present, the set is handed back unchanged.
void BusMonitorModel::ensureInternalFilters()
{
    bool hasLlAck = false;
    bool hasLDataCon = false;
    for (const auto& filter : _store->filters())
    {
        hasLlAck = hasLlAck || filter->settings().type == InternalLlAck;
        hasLDataCon = hasLDataCon || filter->settings().type == InternalLDataCon;
    }
    Filters filters;
    if (!hasLlAck)
        filters.add(createLlAckFilter());
    if (!hasLDataCon)
        filters.add(createLDataConFilter());
    for (const auto& filter : _store->filters())
        filters.add(filter);
    _store->setFilters(filters, false);
}

// Does not return null: an index the store cannot serve is logged and answered with an empty row,
// so callers can read the fields without a check.
std::shared_ptr<Row> BusMonitorModel::row(int index)
{
    std::shared_ptr<Row> found = _store->row(index);
    if (!found)
    {
        logger().error("Unable to find row for index " + std::to_string(index));
        return std::make_shared<Row>();
    }
    // A row whose texts are not marked complete still needs its two security texts. They are
    // worked out from the properties, which are fetched from the store only if the row does not
    // carry them already.
    if (!found->textsComplete)
    {
        if (found->properties.isEmpty())
            _store->properties(index, found->properties);
        found->securityService = getSecurityServiceText(found->properties);
        found->securitySequenceNumber = getSecuritySequenceText(found->properties);
        found->textsComplete = true;
    }
    return found;
}

void BusMonitorModel::properties(int index, lumora::utility::PropertyCollection& properties)
{
    _store->properties(index, properties);
}

const Filters& BusMonitorModel::filters() const
{
    return _store->filters();
}

// Does not touch the shown row count. resetRowCount has to follow, or the views keep working with
// the count of the old filters.
void BusMonitorModel::setFilters(const Filters& filters)
{
    _store->setFilters(filters, true);
}

// Counts the visible rows again and makes the views read everything anew. A negative count from
// the store is treated as 0.
void BusMonitorModel::resetRowCount()
{
    beginResetModel();
    try
    {
        _shownRowCount = std::max(0, _store->visibleRowCount());
    }
    catch (...)
    {
        // The views must not stay inside an unfinished reset.
        _shownRowCount = 0;
        endResetModel();
        throw;
    }
    endResetModel();
}

// True between the arrival of a telegram and the onInsert call that collects it.
bool BusMonitorModel::hasPendingRows() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return !_pendingRows.empty();
}

int BusMonitorModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent gets 0; the same holds for the columns.
    return parent.isValid() ? 0 : _shownRowCount;
}

int BusMonitorModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

// Takes 100 ns units since 1582 back to microseconds since 1970 and shows them in local time, down
// to the millisecond.
QString BusMonitorModel::timestampText(int64_t timestamp)
{
    const Poco::Timestamp time((timestamp - GREGORIAN_OFFSET_MICROSECONDS * 10) / 10);
    return QString::fromStdString(
        Poco::DateTimeFormatter::format(Poco::LocalDateTime(Poco::DateTime(time)), "%Y-%m-%d %H:%M:%S %i"));
}

// An empty path means that there is no icon for this protocol; columnText then shows its name as
// text, so the cell has either an icon or a text.
QString BusMonitorModel::protocolIconPath(const QString& protocol)
{
    if (protocol == "knx" || protocol == "tag" || protocol == "zebo")
        return QString(":/images/%1.png").arg(protocol);
    return QString();
}

QVariant BusMonitorModel::columnText(int index, int column) const
{
    try
    {
        // row() may complete a row's texts and is therefore not const, although reading a cell
        // changes nothing a view can see.
        const std::shared_ptr<Row> r = const_cast<BusMonitorModel*>(this)->row(index);
        switch (column)
        {
        // Padded to four digits: 7 becomes "0007", while 12345 stays as it is.
        case NUM: return QString("%1").arg(r->number, 4, 10, QChar('0'));
        case PROTOCOL: return protocolIconPath(r->protocol).isEmpty() ? QVariant(r->protocol) : QVariant();
        case TIMESTAMP: return timestampText(r->timestamp);
        default:
            // Columns without a Row member, such as the direction with its icon, have no text.
            if (column < 0 || column >= COLUMN_COUNT || !COLUMNS[column].field)
                return QVariant();
            return (*r).*COLUMNS[column].field;
        }
    }
    catch (...)
    {
        _dataFailures.logCaught("Reading a telegram cell");
        return QVariant();
    }
}

QVariant BusMonitorModel::data(const QModelIndex& index, int role) const
{
    // Rows are checked against the shown count, not the size of the store, which also holds hidden
    // rows.
    if (!index.isValid() || index.row() >= _shownRowCount)
        return QVariant();
    const int column = index.column();
    // A Qt virtual: nothing may leave it. A row that cannot be read yet
    // shows empty and is read again on the next call.
    try
    {
        switch (role)
        {
        case Qt::DisplayRole:
            return columnText(index.row(), column);
        case Qt::DecorationRole:
        {
            if (column != DIRECTION && column != PROTOCOL)
                return QVariant();
            const std::shared_ptr<Row> r = const_cast<BusMonitorModel*>(this)->row(index.row());
            if (column == DIRECTION)
            {
                // Tag rows carry no arrow.
                if (r->protocol == "tag")
                    return QVariant();
                return QPixmap(r->direction == "Rx" ? ":/images/up.png" : ":/images/down.png");
            }
            const QString path = protocolIconPath(r->protocol);
            return path.isEmpty() ? QVariant() : QVariant(QPixmap(path));
        }
        case Qt::FontRole:
        {
            const std::shared_ptr<Row> r = const_cast<BusMonitorModel*>(this)->row(index.row());
            QFont font("Courier New");
            if (r->isFiltered)
            {
                // 75 and 50 are the numeric weights of QFont::Bold and QFont::Normal.
                font.setWeight(r->isBold ? 75 : 50);
                font.setItalic(r->isItalic);
            }
            return font;
        }
        case Qt::TextAlignmentRole:
            if (column == CONTROL || column == TL_SEQ)
                return CENTRED;
            if (column == START || column == NO)
                return RIGHT;
            return QVariant();
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
        {
            const std::shared_ptr<Row> r = const_cast<BusMonitorModel*>(this)->row(index.row());
            // Rows without a filter colour keep the view's own colours. For coloured ones the text
            // colour is derived from the background.
            if (!r->isFiltered || r->color.isEmpty())
                return QVariant();
            const QColor color(r->color);
            if (role == Qt::BackgroundRole)
                return color;
            return textColorOn(color);
        }
        default:
            return QVariant();
        }
    }
    catch (...)
    {
        _dataFailures.logCaught("Showing a telegram row");
        return QVariant();
    }
}

QVariant BusMonitorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    // Answered before the section is checked, so even an unknown section gets an alignment.
    if (role == Qt::TextAlignmentRole)
        return section == TL_SEQ ? CENTRED : LEFT;
    if (section < 0 || section >= COLUMN_COUNT)
        return QVariant();
    const ColumnInfo& info = COLUMNS[section];
    switch (role)
    {
    case Qt::DisplayRole: return info.title ? tr(info.title) : QVariant();
    // BusmonitorHeader builds its menu entries from this name.
    case Qt::UserRole: return QString(info.userName);
    case Qt::ToolTipRole:
    case Qt::WhatsThisRole: return tr(info.toolTip);
    case Qt::DecorationRole:
        if (section == PROTOCOL)
            return QPixmap(":/images/protocol.png");
        if (section == DIRECTION)
            return QPixmap(":/images/direction.png");
        return QVariant();
    default: return QVariant();
    }
}

} // namespace mek
