/*
 * Runs the remote session with one gateway over a KNX port. A port must be bound before
 * startSession(), which validates the device, enters remote mode, switches the bus monitor on and
 * starts the keep-alive timer; leaveRemoteMode() takes this down again. Remote commands go through
 * sendRemoteCommand(), one at a time, while learn results come back asynchronously as bus monitor
 * reports. Reading, writing and comparing the configuration is left to _transfer, which fetches
 * the port through a callback and whose notifications are passed on as the session's own.
 * _remoteMode, _learnMode and _busMonitorOn record the state the gateway was put into and decide
 * what has to be undone or restored.
 */
#include "gateway/RemoteControl.h"

#include "core/ExceptionMessage.h"
#include "gateway/GatewayCapabilities.h"
#include "ravo2/BusMonitorConstants.h"
#include "ravo2/GatewayProperties.h"

#include "access/core/KnxPort.h"
#include "services/ServicesException.h"
#include "services/device/FunctionPropertyCommand.h"
#include "services/device/IndividualAddressProgModeReadSingle.h"
#include "services/device/RestartDeviceType0.h"
#include "services/device/SwitchProgMode.h"

#include <Poco/Exception.h>

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace command = ravo2::command;

// Always throws, so callers need no return after it. The text is looked up in the "RemoteControl"
// context, which is why callers mark their literals with QT_TRANSLATE_NOOP and the same context.
void RemoteControl::fail(const char* text)
{
    throw Poco::Exception(QCoreApplication::translate("RemoteControl", text).toStdString(), 0);
}

// The transfer gets a callback instead of a port, since none is bound yet and it may change later;
// the callback yields null while the connection is closed.
RemoteControl::RemoteControl(QObject* parent, int keepAliveIntervalMs) :
    QObject(parent),
    _keepAliveIntervalMs(keepAliveIntervalMs),
    _keepAliveTimer(keepAliveIntervalMs, keepAliveIntervalMs),
    _transfer([this] { return boundPort(); })
{
    // Qt needs these types registered to carry them as signal arguments over queued connections,
    // that is, from one thread to another.
    qRegisterMetaType<lumora::utility::PropertyCollection>("lumora::utility::PropertyCollection");
    qRegisterMetaType<std::string>("std::string");
    // The transfer's notifications are the session's: Boost ones stay Boost
    // signals, the ones the widgets take are emitted as Qt signals.
    _transfer.referenceModelChanged.connect([this] { referenceModelChanged(); });
    _transfer.channelConfigurationRead.connect([this](unsigned int index) { channelConfigurationRead(index); });
    _transfer.secureDeviceCopied.connect([this](unsigned int index) { secureDeviceCopied(index); });
    _transfer.channelSecurityCopied.connect([this](unsigned int index) { channelSecurityCopied(index); });
    _transfer.linksChanged.connect([this](int channel) { emit linksChanged(channel); });
    _transfer.changeProgress.connect([this](int progress) { emit changeProgress(progress); });
    _transfer.deviceNameChanged.connect([this](const std::string& name) { emit deviceNameChanged(name); });
}

RemoteControl::~RemoteControl()
{
    // The children go first: the link documents' step runner is one, and it
    // waits for a step that still runs, which uses this session.
    qDeleteAll(findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly));
    // A restart may have left the keep-alive running outside remote mode.
    stopKeepAliveTimer();
    // An exception that left the destructor would end the program, so a failure is only logged.
    try
    {
        releaseServicePort();
    }
    catch (...)
    {
        mek::logCaught("solvane.gateway.RemoteControl", "Releasing the service port at the end of the session");
    }
    // leaveRemoteMode() cuts this connection only after the gateway accepted the command to switch
    // the monitor off. If that failed it is still there, and its callback holds a pointer to this
    // object.
    _reportConnection.disconnect();
}

// --- Port binding ------------------------------------------------------------

void RemoteControl::setServicePort(const std::shared_ptr<lumora::access::KnxPort>& port)
{
    // A null port means closing the connection.
    if (!port)
    {
        releaseServicePort();
        return;
    }
    // A bound port is kept and the new one ignored; to change ports, release the old one first.
    if (boundPort())
        return;
    if (!_kernelManager.isStarted())
    {
        _kernelManager.setKnxPort(port, true);
        _kernelManager.start();
    }
    {
        // The lock covers the assignment only. servicePortChanged() runs after it is released,
        // because a receiver that calls boundPort() would otherwise block on the same mutex.
        std::lock_guard<std::mutex> guard(_portMutex);
        _servicePort = std::make_shared<lumora::services::ServicePort>(&_kernelManager, port);
    }
    servicePortChanged();
}

