#ifndef Solvane_Link_BusyWindow_INCLUDED
#define Solvane_Link_BusyWindow_INCLUDED

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class QWidget;
class StepProgressDialog;

/// A window kept busy by a session step, for as long as this object lives:
/// - user input to the window is refused, as Qt refuses input to a window
///   behind a modal dialog: mouse presses, double-clicks, the wheel, keys,
///   shortcuts and context menus aimed at it are dropped, not delivered
///   later (releases pass: they do nothing without their press);
/// - the window's parts that the user floated out of it (a dock widget)
///   count as the window;
/// - after delayMs a window-modal busy dialog with label shows on it (while
///   the person works in another application, once they are back: shown,
///   it would take the keyboard there);
/// - when it goes, the busy dialog is hidden and deleted at once.
/// The window system's close is not user input: the window decides itself.
/// GUI thread only; several may cover one window.
class BusyWindow : public QObject
{
    Q_OBJECT

public:
    BusyWindow(QWidget* window, const QString& label, int delayMs);
    ~BusyWindow() override;

    /// The busy dialog while it shows; null before.
    StepProgressDialog* dialog() const { return _dialog.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDialog();
    bool isInWindow(QObject* receiver) const;

    QPointer<QWidget> _window;
    QString _label;
    QTimer _showDialog;
    std::shared_ptr<StepProgressDialog> _dialog;
};

#endif
