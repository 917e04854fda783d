// The session steps of the link document (see the map in LinkDialog.h).

#include "link/LinkDialog.h"

#include "SessionErrorReport.h"
#include "gateway/RemoteControl.h"
#include "link/ConfigureBaseID.h"
#include "link/ConflictEditor.h"
#include "link/ConflictEditorDialog.h"
#include "link/Display.h"
#include "link/LinkDialogForm.h"
#include "link/LinkModel.h"
#include "link/LinkTableView.h"
#include "link/SessionStepRunner.h"
#include "link/StepProgressDialog.h"

#include "core/BoxQueue.h"

#include "utility/ValueText.h"
#include "widgets/KnxAddressSmallWidget.h"

#include <Poco/Exception.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>


namespace {

/// A question without title, Yes and No with Yes the default; true for Yes.
bool confirmed(QWidget* parent, const QString& text, const QString& informative)
{
    QMessageBox box(parent);
    box.setText(text);
    box.setInformativeText(informative);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    return mek::BoxQueue::exec(box) == QMessageBox::Yes;
}

} // namespace

void LinkDialog::startStep(const QString& label, bool newDialog, const std::function<QVariant()>& task,
    FinishedSlot finished)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (newDialog || !_progressDialog)
    {
        _progressDialog = StepProgressDialog::make(label, 0, _ui->linkView);
        _progressDialog->show();
    }
    else
    {
        _progressDialog->setLabelText(label);
    }
    _steps->start(this, task, [this, finished](const QFuture<QVariant>& ended) {
        _endedStep = ended;
        (this->*finished)();
    });
}

bool LinkDialog::finishStep(bool keepDialog, QVariant& result)
{
    if (!keepDialog)
        releaseProgressDialog();
    QApplication::restoreOverrideCursor();
    return reported([&] { result = SessionStepRunner::resultOf(_endedStep); });
}

void LinkDialog::releaseProgressDialog()
{
    _progressDialog.reset();
}

void LinkDialog::increaseProgress(int progress)
{
    if (_progressDialog)
        _progressDialog->addProgress(progress);
}

void LinkDialog::on_startSession_clicked()
{
    // A new session: the loss of the last one was told.
    dispatch(LossEvent::Start);
    reported([this] { startCheckDevice(); });
}

void LinkDialog::startCheckDevice()
{
    startStep(tr("Starting Session"), true,
        [this] {
            _remoteControl->readDeviceInfo(true);
            return QVariant(_remoteControl->deviceChanged());
        },
        &LinkDialog::onCheckDeviceChangedFinished);
}

void LinkDialog::onCheckDeviceChangedFinished()
{
    QVariant changed;
    if (!finishStep(true, changed))
    {
        stopSession([this] { releaseProgressDialog(); });
        return;
    }
    if (changed.toBool())
        checkDeviceType();
    else
        startReadValues();
}

void LinkDialog::checkDeviceType()
{
    const DeviceModel::Ptr reference = _remoteControl->model(1);
    if (!reference)
        return startReadConfiguration(false);
    const uint32_t gatewayApp = _remoteControl->appId();
    if (gatewayApp == reference->appId())
        return startReadConfiguration(true);
    // The progress dialog stays until the box has been answered.
    const bool newer = gatewayApp > reference->appId() && _remoteControl->channelCount() >= reference->channelCount();
    afterStepEndBoxes([this, newer] {
        if (newer)
        {
            const auto answer = QMessageBox::question(this, tr("Warning"),
                tr("The current Configuration was created for another Solvane device type!\n"
                   "Do you want to stop the read operation ?"),
                QMessageBox::Yes | QMessageBox::No);
            // The interface may have gone while the question waited or was open.
            if (answer == QMessageBox::No && !isSessionGoing())
                return startReadConfiguration(true);
            releaseProgressDialog();
            return;
        }
        QMessageBox::critical(this, tr("Error"),
            tr("The current Configuration was created for another Solvane device type. It is not compatible with "
               "the remote device!"),
            QMessageBox::Ok);
        releaseProgressDialog();
    });
}