// The order matters: the session is ended while the port is still bound, because the leaving
// commands go through it. Then the kernel stops, and the port is dropped last.
void RemoteControl::releaseServicePort()
{
    if (!boundPort())
        return;
    if (_remoteMode)
    {
        leaveRemoteMode();
        _remoteMode = false;
        emit disconnected();
    }
    if (_kernelManager.isStarted())
        _kernelManager.stop();
    {
        std::lock_guard<std::mutex> guard(_portMutex);
        _servicePort.reset();
    }
    servicePortChanged();
}

// Hands out a shared copy taken under the lock, so a caller's port object stays alive even if
// another thread releases the port meanwhile. Null when the connection is closed.
lumora::services::ServicePort::Ptr RemoteControl::boundPort() const
{
    std::lock_guard<std::mutex> guard(_portMutex);
    return _servicePort;
}

bool RemoteControl::isOpen() const
{
    return static_cast<bool>(boundPort());
}

// Like boundPort(), but throws when the connection is closed. It tests and returns the same copy,
// so the result is not null even if the port is released in between.
lumora::services::ServicePort::Ptr RemoteControl::servicePort() const
{
    auto port = boundPort();
    if (!port)
        fail(QT_TRANSLATE_NOOP("RemoteControl", "The Remote Connection is not open"));
    return port;
}

// --- Validation and remote commands ------------------------------------------

bool RemoteControl::validateDevice()
{
    // The checks below judge model 0, so these reads have to come first.
    readManufacturer(false);
    readDeviceConfiguration(false);
    const auto image = model(0);
    if (!isAcceptedManufacturer(static_cast<uint16_t>(image->manufacturer())))
        fail(QT_TRANSLATE_NOOP("RemoteControl", "Manufacturer code did not match"));
    if (!isKnownApplication())
        fail(QT_TRANSLATE_NOOP("RemoteControl", "The device application is not supported"));
    // Only the low four bits count: 0x21 gives 1 and passes, 0x12 gives 2 and is refused.
    if ((image->appVersion() & 0x0F) != 1)
        fail(QT_TRANSLATE_NOOP("RemoteControl", "The device application version is not supported"));
    emit validated(true);
    // A failed check throws, so false is never returned.
    return true;
}

bool RemoteControl::isKnownApplication() const
{
    return isKnownApplicationId(appId());
}

void RemoteControl::sendRemoteCommand(uint8_t command, uint8_t parameter)
{
    // The gateway's answer names the property, not the command: a keep-alive
    // answered while a step's command waited would pass for that command's
    // answer (and the other way round). One remote command waits at a time.
    std::lock_guard<std::mutex> exchange(_commandMutex);
    // servicePort() throws here when the connection is closed, before anything is sent.
    lumora::services::FunctionPropertyCommand service(servicePort());
    // Five bytes go out, the last three of them zero: selecting channel 0, for example, sends
    // {SELECT_CHANNEL, 1, 0, 0, 0}.
    service.command(individualAddress(), ravo2::property::OBJECT_INDEX, ravo2::property::REMOTE_COMMAND,
        {command, parameter, 0, 0, 0});
    // The gateway answers a command it does not carry out with return code 0.
    if (lumora::services::FunctionPropertyCommand_Out(service).getReturnCode() == ravo2::property::RETURN_CODE_REFUSED)
        throw lumora::services::NegativeResponseException("Remote command refused", 0x200E);
}

// --- Session -------------------------------------------------------------------

void RemoteControl::startSession()
{
    if (_remoteMode)
        return;
    try
    {
        validateDevice();
        sendRemoteCommand(command::REMOTE_MODE, command::ENTER);
        enableBusMonitor();
        startKeepAliveTimer();
        // Set only after every step has succeeded, so a start that failed halfway does not count
        // as a session.
        _remoteMode = true;
        emit connected();
    }
    catch (...)
    {
        // Undoes whatever the start had reached. leaveRemoteMode() logs failed commands instead of
        // throwing them, so the caller gets the exception that stopped the start.
        leaveRemoteMode();
        throw;
    }
}

