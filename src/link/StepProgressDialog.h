#ifndef Solvane_Link_StepProgressDialog_INCLUDED
#define Solvane_Link_StepProgressDialog_INCLUDED

#include <QProgressDialog>

#include <memory>

class QProgressBar;

/// The window-modal progress dialog of a session step: a bar from 0 to a
/// maximum (0: a busy indicator), title and system-menu hints, no cancel
/// button. It shows when its owner shows it and is gone when its owner
/// releases it:
/// - QProgressDialog's own show timer (which shows a dialog that was never
///   shown, seconds after it was made, even hidden and waiting for its
///   deletion) is stopped, and setProgress moves the bar without
///   QProgressDialog::setValue, which would start that timer again and,
///   once the dialog has shown itself, run the event loop from inside the
///   call;
/// - so nothing runs inside the dialog's own code while an owner releases
///   it, and make() hands it out with a release that hides and deletes it
///   at once, not from an event loop that a modal dialog opened next would
///   hold back;
/// - the user cannot end it: Escape and the window system's close do
///   nothing (the dialog has no cancel button, and a step cannot be
///   cancelled), so it covers its window until its step has ended.
/// GUI thread only.
class StepProgressDialog : public QProgressDialog
{
    Q_OBJECT

public:
    /// A new dialog on parent, not shown yet; releasing the pointer hides
    /// and deletes it (nothing when its parent has deleted it first).
    static std::shared_ptr<StepProgressDialog> make(const QString& label, int maximum, QWidget* parent);

    /// Moves the bar (a bar never set, value -1, counts as 0 for add).
    void setProgress(int value);
    void addProgress(int step);

    /// Does nothing: only the owner ends the dialog.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    StepProgressDialog(const QString& label, int maximum, QWidget* parent);

    QProgressBar* _bar;  // owned by the dialog
};

#endif
