#ifndef Solvane_Tests_Support_Person_INCLUDED
#define Solvane_Tests_Support_Person_INCLUDED

// A person in front of the program, for the tests that drive the main
// window: answers the program's questions by a click the window system
// delivers (support/WindowSystemInput), and notes every box, progress
// dialog and file dialog that showed, in order. Looks every 10 ms on the
// GUI thread, also inside the nested event loops of modal windows.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QAbstractButton;
class QFileDialog;
class QMessageBox;
class QProgressDialog;
class QWidget;

namespace solvane {
namespace test {

class Person : public QObject
{
public:
    Person();

    /// Boxes seen, as "title|text", in order.
    QStringList boxes;
    /// For each box of boxes, what owns(box) said of it (empty without owns).
    QStringList owners;
    /// Labels of the progress dialogs seen, in order, each once per dialog.
    QStringList progress;
    /// Boxes, progress dialogs and file dialogs ("file|caption") together,
    /// in the order they showed.
    QStringList timeline;
    /// Texts of boxes (a part of their text) to leave open until released.
    QStringList held;
    /// The most message boxes seen open at one look.
    int mostBoxesAtOnce = 0;

    /// Dialogs of the session (display, Base ID) that open are closed by
    /// their Close once ready.
    bool closesSessionDialogs = false;
    /// When set, names the owner of a box (noted in owners).
    std::function<QString(QMessageBox*)> owns;
    /// When set, a box stays open while this is true of it.
    std::function<bool(QMessageBox*)> waitsWith;
    /// When set, the button to click on a box (null: the usual answer).
    std::function<QAbstractButton*(QMessageBox*)> chooses;
    /// When set, a file dialog in front is given this path and accepted;
    /// otherwise it is left open.
    std::function<QString(QFileDialog*)> savesAs;

    void release(const QString& text) { held.removeAll(text); }
    int count(const QString& part) const { return boxes.filter(part).size(); }

    /// The box in front when its text contains part, else null.
    static QMessageBox* boxInFront(const QString& part);
    /// The person's own answer to a held box: a click on its button.
    static void answer(const QString& part, const QString& buttonText);

private:
    void look();
    void noteProgress();
    void answerFileDialog();
    void closeSessionDialog();
    /// Discard, Yes or Ok, or Write on the question before the display.
    static QAbstractButton* usualAnswer(QMessageBox* box);

    QTimer _timer;
    QList<QPointer<QMessageBox>> _boxesSeen;
    QList<QPointer<QMessageBox>> _answered;
    QList<QPointer<QProgressDialog>> _progressSeen;
    QList<QPointer<QFileDialog>> _fileDialogsSeen;
    QList<QPointer<QWidget>> _closed;
};

} // namespace test
} // namespace solvane

#endif
