#ifndef Solvane_Link_ConfigureBaseID_INCLUDED
#define Solvane_Link_ConfigureBaseID_INCLUDED

#include "link/DialogSteps.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RemoteControl;

/// The modal dialog that shows the gateway's EnOcean ID base and how many
/// times it can still be written, and writes a new third byte (the sub-ID;
/// the other three bytes are the device's). GUI thread; every read and
/// write of the gateway runs as a step of the session's step runner (the
/// write with the device's restart): the slot starts it and returns, the
/// dialog stays busy (its input refused, a busy dialog after a moment, the
/// wait cursor while Set ID runs) until the step has ended, and the step's
/// end goes on. Close and the window system's close end it once its steps
/// have ended, their outcome shown (Escape, as any input, is refused while
/// a step runs). Its opener makes the ID base and the cycles known first,
/// and runs it inside that step's end, so nothing ends the session while it
/// is open. Whether the session was lost is its opener's word (the link
/// document's loss, asked through the function it gives); the dialog looks
/// again when the opener says so and when the session's keep-alive fails
/// (onTerminated). A lost session shows at once: the notice "The remote
/// connection was terminated", and only Close left on;
/// a Set ID confirmed after the loss is not written, and answered with the
/// loss (lossTold, so that the link document does not tell it again).
/// A write that failed is reported once: the re-read of the cycles after
/// it does not report its own failure again.
class ConfigureBaseID : public QDialog
{
    Q_OBJECT

public:
    /// Shows what the session knows (showRefreshed); errors propagate.
    /// isLost says whether the session was lost (never, when not given).
    ConfigureBaseID(QWidget* parent, std::shared_ptr<RemoteControl> session, std::function<bool()> isLost = {});
    ~ConfigureBaseID() override;

    /// True while a step the dialog started runs or waits.
    bool isStepRunning() const { return _ownSteps.isRunning(); }
    /// A step that reads the ID base when it is not yet known and the
    /// remaining cycles when force is set; then showRefreshed, or the error
    /// reported; then then().
    void refresh(bool force, const std::function<void()>& then = {});
    /// Copies the ID base and the cycles into the reference model and shows them.
    void showRefreshed();
    /// "counter" shows cycles; the four fields the ID base when it has 4 bytes
    /// (else a "Base ID is 4 Octets" box); counterChanged() in both cases.
    void showValues(const std::vector<uint8_t>& idBase, uint8_t cycles);
    /// A step that writes the sub-ID; an error is reported, not passed on;
    /// then then().
    void writeBaseId(uint8_t subId, const std::function<void()>& then = {});

    /// Ends the dialog once its steps have ended (at once when none runs).
    void done(int result) override;

signals:
    void counterChanged();
    /// The dialog told the person of the lost session.
    void lossTold();

public slots:
    void updateGUI();
    /// The session may have been lost: shown at once, only Close left on.
    void onTerminated();

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_setID_clicked();

private:
    void setTexts();
    bool isLost() const;

    std::shared_ptr<RemoteControl> _session;
    uint8_t _remaining = 0;
    DialogSteps _ownSteps;  // the dialog's own steps; a close waits for them
    std::function<bool()> _isLost;
    bool _writeFailed = false;  // the last write failed (reported)
    QGroupBox* _groupBox;
    QLineEdit* _bytes[4];
    QPushButton* _setID;
    QLabel* _label;
    QLabel* _counter;
    QLabel* _help;
    QLabel* _terminatedLabel;
    QPushButton* _close;
};

#endif