void RemoteControl::stopSession()
{
    if (!_remoteMode)
        return;
    leaveRemoteMode();
    _remoteMode = false;
    emit disconnected();
}

// Ends learn mode, then the bus monitor, then remote mode. Each command has its own try block, so
// one that fails does not keep the next from being sent. _remoteMode is left to the callers.
void RemoteControl::leaveRemoteMode()
{
    // The timer stops first, so that no keep-alive goes out between or after the leaving commands.
    stopKeepAliveTimer();
    if (_learnMode)
    {
        try
        {
            sendRemoteCommand(command::LEAVE_LEARN, 0);
            // Cleared only once the gateway has accepted the command; after a failure the flag
            // stays set.
            _learnMode = false;
        }
        catch (...)
        {
            mek::logCaught("solvane.gateway.RemoteControl", "Leaving learn mode before remote mode ends");
        }
    }
    if (_busMonitorOn)
    {
        try
        {
            sendRemoteCommand(command::BUS_MONITOR, command::OFF);
            _reportConnection.disconnect();
            _busMonitorDecoder.detach();
            _busMonitorOn = false;
        }
        catch (...)
        {
            mek::logCaught("solvane.gateway.RemoteControl", "Switching the bus monitor off before remote mode ends");
        }
    }
    // Sent whatever _remoteMode says: startSession() also comes here after a failure, when the
    // gateway may have entered remote mode although the flag is not yet set.
    try
    {
        sendRemoteCommand(command::REMOTE_MODE, command::LEAVE);
    }
    catch (...)
    {
        mek::logCaught("solvane.gateway.RemoteControl", "Leaving remote mode");
    }
}

// Runs on the timer's thread. A receiver of terminated() must not end the session directly within
// this call, because stopKeepAliveTimer() would wait for the very callback it was called from.
void RemoteControl::keepAlive(Poco::Timer&)
{
    try
    {
        sendRemoteCommand(command::REMOTE_MODE, command::KEEP_ALIVE);
    }
    catch (const std::exception&)
    {
        // Poco::Exception derives from std::exception: a failure of any
        // kind ends the session for the link document, none escapes into
        // the timer thread.
        emit terminated();
    }
}

void RemoteControl::startKeepAliveTimer()
{
    std::lock_guard<std::mutex> lock(_keepAliveMutex);
    // Poco::Timer refuses to start while it is running. Stopping it first lets this method also
    // serve as a restart, with the next keep-alive one full interval away.
    _keepAliveTimer.stop();
    _keepAliveTimer.setStartInterval(_keepAliveIntervalMs);
    _keepAliveTimer.setPeriodicInterval(_keepAliveIntervalMs);
    _keepAliveTimer.start(Poco::TimerCallback<RemoteControl>(*this, &RemoteControl::keepAlive));
}

void RemoteControl::stopKeepAliveTimer()
{
    // Waits for a keep-alive that runs: it uses the session.
    std::lock_guard<std::mutex> lock(_keepAliveMutex);
    // The caller must not hold _commandMutex: the keep-alive being waited for may itself be
    // waiting for that mutex, and neither would go on.
    _keepAliveTimer.stop();
}

void RemoteControl::selectChannel(int channel)
{
    if (!_remoteMode)
        fail(QT_TRANSLATE_NOOP("RemoteControl", "Not in remote control mode"));
    // Channels count from 0 here and from 1 in the command: with 8 channels, 0 to 7 are accepted
    // and sent as 1 to 8.
    if (channel < 0 || static_cast<std::size_t>(channel) >= channelCount())
        fail(QT_TRANSLATE_NOOP("RemoteControl", "Channel out of range"));
    sendRemoteCommand(command::SELECT_CHANNEL, static_cast<uint8_t>(channel + 1));
    // Remembered only after the gateway accepted the selection; deleteAllLinks() uses it to know
    // which channel to read again.
    _selectedChannel = channel;
}

// --- Learn modes -------------------------------------------------------------

