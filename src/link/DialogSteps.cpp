/*
 * Counts a dialog's steps from start to handled end and runs the close function only while that
 * count is zero.
 */
#include "link/DialogSteps.h"

#include "core/ExceptionMessage.h"

DialogSteps::DialogSteps(QDialog* dialog, SessionStepRunner& runner, std::function<void()> close)
    : _dialog(dialog), _runner(runner), _close(std::move(close))
{
}

void DialogSteps::run(std::function<void()> command, SessionStepRunner::Finished finished)
{
    ++_running;
    _runner.start(_dialog,
        [command = std::move(command)] {
            command();
            return QVariant();
        },
        [this, finished = std::move(finished)](const QFuture<QVariant>& ended) {
            // Whatever the end does, the step is over: a close that waits
            // for it must not wait for ever.
            try
            {
                finished(ended);
            }
            catch (...)
            {
                mek::logCaught("solvane.link.DialogSteps", "Handling the end of a dialog's step");
            }
            // Lowered only after finished: a step started in there takes the count from 1 to 2, so
            // it drops to 1 here and the close keeps waiting.
            --_running;
            if (_closeRequested && _running == 0)
                _close();
        },
        _dialog);
}

void DialogSteps::requestClose(int result)
{
    _closeResult = result;
    if (_closeRequested)
        return;
    // Set before _close(), which may clear it through closed(); set afterwards, it would stay true
    // and block later requests.
    _closeRequested = true;
    if (_running == 0)
        _close();
}
