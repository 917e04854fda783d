/*
 * Fills a tool bar with a scan action, a busy bar, a checkable button for each access port that is
 * not blacklisted, and a setup action. The port manager holds the real state: a click asks it to
 * open or close a port, and its signals bring the outcome back. onUpdated rebuilds the whole bar
 * from the manager's lists, while the opened, closed and property signals adjust a single button,
 * found in _portActions by port id.
 */
#include "lumora/access/connection/AccessPortButtonBar.h"

#include "core/BoxQueue.h"
#include "core/ExceptionMessage.h"
#include "lumora/access/connection/AccessPortTypes.h"
#include "lumora/access/connection/MultiAccessPortManager.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>

#include <QCoreApplication>

#include <QMessageBox>
#include <QProgressBar>
#include <QWidgetAction>

namespace mek {

namespace {

Poco::Logger& logger()
{
    return Poco::Logger::get("mek.lumora.access.AccessPortToolBar");
}

} // namespace

AccessPortButtonBar::AccessPortButtonBar(QWidget* parent) : QToolBar(parent)
{
    MultiAccessPortManager* manager = MultiAccessPortManager::instance();
    _leadingAction = new QAction(QIcon(":/images/magnifier.png"), tr("&Scan"), this);
    _leadingAction->setStatusTip(tr("Scan KNX Interfaces"));
    connect(_leadingAction, &QAction::triggered, this, &AccessPortButtonBar::startScan);
    auto* progress = new QProgressBar();
    // A range of 0 to 0 makes the bar a busy indicator; onScan passes no percentage on to it.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    // A widget in a tool bar is shown and hidden through its action, so the action is what onScan
    // needs. setDefaultWidget takes ownership of the parentless progress bar.
    auto* progressAction = new QWidgetAction(this);
    progressAction->setDefaultWidget(progress);
    progressAction->setVisible(false);
    _progressAction = progressAction;
    _trailingAction = new QAction(QIcon(":/images/setting_tools.png"), tr("&Setup"), this);
    _trailingAction->setStatusTip(tr("Setup for the KNX Interface"));
    // Settings open for the first checked port, else for the first port with a button; without any
    // button nothing is emitted.
    connect(_trailingAction, &QAction::triggered, this, [this] {
        for (const auto& entry : _portActions)
            if (entry.second->isChecked())
            {
                emit showPortSettings(entry.first);
                return;
            }
        if (!_portActions.empty())
            emit showPortSettings(_portActions.begin()->first);
    });
    connect(manager, &MultiAccessPortManager::scanProgress, this, &AccessPortButtonBar::onScan);
    connect(manager, &MultiAccessPortManager::scanError, this, &AccessPortButtonBar::onScanError);
    connect(manager, &MultiAccessPortManager::updated, this, &AccessPortButtonBar::onUpdated);
    connect(manager, QOverload<int>::of(&MultiAccessPortManager::opened), this, &AccessPortButtonBar::onOpened);
    connect(manager, &MultiAccessPortManager::closed, this, &AccessPortButtonBar::onClosed);
    connect(manager, &MultiAccessPortManager::propertyModified, this, &AccessPortButtonBar::onPropertyModified);
    // Signals sent before the connections above were missed, so the first build has to be started
    // by hand.
    onUpdated();
}

AccessPortButtonBar::~AccessPortButtonBar() = default;

void AccessPortButtonBar::addPortButtons(const std::map<int, ConnectorPtr>& ports)
{
    for (const auto& entry : ports)
    {
        const ConnectorPtr& port = entry.second;
        if (isAccessPortBlacklisted(port))
            continue;
        const QString text = getAccessPortDisplayText(port);
        auto* action = new QAction(QIcon(getAccessPortIconImage(port)), text, this);
        action->setToolTip(text);
        action->setCheckable(true);
        action->setChecked(port->isOpen());
        action->setStatusTip(tr("Interface: %1").arg(text));
        action->setData(entry.first);
        // triggered comes from a click and not from setChecked, so showing a port's state does not
        // open or close the port.
        connect(action, &QAction::triggered, this, &AccessPortButtonBar::onPortTriggered);
        addAction(action);
        if (QWidget* button = widgetForAction(action))
            button->setObjectName("accessPortButton_");
        _portActions[entry.first] = action;
    }
}

void AccessPortButtonBar::onUpdated()
{
    // clear takes the actions off the bar without deleting them. The scan, progress and setup
    // actions are thus reused below, but port actions and separators are made anew in each rebuild
    // and would pile up if they were not deleted here.
    clear();
    for (auto& entry : _portActions)
        delete entry.second;
    _portActions.clear();
    qDeleteAll(_separators);
    _separators.clear();
    addAction(_leadingAction);
    separate();
    addAction(_progressAction);
    MultiAccessPortManager* manager = MultiAccessPortManager::instance();
    try
    {
        std::map<int, ConnectorPtr> knxPorts, otherPorts;
        splitAccessPorts(manager->scannedPorts(), knxPorts, otherPorts);
        addPortButtons(knxPorts);
        if (!knxPorts.empty() && !otherPorts.empty())
            separate();
        addPortButtons(otherPorts);
        if (!manager->scannedPorts().empty() && !manager->userPorts().empty())
            separate();
        addPortButtons(manager->userPorts());
    }
    catch (const Poco::Exception& e)
    {
        poco_error_f1(logger(), "Update combo port number failed: %s", e.displayText());
    }
    catch (...)
    {
        poco_error(logger(), "Update combo port number failed with unhandled exception");
    }
    // Stands after the try block, so that Setup is added even when listing the ports fails;
    // buttons added before the failure stay.
    separate();
    addAction(_trailingAction);
}

void AccessPortButtonBar::separate()
{
    _separators.push_back(addSeparator());
}

void AccessPortButtonBar::closeQuietly(int portId)
{
    try
    {
        MultiAccessPortManager::instance()->close(portId);
    }
    catch (...)
    {
        // The button shows the port closed all the same; the log keeps why it may not be.
        mek::logCaught("mek.lumora.access.AccessPortToolBar", "Closing port " + std::to_string(portId));
    }
    setChecked(portId, false);
}

void AccessPortButtonBar::onPortTriggered(bool checked)
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    // The click has already flipped the button, so checked is the state the user wants, and a
    // failed open has to flip it back.
    const int portId = action->data().toInt();
    MultiAccessPortManager* manager = MultiAccessPortManager::instance();
    try
    {
        if (checked)
        {
            manager->open(portId);
            // open can return without an exception while the port is still closed; closeQuietly
            // then unchecks the button.
            if (!manager->isOpen(portId))
                closeQuietly(portId);
        }
        else
            manager->close(portId);
    }
    catch (const Poco::Exception& e)
    {
        BoxQueue::now(this,
            [&] { QMessageBox::information(this, tr("KNX Interface"), QString::fromStdString(e.displayText())); });
        // Also reached when closing failed: the port gets a second attempt, and the button ends up
        // unchecked either way.
        closeQuietly(portId);
    }
    catch (...)
    {
        // A failure no port reports (the connector logs it once per kind)
        // is told the same way: out of a slot it would end the program.
        const QString text = currentExceptionMessage();
        BoxQueue::now(this, [&] { QMessageBox::information(this, tr("KNX Interface"), text); });
        closeQuietly(portId);
    }
}

