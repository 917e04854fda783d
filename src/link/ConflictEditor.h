#ifndef Solvane_Link_ConflictEditor_INCLUDED
#define Solvane_Link_ConflictEditor_INCLUDED

// Where a link document's local configuration (the reference model) and the
// gateway (the working model) disagree, channel by channel, and how the
// user's choice per channel is applied. The dialog that asks is
// ConflictEditorDialog.

#include "gateway/DeviceModel.h"

#include <QString>

#include <memory>
#include <vector>

class RemoteControl;

/// The choice for one channel.
enum ConflictAction
{
    None = 0,
    UseFromLocal = 1,   // keep the local channel
    UseFromDevice = 2,  // the local channel takes a copy of the device's
};

/// "None", "Use from local", "Use from device", else "Unknown"; translated.
QString conflictActionText(int action);

/// Every channel of the model is unread (also true without channels).
bool allChannelsUnread(const DeviceModel::Ptr& model);
/// Either channel missing or their configurations differ (TYPE not compared).
bool configurationDiffers(const Channel::Ptr& local, const Channel::Ptr& remote);
/// Both sensors or both actuators with links, and their link slots differ.
bool linksDiffer(const Channel::Ptr& local, const Channel::Ptr& remote);
/// Both secure, and their rolling codes or keys differ.
bool securityDiffers(const Channel::Ptr& local, const Channel::Ptr& remote);
/// 1 configuration, 2 links (of a remote channel that carries links),
/// 3 security (of a remote actuator), 0 none; tested in that order.
int channelConflict(const Channel::Ptr& local, const Channel::Ptr& remote);
/// Some working channel conflicts with the reference channel of its index
/// (a reference model without that channel is a configuration conflict).
bool hasConflicts(const DeviceModel::Ptr& reference, const std::vector<Channel::Ptr>& working);
/// Each channel whose action is UseFromDevice: the reference channel takes a
/// copy of the working channel. Rows without an action keep their channel.
void applyConflictActions(const std::vector<int>& actions, const std::shared_ptr<RemoteControl>& session);

#endif
