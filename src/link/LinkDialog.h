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
// Session steps: each step that reads from the gateway runs as one task on
// Qt's global thread pool behind a window-modal progress dialog; the future
// watcher reports its end on the GUI thread, where the step's finished slot
// shows the outcome and starts the next step:
//   Start: check device -> (device type check) -> read configuration | read values
//          -> resolve conflicts -> tree rebuilt -> buttons
//   Read Learn: device address -> (question) -> LED off
//   Refresh: links and security data again
// Write runs on the GUI thread and blocks it until the gateway restarted.
// The link tree answers from a snapshot while a step runs (the task
// rewrites the models) and is rebuilt when it ends.
//
// Threads: the GUI thread, except the task bodies; task results, errors
// (inside the future) and every notification of the models reach the
// widgets on the GUI thread.

#include "core/AbstractDocument.h"
#include "utility/PropertyCollection.h"

#include <QFutureWatcher>
#include <QVariant>

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class BusMonitorDialog;
class LinkModel;
class QProgressDialog;
class RemoteControl;
struct LinkDialogForm;

class LinkDialog : public mek::AbstractDocument
{
    Q_OBJECT

public:
    explicit LinkDialog(QWidget* parent = nullptr);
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
    /// The progress dialog of the running step; null between steps.
    QProgressDialog* progressDialog() const { return _progressDialog.get(); }
    /// True while a step task runs on the thread pool.
    bool isStepRunning() const { return _watcher.isRunning(); }

signals:
    void processIncreased(int value);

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
    void resolveConflicts();
    void startRefresh();
    void startReadDeviceAddress();
    void startSwitchLedOff();
    void writeToDevice();

    /// Wait cursor, progress dialog (a new one, or the shown one relabelled),
    /// link tree frozen, task on the pool, finished connected to the watcher.
    void startStep(const QString& label, bool newDialog, const std::function<QVariant()>& task, FinishedSlot finished);
    /// The common end of a step: disconnects finished, releases the dialog
    /// unless kept, restores the cursor, rebuilds the tree, and reports an
    /// error of the task. True with the task's result when it succeeded.
    bool finishStep(FinishedSlot finished, bool keepDialog, QVariant& result);
    void releaseProgressDialog();
    /// Runs step inside the session error report; true when it succeeded.
    bool reported(const std::function<void()>& step);

    std::unique_ptr<LinkDialogForm> _ui;
    bool _modified = false;
    std::atomic<bool> _refreshPending{false};
    std::shared_ptr<RemoteControl> _remoteControl;
    std::shared_ptr<LinkModel> _linkModel;
    BusMonitorDialog* _telegramList;  // owned by the dock widget
    std::shared_ptr<QProgressDialog> _progressDialog;
    QFutureWatcher<QVariant> _watcher;
    boost::signals2::scoped_connection _servicePortConnection;
    boost::signals2::scoped_connection _referenceConnection;
    boost::signals2::scoped_connection _referenceChangedConnection;
    boost::signals2::scoped_connection _deviceNameConnection;
};

#endif