void RemoteControl::enterLearnModeAdd()
{
    // The flag covers both learn modes, so a request to add while deleting is ignored, and the
    // other way round. Call leaveLearnMode() before changing from one to the other.
    if (_learnMode)
        return;
    sendRemoteCommand(command::LEARN_ADD, 0);
    // Set after the command, so a refused or failed one leaves the session outside learn mode and
    // the call can be repeated.
    _learnMode = true;
}

void RemoteControl::enterLearnModeDelete()
{
    if (_learnMode)
        return;
    sendRemoteCommand(command::LEARN_DELETE, 0);
    _learnMode = true;
}

void RemoteControl::leaveLearnMode()
{
    // Learn mode may already be over: onBusMonitorReport() clears the flag when the gateway
    // reports a result, and then nothing is sent.
    if (!_learnMode)
        return;
    sendRemoteCommand(command::LEAVE_LEARN, 0);
    _learnMode = false;
}

void RemoteControl::sendLink(uint8_t slot)
{
    // The same command as in enterLearnModeAdd(), told apart by its parameter: slots 0 to 254 go
    // out as 1 to 255, while 0 is what enterLearnModeAdd() sends. _learnMode is not touched.
    sendRemoteCommand(command::LEARN_ADD, static_cast<uint8_t>(slot + 1));
}

// --- Gateway bus monitor -----------------------------------------------------

void RemoteControl::enableBusMonitor()
{
    sendRemoteCommand(command::BUS_MONITOR, command::ON);
    const auto port = servicePort()->getAccessPort();
    _busMonitorDecoder.attach(*port);
    _busMonitorDecoder.setSourceAddress(individualAddress());
    // After a restart this runs a second time; without dropping the old connection first, each
    // report would be handled twice.
    _reportConnection.disconnect();
    _reportConnection = _busMonitorDecoder.getReportSignal().connect(
        [this](const lumora::utility::PropertyCollection& report) { onBusMonitorReport(report); });
    // Set last, so that an exception from any step above does not leave the monitor marked as on.
    _busMonitorOn = true;
}

void RemoteControl::onBusMonitorReport(const lumora::utility::PropertyCollection& report)
{
    // Reports without a message type cannot be sorted into the cases below and are dropped.
    if (!report.hasProperty("raw.MessageType"))
        return;
    switch (report.getProperty("raw.MessageType").convert<int>())
    {
    case ravo2::BusMonitorConstants::MESSAGE_NEGATIVE_RESPONSE:
        // Either answer, negative or positive, counts as the end of learn mode, so no LEAVE_LEARN
        // is sent afterwards and a new learn mode can be entered at once.
        _learnMode = false;
        emit learnFailed();
        break;
    case ravo2::BusMonitorConstants::MESSAGE_POSITIVE_RESPONSE:
        _learnMode = false;
        emit learnOk();
        break;
    case ravo2::BusMonitorConstants::MESSAGE_RECORD:
        emit busMonitorIndication(report);
        break;
    default:
        break;
    }
}

// --- Programming mode ----------------------------------------------------------

uint16_t RemoteControl::readProgModeAddress()
{
    lumora::services::IndividualAddressProgModeReadSingle read(boundPort());
    read.read(500);
    return lumora::services::IndividualAddressProgModeReadSingle_Out(read).getIndividualAddress();
}

void RemoteControl::switchProgMode(uint16_t individualAddress)
{
    lumora::services::SwitchProgMode service(boundPort());
    // The second argument is fixed at false, so a caller chooses only the address.
    service.write(individualAddress, false, lumora::services::SwitchProgMode::REALISATION_UNKNOWN);
}

// --- The session's part of the configuration transfer -------------------------

void RemoteControl::writeIdBase(uint8_t subId)
{
    // The gateway is restarted only if the transfer returns true; otherwise the session runs on
    // untouched.
    if (_transfer.writeIdBase(subId))
        restartDevice();
}