void LinkDialog::startReadConfiguration(bool force)
{
    if (_progressDialog)
        _progressDialog->setMaximum(100);
    connect(this, &LinkDialog::processIncreased, this, &LinkDialog::increaseProgress);
    startStep(tr("Reading Configuration..."), false,
        [this, force] {
            _remoteControl->startSession();
            emit processIncreased(3);
            if (_remoteControl->isKnownApplication())
            {
                boost::signals2::scoped_connection progress =
                    _remoteControl->channelConfigurationRead.connect([this](unsigned int) {
                        const std::size_t count = _remoteControl->channelCount();
                        if (count > 0)
                            emit processIncreased(int(80 / count));
                    });
                _remoteControl->readDeviceName(force);
                _remoteControl->readRemainingCycles(true);
                _remoteControl->readIdBase(false);
                _remoteControl->readChannelConfiguration(force);
                _remoteControl->readValues(force);
            }
            return QVariant(true);
        },
        &LinkDialog::onStartSessionReadConfigurationFinished);
    emit processIncreased(5);
}

void LinkDialog::onStartSessionReadConfigurationFinished()
{
    disconnect(this, &LinkDialog::processIncreased, this, &LinkDialog::increaseProgress);
    QVariant read;
    if (!finishStep(false, read) || !read.toBool())
    {
        stopSession();
        return;
    }
    afterStepEndBoxes([this] { resolveConflicts(); }, hasConflictsToShow());
}

void LinkDialog::startReadValues()
{
    if (_progressDialog)
        _progressDialog->setMaximum(100);
    connect(this, &LinkDialog::processIncreased, this, &LinkDialog::increaseProgress);
    startStep(tr("Reading Values..."), false,
        [this] {
            _remoteControl->model(0)->adoptChannelLayout(_remoteControl->model(1));
            emit processIncreased(33);
            _remoteControl->startSession();
            _remoteControl->readRemainingCycles(true);
            _remoteControl->readValues(true);
            emit processIncreased(33);
            return QVariant();
        },
        &LinkDialog::onStartSessionReadValuesFinished);
}

void LinkDialog::onStartSessionReadValuesFinished()
{
    disconnect(this, &LinkDialog::processIncreased, this, &LinkDialog::increaseProgress);
    QVariant none;
    if (!finishStep(false, none))
    {
        stopSession();
        return;
    }
    afterStepEndBoxes([this] { resolveConflicts(); }, hasConflictsToShow());
}

bool LinkDialog::hasConflictsToEdit() const
{
    const DeviceModel::Ptr reference = _remoteControl->model(1);
    return reference && !allChannelsUnread(reference) && hasConflicts(reference, _remoteControl->channels());
}

bool LinkDialog::hasConflictsToShow() const
{
    try
    {
        return hasConflictsToEdit() || _remoteControl->secureDevicesDiffer();
    }
    catch (...)
    {
        // resolveConflicts meets it again, and shows it.
        return true;
    }
}

void LinkDialog::resolveConflicts()
{
    try
    {
        bool editorShown = false;
        if (hasConflictsToEdit())
        {
            _remoteControl->copyDeviceInfoToReference();
            _remoteControl->copyDeviceConfigurationToReference();
            ConflictEditorDialog editor(_remoteControl, this);
            if (mek::BoxQueue::exec(editor) == QDialog::Accepted)
                applyConflictActions(editor.actions(), _remoteControl);
            editorShown = true;
        }
        if (_remoteControl->secureDevicesDiffer())
        {
            QMessageBox box;
            QPushButton* keep = box.addButton(tr("Keep"), QMessageBox::ActionRole);
            QPushButton* overwrite = box.addButton(tr("Overwrite"), QMessageBox::ActionRole);
            Q_UNUSED(keep);
            box.setText(tr("Warning: Secure Device Data conflict(s)"));
            box.setInformativeText(tr("How would you like to resolve this?\nYou can Keep your Secure Device Datas, or "
                                      "Overwrite them with the Secure Device Datas from the remote device."));
            mek::BoxQueue::exec(box, this);
            if (box.clickedButton() == overwrite)
                _remoteControl->copySecureDevicesToReference();
        }
        else if (!editorShown)
        {
            auto copy = std::make_shared<DeviceModel>();
            copy->assign(_remoteControl->model(0));
            _remoteControl->setModel(copy, 1);
            attachReferenceModel();
        }
    }
    catch (const Poco::Exception& exception)
    {
        QMessageBox::critical(this, "Exception", QString::fromStdString(exception.displayText()));
    }
    catch (const std::exception& exception)
    {
        QMessageBox::critical(this, "Exception", QString::fromLocal8Bit(exception.what()));
    }
    catch (...)
    {
        QMessageBox::critical(this, "Exception", "Unknown Exception");
    }
    _linkModel->rebuildTree();
    updateButtons();
}

