#include "link/LinkDialog.h"

#include "BusMonitorDialog.h"
#include "SessionErrorReport.h"
#include "core/BoxQueue.h"
#include "core/ExceptionMessage.h"
#include "gateway/LinkFile.h"
#include "gateway/RemoteControl.h"
#include "link/LinkDialogForm.h"
#include "link/LinkModel.h"
#include "link/LinkTableView.h"
#include "link/SessionStepRunner.h"
#include "link/StepProgressDialog.h"

#include "access/core/KnxPort.h"
#include "lumora/access/connection/MultiAccessPortManager.h"
#include "utility/ValueText.h"
#include "widgets/KnxAddressSmallWidget.h"

#include <Poco/Exception.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QThread>
#include <QToolButton>

#include <utility>

LinkDialog::LinkDialog(QWidget* parent, int keepAliveIntervalMs)
    : mek::AbstractDocument(parent)
    , _ui(new LinkDialogForm)
    , _remoteControl(std::make_shared<RemoteControl>(nullptr, keepAliveIntervalMs))
    , _steps(&SessionStepRunner::of(*_remoteControl))
{
    _linkModel = std::make_shared<LinkModel>(this, _remoteControl);
    _ui->setupUi(this);
    _ui->address->setAddress(0xFFFF);
    _ui->addressFormat->addItem(tr("decimal"));
    _ui->addressFormat->addItem(tr("hexadecimal"));
    _ui->addressFormat->setCurrentIndex(0);
    static const std::pair<QToolButton* LinkDialogForm::*, const char*> icons[] = {
        {&LinkDialogForm::startSession, ":/images/connect.png"},
        {&LinkDialogForm::stopSession, ":/images/disconnect.png"},
        {&LinkDialogForm::remoteControl, ":/images/cats_display.png"},
        {&LinkDialogForm::configureBaseID, ":/images/barcode_2d.png"},
        {&LinkDialogForm::write, ":/images/pencil.png"},
        {&LinkDialogForm::refresh, ":/images/update.png"},
    };
    for (const auto& icon : icons)
        ((*_ui).*icon.first)->setIcon(QIcon(icon.second));

    _ui->linkView->setModel(_linkModel.get());
    _ui->linkView->setSelectionModel(new QItemSelectionModel(_linkModel.get(), _ui->linkView));
    QHeaderView* header = _ui->linkView->header();
    header->setSectionsMovable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    static const int widths[] = {100, 60, 60, 110, 70, 150, 100, 100, 100, 100};
    for (int column = 0; column < 10; ++column)
        header->resizeSection(column, widths[column]);

    _telegramList = new BusMonitorDialog(_remoteControl);
    _telegramList->newDocument();
    _ui->dockWidget->setWidget(_telegramList);
    _ui->dockWidgetContents = nullptr;
    _ui->dockWidget->hide();

    QMetaObject::connectSlotsByName(this);
    wire();
    updateButtons();
}

LinkDialog::~LinkDialog()
{
    // A closed document is deleted idle: its close ended the session first.
    // One destroyed without having been closed may still have a step
    // running, which uses this document; let it end first. Its end is then
    // no more this document's to handle.
    _steps->disconnect(this);
    _steps->waitForTask();
    _servicePortConnection.disconnect();
    // Here, with no event loop to wait in, the session is left on this thread.
    try
    {
        _remoteControl->setServicePort(nullptr);
    }
    catch (...)
    {
        mek::logCaught("solvane.link.LinkDialog", "Detaching the interface when the document closes");
    }
    _referenceConnection.disconnect();
    _referenceChangedConnection.disconnect();
    _deviceNameConnection.disconnect();
    _ui->linkView->setModel(nullptr);
    _progressDialog.reset();
    _linkModel.reset();
    _remoteControl.reset();
}

