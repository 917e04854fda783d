/*
 * Shows the channels of the session's reference model as a tree and answers each cell in one of
 * two ways. Outside a session step, data() and flags() read the row items live. Between
 * beginSessionStep() and the matching endSessionStep() they read _frozen, and setData() queues
 * edits in _pendingEdits. The outermost end drops the snapshot, rebuilds the rows and replays the
 * queue, in that order. Separately, onTelegramReceived() sets _highlightedId and a timer clears
 * it; background() compares that id with a row's link ids in both modes.
 */
#include "link/LinkModel.h"

#include "core/ExceptionMessage.h"
#include "gateway/GatewayCapabilities.h"
#include "gateway/RemoteControl.h"
#include "link/ChannelItem.h"
#include "link/LinkValues.h"
#include "link/SecurityChannelItem.h"
#include "link/SecurityDeviceItem.h"

#include <Poco/Logger.h>

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QSize>

namespace {

Poco::Logger& logger() { return Poco::Logger::get("LinkModel"); }

// Indexed by column. The texts are only marked here and translated in headerData(), so the context
// must stay the class name that tr() looks up.
const char* const HEADER_TEXTS[LINK_TABLE_COLUMNS] = {
    QT_TRANSLATE_NOOP("LinkModel", "Channel number"), QT_TRANSLATE_NOOP("LinkModel", "Secure"),
    QT_TRANSLATE_NOOP("LinkModel", "Function"),       QT_TRANSLATE_NOOP("LinkModel", "Device"),
    QT_TRANSLATE_NOOP("LinkModel", "EEP"),            QT_TRANSLATE_NOOP("LinkModel", "Title"),
    QT_TRANSLATE_NOOP("LinkModel", "ID 1"),           QT_TRANSLATE_NOOP("LinkModel", "ID 2"),
    QT_TRANSLATE_NOOP("LinkModel", "ID 3"),           QT_TRANSLATE_NOOP("LinkModel", "ID 4"),
    ""};

const char* const HEADER_TIPS[LINK_TABLE_COLUMNS] = {
    QT_TRANSLATE_NOOP("LinkModel", "Channel number"),
    QT_TRANSLATE_NOOP("LinkModel", "Is channel secure or insecure"),
    QT_TRANSLATE_NOOP("LinkModel", "Function"),
    QT_TRANSLATE_NOOP("LinkModel", "Channel mode"),
    QT_TRANSLATE_NOOP("LinkModel", "EEP (EnOcean Equipment Profile)"),
    QT_TRANSLATE_NOOP("LinkModel", "User friendly title"),
    QT_TRANSLATE_NOOP("LinkModel", "EnOcean ID of first link"),
    QT_TRANSLATE_NOOP("LinkModel", "EnOcean ID of second link"),
    QT_TRANSLATE_NOOP("LinkModel", "EnOcean ID of third link"),
    QT_TRANSLATE_NOOP("LinkModel", "EnOcean ID of fourth link"),
    nullptr};

constexpr int RESET_INTERVAL_MS = 500;
constexpr int FUNCTION_COLUMN = 2;
constexpr int SECURE_COLUMN = 1;

// A link cell that can't be edited is grey.
bool isGreyCell(const mek::TreeItem& item, int column)
{
    // The filler column counts as grey here so that liveFlags() disables it, but liveData() and
    // freezeRows() leave it out when choosing the grey background.
    return column == FILLER_COLUMN || (linkOfColumn(column) >= 0 && !item.isEditable(column));
}

} // namespace

LinkModel::LinkModel(QObject* parent, std::shared_ptr<RemoteControl> session)
    : mek::AbstractTreeItemModel(parent), _session(std::move(session))
{
    // The icons that liveData() loads come from the compiled-in resources, so these are registered
    // before a view can ask for a cell.
    ensureLinkResources();
    // Rows are constructed with just their channel index; the session is reachable from the tree
    // through this root property.
    rootItem()->setProperty(ChannelItem::REMOTE_CONTROL_KEY, _session);
    // Single shot, so each start() replaces the running countdown and the highlight ends once,
    // after the last matching report.
    _resetTimer.setSingleShot(true);
    connect(&_resetTimer, &QTimer::timeout, this, &LinkModel::onResetTimer);
}

