#ifndef Solvane_Link_ConfigureBaseID_INCLUDED
#define Solvane_Link_ConfigureBaseID_INCLUDED

#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RemoteControl;
class SessionStepRunner;

/// The modal dialog that shows the gateway's EnOcean ID base and how many
/// times it can still be written, and writes a new third byte (the sub-ID;
/// the other three bytes are the device's). GUI thread; every read and
/// write of the gateway runs as a step of the session's step runner (the
/// write with the device's restart), which the dialog waits for under the
/// wait cursor while it goes on painting.
class ConfigureBaseID : public QDialog
{
    Q_OBJECT

public:
    /// Reads what the dialog shows; errors of this first read propagate.
    ConfigureBaseID(QWidget* parent, std::shared_ptr<RemoteControl> session);
    ~ConfigureBaseID() override;

    /// Reads the ID base when it is not yet known and the remaining cycles
    /// when force is set, copies both into the reference model and shows them.
    void refresh(bool force);
    /// "counter" shows cycles; the four fields the ID base when it has 4 bytes
    /// (else a "Base ID is 4 Octets" box); counterChanged() in both cases.
    void showValues(const std::vector<uint8_t>& idBase, uint8_t cycles);
    /// Writes the sub-ID; an error is reported, not passed on.
    void writeBaseId(uint8_t subId);

signals:
    void counterChanged();

public slots:
    void updateGUI();

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_setID_clicked();

private:
    void setTexts();

    std::shared_ptr<RemoteControl> _session;
    SessionStepRunner* _steps;  // not owned: the session's
    uint8_t _remaining = 0;
    QGroupBox* _groupBox;
    QLineEdit* _bytes[4];
    QPushButton* _setID;
    QLabel* _label;
    QLabel* _counter;
    QLabel* _help;
    QPushButton* _close;
};

#endif
