#ifndef Mek_Tests_Support_ModalDriver_INCLUDED
#define Mek_Tests_Support_ModalDriver_INCLUDED

#include "support/QtPrinters.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class QWidget;

namespace mek {
namespace test {

/// Answers modal dialogs the way a person would, for GUI code that runs a
/// dialog with exec(): each queued answer waits (polling the event loop every
/// 10 ms) for the next modal widget and acts on it. Unanswered dialogs after
/// the queue ran out are rejected, so no test can hang in exec(). The timer
/// stops by itself once the driver is destroyed.
class ModalDriver : public QObject
{
    Q_OBJECT

public:
    using Answer = std::function<void(QWidget* dialog)>;

    ModalDriver();
    ~ModalDriver() override;

    /// Queues an answer for the next modal dialog.
    void then(const Answer& answer);
    /// Message box answers: presses the standard button (QMessageBox::Save ...).
    void thenPress(int standardButton);
    /// File dialog answer: selects path and accepts (an empty path cancels).
    void thenChooseFile(const QString& path);

    /// How many dialogs were answered or rejected so far.
    int answered() const { return _answered; }
    /// Window title and text of every message box seen, as "title|text".
    const QStringList& seen() const { return _seen; }

private:
    void poll();

    QTimer _timer;
    std::deque<Answer> _answers;
    QPointer<QWidget> _last;
    int _answered = 0;
    QStringList _seen;
};

/// Writes widget's picture to "screenshots/<name>.png" below the working
/// directory (the test's build folder) and returns the path; empty on failure.
QString saveScreenshot(QWidget* widget, const QString& name);

} // namespace test
} // namespace mek

#endif
