#ifndef Solvane_Link_LinkDialog_INCLUDED
#define Solvane_Link_LinkDialog_INCLUDED

// The link document: one gateway's configuration as a link configuration
// file, its channels and links in the link tree, and the remote session
// with the gateway through the interface the user opened.
//
// Models: RemoteControl::model(0) is the working model (the gateway's
// image), model(1) the reference model (the file, or a copy of the gateway
// taken when a session starts without one). The tree shows and edits the
// reference model, Save writes it, Write sends it.
//
// Session steps: every step that talks to the gateway runs as one task of
// the session's step runner (SessionStepRunner) on Qt's global thread pool;
// the runner reports its end on the GUI thread, where the step's finished
// slot shows the outcome and starts the next step. Nothing waits in a loop
// of its own:
//   Start: check device -> (device type check) -> read configuration | read values
//          -> resolve conflicts -> tree rebuilt -> buttons
//   Read Learn: device address -> (question) -> LED off
//   Refresh: links and security data again
//   Write: secure devices, links, channel security, restart with its wait
//          and the reads after it, in one task (progress 0..100 meanwhile)
//   Stop: leaves remote mode on the gateway
//   Base ID dialog, learn-mode display: the ID base (and the write cycles)
//          made known, then the dialog runs, its own steps on the same runner
// Start, Read Learn, Refresh and Write show a window-modal progress dialog
// from their start; the person's Stop and the dialogs' opening keep the
// document's window busy (input refused, a busy dialog after a moment). The
// program's own Stop of a session being ended (lost, or its interface
// going) does not: it is no step the person watches. While any step of the
// session runs (also the Base ID dialog's and the display's) the session's
// buttons are off, and the link tree answers from a snapshot (the tasks
// rewrite the models); it is rebuilt when the last step has ended.
//
// Operations and the session's end: what ends a session (a terminated
// keep-alive, the interface closed, the document closed) waits until the
// operation in progress has ended (SessionStepRunner::afterStep): its
// steps, its questions (the questions a click asks before its first step
// hold the runner) and the dialogs it opens (the Base ID dialog and the
// learn-mode display run inside the end of the step that prepared them).
// A box that a step's end shows waits while another box is open (another
// document's, mek::BoxQueue), and the operation with it. An operation whose
// session is being ended meanwhile drops the rest after its question
// (isSessionGoing): nothing is sent to a session that was lost. A question answered with Yes (or Write) is then answered with the
// loss at once; otherwise the end reports the loss, after the operation.
//
// The loss, told once: a session lost that the person was not ending
// (a keep-alive failed, or the interface went by itself) is reported once,
// "The remote connection was terminated". The dialogs of the session are
// told at once (lost) and show it, asking the document whether the session
// was lost (its Loss, not a word of their own); the Base ID dialog answers a
// Set ID confirmed after the loss with the same box, which then counts as
// the report. A loss noticed while the person ends the session (Stop, the
// document's close, the program's end) is no news and is not reported:
// the session's end goes on as asked.
//
// The document's session and close are one state (State), and one table
// (LinkDialogStates, the same in ARCHITECTURE.md) decides: for each state
// and event a cell with its condition, the reaction (take, refuse, defer
// until later, ignore), the state entered and what is done there. Every event
// that changes the state goes through dispatch, the only writer of it:
// what the person, the interface and the main window do (Close, Stop, Lost,
// PortGoing, ProgramStays) and the ends of what the states run (the save
// question answered, a Stop or teardown ended, the operation in progress
// ended, the session of a close ended, no box open any more). The states:
//   Open          the person works; no end of the session, no close under way
//   Stopping      the person's Stop runs
//   Lost          the session was lost: the program's own Stop of it (its
//                 teardown) waits for the operation in progress
//   Detaching     the interface is let go: likewise, and no loss
//   TearingDownToTell, TearingDownToRelease
//                 the teardown runs (the window takes input meanwhile);
//                 after it the loss is told, or the interface let go
//   Asking        the save question is open
//   Closing       the close was answered: the gateway leaves remote mode
//                 (a step, the document busy), then the document closes
//   CloseDeferred a close given during the teardown: accepted for now (a
//                 main window that closes waits for it), asked once the
//                 teardown has ended
//   ReadyAnswered, ReadyUnasked
//                 the session has ended: the close waits for its turn (the
//                 main window's while the program ends, closeReady; else
//                 once no box is open), its question already answered or
//                 still to ask
//   Closed        nothing of the session runs; deleted idle
// What the rest of the document asks of its state (isSessionGoing,
// isClosing, a close accepted, a loss told) are the states' groups in the
// same table.
// Beside it, the loss of the session (Loss: none, untold, told), with a
// small table of its own in LinkDialogStates and its own dispatch, the only
// writer of it: told once per lost session, never to a person who ends the
// session or is leaving, and one box at a time (mek::BoxQueue). A document destroyed without
// having been closed (by its owner, not by the user) waits for a running
// step and leaves remote mode on the GUI thread.
//
// Threads: the GUI thread, except the task bodies; task results, errors
// (inside the future) and every notification of the models reach the
// widgets on the GUI thread.

