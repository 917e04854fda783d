#include "gateway/RemoteControl.h"

#include "core/ExceptionMessage.h"
#include "gateway/GatewayCapabilities.h"
#include "ravo2/DeviceConfigurationRead.h"

#include "access/core/KnxPort.h"
#include "services/ServicesException.h"
#include "services/device/FunctionPropertyCommand.h"
#include "services/device/IndividualAddressProgModeReadSingle.h"
#include "services/device/PropertyValueRead.h"
#include "services/device/SwitchProgMode.h"

#include <Poco/Exception.h>

#include <QCoreApplication>

namespace {

constexpr int MESSAGE_NEGATIVE = 0;
constexpr int MESSAGE_POSITIVE = 1;
constexpr int MESSAGE_RECORD = 0xA0;

} // namespace

void RemoteControl::fail(const char* text)
{
    throw Poco::Exception(QCoreApplication::translate("RemoteControl", text).toStdString(), 0);
}

RemoteControl::RemoteControl(QObject* parent, int keepAliveIntervalMs) :
    QObject(parent),
    _keepAliveTimer(keepAliveIntervalMs, keepAliveIntervalMs),
    _remoteImage(std::make_shared<DeviceModel>())
{
    qRegisterMetaType<lumora::utility::PropertyCollection>("lumora::utility::PropertyCollection");
    qRegisterMetaType<std::string>("std::string");
}

RemoteControl::~RemoteControl()
{
    // A restart may have left the keep-alive running outside remote mode.
    _keepAliveTimer.stop();
    try
    {
        releaseServicePort();
    }
    catch (...)
    {
        mek::logCaught("solvane.gateway.RemoteControl", "Releasing the service port at the end of the session");
    }
    _reportConnection.disconnect();
}

void RemoteControl::setServicePort(const std::shared_ptr<lumora::access::KnxPort>& port)
{
    if (!port)
    {
        releaseServicePort();
        return;
    }
    if (_servicePort)
        return;
    if (!_kernelManager.isStarted())
    {
        _kernelManager.setKnxPort(port, true);
        _kernelManager.start();
    }
    _servicePort = std::make_shared<lumora::services::ServicePort>(&_kernelManager, port);
    servicePortChanged();
}

void RemoteControl::releaseServicePort()
{
    if (!_servicePort)
        return;
    if (_remoteMode)
    {
        leaveRemoteMode();
        _remoteMode = false;
        emit disconnected();
    }
    if (_kernelManager.isStarted())
        _kernelManager.stop();
    _servicePort.reset();
    servicePortChanged();
}

bool RemoteControl::isOpen() const
{
    return static_cast<bool>(_servicePort);
}

lumora::services::ServicePort::Ptr RemoteControl::servicePort() const
{
    if (!_servicePort)
        fail(QT_TRANSLATE_NOOP("RemoteControl", "The Remote Connection is not open"));
    return _servicePort;
}

void RemoteControl::readManufacturer(bool force)
{
    if (!_servicePort)
        return;
    if (!force && _remoteImage->manufacturer() != 0)
        return;
    lumora::services::PropertyValueRead read(servicePort());
    read.read(individualAddress(), 0, 12, 1, 1);
    const auto data = lumora::services::PropertyValueRead_Out(read).getData();
    if (data.size() != 2)
        fail(QT_TRANSLATE_NOOP("RemoteControl", "Remote Device did not respond (PID_MANUFACTURER_ID)"));
    _remoteImage->setManufacturer(static_cast<uint32_t>(data[0]) * 256 + data[1]);
}

void RemoteControl::readDeviceConfiguration(bool force)
{
    if (!_servicePort)
        return;
    if (!force && _remoteImage->appId() != 0)
        return;
    ravo2::DeviceConfigurationRead read(servicePort());
    read.read(individualAddress());
    const ravo2::DeviceConfigurationRead_Out out(read);
    _remoteImage->resizeChannels(out.getMaxChannels());
    _remoteImage->setAppId(out.getAppId());
    _remoteImage->setAppVersion(out.getVersion());
}

bool RemoteControl::validateDevice()
{
    readManufacturer(false);
    readDeviceConfiguration(false);
    if (!isAcceptedManufacturer(static_cast<uint16_t>(_remoteImage->manufacturer())))
        fail(QT_TRANSLATE_NOOP("RemoteControl", "Manufacturer code did not match"));
    if (!isKnownApplication())
        fail(QT_TRANSLATE_NOOP("RemoteControl", "The device application is not supported"));
    if ((_remoteImage->appVersion() & 0x0F) != 1)
        fail(QT_TRANSLATE_NOOP("RemoteControl", "The device application version is not supported"));
    emit validated(true);
    return true;
}

bool RemoteControl::isKnownApplication() const
{
    return isKnownApplicationId(_remoteImage->appId());
}

