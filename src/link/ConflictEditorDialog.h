#ifndef Solvane_Link_ConflictEditorDialog_INCLUDED
#define Solvane_Link_ConflictEditorDialog_INCLUDED

#include "link/ComboBoxDelegate.h"
#include "link/ConflictModel.h"

#include <QDialog>

#include <memory>
#include <vector>

class QPushButton;
class QTableView;
class RemoteControl;

/// The modal dialog in which the user resolves, channel by channel, the
/// conflicts between the local configuration and the gateway. Accepted
/// ("OK"): the caller applies actions(). Abort and closing the window keep
/// both models, but in remote mode the reference model takes the working
/// model's channel count.
class ConflictEditorDialog : public QDialog
{
    Q_OBJECT

public:
    ConflictEditorDialog(std::shared_ptr<RemoteControl> session, QWidget* parent = nullptr);
    ~ConflictEditorDialog() override;

    const std::vector<int>& actions() const { return _model.actions(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void on_buttonClose_clicked();
    void on_buttonAbort_clicked();

private:
    void setTexts();
    void matchChannelCount();

    std::shared_ptr<RemoteControl> _session;
    ConflictModel _model;
    ComboBoxDelegate _delegate;
    QTableView* _tableView;
    QPushButton* _buttonClose;
    QPushButton* _buttonAbort;
};

#endif
