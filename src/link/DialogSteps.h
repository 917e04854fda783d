#ifndef Solvane_Link_DialogSteps_INCLUDED
#define Solvane_Link_DialogSteps_INCLUDED

#include "link/SessionStepRunner.h"

#include <QDialog>

#include <functional>

/// The session steps that a dialog of the session starts itself (the Base
/// ID dialog, the learn-mode display), and the dialog's close, which waits
/// for them.
///
/// run() starts a step on the session's runner with the dialog busy and
/// counts it until its end has been handled. requestClose() asks for the
/// dialog's end however it came (Close, Escape, the window system's close;
/// while a step runs the dialog is busy, so only the window system's close
/// reaches it then): the close function given to the constructor runs at
/// once when no step of the dialog runs, else once the last one's end has
/// been handled. It
/// may start a step of its own first (the display leaves a learn mode); it
/// is then called again after that step. It ends the dialog with closed()
/// and QDialog::done(closeResult()).
///
/// GUI thread only. Owned by its dialog (a member); the ends of its steps
/// are dropped once the dialog is gone.
class DialogSteps
{
public:
    DialogSteps(QDialog* dialog, SessionStepRunner& runner, std::function<void()> close);

    /// True while a step the dialog started runs or waits.
    bool isRunning() const { return _running > 0; }
    /// Runs command as a step of the session; finished runs on the GUI
    /// thread once it has ended, before a close that waits goes on (an
    /// exception out of finished is logged: the step has ended all the same).
    void run(std::function<void()> command, SessionStepRunner::Finished finished);
    /// Asks for the dialog's end with result (a later request changes only
    /// the result).
    void requestClose(int result);
    int closeResult() const { return _closeResult; }
    /// The close has been carried out; a later request starts anew.
    void closed() { _closeRequested = false; }

private:
    QDialog* _dialog;  // owns this
    SessionStepRunner& _runner;
    std::function<void()> _close;
    int _running = 0;
    bool _closeRequested = false;
    int _closeResult = QDialog::Rejected;
};

#endif