// Device restart: the session around the gateway's restart, then the
// transfer reads again what a restart may change.
void RemoteControl::restartDevice()
{
    // A gateway that is restarting cannot answer, and a keep-alive that failed meanwhile would
    // emit terminated() for a session that is about to be resumed.
    stopKeepAliveTimer();
    try
    {
        // Connection-oriented; a device that restarts before it confirms or
        // closes the connection is no failure (the service ignores both).
        lumora::services::RestartDeviceType0 restart(servicePort());
        restart.setConnectionOriented(true);
        restart.restart(individualAddress());
    }
    catch (...)
    {
        // The gateway did not get the restart: the session goes on as before.
        if (_remoteMode)
            startKeepAliveTimer();
        throw;
    }
    // Blocks the calling thread until the gateway has had time to come back; the commands below
    // need its answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(_restartWaitMs.load()));
    // Back into the session the gateway left with its restart.
    try
    {
        // _remoteMode and _busMonitorOn still hold their values from before the restart and tell
        // what has to be set up again. Remote mode comes before the monitor, as in startSession().
        if (_remoteMode)
            sendRemoteCommand(command::REMOTE_MODE, command::ENTER);
        if (_busMonitorOn)
        {
            // Cleared first, so that the flag reads off if enableBusMonitor() throws; on success
            // that method sets it again.
            _busMonitorOn = false;
            enableBusMonitor();
        }
        if (_remoteMode || _busMonitorOn)
            startKeepAliveTimer();
    }
    catch (...)
    {
        // The gateway came back without the session (or without its bus
        // monitor), and no keep-alive runs that would tell: the session is
        // over. Queued, so that the owner ends it after the step that
        // restarted the gateway.
        if (_remoteMode)
            QMetaObject::invokeMethod(this, [this] { emit terminated(); }, Qt::QueuedConnection);
        throw;
    }
    // Done with or without a session, and before refreshModel(), so that receivers of the signal
    // find the values read after the restart. If reading throws, the signal is not sent.
    _transfer.readAfterRestart();
    emit refreshModel();
}

void RemoteControl::deleteAllLinks()
{
    // Copied before the command is sent, so that a selection made while the answer is awaited does
    // not change which channel is read again.
    const int selected = _selectedChannel;
    sendRemoteCommand(command::DELETE_ALL_LINKS, command::ON);
    _transfer.readLinksAfterDeletion(static_cast<std::size_t>(selected));
}

// --- The configuration transfer's operations, passed straight to it ----------

void RemoteControl::readManufacturer(bool force)
{
    // From here on, methods hand their arguments to the transfer unchanged and let its exceptions
    // through. None of them checks _remoteMode, so a caller that needs a running session has to
    // see to that itself.
    _transfer.readManufacturer(force);
}

void RemoteControl::readDeviceConfiguration(bool force)
{
    _transfer.readDeviceConfiguration(force);
}

void RemoteControl::readDeviceInfo(bool force)
{
    _transfer.readDeviceInfo(force);
}

void RemoteControl::readSerialNumber(bool force)
{
    _transfer.readSerialNumber(force);
}

void RemoteControl::readDownloadCounter(bool force)
{
    _transfer.readDownloadCounter(force);
}

void RemoteControl::readVersion(bool force)
{
    _transfer.readVersion(force);
}

void RemoteControl::readDeviceName(bool force)
{
    _transfer.readDeviceName(force);
}

std::string RemoteControl::readDeviceNameProperty()
{
    return _transfer.readDeviceNameProperty();
}

void RemoteControl::readIdBase(bool force)
{
    _transfer.readIdBase(force);
}

void RemoteControl::readRemainingCycles(bool force)
{
    _transfer.readRemainingCycles(force);
}

void RemoteControl::readConfiguration()
{
    _transfer.readConfiguration();
}

void RemoteControl::readChannelConfiguration(bool all)
{
    _transfer.readChannelConfiguration(all);
}

Channel::Ptr RemoteControl::readChannel(std::size_t index)
{
    return _transfer.readChannel(index);
}

void RemoteControl::readChannelLinks(std::size_t channel, bool force)
{
    _transfer.readChannelLinks(channel, force);
}

void RemoteControl::readValues(bool force)
{
    _transfer.readValues(force);
}

ChannelSecurity RemoteControl::readChannelSecurity(std::size_t channel)
{
    return _transfer.readChannelSecurity(channel);
}

void RemoteControl::readSecureDevices(bool force)
{
    _transfer.readSecureDevices(force);
}

SecureDeviceData::Ptr RemoteControl::readSecureDevice(std::size_t index)
{
    return _transfer.readSecureDevice(index);
}

bool RemoteControl::deviceChanged()
{
    return _transfer.deviceChanged();
}