void RemoteControl::sendRemoteCommand(uint8_t command, uint8_t parameter)
{
    lumora::services::FunctionPropertyCommand service(servicePort());
    service.command(individualAddress(), REMOTE_OBJECT_INDEX, REMOTE_COMMAND_PROPERTY, {command, parameter, 0, 0, 0});
    // The gateway answers a command it does not carry out with return code 0.
    if (lumora::services::FunctionPropertyCommand_Out(service).getReturnCode() == 0)
        throw lumora::services::NegativeResponseException("Remote command refused", 0x200E);
}

void RemoteControl::startSession()
{
    if (_remoteMode)
        return;
    try
    {
        validateDevice();
        sendRemoteCommand(CMD_REMOTE_MODE, REMOTE_ENTER);
        enableBusMonitor();
        startKeepAliveTimer();
        _remoteMode = true;
        emit connected();
    }
    catch (...)
    {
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

void RemoteControl::leaveRemoteMode()
{
    _keepAliveTimer.stop();
    if (_learnMode)
    {
        try
        {
            sendRemoteCommand(CMD_LEAVE_LEARN, 0);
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
            sendRemoteCommand(CMD_BUS_MONITOR, 0);
            _reportConnection.disconnect();
            _busMonitorDecoder.detach();
            _busMonitorOn = false;
        }
        catch (...)
        {
            mek::logCaught("solvane.gateway.RemoteControl", "Switching the bus monitor off before remote mode ends");
        }
    }
    try
    {
        sendRemoteCommand(CMD_REMOTE_MODE, REMOTE_LEAVE);
    }
    catch (...)
    {
        mek::logCaught("solvane.gateway.RemoteControl", "Leaving remote mode");
    }
}

void RemoteControl::keepAlive(Poco::Timer&)
{
    try
    {
        sendRemoteCommand(CMD_REMOTE_MODE, REMOTE_KEEP_ALIVE);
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
    _keepAliveTimer.stop();
    _keepAliveTimer.setPeriodicInterval(_keepAliveTimer.getStartInterval());
    _keepAliveTimer.start(Poco::TimerCallback<RemoteControl>(*this, &RemoteControl::keepAlive));
}

void RemoteControl::selectChannel(int channel)
{
    if (!_remoteMode)
        fail(QT_TRANSLATE_NOOP("RemoteControl", "Not in remote control mode"));
    if (channel < 0 || static_cast<std::size_t>(channel) >= _remoteImage->channelCount())
        fail(QT_TRANSLATE_NOOP("RemoteControl", "Channel out of range"));
    sendRemoteCommand(CMD_SELECT_CHANNEL, static_cast<uint8_t>(channel + 1));
    _selectedChannel = channel;
}

void RemoteControl::enterLearnModeAdd()
{
    if (_learnMode)
        return;
    sendRemoteCommand(CMD_LEARN_ADD, 0);
    _learnMode = true;
}

void RemoteControl::enterLearnModeDelete()
{
    if (_learnMode)
        return;
    sendRemoteCommand(CMD_LEARN_DELETE, 0);
    _learnMode = true;
}

void RemoteControl::leaveLearnMode()
{
    if (!_learnMode)
        return;
    sendRemoteCommand(CMD_LEAVE_LEARN, 0);
    _learnMode = false;
}

void RemoteControl::sendLink(uint8_t slot)
{
    sendRemoteCommand(CMD_LEARN_ADD, static_cast<uint8_t>(slot + 1));
}

void RemoteControl::enableBusMonitor()
{
    sendRemoteCommand(CMD_BUS_MONITOR, 1);
    const auto port = servicePort()->getAccessPort();
    _busMonitorDecoder.attach(*port);
    _busMonitorDecoder.setSourceAddress(individualAddress());
    _reportConnection.disconnect();
    _reportConnection = _busMonitorDecoder.getReportSignal().connect(
        [this](const lumora::utility::PropertyCollection& report) { onBusMonitorReport(report); });
    _busMonitorOn = true;
}

void RemoteControl::onBusMonitorReport(const lumora::utility::PropertyCollection& report)
{
    if (!report.hasProperty("raw.MessageType"))
        return;
    switch (report.getProperty("raw.MessageType").convert<int>())
    {
    case MESSAGE_NEGATIVE:
        _learnMode = false;
        emit learnFailed();
        break;
    case MESSAGE_POSITIVE:
        _learnMode = false;
        emit learnOk();
        break;
    case MESSAGE_RECORD:
        emit busMonitorIndication(report);
        break;
    default:
        break;
    }
}

uint16_t RemoteControl::readProgModeAddress()
{
    lumora::services::IndividualAddressProgModeReadSingle read(_servicePort);
    read.read(500);
    return lumora::services::IndividualAddressProgModeReadSingle_Out(read).getIndividualAddress();
}

void RemoteControl::switchProgMode(uint16_t individualAddress)
{
    lumora::services::SwitchProgMode service(_servicePort);
    service.write(individualAddress, false, lumora::services::SwitchProgMode::REALISATION_UNKNOWN);
}

DeviceModel::Ptr RemoteControl::model(int index) const
{
    if (index == 0)
        return _remoteImage;
    if (index == 1)
        return _referenceModel;
    return nullptr;
}

void RemoteControl::setModel(const DeviceModel::Ptr& model, int index)
{
    if (index == 0)
        _remoteImage = model;
    else if (index == 1)
    {
        const bool other = model != _referenceModel;
        _referenceModel = model;
        if (other)
            referenceModelChanged();
    }
}

void RemoteControl::setIndividualAddress(uint16_t address)
{
    _remoteImage->setIndividualAddress(address);
    if (_referenceModel)
        _referenceModel->setIndividualAddress(address);
}

uint16_t RemoteControl::individualAddress() const
{
    return static_cast<uint16_t>(_remoteImage->individualAddress());
}

void RemoteControl::setReferenceLinks(std::size_t channel, const std::vector<Channel::Link>& links)
{
    const auto target = _referenceModel ? _referenceModel->channel(channel) : nullptr;
    if (target)
        target->setLinks(links);
}

uint32_t RemoteControl::appId() const
{
    return _remoteImage->appId();
}

std::vector<uint8_t> RemoteControl::idBase() const
{
    return _remoteImage->idBase();
}

Channel::Ptr RemoteControl::channel(std::size_t index) const
{
    return _remoteImage->channel(index & 0xFF);
}

std::vector<Channel::Ptr> RemoteControl::channels() const
{
    return _remoteImage->channels();
}

std::vector<Channel::Link> RemoteControl::channelLinks(std::size_t index) const
{
    const auto found = channel(index);
    if (!found)
        fail(QT_TRANSLATE_NOOP("RemoteControl", "Channel out of range"));
    return found->links();
}

std::size_t RemoteControl::channelCount() const
{
    return _remoteImage->channelCount();
}

uint8_t RemoteControl::remainingCycles() const
{
    return _remoteImage->remainingCycles();
}

std::vector<SecureDeviceData::Ptr> RemoteControl::secureDevices() const
{
    return _remoteImage->secureDevices();
}

void RemoteControl::copyIdBaseToReference()
{
    if (_referenceModel)
        _referenceModel->setIdBase(_remoteImage->idBase());
}

void RemoteControl::copyDeviceInfoToReference()
{
    if (!_referenceModel)
        return;
    _referenceModel->setSerialNumber(_remoteImage->serialNumber());
    _referenceModel->setManufacturer(_remoteImage->manufacturer());
    _referenceModel->setDownloadCounter(_remoteImage->downloadCounter());
    _referenceModel->setVersion(_remoteImage->version());
}

void RemoteControl::copyDeviceConfigurationToReference()
{
    if (!_referenceModel)
        return;
    _referenceModel->resizeChannels(_remoteImage->channelCount());
    _referenceModel->setAppId(_remoteImage->appId());
    _referenceModel->setAppVersion(_remoteImage->appVersion());
    const std::string name = _remoteImage->deviceName();
    _referenceModel->setDeviceName(name);
    emit deviceNameChanged(name);
    _referenceModel->setRemainingCycles(_remoteImage->remainingCycles());
    _referenceModel->setIdBase(_remoteImage->idBase());
}

void RemoteControl::copyLinksToReference()
{
    if (!_referenceModel)
        return;
    for (std::size_t i = 0; i < _referenceModel->channelCount(); ++i)
    {
        const auto remote = _remoteImage->channel(i);
        const auto reference = _referenceModel->channel(i);
        if (!remote || !reference)
            continue;
        reference->setLinks(remote->links());
        emit linksChanged(static_cast<int>(i));
    }
}

void RemoteControl::copyRemainingCyclesToReference()
{
    if (_referenceModel)
        _referenceModel->setRemainingCycles(_remoteImage->remainingCycles());
}

void RemoteControl::copyChannelSecurityToReference()
{
    if (!_referenceModel)
        return;
    for (std::size_t i = 0; i < _remoteImage->channelCount(); ++i)
    {
        const auto remote = _remoteImage->channel(i);
        const auto reference = _referenceModel->channel(i);
        if (!remote || !reference)
            continue;
        const ChannelSecurity security = remote->security();
        if (security == reference->security())
            continue;
        reference->setSecurity(security);
        channelSecurityCopied(static_cast<unsigned int>(i));
    }
}

void RemoteControl::copySecureDevicesToReference()
{
    if (!_referenceModel)
        return;
    const std::size_t count = _remoteImage->secureDeviceCount();
    _referenceModel->resizeSecureDevices(count);
    for (std::size_t k = 0; k < count; ++k)
    {
        const auto remote = _remoteImage->secureDevice(k);
        const auto reference = _referenceModel->secureDevice(k);
        if (!remote || (reference && remote->snapshot() == reference->snapshot()))
            continue;
        _referenceModel->setSecureDevice(k, remote);
        secureDeviceCopied(static_cast<unsigned int>(k));
    }
}

namespace {

// The item of both models, or nothing when either lacks it.
template <typename Item>
std::pair<Item, Item> bothOrNone(Item remote, Item reference)
{
    if (!remote || !reference)
        return {};
    return {remote, reference};
}

std::pair<Channel::Ptr, Channel::Ptr> channelPair(
    const DeviceModel::Ptr& remote, const DeviceModel::Ptr& reference, std::size_t index)
{
    return reference ? bothOrNone(remote->channel(index), reference->channel(index))
                     : std::pair<Channel::Ptr, Channel::Ptr>();
}

std::pair<SecureDeviceData::Ptr, SecureDeviceData::Ptr> devicePair(
    const DeviceModel::Ptr& remote, const DeviceModel::Ptr& reference, std::size_t index)
{
    return reference ? bothOrNone(remote->secureDevice(index), reference->secureDevice(index))
                     : std::pair<SecureDeviceData::Ptr, SecureDeviceData::Ptr>();
}

template <typename Field>
bool secureDeviceFieldDiffers(
    const DeviceModel::Ptr& remote, const DeviceModel::Ptr& reference, std::size_t index, Field field)
{
    const auto pair = devicePair(remote, reference, index);
    if (!pair.first)
        return true;
    return !(field(pair.first->snapshot()) == field(pair.second->snapshot()));
}

} // namespace

bool RemoteControl::isModified() const
{
    if (!_referenceModel)
        return false;
    if (_remoteImage->channelCount() != _referenceModel->channelCount())
        return true;
    for (std::size_t i = 0; i < _remoteImage->channelCount(); ++i)
    {
        const auto remote = _remoteImage->channel(i);
        for (std::size_t j = 0; remote && j < remote->linkCount(); ++j)
            if (isLinkModified(i, j))
                return true;
        if (isChannelKeyModified(i) || isChannelRlcModified(i))
            return true;
    }
    return secureDevicesDiffer();
}

bool RemoteControl::isLinkModified(std::size_t channel, std::size_t slot) const
{
    const auto pair = channelPair(_remoteImage, _referenceModel, channel);
    if (!pair.first)
        return true;
    const std::size_t count = pair.first->linkCount();
    if (count != pair.second->linkCount())
        return true;
    if (count == 0)
        return false;
    return pair.first->link(slot) != pair.second->link(slot);
}

bool RemoteControl::isChannelKeyModified(std::size_t channel) const
{
    const auto pair = channelPair(_remoteImage, _referenceModel, channel);
    return !pair.first || pair.first->security().key != pair.second->security().key;
}

bool RemoteControl::isChannelRlcModified(std::size_t channel) const
{
    const auto pair = channelPair(_remoteImage, _referenceModel, channel);
    return !pair.first || pair.first->security().rlc != pair.second->security().rlc;
}

bool RemoteControl::secureDevicesDiffer() const
{
    if (!_referenceModel)
        return false;
    const std::size_t count = _remoteImage->secureDeviceCount();
    if (count != _referenceModel->secureDeviceCount())
        return true;
    for (std::size_t k = 0; k < count; ++k)
        if (isSecureDeviceModified(k))
            return true;
    return false;
}

bool RemoteControl::isSecureDeviceModified(std::size_t index) const
{
    const auto pair = devicePair(_remoteImage, _referenceModel, index);
    return !pair.first || !(pair.first->snapshot() == pair.second->snapshot());
}

bool RemoteControl::isSecureDeviceKeyModified(std::size_t index) const
{
    return secureDeviceFieldDiffers(_remoteImage, _referenceModel, index, [](const SecureDeviceData& d) { return d.key; });
}

bool RemoteControl::isSecureDeviceRlcModified(std::size_t index) const
{
    return secureDeviceFieldDiffers(_remoteImage, _referenceModel, index, [](const SecureDeviceData& d) { return d.rlc; });
}

bool RemoteControl::isSecureDeviceSlfModified(std::size_t index) const
{
    return secureDeviceFieldDiffers(_remoteImage, _referenceModel, index, [](const SecureDeviceData& d) { return d.slf; });
}

uint8_t RemoteControl::indexOfSecureDevice(const std::vector<uint8_t>& enoId) const
{
    const auto devices = _remoteImage->secureDevices();
    for (std::size_t k = 0; k < devices.size() && k < 0xFF; ++k)
        if (devices[k]->snapshot().enoId == enoId)
            return static_cast<uint8_t>(k);
    return 0xFF;
}