// Changes the check mark without emitting toggled. An id without a button, such as that of a
// blacklisted port, is ignored.
void AccessPortButtonBar::setChecked(int portId, bool checked)
{
    auto found = _portActions.find(portId);
    if (found == _portActions.end())
        return;
    found->second->blockSignals(true);
    found->second->setChecked(checked);
    found->second->blockSignals(false);
}

void AccessPortButtonBar::showPortState(int portId)
{
    // The word comes a moment after the port changed, and the person may
    // have switched it again meanwhile (a close that failed tells nothing):
    // the button follows the port, not the word.
    try
    {
        setChecked(portId, MultiAccessPortManager::instance()->isOpen(portId));
    }
    catch (const Poco::Exception& e)
    {
        // The list lost the port meanwhile: its button goes with the rebuild.
        poco_debug_f1(logger(), "Port state of a port no longer listed: %s", e.displayText());
    }
}

void AccessPortButtonBar::onOpened(int portId) { showPortState(portId); }
void AccessPortButtonBar::onClosed(int portId) { showPortState(portId); }

void AccessPortButtonBar::onPropertyModified(int portId)
{
    auto found = _portActions.find(portId);
    if (found == _portActions.end())
        return;
    // The texts follow the changed property at once; the icon stays as it is until the next
    // rebuild.
    if (ConnectorPtr port = MultiAccessPortManager::instance()->getAccessPort(portId, false))
    {
        const QString text = getAccessPortDisplayText(port);
        found->second->setText(text);
        found->second->setToolTip(text);
        found->second->setStatusTip(tr("Interface: %1").arg(text));
    }
}

void AccessPortButtonBar::onScan(int progress)
{
    // Any value but 100 counts as a running scan: 40 hides the port buttons, disables Scan and
    // Setup and shows the busy bar. 100 reverses all of this except the hiding; visible port
    // buttons come back with the new actions that onUpdated creates.
    const bool done = progress == 100;
    if (!done)
        for (auto& entry : _portActions)
            entry.second->setVisible(false);
    _leadingAction->setEnabled(done);
    _trailingAction->setEnabled(done);
    _progressAction->setVisible(!done);
}

void AccessPortButtonBar::startScan()
{
    // The manager refuses a scan while one runs; the refusal must not leave
    // the click handler.
    try
    {
        // Nothing on the bar changes here; onScan does that when the manager reports progress.
        MultiAccessPortManager::instance()->startScan();
    }
    catch (const Poco::Exception& e)
    {
        BoxQueue::now(this, [&] {
            // The message itself is the lookup key, and translate returns it unchanged when there
            // is no translation.
            QMessageBox::information(this, tr("KNX Interface Scan"),
                QCoreApplication::translate("LanguageTranslation", e.displayText().c_str()));
        });
    }
}

// The posted box may open after this slot has returned, so error is captured by value, unlike in
// the BoxQueue::now calls above.
void AccessPortButtonBar::onScanError(QString error)
{
    // The scan's end: once no other box is open.
    BoxQueue::post(this, [this, error] { QMessageBox::information(this, tr("KNX Interface Scan"), error); });
}

} // namespace mek