void LinkDialog::wire()
{
    _servicePortConnection = _remoteControl->servicePortChanged.connect([this] { updateButtons(); });
    _referenceChangedConnection = _remoteControl->referenceModelChanged.connect([this] { onReferenceModelChanged(); });
    // The table also reports repaints (the highlight of a heard device): the
    // document is marked modified only through the reference model's own
    // change notification (onReferenceModelChanged).
    connect(_linkModel.get(), &QAbstractItemModel::dataChanged, this, [this] { updateButtons(); });
    auto* ports = mek::MultiAccessPortManager::instance();
    connect(ports, qOverload<int>(&mek::MultiAccessPortManager::opened), this,
        qOverload<int>(&LinkDialog::onAccessPortOpened));
    connect(ports, &mek::MultiAccessPortManager::closed, this, qOverload<int>(&LinkDialog::onAccessPortClosed));
    connect(_ui->address, &mek::KnxAddressSmallWidget::addressChanged, this, &LinkDialog::onAddressChanged);
    RemoteControl* remote = _remoteControl.get();
    connect(remote, &RemoteControl::terminated, this, &LinkDialog::onTerminated);
    connect(remote, &RemoteControl::duplicateLink, this, &LinkDialog::onDuplicatedLink);
    connect(remote, &RemoteControl::validated, this, &LinkDialog::onValidated);
    connect(remote, &RemoteControl::refreshModel, this, &LinkDialog::refreshModel);
    connect(remote, &RemoteControl::learnOk, this, [this] {
        _refreshPending = true;
        updateButtons();
    });
    connect(remote, &RemoteControl::busMonitorIndication, this, &LinkDialog::onTelegramReceived);
    connect(remote, &RemoteControl::busMonitorIndication, _linkModel.get(), &LinkModel::onTelegramReceived);
    // Every step of the session may rewrite the gateway models, also the
    // Base ID dialog's and the learn-mode display's: while any runs, the
    // tree answers from a snapshot and no session button is on.
    connect(_steps, &SessionStepRunner::runningChanged, this, [this](bool running) {
        if (running)
            _linkModel->beginSessionStep();
        else
            _linkModel->endSessionStep();
        updateButtons();
    });
}

QProgressDialog* LinkDialog::progressDialog() const
{
    return _progressDialog.get();
}

bool LinkDialog::isStepRunning() const
{
    return _steps->isRunning();
}

LinkDialog::Reaction LinkDialog::dispatch(Event event)
{
    const LinkDialogStates::Cell cell = LinkDialogStates::cell(_state, event);
    const LinkDialogStates::Outcome& outcome = holds(cell.condition) ? cell.then : cell.otherwise;
    if (outcome.reaction == Reaction::Take || outcome.reaction == Reaction::Defer)
    {
        _state = outcome.next;
        act(outcome.action);
    }
    return outcome.reaction;
}

void LinkDialog::dispatch(LossEvent event)
{
    const LinkDialogStates::LossCell cell = LinkDialogStates::lossCell(_loss, event);
    const LinkDialogStates::LossOutcome& outcome = holds(cell.condition) ? cell.then : cell.otherwise;
    if (outcome.next == _loss && outcome.action == LinkDialogStates::LossAction::None)
        return;
    _loss = outcome.next;
    act(outcome.action);
}

bool LinkDialog::holds(LinkDialogStates::Condition condition) const
{
    using Condition = LinkDialogStates::Condition;
    switch (condition)
    {
    case Condition::None: return true;
    case Condition::NoStepRuns: return !isStepRunning();
    case Condition::InterfaceOpen: return _remoteControl->isOpen();
    case Condition::RemoteMode: return _remoteControl->isRemoteMode();
    case Condition::UntoldLossInRemoteMode: return _loss == Loss::Untold && _remoteControl->isRemoteMode();
    case Condition::ProgramEnding: return isProgramEnding();
    case Condition::StateTellsLoss: return LinkDialogStates::row(_state).tellsLoss && !isProgramEnding();
    }
    return false;
}

void LinkDialog::act(LinkDialogStates::Action action)
{
    using Action = LinkDialogStates::Action;
    switch (action)
    {
    case Action::None: return;
    case Action::Ask: return ask();
    case Action::DeferClose: return updateButtons();
    case Action::StopThenClose: return stopThenClose();
    case Action::CloseNow: return closeNow();
    case Action::StayOpen:
        updateButtons();
        return tellLoss();
    case Action::StayToEndLoss:
        updateButtons();
        return _steps->afterStep(this, [this] { dispatch(Event::TeardownTurn); });
    case Action::StopSession: return stopSession([this] { dispatch(Event::StopEnded); });
    case Action::NoteLoss: return noteLoss();
    case Action::NoteLossThenTeardownTurn:
        noteLoss();
        // An operation in progress uses the session: it ends first (its
        // steps with whatever the gateway gave them, its questions without
        // going on), and the session stops after it.
        return _steps->afterStep(this, [this] { dispatch(Event::TeardownTurn); });
    case Action::TearDown: return tearDown();
    case Action::TellLoss: return tellLoss();
    case Action::ReleaseAfterOperation:
        // A running operation sends through the bound port: it is released
        // once the operation has ended.
        return _steps->afterStep(this, [this] { dispatch(Event::ReleaseTurn); });
    case Action::Release: return releasePort();
    case Action::CloseAfterTeardown:
        // The close given meanwhile goes on once this step's end has been
        // handled, queued: a step still counts as running here.
        return _steps->afterStep(this, [this] {
            QMetaObject::invokeMethod(this, [this] { dispatch(Event::SessionEnded); }, Qt::QueuedConnection);
        });
    case Action::BeReady: return beReady();
    case Action::CloseOnceNoBox: return closeOnceNoBox();
    case Action::CloseSubWindow: return closeSubWindow();
    }
}