void LinkDialog::afterStepEndBoxes(std::function<void()> boxes, bool showsBox)
{
    // What a step's end shows may wait behind another document's box: the
    // operation stays in progress meanwhile, so that nothing ends the
    // session under it (the continuation checks the session again).
    const SessionStepRunner::Hold hold = _steps->hold();
    if (showsBox)
        mek::BoxQueue::post(this, [hold, boxes] { boxes(); });
    else
        mek::BoxQueue::postQuiet(this, [hold, boxes] { boxes(); });
}

void LinkDialog::on_stopSession_clicked()
{
    dispatch(Event::Stop);
}

void LinkDialog::stopSession(const std::function<void()>& then, bool keepsWindowBusy)
{
    RemoteControl* session = _remoteControl.get();
    _steps->start(this,
        [session] {
            session->stopSession();
            return QVariant();
        },
        [this, then](const QFuture<QVariant>& ended) {
            reported([&] { SessionStepRunner::resultOf(ended); });
            updateButtons();
            if (then)
                then();
        },
        keepsWindowBusy ? this : nullptr);
}

void LinkDialog::tearDown()
{
    // The session's buttons are off while it runs, as for every step; the
    // window takes input, so that the person may close the document or end
    // the program meanwhile (a close deferred: CloseDeferred).
    stopSession([this] { dispatch(Event::TeardownEnded); }, false);
}

void LinkDialog::onTerminated()
{
    dispatch(Event::Lost);
}

void LinkDialog::noteLoss()
{
    // The keep-alive's failure and the interface's end may both tell of one
    // loss, and the keep-alive repeats its failure while an open dialog
    // keeps the session from ending: it is told once.
    dispatch(LossEvent::Noticed);
    emit lost();
}

void LinkDialog::tellLoss()
{
    dispatch(LossEvent::TellAsked);
}

void LinkDialog::act(LinkDialogStates::LossAction action)
{
    using LossAction = LinkDialogStates::LossAction;
    switch (action)
    {
    case LossAction::None: return;
    case LossAction::TellOnceNoBox:
        // One box at a time: after the boxes open now, and its cell asked
        // again then.
        mek::BoxQueue::post(this, [this] { dispatch(LossEvent::TellTurn); });
        return;
    case LossAction::Tell:
        bringToFront();
        QMessageBox::information(this, tr("Warning"), tr("The remote connection was terminated"), QMessageBox::Ok);
        return;
    }
}

void LinkDialog::onValidated(bool configured)
{
    if (configured)
        return;
    // Found by a step: told once no other box is open.
    mek::BoxQueue::post(this, [this] {
        QMessageBox::information(this, tr("Warning"),
            tr("This device has not been configured for KNX.\nTo configure the EnOcean links you have to program the "
               "device with ETS first"),
            QMessageBox::Ok);
    });
}

void LinkDialog::onDuplicatedLink(int channel, int offset)
{
    mek::BoxQueue::post(this, [this, channel, offset] {
        QMessageBox::information(this, tr("Warning!"),
            tr("Duplicate link discovered, resetting!\n[Channel %1 Device Nr %2]").arg(channel + 1).arg(offset + 1),
            QMessageBox::Ok);
    });
}

void LinkDialog::on_refresh_clicked()
{
    const SessionStepRunner::Hold hold = _steps->hold();
    reported([this] {
        if (!confirmed(this, tr("Are you sure you want to refresh the links and security data from the device?"),
                tr("This will overwrite all your changes.")))
            return;
        // A session lost while the question was open: the loss is the answer.
        if (!isSessionUsable())
            return tellLoss();
        startRefresh();
    });
}

bool LinkDialog::isSessionUsable() const
{
    return !isSessionGoing() && _remoteControl->isRemoteMode();
}