LinkModel::~LinkModel() = default;

int LinkModel::columnCount(const QModelIndex&) const { return LINK_TABLE_COLUMNS; }

void LinkModel::rebuildTree()
{
    // The step may be rewriting the channels, and new items would have no entry in _frozen.
    // endSessionStep() calls this again once the depth is back to 0.
    if (_stepDepth > 0)
    {
        _rebuildPending = true;
        return;
    }
    // Without a reference model the method leaves before clear(), so the present rows survive;
    // endSessionStep() relies on that.
    const DeviceModel::Ptr reference = _session ? _session->model(1) : DeviceModel::Ptr();
    if (!reference)
        return;
    clear();
    beginResetModel();
    const bool securityRows = isSecurityCapableVersion(reference->version());
    const std::vector<Channel::Ptr> channels = reference->channels();
    for (std::size_t i = 0; i < channels.size(); ++i)
    {
        // A null channel still gets its row, which keeps the row number equal to the channel
        // index.
        auto row = std::make_shared<ChannelItem>(static_cast<unsigned int>(i));
        appendItem(rootItem(), row);
        const Channel::Ptr& channel = channels[i];
        if (!securityRows || !channel || !channel->isSecure())
            continue;
        // A secure sensor gets three child rows, a secure actuator two (no SLF), and a secure
        // channel that is neither gets none.
        if (channel->isSensor())
            for (const char* kind : {"SLF", "RLC", "Key"})
                appendItem(row, std::make_shared<SecurityDeviceItem>(kind));
        else if (channel->isActuator())
            for (const char* kind : {"RLC", "Key"})
                appendItem(row, std::make_shared<SecurityChannelItem>(kind));
    }
    endResetModel();
}

void LinkModel::beginSessionStep()
{
    // Just the outermost call takes the snapshot, and it must do so before the depth rises:
    // freezeRows() reads through data() and flags(), which would answer from the emptied _frozen
    // at any depth above 0.
    if (_stepDepth == 0)
    {
        _frozen.clear();
        freezeRows(QModelIndex());
    }
    ++_stepDepth;
}

void LinkModel::endSessionStep()
{
    // An end without a begin is ignored, so the depth can't go negative.
    if (_stepDepth == 0)
        return;
    // Two nested steps take the depth through 1, 2, 1, 0, and the work below runs only at the last
    // of these.
    if (--_stepDepth > 0)
        return;
    // The keys are addresses of items that rebuildTree() is about to replace, so the snapshot goes
    // first.
    _frozen.clear();
    _rebuildPending = false;
    const int rows = rowCount();
    rebuildTree();
    // Without a reference model the rows stay: show them live again.
    if (!(_session && _session->model(1)) && rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, LINK_TABLE_COLUMNS - 1));
    applyPendingEdits();
}

void LinkModel::applyPendingEdits()
{
    // The queue is emptied before the replay, so an edit queued while the loop runs lands in the
    // member and not in the list being walked.
    const std::vector<PendingEdit> edits = std::move(_pendingEdits);
    _pendingEdits.clear();
    for (const PendingEdit& edit : edits)
    {
        QModelIndex cell;
        // Follows the row path down through column 0, where children hang, and uses the edit's own
        // column at the last level. Rows {3, 1} with column 6 give index(3, 0), then index(1, 6)
        // below it.
        for (std::size_t level = 0; level < edit.rows.size(); ++level)
            cell = index(edit.rows[level], level + 1 < edit.rows.size() ? 0 : edit.column, cell);
        // The depth is 0 again, so flags() and setData() work on the rebuilt rows; a cell that is
        // gone, locked or refuses the value falls through to the log.
        if (cell.isValid() && flags(cell).testFlag(Qt::ItemIsEditable) && setData(cell, edit.value))
            continue;
        std::string place;
        for (int row : edit.rows)
            place += std::to_string(row) + "/";
        logger().warning("Edit made during a session step dropped: row %s column %d no longer takes it", place,
            edit.column);
    }
}

