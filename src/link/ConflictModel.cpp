/*
 * Presents the working model's channels as table rows beside the reference channels of the same
 * index, and keeps the user's action for each row. factsOf compares a pair afresh on each call,
 * and both cellData and flags draw their answers from it, so the table follows the session's
 * models without a cache. Only _actions is state of its own: the constructor fills it, setData
 * changes it, and it is indexed by row like the channels.
 */
#include "link/ConflictModel.h"

#include "core/ExceptionMessage.h"
#include "gateway/RemoteControl.h"
#include "gateway/ChannelText.h"
#include "link/ConflictEditor.h"

#include <Poco/Exception.h>

#include <QIcon>

// The outcome of comparing one row. Either channel may be empty, in which case configuration is
// true and links and security are false.
struct ConflictModel::Facts
{
    Channel::Ptr local;
    Channel::Ptr remote;
    bool configuration = false;
    bool links = false;
    bool security = false;
    bool remoteCarriesLinks = false;
    bool remoteSecure = false;
};

namespace {

bool carriesLinks(const Channel::Ptr& channel)
{
    // Accepts an empty channel, since factsOf and flags pass on whatever the models returned.
    return channel && (channel->isSensor() || channel->isActuatorWithLinks());
}

} // namespace

ConflictModel::ConflictModel(std::shared_ptr<RemoteControl> session, QObject* parent)
    : QAbstractTableModel(parent), _session(std::move(session))
{
    const DeviceModel::Ptr working = _session ? _session->model(0) : DeviceModel::Ptr();
    // Each row starts with UseFromDevice, rows without a conflict included, so accepting the
    // dialog untouched selects the device's channel throughout. The size is fixed here, whereas
    // rowCount asks the working model each time.
    _actions.assign(working ? working->channelCount() : 0, UseFromDevice);
}

ConflictModel::~ConflictModel() = default;

int ConflictModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const DeviceModel::Ptr working = _session ? _session->model(0) : DeviceModel::Ptr();
    return working ? static_cast<int>(working->channelCount()) : 0;
}

int ConflictModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

int ConflictModel::actionOf(int row) const
{
    // A row outside the stored actions reads as None: with 4 actions, row 4 gives None, and
    // setData refuses it too.
    return row >= 0 && static_cast<std::size_t>(row) < _actions.size() ? _actions[static_cast<std::size_t>(row)]
                                                                        : None;
}

// Needs a session and a working model; data and flags check the session before they come here.
// Poco exceptions pass through to those two, which catch them.
ConflictModel::Facts ConflictModel::factsOf(int row) const
{
    Facts facts;
    const auto index = static_cast<std::size_t>(row);
    const DeviceModel::Ptr reference = _session->model(1);
    facts.local = reference ? reference->channel(index) : Channel::Ptr();
    facts.remote = _session->model(0)->channel(index);
    facts.configuration = configurationDiffers(facts.local, facts.remote);
    facts.links = linksDiffer(facts.local, facts.remote);
    facts.security = securityDiffers(facts.local, facts.remote);
    facts.remoteCarriesLinks = carriesLinks(facts.remote);
    facts.remoteSecure = facts.remote && facts.remote->isSecure();
    return facts;
}

QVariant ConflictModel::cellData(int row, int column, int role) const
{
    const Facts f = factsOf(row);
    if (role == Qt::DisplayRole)
    {
        switch (column)
        {
        case 0:
            return row + 1;
        case 1:
            return channelDescription(f.local);
        case 2:
            return channelDescription(f.remote);
        case 3:
            // Links and security are judged only when the configurations agree. Two sensors of
            // equal configuration with different links give "Modified"; a remote channel with
            // neither links nor security gives "-".
            if (f.configuration || !(f.remoteCarriesLinks || f.remoteSecure))
                return tr("-");
            if ((f.links && f.remoteCarriesLinks) || (f.security && f.remoteSecure))
                return tr("Modified");
            return tr("OK");
        case ACTION_COLUMN:
            // A row without a conflict shows no text, although its stored action is still
            // UseFromDevice and the edit role still returns it.
            if (f.configuration || f.links || f.security)
                return conflictActionText(actionOf(row));
            return QString();
        default:
            return QVariant();
        }
    }
    // The bare number, which the delegate looks up among its item data.
    if (role == Qt::EditRole && column == ACTION_COLUMN)
        return actionOf(row);
    if (role == Qt::DecorationRole && column == ACTION_COLUMN)
    {
        // The order matters: a configuration conflict gets the error icon even if links or
        // security differ too, and the valid icon needs all three to agree.
        if (f.configuration)
            return QIcon(":/images/error.png");
        if (!f.links && !f.security)
            return QIcon(":/images/bullet_valid.png");
        if (f.remoteCarriesLinks || f.remoteSecure)
            return QIcon(":/images/bullet_edit.png");
        return QVariant();
    }
    if (role == Qt::TextAlignmentRole && column == 3)
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    return QVariant();
}

QVariant ConflictModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !_session)
        return QVariant();
    try
    {
        return cellData(index.row(), index.column(), role);
    }
    catch (const Poco::Exception& e)
    {
        // The error text takes the place of the cell's text; other roles stay empty, so a failed
        // read does not throw into the view.
        return role == Qt::DisplayRole ? QVariant(QString::fromStdString(e.displayText())) : QVariant();
    }
}

bool ConflictModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (index.isValid() && index.column() == ACTION_COLUMN && role == Qt::EditRole && index.row() >= 0
        && static_cast<std::size_t>(index.row()) < _actions.size())
    {
        // The number is stored unchecked; a value that does not convert to int becomes 0, which is
        // None.
        _actions[static_cast<std::size_t>(index.row())] = value.toInt();
        // Lets attached views repaint the cell with the text of the new action.
        emit dataChanged(index, index);
        return true;
    }
    return QAbstractTableModel::setData(index, value, role);
}

QVariant ConflictModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section)
    {
    case 0:
        return tr("Ch");
    case 1:
        return tr("Local Configuration");
    case 2:
        return tr("Remote Configuration");
    case 3:
        return tr("IDs");
    case 4:
        return tr("Action");
    default:
        return QVariant();
    }
}

Qt::ItemFlags ConflictModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (!index.isValid() || !_session)
        return result;
    result |= Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() != ACTION_COLUMN)
        return result;
    try
    {
        const Facts f = factsOf(index.row());
        const bool localCarriesLinks = carriesLinks(f.local);
        // A local channel that carries links is judged by its links, any other by its security. So
        // two sensors with different links can be edited, while a configuration conflict cannot
        // and keeps its initial UseFromDevice.
        if (!f.configuration && ((f.links && localCarriesLinks) || (f.security && !localCarriesLinks)))
            result |= Qt::ItemIsEditable;
    }
    catch (const Poco::Exception&)
    {
        // After a failed read the cell stays selectable and enabled, but without the editable flag
        // it offers no choice.
        mek::logCaught("solvane.link.ConflictModel", "Reading the flags of a conflict row", Poco::Message::PRIO_DEBUG);
    }
    return result;
}