void LinkDialog::startRefresh()
{
    startStep(tr("Refreshing data"), true,
        [this] {
            _remoteControl->readValues(true);
            _remoteControl->copyLinksToReference();
            _remoteControl->copyChannelSecurityToReference();
            _remoteControl->copySecureDevicesToReference();
            return QVariant();
        },
        &LinkDialog::onRefreshDataFinished);
}

void LinkDialog::onRefreshDataFinished()
{
    QVariant none;
    if (finishStep(false, none))
        _refreshPending = false;
    updateButtons();
}

void LinkDialog::on_addressRead_clicked()
{
    reported([this] { startReadDeviceAddress(); });
}

void LinkDialog::startReadDeviceAddress()
{
    // The address travels back in the task's result: the address field
    // belongs to the GUI thread, where the finished slot sets it.
    startStep(tr("Reading Device Address"), true,
        [this] { return QVariant(static_cast<uint>(_remoteControl->readProgModeAddress())); },
        &LinkDialog::onIaViaProgModeFinished);
}

void LinkDialog::onIaViaProgModeFinished()
{
    QVariant found;
    if (!finishStep(false, found))
        return;
    const bool shown = reported([&] {
        const ushort address = static_cast<ushort>(found.toUInt());
        _ui->address->setAddress(address);
        setDeviceAddress(address);
    });
    if (!shown)
        return;
    afterStepEndBoxes([this] {
        reported([this] {
            const uint16_t current = _remoteControl->individualAddress();
            const auto answer = QMessageBox::question(this, "Solvane Tool",
                tr("Found device in programming mode:\nAddress hex = %1\nAddress dec = %2\nSwitch off LED?")
                    .arg(QString::number(current, 16),
                        QString::fromStdString(lumora::utility::formatIndividualAddress(current))),
                QMessageBox::Yes | QMessageBox::No);
            // The interface may have gone while the question waited or was open.
            if (answer == QMessageBox::Yes && !isSessionGoing())
                startSwitchLedOff();
        });
    });
}

void LinkDialog::startSwitchLedOff()
{
    startStep(tr("Switching LED off"), true,
        [this] {
            _remoteControl->switchProgMode(_remoteControl->individualAddress());
            return QVariant();
        },
        &LinkDialog::onSwitchProgModeFinished);
}

void LinkDialog::onSwitchProgModeFinished()
{
    QVariant none;
    finishStep(false, none);
}

void LinkDialog::on_write_clicked()
{
    const SessionStepRunner::Hold hold = _steps->hold();
    reported([this] { confirmWrite({}); });
}

void LinkDialog::confirmWrite(const std::function<void()>& then)
{
    const bool confirmedWrite = confirmed(this,
        tr("Are you sure you want to write the links and security data to the device?"),
        tr("This function will additionally reset the device."));
    // A session ended while the question was open: the operation ends here,
    // and a lost one is the answer to Yes.
    if (!isSessionUsable())
    {
        if (confirmedWrite)
            tellLoss();
        return;
    }
    if (confirmedWrite)
        writeToDevice(then);
    else if (then)
        then();
}

void LinkDialog::writeToDevice(const std::function<void()>& then)
{
    _progressDialog = StepProgressDialog::make(tr("Writing ..."), 100, this);
    _progressDialog->setProgress(0);
    // Emitted by the task on its pool thread: queued, in order, to the bar.
    connect(_remoteControl.get(), &RemoteControl::changeProgress, this, &LinkDialog::increaseProgress);
    _progressDialog->show();
    const auto setProgress = [this](int value) {
        QMetaObject::invokeMethod(this, [this, value] {
            if (_progressDialog)
                _progressDialog->setProgress(value);
        }, Qt::QueuedConnection);
    };
    // The restart's wait and every telegram run on the pool; the window
    // repaints and shows the bar meanwhile.
    RemoteControl* session = _remoteControl.get();
    _steps->start(this,
        [session, setProgress] {
            session->writeSecureDevices();
            session->writeChannelLinks();
            session->writeChannelSecurity();
            setProgress(80);
            session->restartDevice();
            setProgress(100);
            return QVariant();
        },
        [this, then](const QFuture<QVariant>& ended) {
            disconnect(_remoteControl.get(), &RemoteControl::changeProgress, this, &LinkDialog::increaseProgress);
            releaseProgressDialog();
            bool failed = true;
            QString error;
            try
            {
                SessionStepRunner::resultOf(ended);
                failed = false;
            }
            catch (const Poco::Exception& exception)
            {
                error = QString::fromStdString(exception.displayText());
            }
            catch (const std::exception& exception)
            {
                error = QString::fromLocal8Bit(exception.what());
            }
            const auto goOn = [this, then] {
                updateButtons();
                if (then)
                    then();
            };
            if (!failed)
                return goOn();
            // What follows the write comes after its error was seen.
            afterStepEndBoxes([this, error, goOn] {
                QMessageBox::critical(this, "Exception", error);
                goOn();
            });
        });
}