#include "core/AbstractDocument.h"
#include "gateway/RemoteControl.h"
#include "link/LinkDialogStates.h"
#include "utility/PropertyCollection.h"

#include <QFuture>
#include <QVariant>

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <string>

class BusMonitorDialog;
class LinkModel;
class QProgressDialog;
class RemoteControl;
class SessionStepRunner;
class StepProgressDialog;
struct LinkDialogForm;

class LinkDialog : public mek::AbstractDocument
{
    Q_OBJECT

public:
    /// The document's session and close, one state at a time, and the
    /// table that says what each state does with each event (see above).
    using State = LinkDialogStates::State;
    using Event = LinkDialogStates::Event;
    using Reaction = LinkDialogStates::Reaction;
    /// The loss of the session, and what happens to it (see above).
    using Loss = LinkDialogStates::Loss;
    using LossEvent = LinkDialogStates::LossEvent;

    /// A document whose session keeps the gateway's remote mode alive every
    /// keepAliveIntervalMs (a shorter period only hurries the notice of a
    /// lost gateway).
    explicit LinkDialog(QWidget* parent = nullptr, int keepAliveIntervalMs = RemoteControl::KEEP_ALIVE_INTERVAL_MS);
    ~LinkDialog() override;

    /// Attaches the open interface with that port id to the session; -1 detaches.
    void setAccessPort(int portId);

    QString typeName() const override;
    QStringList fileExtensions() const override;
    QStringList fileDescriptions() const override;
    bool hasNumberedName() const override;
    bool load(const QString& path) override;
    bool save(const QString& path) override;
    bool isModified() const override;
    /// False: the document writes no export file.
    bool canExport() const override;

    void attachReferenceModel();
    void setDeviceAddress(ushort address);

    std::shared_ptr<RemoteControl> remoteControl() const { return _remoteControl; }
    LinkModel* linkModel() const { return _linkModel.get(); }
    BusMonitorDialog* telegramList() const { return _telegramList; }
    const LinkDialogForm& form() const { return *_ui; }
    bool isRefreshPending() const { return _refreshPending; }
    State state() const { return _state; }
    Loss loss() const { return _loss; }
    /// The progress dialog of the running step; null between steps.
    QProgressDialog* progressDialog() const;
    /// True while a step of the session runs (until its end was handled).
    bool isStepRunning() const;
    /// True while the program ends the session (lost, or its interface let
    /// go): from the moment it is noticed, while an operation in progress
    /// holds the teardown back, until the teardown has ended (the state's
    /// group, LinkDialogStates::StateRow::sessionGoing).
    bool isSessionGoing() const;
    /// True while the save question is open and from an accepted close
    /// until the session has ended (the state's group closeUnderWay).
    bool isClosing() const override;
    /// True when a close now would ask the save question: the table's cell
    /// for a close asks (Ask), and the document is modified.
    bool asksOnClose() const override;
    void onProgramStays() override;

signals:
    void processIncreased(int value);
    /// The session was lost (not ended by the person): the open dialogs of
    /// the session show it at once.
    void lost();

public slots:
    void on_addressRead_clicked();
    void on_addressFormat_currentIndexChanged(QString value);
    void on_startSession_clicked();
    void on_stopSession_clicked();
    void on_remoteControl_clicked();
    void on_configureBaseID_clicked();
    void on_write_clicked();
    void on_refresh_clicked();
    void on_toggleBusMonitor_clicked();
    void onAddressChanged();
    void updateButtons();
    void resetModifiedLinks();
    void onDuplicatedLink(int channel, int offset);
    void onTerminated();
    void onValidated(bool configured);
    void increaseProgress(int progress);
    void refreshModel();
    void refreshDeviceName(std::string deviceName);
    void showDeviceName(const std::string& deviceName);
    /// Any thread: the document became modified (queued to the GUI thread).
    void onDataChanged();
    void onIaViaProgModeFinished();
    void onSwitchProgModeFinished();
    void onCheckDeviceChangedFinished();
    void onStartSessionReadConfigurationFinished();
    void onStartSessionReadValuesFinished();
    void onRefreshDataFinished();
    void onAccessPortOpened(int portId);
    void onAccessPortOpened();
    void onAccessPortClosed(int portId);
    void onAccessPortClosed();
    void onTelegramReceived(lumora::utility::PropertyCollection propertyCollection);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    using FinishedSlot = void (LinkDialog::*)();