bool LinkDialog::isSessionGoing() const
{
    return LinkDialogStates::row(_state).sessionGoing;
}

bool LinkDialog::isClosing() const
{
    return LinkDialogStates::row(_state).closeUnderWay;
}

bool LinkDialog::asksOnClose() const
{
    // What a close does now is its cell's; ask() asks a modified document only.
    const LinkDialogStates::Cell cell = LinkDialogStates::cell(_state, Event::Close);
    const LinkDialogStates::Outcome& outcome = holds(cell.condition) ? cell.then : cell.otherwise;
    return outcome.action == LinkDialogStates::Action::Ask && isModified();
}

bool LinkDialog::isCloseAccepted() const
{
    return LinkDialogStates::row(_state).closeAccepted;
}

void LinkDialog::onReferenceModelChanged()
{
    const DeviceModel::Ptr reference = _remoteControl->model(1);
    if (!reference)
        return;
    _referenceConnection = reference->changed.connect([this] { onDataChanged(); });
    _modified = true;
    emit modified(true);
}

void LinkDialog::updateButtons()
{
    bool open = false;
    bool remote = false;
    bool known = false;
    bool differs = false;
    try
    {
        open = _remoteControl->isOpen();
    }
    catch (...)
    {
        mek::logCaught("solvane.link.LinkDialog", "Asking whether the interface is open", Poco::Message::PRIO_DEBUG);
    }
    if (open)
    {
        remote = _remoteControl->isRemoteMode();
        try
        {
            known = _remoteControl->isKnownApplication();
        }
        catch (...)
        {
            mek::logCaught("solvane.link.LinkDialog", "Asking whether the gateway application is known", Poco::Message::PRIO_DEBUG);
        }
    }
    try
    {
        differs = remote && known && _remoteControl->isModified();
    }
    catch (...)
    {
        mek::logCaught("solvane.link.LinkDialog", "Comparing the document with the gateway", Poco::Message::PRIO_DEBUG);
    }
    // A step that runs holds the session: nothing else may start meanwhile,
    // nor once a close has been accepted.
    const bool idle = !isStepRunning() && !isCloseAccepted();
    _ui->startSession->setEnabled(idle && open && !remote);
    _ui->stopSession->setEnabled(idle && remote);
    _ui->remoteControl->setEnabled(idle && remote && known);
    _ui->write->setEnabled(idle && differs);
    _ui->configureBaseID->setEnabled(idle && remote);
    _ui->refresh->setEnabled(idle && remote && _refreshPending);
    _ui->addressRead->setEnabled(idle && open && !remote);
    _ui->address->setEnabled(idle && open && !remote);
    _ui->deviceName->setEnabled(open && remote);
}

void LinkDialog::onTelegramReceived(lumora::utility::PropertyCollection propertyCollection)
{
    try
    {
        const int type = propertyCollection.getPropertyOrDefault("raw.TelegramType", 255).convert<int>();
        if (type != 0 && type != 1)
            return;
        const Poco::Dynamic::Var idValue = propertyCollection.getPropertyOrDefault("raw.Id", Poco::Dynamic::Var());
        if (idValue.isEmpty() || idValue.type() != typeid(std::vector<uint8_t>))
            return;
        const std::vector<uint8_t> id = idValue.extract<std::vector<uint8_t>>();
        // Only an EnOcean id of four bytes is read; a shorter one would be read beyond its end.
        if (id.size() != 4)
            return;
        bool secure = false;
        if (type == 0)
        {
            for (const SecureDeviceData::Ptr& device : _remoteControl->secureDevices())
                secure = secure || (device && device->snapshot().enoId == id);
        }
        else
        {
            const std::vector<uint8_t> base = _remoteControl->idBase();
            if (base.size() < 4)
                return;
            const auto bigEndian = [](const std::vector<uint8_t>& b) {
                return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
            };
            const uint8_t index = static_cast<uint8_t>((bigEndian(id) - bigEndian(base)) & 0xFF);
            const Channel::Ptr channel = _remoteControl->channel(index);
            secure = channel && channel->isSecure();
        }
        if (!secure)
            return;
        _refreshPending = true;
        updateButtons();
    }
    catch (const Poco::Exception&)
    {
        // A report of another shape changes nothing.
        mek::logCaught("solvane.link.LinkDialog", "Reading a bus-monitor report", Poco::Message::PRIO_DEBUG);
    }
}

