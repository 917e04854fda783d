/*
 * Keeps one checkable action per selectable port and mirrors the checked ones in _multiAccessPort.
 * A new port list from the manager, or a change of mode, deletes all actions and builds them
 * again; a toggle by the user only adds or removes one port. Both paths end in emitChanged, on
 * which the views redraw. While rebuilding, the set is filled directly and the toggle slot is kept
 * out, so that one rebuild gives one round of signals.
 */
#include "lumora/access/connection/AccessPortSelectHolder.h"

#include "core/ExceptionMessage.h"
#include "lumora/access/connection/AccessPortTypes.h"
#include "lumora/access/connection/MultiAccessPortManager.h"

#include <QFont>
#include <QIcon>

namespace mek {

namespace {

// Weights for QFont::setWeight: 75 marks an open port, 50 a closed one.
const int BOLD = 75;
const int NORMAL = 50;

} // namespace

AccessPortSelectHolder::AccessPortSelectHolder(QObject* parent)
    : QObject(parent), _actionGroup(this), _autoSelectAction(tr("Auto select"), this),
      _selectAllAction(tr("Select All"), this), _deselectAllAction(tr("Deselect All"), this)
{
    // An action group is exclusive by default, which would allow only one checked port.
    _actionGroup.setExclusive(false);
    _autoSelectAction.setCheckable(true);
    // Checked before toggled is connected, so setAutoSelect does not run during construction.
    _autoSelectAction.setChecked(true);
    _selectAllAction.setStatusTip(tr("Selects all ports"));
    _deselectAllAction.setStatusTip(tr("Deselects all ports"));
    MultiAccessPortManager* manager = MultiAccessPortManager::instance();
    connect(manager, &MultiAccessPortManager::updated, this, &AccessPortSelectHolder::updateActions);
    connect(manager, QOverload<int, bool>::of(&MultiAccessPortManager::opened), this, &AccessPortSelectHolder::onOpened);
    connect(manager, &MultiAccessPortManager::propertyModified, this, &AccessPortSelectHolder::onPropertyModified);
    connect(&_autoSelectAction, &QAction::toggled, this, &AccessPortSelectHolder::setAutoSelect);
    connect(&_selectAllAction, &QAction::triggered, this, &AccessPortSelectHolder::selectAll);
    connect(&_deselectAllAction, &QAction::triggered, this, &AccessPortSelectHolder::deselectAll);
    // No view can be connected yet to hear this changed(), which is why the views fill themselves
    // once in their own constructors.
    updateActions();
}

AccessPortSelectHolder::~AccessPortSelectHolder()
{
    // The actions are children and go after the multi-port; no toggle may reach it then.
    for (QAction* action : _actionGroup.actions())
        action->disconnect(this);
}

void AccessPortSelectHolder::setExclusive(bool exclusive, bool openPortsOnly)
{
    _exclusive = exclusive;
    _openPortsOnly = openPortsOnly;
    // Set before the rebuild, so that the new actions are checked under the new rule.
    _actionGroup.setExclusive(exclusive);
    updateActions();
}

void AccessPortSelectHolder::addSeparator()
{
    // As a child of the group the separator is deleted with the port actions on the next rebuild.
    auto* separator = new QAction(&_actionGroup);
    separator->setSeparator(true);
    _actionGroup.addAction(separator);
}

// Returns whether a port of this list was checked; updateActions needs that to decide on its
// fallback.
bool AccessPortSelectHolder::addPortActions(const std::map<int, ConnectorPtr>& ports)
{
    // The last choice is found by its text because a scan numbers its ports anew: a port listed as
    // 3 may come back as 7. If several ports show the same text, the first in id order wins; -1
    // means no match.
    int lastSelectedId = -1;
    for (const auto& entry : ports)
        if (getAccessPortDisplayText(entry.second) == _lastSelectedText)
        {
            lastSelectedId = entry.first;
            break;
        }
    bool checkedAny = false;
    for (const auto& entry : ports)
    {
        const int portId = entry.first;
        const ConnectorPtr& port = entry.second;
        const bool open = port->isOpen();
        // The remembered port can be dropped here too; nothing is then checked for it and the
        // fallback in updateActions applies.
        if (isAccessPortBlacklisted(port) || (_openPortsOnly && !open))
            continue;
        auto* action = new QAction(QIcon(getAccessPortIconImage(port)), getAccessPortDisplayText(port), &_actionGroup);
        action->setIconVisibleInMenu(false);
        action->setCheckable(true);
        action->setData(portId);
        if (!_openPortsOnly)
        {
            QFont font = action->font();
            font.setWeight(open ? BOLD : NORMAL);
            action->setFont(font);
        }
        // Without exclusivity, auto select checks every listed port, and with it off all start
        // unchecked. In exclusive mode only the remembered port is checked.
        if ((!_exclusive && _autoSelect) || (_exclusive && portId == lastSelectedId))
        {
            // Toggled is connected only further down, so the port must be added to the set by
            // hand. This avoids a changed() per port and leaves _lastSelectedText alone.
            action->setChecked(true);
            _multiAccessPort.addAccessPort(portId);
            checkedAny = true;
        }
        connect(action, &QAction::toggled, this, &AccessPortSelectHolder::onAccessPortToggled);
        _actionGroup.addAction(action);
    }
    return checkedAny;
}

void AccessPortSelectHolder::updateActions()
{
    for (QAction* action : _actionGroup.actions())
    {
        _actionGroup.removeAction(action);
        action->disconnect(this);
        delete action;
    }
    // Emptied first, since addPortActions enters the checked ports again and ports that are gone
    // must not stay in the set.
    _multiAccessPort.clearAccessPorts();
    MultiAccessPortManager* manager = MultiAccessPortManager::instance();
    std::map<int, ConnectorPtr> knxPorts, otherPorts;
    splitAccessPorts(manager->scannedPorts(), knxPorts, otherPorts);
    bool checked = addPortActions(knxPorts);
    if (!knxPorts.empty() && !otherPorts.empty())
        addSeparator();
    // The call stands left of the || on purpose: the other way round, a port already checked would
    // skip it and these ports would get no actions.
    checked = addPortActions(otherPorts) || checked;
    if (!manager->scannedPorts().empty() && !manager->userPorts().empty())
        addSeparator();
    checked = addPortActions(manager->userPorts()) || checked;
    if (!_actionGroup.actions().isEmpty() && _exclusive && !checked)
    {
        // Exclusive mode wants a choice, so the first port stands in. As the slot ignores this
        // check, _lastSelectedText keeps the user's port, which is chosen again once it is back in
        // the list.
        for (QAction* action : _actionGroup.actions())
            if (!action->isSeparator())
            {
                // Not with blocked signals: the exclusive group must see the check.
                _rebuilding = true;
                action->setChecked(true);
                _rebuilding = false;
                _multiAccessPort.addAccessPort(action->data().toInt());
                break;
            }
    }
    emitChanged();
}

void AccessPortSelectHolder::emitChanged()
{
    emit changed();
    if (ConnectorPtr open = _multiAccessPort.getOpenAccessPort(false))
        emit changed(open);
}

// Works only as a slot, since sender() names the action; a direct call returns at once. Switching
// ports in exclusive mode toggles two actions, so both branches run and changed() is emitted
// twice.
void AccessPortSelectHolder::onAccessPortToggled(bool checked)
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || _rebuilding)
        return;
    try
    {
        const int portId = action->data().toInt();
        if (checked)
        {
            _lastSelectedText = action->text();
            _multiAccessPort.addAccessPort(portId);
        }
        else
            _multiAccessPort.removeAccessPort(portId);
        emitChanged();
    }
    catch (const std::exception&)
    {
        mek::logCaught("mek.lumora.access.AccessPortSelectHolder", "Changing the chosen ports");
    }
}