    void wire();
    void onReferenceModelChanged();
    void startCheckDevice();
    void checkDeviceType();
    void startReadConfiguration(bool force);
    void startReadValues();
    /// The conflict editor or the secure devices' question where the read
    /// found differences; then the tree and the buttons.
    void resolveConflicts();
    /// Whether the read found links that differ (the conflict editor).
    bool hasConflictsToEdit() const;
    /// Whether resolveConflicts has something to show: the conflict editor
    /// or the secure devices' question (an error found is shown too).
    bool hasConflictsToShow() const;
    /// What a step's end shows in boxes, with what follows their answers:
    /// runs once no other box is open (mek::BoxQueue), the operation kept in
    /// progress until then (SessionStepRunner::hold). showsBox false: the
    /// end shows nothing this time, and goes on also while the person works
    /// in another application (mek::BoxQueue::postQuiet).
    void afterStepEndBoxes(std::function<void()> boxes, bool showsBox = true);
    void startRefresh();
    void startReadDeviceAddress();
    void startSwitchLedOff();
    /// Asks first; then (also when the answer is No) runs then.
    void confirmWrite(const std::function<void()>& then);
    void writeToDevice(const std::function<void()>& then);
    /// Makes sure of what a dialog of the session shows when it opens (a
    /// step: prepare), then runs it (open) unless that failed: through the
    /// box door, as a late box, although the dialog is none (not over
    /// another document's box, not while the person is elsewhere;
    /// mek::BoxQueue::postDialog), the operation kept in progress.
    void openSessionDialog(const std::function<void()>& prepare, const std::function<void()>& open);
    void openDisplay();

    /// Wait cursor, progress dialog (a new one, or the shown one relabelled),
    /// link tree frozen, buttons off, task started on the step runner, whose
    /// end calls finished.
    void startStep(const QString& label, bool newDialog, const std::function<QVariant()>& task, FinishedSlot finished);
    /// The common end of a step: releases the dialog unless kept, restores
    /// the cursor, rebuilds the tree, sets the buttons, and reports an error
    /// of the task. True with the task's result when it succeeded.
    bool finishStep(bool keepDialog, QVariant& result);
    void releaseProgressDialog();
    /// Binds the port now (setAccessPort holds it back while a step runs).
    void bindAccessPort(int portId);
    /// The one way the document's state changes: the cell of the state and
    /// event (LinkDialogStates), its condition asked, and the outcome's
    /// state entered before its action runs (which may dispatch the next
    /// event). The reaction of the outcome.
    Reaction dispatch(Event event);
    /// The one way the loss changes, likewise from the loss's table.
    void dispatch(LossEvent event);
    bool holds(LinkDialogStates::Condition condition) const;
    void act(LinkDialogStates::Action action);
    void act(LinkDialogStates::LossAction action);
    /// The actions of the cells (LinkDialogStates::Action).
    void ask();
    void stopThenClose();
    void closeNow();
    void noteLoss();
    void releasePort();
    void beReady();
    void closeOnceNoBox();
    void closeSubWindow();
    /// "The remote connection was terminated", once per lost session, one
    /// box at a time, never to a person who ends the session or is leaving
    /// (LossEvent::TellAsked).
    void tellLoss();
    /// A close was accepted: no step or session button may start.
    bool isCloseAccepted() const;
    /// RemoteControl::stopSession as a step (it leaves remote mode on the
    /// gateway), the window busy meanwhile unless said otherwise; then, on
    /// the GUI thread once it has ended, whatever the outcome.
    void stopSession(const std::function<void()>& then = {}, bool keepsWindowBusy = true);
    /// The program's own Stop of a session that goes, a step the window
    /// takes input during; TeardownEnded after it, whose cell (the state's:
    /// to tell, to release, a close deferred) says what follows.
    void tearDown();
    /// In remote mode and not going: an operation may go on.
    bool isSessionUsable() const;
    /// Runs step inside the session error report; true when it succeeded.
    bool reported(const std::function<void()>& step);

    std::unique_ptr<LinkDialogForm> _ui;
    bool _modified = false;
    bool _refreshPending = false;
    std::shared_ptr<RemoteControl> _remoteControl;
    std::shared_ptr<LinkModel> _linkModel;
    BusMonitorDialog* _telegramList;  // owned by the dock widget
    std::shared_ptr<StepProgressDialog> _progressDialog;
    SessionStepRunner* _steps;  // not owned: the session's
    QFuture<QVariant> _endedStep;  // the task whose end the finished slot handles
    State _state = State::Open;  // written by dispatch only
    Loss _loss = Loss::None;  // written by dispatch(LossEvent) only
    boost::signals2::scoped_connection _servicePortConnection;
    boost::signals2::scoped_connection _referenceConnection;
    boost::signals2::scoped_connection _referenceChangedConnection;
    boost::signals2::scoped_connection _deviceNameConnection;
};

#endif
