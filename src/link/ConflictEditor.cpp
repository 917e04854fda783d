/*
 * Compares the reference model's channels with the working model's and carries the chosen device
 * channels over into the reference model. channelConflict puts the three comparisons in order and
 * yields the first difference as a number; hasConflicts applies it to channel pairs of equal
 * index. applyConflictActions relies on the same index to match actions, working channels and
 * reference channels.
 */
#include "link/ConflictEditor.h"

#include "gateway/RemoteControl.h"

#include <QCoreApplication>

namespace {

bool carriesLinks(const Channel& channel) { return channel.isSensor() || channel.isActuatorWithLinks(); }

} // namespace

QString conflictActionText(int action)
{
    switch (action)
    {
    case None:
        return QObject::tr("None");
    case UseFromLocal:
        return QObject::tr("Use from local");
    case UseFromDevice:
        return QObject::tr("Use from device");
    default:
        return QObject::tr("Unknown");
    }
}

bool allChannelsUnread(const DeviceModel::Ptr& model)
{
    if (!model)
        return true;
    for (const Channel::Ptr& channel : model->channels())
        if (channel && !channel->isUnread())
            return false;
    return true;
}

bool configurationDiffers(const Channel::Ptr& local, const Channel::Ptr& remote)
{
    // A missing channel counts as different here, while linksDiffer and securityDiffers answer
    // false for it, so it shows up as a configuration conflict alone.
    return !local || !remote || !local->sameConfiguration(*remote);
}

bool linksDiffer(const Channel::Ptr& local, const Channel::Ptr& remote)
{
    if (!local || !remote)
        return false;
    const bool sensors = local->isSensor() && remote->isSensor();
    const bool actuators = local->isActuatorWithLinks() && remote->isActuatorWithLinks();
    // Links are compared between channels of the same kind only; a sensor against an actuator
    // gives false.
    if (!sensors && !actuators)
        return false;
    return local->links() != remote->links();
}

bool securityDiffers(const Channel::Ptr& local, const Channel::Ptr& remote)
{
    if (!local || !remote || !local->isSecure() || !remote->isSecure())
        return false;
    return local->security() != remote->security();
}

int channelConflict(const Channel::Ptr& local, const Channel::Ptr& remote)
{
    // This test has to stay first: it is true when either channel is missing, and the lines below
    // dereference remote.
    if (configurationDiffers(local, remote))
        return 1;
    if (carriesLinks(*remote) && linksDiffer(local, remote))
        return 2;
    if (remote->isActuator() && securityDiffers(local, remote))
        return 3;
    return 0;
}

bool hasConflicts(const DeviceModel::Ptr& reference, const std::vector<Channel::Ptr>& working)
{
    // The loop follows the working channels: with 6 in the reference model and 4 in the working
    // one, the last two are not looked at.
    for (std::size_t i = 0; i < working.size(); ++i)
        if (channelConflict(reference ? reference->channel(i) : Channel::Ptr(), working[i]) != 0)
            return true;
    return false;
}

void applyConflictActions(const std::vector<int>& actions, const std::shared_ptr<RemoteControl>& session)
{
    const DeviceModel::Ptr working = session->model(0);
    const DeviceModel::Ptr reference = session->model(1);
    if (!working || !reference)
        return;
    const std::vector<Channel::Ptr> channels = working->channels();
    // The shorter list sets the end, so channels beyond the last action are left as they are.
    for (std::size_t i = 0; i < channels.size() && i < actions.size(); ++i)
    {
        if (actions[i] != UseFromDevice)
            continue;
        const Channel::Ptr local = reference->channel(i);
        if (local && channels[i])
            local->assign(channels[i]);
    }
}