QAction* AccessPortSelectHolder::actionOf(int portId) const
{
    for (QAction* action : _actionGroup.actions())
        if (!action->isSeparator() && action->data().toInt() == portId)
            return action;
    return nullptr;
}

void AccessPortSelectHolder::onOpened(int portId, bool isOpen)
{
    // Here opening or closing decides whether a port is listed at all, so the list is rebuilt;
    // otherwise a new font weight is enough.
    if (_openPortsOnly)
        updateActions();
    else if (QAction* action = actionOf(portId))
    {
        QFont font = action->font();
        font.setWeight(isOpen ? BOLD : NORMAL);
        action->setFont(font);
    }
    // Carries the answer for the chosen ports together, not isOpen of the port that reported.
    emit opened(_multiAccessPort.hasOpenAccessPort());
}

void AccessPortSelectHolder::onPropertyModified(int portId)
{
    QAction* action = actionOf(portId);
    if (!action)
        return;
    if (ConnectorPtr port = MultiAccessPortManager::instance()->getAccessPort(portId, false))
    {
        action->setText(getAccessPortDisplayText(port));
        emit propertyModified(portId);
    }
}

// Each action that really changes runs onAccessPortToggled and emits its own changed(): with three
// ports and one checked, selectAll causes two.
void AccessPortSelectHolder::setAllChecked(bool checked)
{
    if (_exclusive)
        return;
    for (QAction* action : _actionGroup.actions())
        if (!action->isSeparator())
            action->setChecked(checked);
}

void AccessPortSelectHolder::selectAll() { setAllChecked(true); }
void AccessPortSelectHolder::deselectAll() { setAllChecked(false); }

void AccessPortSelectHolder::setAutoSelect(bool autoSelect)
{
    _autoSelect = autoSelect;
    // After a direct call this emits toggled and enters the method again; the inner call finds the
    // action already set, which ends the recursion. Switching auto select off leaves the present
    // checks as they are.
    _autoSelectAction.setChecked(autoSelect);
    if (autoSelect && !_exclusive)
        selectAll();
}

} // namespace mek