void LinkModel::freezeRows(const QModelIndex& parent)
{
    for (int r = 0; r < rowCount(parent); ++r)
    {
        const QModelIndex first = index(r, 0, parent);
        const mek::TreeItem::Ptr item = itemFromIndex(first);
        if (!item)
            continue;
        FrozenRow row;
        row.channelRow = std::dynamic_pointer_cast<ChannelItem>(item) != nullptr;
        // A row whose ids can't be read is kept without ids: it is never highlighted during the
        // step, but the rest of the snapshot still gets made.
        try
        {
            row.linkIds = linkIds(*item);
        }
        catch (...)
        {
            mek::logCaught("LinkModel", "Taking the linked ids of a row for the step", Poco::Message::PRIO_DEBUG);
            row.linkIds.clear();
        }
        for (int c = 0; c < LINK_TABLE_COLUMNS; ++c)
        {
            const QModelIndex cell = index(r, c, parent);
            FrozenCell frozen;
            frozen.display = data(cell, Qt::DisplayRole);
            frozen.decoration = data(cell, Qt::DecorationRole);
            frozen.font = data(cell, Qt::FontRole);
            frozen.foreground = data(cell, Qt::ForegroundRole);
            frozen.sizeHint = data(cell, Qt::SizeHintRole);
            // Dropping the editable flag keeps new editors from opening during the step; the other
            // flags stay, so the cells look unchanged.
            frozen.flags = flags(cell) & ~Qt::ItemIsEditable;
            try
            {
                frozen.grey = isGreyCell(*item, c) && c != FILLER_COLUMN;
            }
            catch (...)
            {
                mek::logCaught("LinkModel", "Taking the grey state of a cell for the step", Poco::Message::PRIO_DEBUG);
                // If editability can't be read, a link cell is taken as locked and drawn grey.
                frozen.grey = linkOfColumn(c) >= 0;
            }
            row.cells.push_back(frozen);
        }
        // The key is a plain address that owns nothing. It holds through the step because
        // rebuildTree() refuses to replace the rows until the end.
        _frozen[item.get()] = row;
        freezeRows(first);
    }
}

// Security rows and rows without a channel give an empty list; links too short for an id are
// skipped.
std::vector<int32_t> LinkModel::linkIds(const mek::TreeItem& item) const
{
    std::vector<int32_t> ids;
    const auto* row = dynamic_cast<const ChannelItem*>(&item);
    const Channel::Ptr channel = row ? row->channel() : Channel::Ptr();
    if (!channel)
        return ids;
    for (const Channel::Link& link : channel->links())
    {
        int32_t id = 0;
        if (linkIdNumber(link, id))
            ids.push_back(id);
    }
    return ids;
}

QVariant LinkModel::background(bool channelRow, int column, bool grey, const std::vector<int32_t>& ids) const
{
    // Grey wins over the highlight, so a locked link cell stays grey even in a highlighted row.
    if (grey)
        return QColor(221, 221, 221, 255);
    // Read once, so that the test for -1 and the comparisons below use the same id.
    const int32_t highlighted = _highlightedId;
    if (!channelRow || highlighted == -1 || column < 0 || column >= FILLER_COLUMN)
        return QVariant();
    for (int32_t id : ids)
        if (id == highlighted)
            return QColor(255, 255, 204, 255);
    return QVariant();
}

