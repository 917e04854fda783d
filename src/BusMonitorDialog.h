#ifndef Solvane_BusMonitorDialog_INCLUDED
#define Solvane_BusMonitorDialog_INCLUDED

#include "core/AbstractDocument.h"
#include "utility/PropertyCollection.h"

#include <QKeySequence>

#include <memory>

class BusMonitorModel;
class QGroupBox;
class QKeyEvent;
class QToolButton;
class RemoteControl;

namespace mek {
class TelegramView;
}

/// The gateway's EnOcean telegram list as a document ("svlog"): Clear, Save
/// as and Save over the telegram table. Bound to a session it fills with the
/// gateway's bus-monitor reports (queued to the GUI thread); without one it
/// shows a stored list. GUI thread only.
///
/// Ctrl+S and Ctrl+Alt+S (translated texts) press Save and Save as while the
/// focus is inside the dialog and the button is enabled; everywhere else
/// they are left to the main window's Save and Save As.
class BusMonitorDialog : public mek::AbstractDocument
{
    Q_OBJECT

public:
    /// remoteControl may be empty; the dialog has no parent.
    explicit BusMonitorDialog(std::shared_ptr<RemoteControl> remoteControl);
    ~BusMonitorDialog() override;

    QString typeName() const override;
    QStringList fileExtensions() const override;
    QStringList fileDescriptions() const override;
    bool hasNumberedName() const override;
    bool load(const QString& path) override;
    bool save(const QString& path) override;
    bool isModified() const override;
    /// False: the document writes no export file.
    bool canExport() const override;

    BusMonitorModel* model() const { return _model; }
    mek::TelegramView* tableView() const { return _tableView; }

public slots:
    void onTelegramReceived(lumora::utility::PropertyCollection propertyCollection);

protected:
    void changeEvent(QEvent* event) override;
    /// Takes Ctrl+S and Ctrl+Alt+S away from the window's shortcuts while
    /// the button they press is enabled.
    bool event(QEvent* event) override;
    /// Presses Save or Save as for their keys.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setupUi();
    void retranslateUi();
    /// The enabled button whose keys the key event is; null for none.
    QToolButton* commandFor(const QKeyEvent& event) const;

    std::shared_ptr<RemoteControl> _remoteControl;
    BusMonitorModel* _model;  // child of the dialog
    QGroupBox* _commands;
    QToolButton* _clear;
    QToolButton* _saveAs;
    QToolButton* _save;
    QKeySequence _saveAsKeys;
    QKeySequence _saveKeys;
    mek::TelegramView* _tableView;
};

#endif