void LinkDialog::resetModifiedLinks()
{
    reported([this] {
        const DeviceModel::Ptr reference = _remoteControl->model(1);
        if (!reference)
            return;
        for (std::size_t index = 0; index < reference->channelCount(); ++index)
        {
            const Channel::Ptr working = _remoteControl->model(0)->channel(index);
            if (!working)
                throw Poco::RangeException("Channel out of range");
            reference->channel(index)->setLinks(working->links());
        }
    });
}

void LinkDialog::on_remoteControl_clicked()
{
    const SessionStepRunner::Hold hold = _steps->hold();
    reported([this] {
        if (_remoteControl->isModified())
        {
            QMessageBox box;
            QPushButton* write = box.addButton(tr("Write"), QMessageBox::ActionRole);
            QPushButton* reset = box.addButton(tr("Reset"), QMessageBox::ActionRole);
            box.addButton(QMessageBox::Abort);
            box.setText(tr("One or more EnOcean ID's have been modified..."));
            box.setInformativeText(tr("Do you want to Write these changes to the Solvane device or Reset the ID's to "
                                      "their original values?"));
            mek::BoxQueue::exec(box, this);
            if (!isSessionUsable())
            {
                // Write or Reset given to a lost session: the loss is the answer.
                if (box.clickedButton() == write || box.clickedButton() == reset)
                    tellLoss();
                return;
            }
            if (box.clickedButton() == write)
                return confirmWrite([this] { openDisplay(); });
            if (box.clickedButton() == reset)
                resetModifiedLinks();
            else
                return;
        }
        openDisplay();
    });
}

void LinkDialog::openDisplay()
{
    // The display's pages show the channels' sender ids: the ID base is
    // known before it is built.
    RemoteControl* session = _remoteControl.get();
    openSessionDialog([session] { session->readIdBase(false); },
        [this] {
            Display display(this, _remoteControl, [this] { return _loss != Loss::None; });
            connect(this, &LinkDialog::lost, &display, &Display::onTerminated);
            display.exec();
        });
}

void LinkDialog::on_configureBaseID_clicked()
{
    // The dialog shows the ID base and the remaining write cycles as it opens.
    RemoteControl* session = _remoteControl.get();
    openSessionDialog(
        [session] {
            session->readIdBase(false);
            session->readRemainingCycles(false);
        },
        [this] {
            ConfigureBaseID dialog(this, _remoteControl, [this] { return _loss != Loss::None; });
            connect(this, &LinkDialog::lost, &dialog, &ConfigureBaseID::onTerminated);
            // The dialog answered a Set ID with the loss: it was told.
            connect(&dialog, &ConfigureBaseID::lossTold, this, [this] { dispatch(LossEvent::DialogTold); });
            dialog.setModal(true);
            dialog.exec();
        });
}

void LinkDialog::openSessionDialog(const std::function<void()>& prepare, const std::function<void()>& open)
{
    _steps->start(this,
        [prepare] {
            prepare();
            return QVariant();
        },
        [this, open](const QFuture<QVariant>& ended) {
            if (!reported([&] { SessionStepRunner::resultOf(ended); }))
                return;
            // The dialog opens as a late box does: after the boxes open now,
            // and once the person is back. It runs as part of the operation
            // (held until then): what ends the session waits until it has
            // closed, and a session ended meanwhile opens none.
            const SessionStepRunner::Hold hold = _steps->hold();
            mek::BoxQueue::postDialog(this, [this, hold, open] {
                reported([&] {
                    if (isSessionUsable())
                        open();
                });
            });
        },
        this);
}