// An invalid result means "no answer here", and data() then asks the base class; display and edit
// values take that way.
QVariant LinkModel::liveData(const mek::TreeItem::Ptr& item, const QModelIndex& index, int role) const
{
    const int column = index.column();
    const auto* row = dynamic_cast<const ChannelItem*>(item.get());
    switch (role)
    {
    case Qt::DecorationRole:
    {
        const Channel::Ptr channel = row ? row->channel() : Channel::Ptr();
        if (!channel)
            return QVariant();
        if (column == FUNCTION_COLUMN)
            return QPixmap(QString(":/images/Icon%1.png").arg(channel->icon));
        if (column == SECURE_COLUMN && !channel->isUnused() && channel->isSecure())
            return QPixmap(":/images/lock.png");
        return QVariant();
    }
    case Qt::FontRole:
        if (item->isError(column))
        {
            QFont font;
            font.setWeight(75);
            return font;
        }
        return QVariant();
    case Qt::BackgroundRole:
    {
        const bool grey = linkOfColumn(column) >= 0 && !item->isEditable(column);
        // The ids are collected only while something is highlighted, which spares the reading of
        // links on ordinary repaints.
        return background(row != nullptr, column, grey,
                          row && _highlightedId != -1 ? linkIds(*item) : std::vector<int32_t>());
    }
    case Qt::SizeHintRole:
        return column == FUNCTION_COLUMN ? QVariant(QSize(60, 35)) : QVariant();
    default:
        return QVariant();
    }
}

QVariant LinkModel::frozenData(const mek::TreeItem::Ptr& item, const QModelIndex& index, int role) const
{
    const auto found = _frozen.find(item.get());
    const int column = index.column();
    if (found == _frozen.end() || column < 0 || column >= LINK_TABLE_COLUMNS)
        return QVariant();
    const FrozenRow& row = found->second;
    const FrozenCell& cell = row.cells[static_cast<std::size_t>(column)];
    switch (role)
    {
    case Qt::DisplayRole:
        return cell.display;
    case Qt::DecorationRole:
        return cell.decoration;
    case Qt::FontRole:
        return cell.font;
    case Qt::ForegroundRole:
        return cell.foreground;
    case Qt::SizeHintRole:
        return cell.sizeHint;
    case Qt::BackgroundRole:
        // Computed anew from the frozen ids instead of being stored, so telegrams can still light
        // up rows while a step runs.
        return background(row.channelRow, column, cell.grey, row.linkIds);
    default:
        return QVariant();
    }
}

QVariant LinkModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const mek::TreeItem::Ptr item = itemFromIndex(index);
    if (item && _stepDepth > 0)
    {
        // During a step nothing here may read the gateway models; the base
        // answers only the roles that don't (tool tip, the item itself).
        switch (role)
        {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::DecorationRole:
        case Qt::FontRole:
        case Qt::ForegroundRole:
        case Qt::SizeHintRole:
        case Qt::BackgroundRole:
            return frozenData(item, index, role);
        default:
            return mek::AbstractTreeItemModel::data(index, role);
        }
    }
    try
    {
        if (item)
        {
            const QVariant value = liveData(item, index, role);
            if (value.isValid())
                return value;
        }
    }
    catch (...)
    {
        // An exception from an item must not escape into the view's painting; the base class
        // answers instead.
        _cellFailures.logUnexpected("data()");
    }
    return mek::AbstractTreeItemModel::data(index, role);
}

bool LinkModel::setItemData(const mek::TreeItem::Ptr& item, int column, const QVariant& value)
{
    if (auto row = std::dynamic_pointer_cast<ChannelItem>(item))
        return row->setData(column, value);
    if (auto security = std::dynamic_pointer_cast<SecurityChannelItem>(item))
        return security->setData(column, value);
    if (auto device = std::dynamic_pointer_cast<SecurityDeviceItem>(item))
        return device->setData(column, value);
    return false;
}