void LinkDialog::attachReferenceModel()
{
    const DeviceModel::Ptr reference = _remoteControl->model(1);
    if (!reference)
        return;
    _deviceNameConnection = reference->nameChanged.connect([this](std::string& name) { refreshDeviceName(name); });
    const ushort address = static_cast<ushort>(reference->individualAddress());
    _ui->address->setAddress(address);
    setDeviceAddress(address);
    refreshDeviceName(reference->deviceName());
}

void LinkDialog::setDeviceAddress(ushort address)
{
    try
    {
        _remoteControl->setIndividualAddress(address);
    }
    catch (...)
    {
        mek::logCaught("solvane.link.LinkDialog", "Setting the gateway address");
    }
}

void LinkDialog::refreshModel()
{
    _linkModel->rebuildTree();
}

void LinkDialog::refreshDeviceName(std::string deviceName)
{
    // The reference model names its device on the thread that changes it.
    if (QThread::currentThread() != thread())
    {
        QMetaObject::invokeMethod(this, [this, deviceName] { refreshDeviceName(deviceName); }, Qt::QueuedConnection);
        return;
    }
    showDeviceName(deviceName);
}

// A read-only name longer than its field shows its beginning, not the end
// where setText leaves the cursor.
void LinkDialog::showDeviceName(const std::string& deviceName)
{
    _ui->deviceName->setText(QString::fromStdString(deviceName));
    _ui->deviceName->setCursorPosition(0);
}

void LinkDialog::onDataChanged()
{
    // The reference model reports its changes on the thread that makes them,
    // which is a pool thread during a refresh.
    if (QThread::currentThread() != thread())
    {
        QMetaObject::invokeMethod(this, [this] { onDataChanged(); }, Qt::QueuedConnection);
        return;
    }
    _modified = true;
    emit modified(true);
}

bool LinkDialog::load(const QString& path)
{
    auto model = std::make_shared<DeviceModel>();
    try
    {
        if (!readLinkFile(model, path.toStdString()))
            return false;
        _remoteControl->setModel(model, 1);
        _modified = false;
        _linkModel->rebuildTree();
        attachReferenceModel();
        const ushort address = static_cast<ushort>(model->individualAddress());
        _ui->address->setAddress(address);
        setDeviceAddress(address);
        showDeviceName(model->deviceName());
        return true;
    }
    catch (...)
    {
        _remoteControl->setModel(nullptr, 1);
        _linkModel->clear();
        throw;
    }
}

bool LinkDialog::save(const QString& path)
{
    const DeviceModel::Ptr reference = _remoteControl->model(1);
    if (!reference)
        throw Poco::Exception(tr("There is no configuration to save yet: start a session or open a file first")
                                  .toStdString());
    if (!writeLinkFile(reference, path.toStdString()))
        return false;
    _modified = false;
    emit modified(false);
    return true;
}

bool LinkDialog::isModified() const
{
    return _modified;
}

bool LinkDialog::canExport() const
{
    return false;
}

QString LinkDialog::typeName() const
{
    QString address = QString::fromStdString(lumora::utility::formatIndividualAddress(_ui->address->address()));
    return QString("Solvane_%1").arg(address.replace('.', '-'));
}

QStringList LinkDialog::fileExtensions() const
{
    return {"dvsolvane2"};
}

QStringList LinkDialog::fileDescriptions() const
{
    return {"Solvane Tool Files"};
}

bool LinkDialog::hasNumberedName() const
{
    return false;
}

void LinkDialog::onAddressChanged()
{
    try
    {
        _remoteControl->setIndividualAddress(_ui->address->address());
        if (isUntitled())
            newDocument();
    }
    catch (...)
    {
        mek::logCaught("solvane.link.LinkDialog", "Taking the typed gateway address");
    }
}

void LinkDialog::on_addressFormat_currentIndexChanged(QString value)
{
    reported([&] { _ui->address->setMode(value == tr("hexadecimal") ? 1 : 0); });
}

void LinkDialog::on_toggleBusMonitor_clicked()
{
    reported([&] { _ui->dockWidget->setVisible(_ui->dockWidget->isHidden()); });
}

