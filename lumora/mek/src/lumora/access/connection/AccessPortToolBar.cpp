/*
 * Lets the user scan for KNX ports, choose one, and open, close or set it up from a tool bar. The
 * port combo carries port ids as item data, and the bar hands these ids to the shared port
 * manager, whose signals for scan progress, scan end, opening and closing drive the refill of the
 * combo and the state of the buttons. One tunnelling port with a typed address is kept in the
 * manager as a user port; its properties and the address widgets are copied to each other. While a
 * port is open, scanning, choosing and editing the address are disabled.
 */
#include "lumora/access/connection/AccessPortToolBar.h"

#include "core/BoxQueue.h"
#include "core/ExceptionMessage.h"
#include "lumora/access/connection/AccessPortSettingsDialog.h"
#include "lumora/access/connection/AccessPortTypes.h"
#include "lumora/access/connection/TranslateMessage.h"

#include "access/core/KnxPort.h"
#include "access/core/PortKeys.h"
#include "access/ip/details/KnxNetIpDescriptionClient.h"
#include "access/ip/details/KnxNetIpDeviceEnumerator.h"
#include "access/ip/tunneling/TunnelingPortProperties.h"
#include "utility/ExceptionText.h"
#include "utility/OncePerKindLog.h"

#include <Poco/Logger.h>
#include <Poco/Net/NetworkInterface.h>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