bool LinkModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    if (_stepDepth > 0)
    {
        // An editor opened before the step may commit now; the models belong
        // to the step, so the edit waits for its end.
        PendingEdit edit;
        // Stores row numbers, not the index, since the rebuild at the step's end invalidates
        // indexes. Each parent goes to the front: row 1 below row 3 becomes {3, 1}.
        for (QModelIndex row = index; row.isValid(); row = row.parent())
            edit.rows.insert(edit.rows.begin(), row.row());
        edit.column = index.column();
        edit.value = value;
        _pendingEdits.push_back(edit);
        // False because nothing is stored yet; dataChanged follows from the replay.
        return false;
    }
    bool stored = false;
    try
    {
        stored = setItemData(itemFromIndex(index), index.column(), value);
    }
    catch (const Poco::Exception& e)
    {
        logger().warning("Unexpected Exception in setData(): %s", e.displayText());
        return false;
    }
    catch (...)
    {
        logger().warning("Unexpected Exception in setData()");
        return false;
    }
    if (stored)
        emit dataChanged(index, index);
    return stored;
}

QVariant LinkModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < LINK_TABLE_COLUMNS)
    {
        if (role == Qt::DisplayRole)
            return tr(HEADER_TEXTS[section]);
        // The filler column has a null tip, which must not reach tr().
        if (role == Qt::ToolTipRole || role == Qt::WhatsThisRole)
            return HEADER_TIPS[section] ? QVariant(tr(HEADER_TIPS[section])) : QVariant();
    }
    return QAbstractItemModel::headerData(section, orientation, role);
}

Qt::ItemFlags LinkModel::liveFlags(const QModelIndex& index) const
{
    Qt::ItemFlags result = mek::AbstractTreeItemModel::flags(index);
    const mek::TreeItem::Ptr item = itemFromIndex(index);
    if (item && isGreyCell(*item, index.column()))
        result &= ~Qt::ItemIsEnabled;
    return result;
}

Qt::ItemFlags LinkModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return QAbstractItemModel::flags(index);
    if (_stepDepth > 0)
    {
        const auto found = _frozen.find(itemFromIndex(index).get());
        if (found != _frozen.end() && index.column() < LINK_TABLE_COLUMNS)
            return found->second.cells[static_cast<std::size_t>(index.column())].flags;
        // A row missing from the snapshot is shown disabled, without asking its item.
        return QAbstractItemModel::flags(index) & ~Qt::ItemIsEnabled;
    }
    try
    {
        return liveFlags(index);
    }
    catch (...)
    {
        _cellFailures.logUnexpected("flags()");
    }
    return QAbstractItemModel::flags(index);
}

void LinkModel::onTelegramReceived(lumora::utility::PropertyCollection report)
{
    std::vector<uint8_t> id;
    try
    {
        // A report without a type gets 255 and is dropped like every type other than 0 and 1.
        const int type = report.getPropertyOrDefault("raw.TelegramType", 255).convert<int>();
        if (type != 0 && type != 1)
            return;
        id = report.getProperty("raw.Id").extract<std::vector<uint8_t>>();
    }
    catch (const Poco::Exception& e)
    {
        // A queued slot must not throw into the event loop.
        logger().warning("Bus-monitor report without a readable EnOcean id: %s", e.displayText());
        return;
    }
    if (id.size() != 4)
        return;
    // Restarted even for an unchanged id: reports at 0 and 300 ms keep the row lit until 800 ms.
    _resetTimer.start(RESET_INTERVAL_MS);
    int32_t number = -1;
    linkIdNumber(id, number);
    if (number != _highlightedId)
    {
        _highlightedId = number;
        redrawBackground();
    }
}

void LinkModel::onResetTimer()
{
    _highlightedId = -1;
    redrawBackground();
}

void LinkModel::redrawBackground()
{
    const int rows = rowCount();
    // Top-level rows suffice, as background() highlights channel rows only.
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, LINK_TABLE_COLUMNS - 1), {Qt::BackgroundRole});
}