void LinkDialog::setAccessPort(int portId)
{
    if (portId < 0)
    {
        dispatch(Event::PortGoing);
        return;
    }
    // A running operation sends through the bound port: another is bound
    // once the operation has ended.
    _steps->afterStep(this, [this, portId] { bindAccessPort(portId); });
}

void LinkDialog::bindAccessPort(int portId)
{
    try
    {
        _remoteControl->setServicePort(std::dynamic_pointer_cast<lumora::access::KnxPort>(
            mek::MultiAccessPortManager::instance()->getAccessPort(portId, true)));
    }
    catch (...)
    {
        mek::logCaught("solvane.link.LinkDialog", "Attaching the interface");
        // An unknown port id leaves the session on its port.
    }
}

void LinkDialog::releasePort()
{
    try
    {
        _remoteControl->setServicePort(nullptr);
        tellLoss();
    }
    catch (...)
    {
        mek::logCaught("solvane.link.LinkDialog", "Letting the interface go");
    }
}

void LinkDialog::onAccessPortOpened(int portId)
{
    setAccessPort(portId);
}

void LinkDialog::onAccessPortOpened()
{
    setAccessPort(-1);
}

void LinkDialog::onAccessPortClosed(int)
{
    // A port the user closes detaches the documents first (the main
    // window's close handler): the document is Detaching, and the port's
    // close is no loss. One that closes by itself (the interface or its
    // server gone) under a session in remote mode has lost the session.
    dispatch(Event::Lost);
    setAccessPort(-1);
}

void LinkDialog::onAccessPortClosed()
{
    setAccessPort(-1);
}

void LinkDialog::changeEvent(QEvent* event)
{
    mek::AbstractDocument::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    _ui->retranslateUi(this);
    _ui->addressFormat->setItemText(0, tr("decimal"));
    _ui->addressFormat->setItemText(1, tr("hexadecimal"));
}

void LinkDialog::closeEvent(QCloseEvent* event)
{
    // Nothing ends the session while a close is decided (its question
    // open), and what waited for that goes on once it has been.
    const SessionStepRunner::Hold hold = _steps->hold();
    // The window closes exactly when this close has closed the document;
    // otherwise it stays, the close refused, deferred or under way.
    const bool taken = dispatch(Event::Close) == Reaction::Take;
    event->setAccepted(taken && _state == State::Closed);
}

void LinkDialog::ask()
{
    const bool accepted = !isModified() || askToSave();
    if (!accepted)
        emit closeAbandoned();
    dispatch(accepted ? Event::Accepted : Event::Cancelled);
}

void LinkDialog::stopThenClose()
{
    // A closing document tells no loss.
    dispatch(LossEvent::CloseAccepted);
    updateButtons();
    // The gateway leaves remote mode first, a step with the document busy,
    // once the operation in progress has ended; the document closes itself
    // after it.
    _steps->afterStep(this, [this] {
        stopSession([this] {
            // Queued: the close must not run inside the step's end, where a
            // step still counts as running.
            QMetaObject::invokeMethod(this, [this] { dispatch(Event::SessionEnded); }, Qt::QueuedConnection);
        });
    });
}

void LinkDialog::closeNow()
{
    dispatch(LossEvent::CloseAccepted);
    // Nothing to tell the gateway: the interface is let go now, and the
    // document goes idle.
    releasePort();
}

void LinkDialog::beReady()
{
    updateButtons();
    // The main window closes the documents one at a time: this one's turn
    // (and its question, when not yet asked) comes from there.
    emit closeReady();
}

void LinkDialog::closeOnceNoBox()
{
    updateButtons();
    // The close goes on once no box is open: its question (or the loss
    // told when it is refused) never comes over another document's box.
    // Its question, when still to ask, waits for the person's return; a
    // close whose question was answered goes on while the person is away.
    const auto turn = [this] { dispatch(Event::CloseTurn); };
    if (asksOnClose())
        mek::BoxQueue::post(this, turn);
    else
        mek::BoxQueue::postQuiet(this, turn);
}

void LinkDialog::closeSubWindow()
{
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (frame)
        frame->close();
    else
        close();
    // Refused, the close went on to Cancelled: a later close asks again,
    // and a main window that waited for this close no longer does
    // (closeAbandoned).
}

void LinkDialog::onProgramStays()
{
    dispatch(Event::ProgramStays);
}

bool LinkDialog::reported(const std::function<void()>& step)
{
    return runReported(this, step);
}