void RemoteControl::writeChannelLinks()
{
    _transfer.writeChannelLinks();
}

void RemoteControl::writeChannelSecurity()
{
    _transfer.writeChannelSecurity();
}

void RemoteControl::writeSecureDevices()
{
    _transfer.writeSecureDevices();
}

DeviceModel::Ptr RemoteControl::model(int index) const
{
    return _transfer.model(index);
}

void RemoteControl::setModel(const DeviceModel::Ptr& model, int index)
{
    _transfer.setModel(model, index);
}

void RemoteControl::setIndividualAddress(uint16_t address)
{
    // sendRemoteCommand() asks for the address anew each time, so a change takes effect with the
    // next command, keep-alives included. The bus monitor decoder is told the address only in
    // enableBusMonitor().
    _transfer.setIndividualAddress(address);
}

uint16_t RemoteControl::individualAddress() const
{
    return _transfer.individualAddress();
}

void RemoteControl::setReferenceLinks(std::size_t channel, const std::vector<Channel::Link>& links)
{
    _transfer.setReferenceLinks(channel, links);
}

uint32_t RemoteControl::appId() const
{
    // isKnownApplication() judges this id, so validateDevice() reads the device configuration
    // before it asks.
    return _transfer.appId();
}

std::vector<uint8_t> RemoteControl::idBase() const
{
    return _transfer.idBase();
}

Channel::Ptr RemoteControl::channel(std::size_t index) const
{
    return _transfer.channel(index);
}

std::vector<Channel::Ptr> RemoteControl::channels() const
{
    return _transfer.channels();
}

std::vector<Channel::Link> RemoteControl::channelLinks(std::size_t index) const
{
    return _transfer.channelLinks(index);
}

std::size_t RemoteControl::channelCount() const
{
    // Also the upper limit in selectChannel(): while the count is 0, every selection is refused as
    // out of range.
    return _transfer.channelCount();
}

uint8_t RemoteControl::remainingCycles() const
{
    return _transfer.remainingCycles();
}

std::vector<SecureDeviceData::Ptr> RemoteControl::secureDevices() const
{
    return _transfer.secureDevices();
}

void RemoteControl::copyIdBaseToReference()
{
    _transfer.copyIdBaseToReference();
}

void RemoteControl::copyDeviceInfoToReference()
{
    _transfer.copyDeviceInfoToReference();
}

void RemoteControl::copyDeviceConfigurationToReference()
{
    _transfer.copyDeviceConfigurationToReference();
}

void RemoteControl::copyLinksToReference()
{
    _transfer.copyLinksToReference();
}

void RemoteControl::copyRemainingCyclesToReference()
{
    _transfer.copyRemainingCyclesToReference();
}

void RemoteControl::copyChannelSecurityToReference()
{
    _transfer.copyChannelSecurityToReference();
}

void RemoteControl::copySecureDevicesToReference()
{
    _transfer.copySecureDevicesToReference();
}

bool RemoteControl::isModified() const
{
    return _transfer.isModified();
}

bool RemoteControl::isLinkModified(std::size_t channel, std::size_t slot) const
{
    return _transfer.isLinkModified(channel, slot);
}

bool RemoteControl::isChannelKeyModified(std::size_t channel) const
{
    return _transfer.isChannelKeyModified(channel);
}

bool RemoteControl::isChannelRlcModified(std::size_t channel) const
{
    return _transfer.isChannelRlcModified(channel);
}

bool RemoteControl::secureDevicesDiffer() const
{
    return _transfer.secureDevicesDiffer();
}

bool RemoteControl::isSecureDeviceModified(std::size_t index) const
{
    return _transfer.isSecureDeviceModified(index);
}

bool RemoteControl::isSecureDeviceKeyModified(std::size_t index) const
{
    return _transfer.isSecureDeviceKeyModified(index);
}

bool RemoteControl::isSecureDeviceRlcModified(std::size_t index) const
{
    return _transfer.isSecureDeviceRlcModified(index);
}

bool RemoteControl::isSecureDeviceSlfModified(std::size_t index) const
{
    return _transfer.isSecureDeviceSlfModified(index);
}

uint8_t RemoteControl::indexOfSecureDevice(const std::vector<uint8_t>& enoId) const
{
    return _transfer.indexOfSecureDevice(enoId);
}