namespace mek {

namespace {

// Counted from the constructor; the scan starts from the event loop, once the bar is fully built.
const int FIRST_SCAN_DELAY_MS = 200;
// The registered KNXnet/IP port. It is the first value of the spin box and the fallback when the
// custom port has no server port stored.
const int DEFAULT_SERVER_PORT = 3671;

// The device data of a tunnelling server, dropped when its address changes.
const std::string* const DEVICE_KEYS[] = {&lumora::keys::KNX_MASK_VERSION, &lumora::keys::KNX_SERIAL_NUMBER,
    &lumora::keys::KNX_MEDIA_TYPES, &lumora::keys::KNX_INDIVIDUAL_ADDRESS, &lumora::keys::KNX_MANUFACTURER_ID,
    &lumora::keys::KNX_RF_DOMAIN_ADDRESS, &lumora::keys::KNX_PROTOCOL};

Poco::Logger& logger()
{
    return Poco::Logger::get("mek.lumora.access.AccessPortToolBar");
}

// A function-local static, shared by all bars: what counts as an already logged kind of failure is
// remembered beyond the life of one bar.
lumora::utility::OncePerKindLog& customPortCloseFailures()
{
    static lumora::utility::OncePerKindLog instance("mek.lumora.access.AccessPortToolBar");
    return instance;
}

} // namespace

// The order matters: the widgets must exist before updatePorts() fills them and updateButtons()
// switches them, and the texts of the actions arrive only through updatePorts().
AccessPortToolBar::AccessPortToolBar(QWidget* parent, const std::vector<std::string>& excludedPortTypes)
    : QToolBar(parent), _manager(MultiAccessPortManager::instance()), _excludedPortTypes(excludedPortTypes)
{
    // Takes over a tunnelling port already among the manager's user ports, so that
    // addCustomPortItem() does not add a second one.
    for (const auto& entry : _manager->userPorts())
        if (entry.second->getPortType() == lumora::keys::TUNNELING_PORT_TYPE)
        {
            _customPortId = entry.first;
            break;
        }
    _manager->setExcludedPortTypes(_excludedPortTypes);
    createWidgets();
    updatePorts();
    updateButtons(anyPortOpen());
    // The bar is the timer's context object, so no scan is started if the bar is destroyed before
    // the delay is over.
    QTimer::singleShot(FIRST_SCAN_DELAY_MS, this, &AccessPortToolBar::onScan);
}

// Closes the ports before the manager is shut down. onClose() lets no exception out, which a
// destructor could not pass on.
AccessPortToolBar::~AccessPortToolBar()
{
    onClose();
    _manager->shutdown();
    // The scan's end reaches no bar any more: its wait cursor ends here.
    if (_waitCursorShown)
        QApplication::restoreOverrideCursor();
}

void AccessPortToolBar::createWidgets()
{
    _portTypeCombo = new QComboBox(this);
    _portTypeCombo->setObjectName("comboPortType");
    _portCombo = new QComboBox(this);
    _portCombo->setMinimumWidth(200);
    auto* customWidget = new QWidget(this);
    customWidget->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* customLayout = new QHBoxLayout(customWidget);
    customLayout->setSizeConstraint(QLayout::SetFixedSize);
    const QMargins margins = customLayout->contentsMargins();
    customLayout->setContentsMargins(margins.left(), 0, margins.right(), 0);
    _ipLabel = new QLabel(customWidget);
    _ipLabel->setIndent(6);
    _addressEdit = new IPv4Edit(customWidget);
    _addressEdit->setFixedWidth(92);
    _portLabel = new QLabel(customWidget);
    _portSpinBox = new QSpinBox(customWidget);
    // The range matches an unsigned short, so the casts made when the value is stored in the port
    // lose nothing.
    _portSpinBox->setRange(0, 65535);
    _portSpinBox->setValue(DEFAULT_SERVER_PORT);
    _portSpinBox->setFixedWidth(54);
    customLayout->addWidget(_ipLabel);
    customLayout->addWidget(_addressEdit);
    customLayout->addWidget(_portLabel);
    customLayout->addWidget(_portSpinBox);
    _progressBar = new QProgressBar(this);
    _progressBar->setRange(0, 100);
    _progressBar->setTextVisible(false);

    _scanAction = new QAction(QIcon(":/images/magnifier.png"), QString(), this);
    _connectAction = new QAction(QIcon(":/images/connect.png"), QString(), this);
    _disconnectAction = new QAction(QIcon(":/images/disconnect.png"), QString(), this);
    _setupAction = new QAction(QIcon(":/images/setting_tools.png"), QString(), this);
    connect(_scanAction, &QAction::triggered, this, &AccessPortToolBar::onScan);
    connect(_connectAction, &QAction::triggered, this, &AccessPortToolBar::onOpen);
    connect(_disconnectAction, &QAction::triggered, this, &AccessPortToolBar::onClose);
    connect(_setupAction, &QAction::triggered, this, &AccessPortToolBar::onSetup);
    connect(_portTypeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &AccessPortToolBar::onPortTypeChanged);
    connect(_portCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &AccessPortToolBar::onPortNumberChanged);
    // Reacts when editing has finished, on Enter or loss of the keyboard focus, and not on each
    // key, so a half-typed address does not close the port or get stored.
    connect(_addressEdit, &QLineEdit::editingFinished, this, &AccessPortToolBar::onCustomPortChanged);
    connect(_portSpinBox, &QSpinBox::editingFinished, this, &AccessPortToolBar::onCustomPortChanged);
    connect(_manager, &MultiAccessPortManager::scanFinished, this, &AccessPortToolBar::onScanFinished);
    // Both the signal and the slot are overloaded, so the version with the port id has to be
    // picked by hand.
    connect(_manager, QOverload<int>::of(&MultiAccessPortManager::opened), this,
        QOverload<int>::of(&AccessPortToolBar::portOpened));
    connect(_manager, &MultiAccessPortManager::closed, this, QOverload<int>::of(&AccessPortToolBar::portClosed));
    connect(_manager, &MultiAccessPortManager::scanProgress, this, &AccessPortToolBar::onScanProgress);

    std::vector<std::string> types = getAccessPortTypes();
    removePortTypes(types, _excludedPortTypes);
    {
        // The first item added to an empty combo becomes current and would signal a type change,
        // which would refill the port combo before the bar is laid out below.
        QSignalBlocker block(_portTypeCombo);
        for (const std::string& type : types)
            _portTypeCombo->addItem(QIcon(), QString::fromStdString(type), QString::fromStdString(type));
    }

    addAction(_scanAction);
    // A widget in a tool bar is shown and hidden through the action that addWidget() returns. With
    // a single type there is nothing to choose, but the hidden combo still supplies that type to
    // updatePorts().
    addWidget(_portTypeCombo)->setVisible(types.size() >= 2);
    addWidget(_portCombo);
    // Kept as a member because onPortNumberChanged() shows and hides the address widgets through
    // it.
    _customAddressAction = addWidget(customWidget);
    _customAddressAction->setVisible(_customPortEnabled);
    addAction(_connectAction);
    addAction(_disconnectAction);
    addAction(_setupAction);
    _progressAction = addWidget(_progressBar);
    auto* stretch = new QWidget(this);
    auto* stretchLayout = new QHBoxLayout(stretch);
    stretchLayout->addStretch();
    addWidget(stretch);
}

// Kept apart from createWidgets() so that a change of language can set the texts again.
void AccessPortToolBar::setTexts()
{
    _scanAction->setText(tr("&Scan"));
    _scanAction->setStatusTip(tr("Scan KNX Interfaces"));
    _ipLabel->setText(tr("IP"));
    _portLabel->setText(tr("Port"));
    _connectAction->setText(tr("&Connect"));
    _connectAction->setStatusTip(tr("Open a KNX Connection"));
    _disconnectAction->setText(tr("&Disconnect"));
    _disconnectAction->setStatusTip(tr("Close the KNX Connection"));
    _setupAction->setText(tr("&Setup"));
    _setupAction->setStatusTip(tr("Setup for the KNX Interface"));
}

// Only stores the flag: the custom entry follows at the next refill of the port combo.
void AccessPortToolBar::setCustomPortEnabled(bool enabled) { _customPortEnabled = enabled; }
// Read when the settings dialog is next opened; a dialog already open keeps its rows.
void AccessPortToolBar::setAdvancedSettingsVisible(bool visible) { _advancedSettings = visible; }

// Gives -1 both for an empty combo and for the placeholder entry, which carries -1 as its data.
int AccessPortToolBar::currentPortId() const
{
    const QVariant data = _portCombo->currentData();
    return data.isValid() ? data.toInt() : -1;
}

// Refills the combo for the current type and sets all texts again, so it also serves a change of
// language.
void AccessPortToolBar::updatePorts()
{
    setWindowTitle(tr("KNX Interfaces"));
    // Read before the refill clears the combo. The choice is restored by position, not by port id;
    // if the new list is too short, the selection made by the refill stays.
    const int index = _portCombo->currentIndex();
    updatePortCombo(_portTypeCombo->currentData().toString().toStdString());
    if (index >= 0 && index < _portCombo->count())
        _portCombo->setCurrentIndex(index);
    setTexts();
}

// Lists the scanned ports of one type, then the custom port if enabled, or a placeholder if there
// is neither. _hasPorts records which case it was and decides whether connect and setup are
// available.
void AccessPortToolBar::updatePortCombo(const std::string& type)
{
    // Clearing and adding items would signal a changed index for states in between; the slot is
    // called once by hand below, when the list is complete.
    QSignalBlocker block(_portCombo);
    _portCombo->clear();
    _hasPorts = false;
    try
    {
        for (const auto& entry : _manager->scannedPorts())
            if (entry.second->getPortType() == type)
            {
                _portCombo->addItem(QIcon(), getAccessPortDisplayText(entry.second), entry.first);
                _hasPorts = true;
            }
        // The custom port is a user port and not a scan result, so it is added separately, and
        // only under the tunnelling type.
        if (type == lumora::keys::TUNNELING_PORT_TYPE && _customPortEnabled)
        {
            addCustomPortItem();
            _hasPorts = true;
        }
        // The placeholder keeps the combo from being empty; its id of -1 stands for no port.
        if (!_hasPorts)
            _portCombo->addItem(tr("-none-"), -1);
    }
    catch (const Poco::Exception& e)
    {
        poco_error_f1(logger(), "Update combo port number failed: %s", e.displayText());
        _hasPorts = false;
        _portCombo->addItem(tr("-none-"), -1);
    }
    catch (...)
    {
        poco_error(logger(), "Update combo port number failed with unhandled exception");
        _hasPorts = false;
        _portCombo->addItem(tr("-none-"), -1);
    }
    // Signals are released before the call, so the address widgets follow the new selection in the
    // normal way.
    block.unblock();
    onPortNumberChanged(_portCombo->currentIndex());
    updateButtons(anyPortOpen());
}

void AccessPortToolBar::addCustomPortItem()
{
    // The port is created at the first refill that needs it, with the address then in the widgets.
    // Later refills find the id set and only add the entry again.
    if (_customPortId < 0)
    {
        ConnectorPtr port = createAccessPort(lumora::keys::TUNNELING_PORT_TYPE);
        port->setProperty(lumora::keys::TUNNELING_IP_ADDRESS, _addressEdit->text().toStdString());
        port->setProperty(lumora::keys::TUNNELING_SERVER_PORT, static_cast<unsigned short>(_portSpinBox->value()));
        port->setProperty(lumora::keys::TUNNELING_USE_NAT_MODE, true);
        _customPortId = _manager->addUserPort(port);
    }
    _portCombo->addItem(QIcon(), tr("Custom tunneling port"), _customPortId);
}

bool AccessPortToolBar::anyPortOpen() const
{
    for (const auto& entry : _manager->getAccessPorts())
        if (entry.second->isOpen())
            return true;
    return false;
}

// Sets all widgets from two facts: whether a port is open and whether the combo lists a real port.
// With none open and none listed, scanning stays possible but connect and setup are off. Setup
// does not depend on the open state, so the settings can be viewed while connected.
void AccessPortToolBar::updateButtons(bool anyOpen)
{
    _scanAction->setEnabled(!anyOpen);
    _portTypeCombo->setEnabled(!anyOpen);
    _portCombo->setEnabled(!anyOpen);
    {
        // Disabled, the address widgets give up the keyboard, and an edit
        // that loses it reports its editing finished: that is the bar's own
        // doing, not a new address (it would close the port just opened).
        const QSignalBlocker addressBlocker(_addressEdit);
        const QSignalBlocker portBlocker(_portSpinBox);
        _addressEdit->setEnabled(!anyOpen);
        _portSpinBox->setEnabled(!anyOpen);
    }
    _connectAction->setEnabled(!anyOpen && _hasPorts);
    _disconnectAction->setEnabled(anyOpen);
    _setupAction->setEnabled(_hasPorts);
}

void AccessPortToolBar::onScan()
{
    _progressAction->setVisible(true);
    _progressBar->setVisible(true);
    // Qt stacks override cursors, so this one needs its own restore: in the handler below if the
    // scan does not start, otherwise in onScanFinished() or the destructor, which go by the flag.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try
    {
        _manager->startScan();
        // Set only once the scan has started; after a failed start the handler has already taken
        // the cursor back.
        _waitCursorShown = true;
    }
    catch (const Poco::Exception& e)
    {
        QApplication::restoreOverrideCursor();
        BoxQueue::now(this, [&] {
            QMessageBox::information(this, tr("info"),
                QCoreApplication::translate("LanguageTranslation", e.displayText().c_str()));
        });
    }
}

void AccessPortToolBar::onScanProgress(int progress)
{
    _progressBar->setValue(progress);
}

void AccessPortToolBar::onScanFinished()
{
    _progressBar->setValue(100);
    // Refills the combo for the type selected now, which may have been changed while the scan was
    // running.
    updatePortCombo(_portTypeCombo->currentData().toString().toStdString());
    // Only the bar's own scan set the wait cursor (others start scans too).
    if (_waitCursorShown)
        QApplication::restoreOverrideCursor();
    _waitCursorShown = false;
    // Back to zero so that the next scan does not begin with a full bar.
    _progressBar->setValue(0);
    _progressAction->setVisible(false);
}

void AccessPortToolBar::onPortTypeChanged(int index)
{
    updatePortCombo(_portTypeCombo->itemData(index).toString().toStdString());
}

// Shows the address widgets only while the custom port is selected and loads them from that port's
// properties. Setting the values from code does not report a finished edit, so this does not run
// onCustomPortChanged().
void AccessPortToolBar::onPortNumberChanged(int index)
{
    if (!_customPortEnabled)
        return;
    ConnectorPtr port = _manager->getAccessPort(_customPortId, false);
    // The entry is recognised by its translated text, so this string must stay the same as the one
    // in addCustomPortItem(). After a change of language the refill has already added the new
    // text.
    if (port && _portCombo->itemText(index) == tr("Custom tunneling port"))
    {
        _addressEdit->setText(QString::fromStdString(
            port->getPropertyOrDefault(lumora::keys::TUNNELING_IP_ADDRESS, std::string()).toString()));
        _portSpinBox->setValue(port->getPropertyOrDefault(lumora::keys::TUNNELING_SERVER_PORT, DEFAULT_SERVER_PORT)
                                   .convert<int>());
        _customAddressAction->setVisible(true);
    }
    else
        _customAddressAction->setVisible(false);
}

// Moves the custom port to the typed address. The steps depend on their order: close the
// connection to the old server, drop its device data, store the new address, then ask the new
// server for its data.
void AccessPortToolBar::onCustomPortChanged()
{
    if (_customPortId < 0)
    {
        // The edit finishes also when its window loses the keyboard to
        // another application: the box comes once the person is back.
        BoxQueue::answerTyped(this, [bar = QPointer<AccessPortToolBar>(this)] {
            QMessageBox::critical(bar, tr("Error"), tr("Was not able to create custom interface"), QMessageBox::Ok);
        });
        return;
    }
    ConnectorPtr port = _manager->getAccessPort(_customPortId, false);
    if (!port)
        return;
    // A failed close is logged and does not stop the new address from being stored.
    try
    {
        if (port->isOpen())
            _manager->close(_customPortId);
    }
    catch (const Poco::Exception& e)
    {
        logger().warning("Error in close of the custom port " + e.displayText());
    }
    catch (...)
    {
        // A failure no port reports is told the same way, once per kind
        // (the connector logs it so too): out of a slot it would end the
        // program.
        if (customPortCloseFailures().isNewKind("Closing the custom port"))
            logger().warning("Error in close of the custom port " + lumora::utility::currentExceptionText());
    }
    // Without this, a new server that does not answer would leave the port showing the serial
    // number and individual address of the old one.
    for (const std::string* key : DEVICE_KEYS)
        port->removeProperty(*key);
    port->setProperty(lumora::keys::TUNNELING_IP_ADDRESS, _addressEdit->text().toStdString());
    port->setProperty(lumora::keys::TUNNELING_SERVER_PORT, static_cast<unsigned short>(_portSpinBox->value()));
    describeCustomPort(port);
}

namespace {

// The first interface a search would use; empty when there is none.
std::string firstDescriptionInterface()
{
    // The two flags limit the list to interfaces that have an IP address and are up.
    for (const Poco::Net::NetworkInterface& networkInterface : Poco::Net::NetworkInterface::list(true, true))
    {
        if (lumora::access::KnxNetIpDeviceEnumerator::isSearchInterface(networkInterface))
            return networkInterface.addressList().front().get<Poco::Net::NetworkInterface::IP_ADDRESS>().toString();
    }
    return std::string();
}

} // namespace

// A server that does not answer leaves the port with its address and server
// port but without device data; the connect tells the user what went wrong.
void AccessPortToolBar::describeCustomPort(const ConnectorPtr& port)
{
    try
    {
        const std::string localInterface = firstDescriptionInterface();
        // With no usable interface nobody can be asked; the port keeps its address and has no
        // device data.
        if (localInterface.empty())
            return;
        lumora::access::KnxNetIpDescriptionClient client(localInterface);
        const lumora::access::KnxNetIpDeviceRecord& record = client.describe(
            port->getPropertyString(lumora::keys::TUNNELING_IP_ADDRESS),
            port->getProperty(lumora::keys::TUNNELING_SERVER_PORT).convert<uint16_t>());
        lumora::access::updateTunnelingPortProperties(*port, record);
    }
    catch (...)
    {
        // Caught whatever it is, because this runs inside a slot and the new address is already
        // stored.
        mek::logCaught("mek.lumora.access.AccessPortToolBar", "Describing the tunnelling server");
    }
}

// Opens the selected port. On success the buttons change through the manager's opened signal; on
// failure the user gets a message and everything is closed again.
void AccessPortToolBar::onOpen()
{
    const int portId = currentPortId();
    try
    {
        // A port that is already open is closed first, so the open below starts afresh.
        if (_manager->isOpen(portId))
            _manager->close(portId);
        // Copies the widgets into the port once more, so that it connects to the address shown on
        // the bar.
        if (portId == _customPortId)
        {
            ConnectorPtr port = _manager->getAccessPort(portId, true);
            port->setProperty(lumora::keys::TUNNELING_IP_ADDRESS, _addressEdit->text().toStdString());
            port->setProperty(lumora::keys::TUNNELING_SERVER_PORT, static_cast<unsigned short>(_portSpinBox->value()));
        }
        _manager->open(portId);
        return;
    }
    catch (const Poco::Exception& e)
    {
        QString text = QString::fromStdString(e.displayText());
        translateMessage(text, "LanguageTranslation");
        BoxQueue::now(this, [&] { QMessageBox::information(this, tr("info"), text); });
    }
    catch (const std::exception& e)
    {
        QString text = QString::fromUtf8(e.what());
        translateMessage(text, "LanguageTranslation");
        BoxQueue::now(this, [&] { QMessageBox::information(this, tr("info"), text); });
    }
    // Reached only after a failure: closes whatever the attempt left open.
    onClose();
}

// Closes without naming a port id. The disconnect action, a failed open and the destructor all
// come here, so no exception may leave it.
void AccessPortToolBar::onClose()
{
    try
    {
        _manager->close();
    }
    catch (...)
    {
        mek::logCaught("mek.lumora.access.AccessPortToolBar", "Closing the open ports");
    }
}

void AccessPortToolBar::onSetup()
{
    AccessPortSettingsDialog dialog(_advancedSettings, this);
    try
    {
        ConnectorPtr port = _manager->getAccessPort(currentPortId(), true);
        // A port that is not a KNX port gives a null pointer here, and the dialog then shows no
        // rows.
        dialog.setPort(std::dynamic_pointer_cast<lumora::access::KnxPort>(port));
    }
    catch (const Poco::Exception& e)
    {
        // Called from the event loop, which an exception must not reach.
        BoxQueue::now(this, [&] {
            QMessageBox::information(this, tr("info"),
                QCoreApplication::translate("LanguageTranslation", e.displayText().c_str()));
        });
        return;
    }
    // The result is not needed: the dialog writes its changes itself when it is accepted.
    BoxQueue::exec(dialog);
}

void AccessPortToolBar::portOpened() { updateButtons(true); }
// The id is ignored: whichever port was opened, the choice is locked.
void AccessPortToolBar::portOpened(int) { updateButtons(true); }
void AccessPortToolBar::portClosed() { updateButtons(false); }
void AccessPortToolBar::portClosed(int) { updateButtons(false); }

// The refill and the texts both depend on the language, so updatePorts() renews the placeholder
// and custom entries together with the actions and labels.
void AccessPortToolBar::changeEvent(QEvent* event)
{
    QToolBar::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        updatePorts();
}

} // namespace mek
