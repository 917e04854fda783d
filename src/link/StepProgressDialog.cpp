#include "link/StepProgressDialog.h"

#include "core/KeyboardHolder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

/// Where the person was before the dialog came: the window it covered is
/// made active again, with the keyboard focus where it was, once the dialog
/// has gone and left no window of the program active. A window manager
/// gives the activation back to the window under a dialog that closes, but
/// not always when a box came over the dialog and went first; then the
/// person's next key (Alt+F4, say) would reach nothing. A person who went
/// to another application meanwhile keeps the keyboard there.
void returnTo(const QPointer<QWidget>& window, const QPointer<QWidget>& focus)
{
    if (!window || !window->isVisible() || QApplication::activeModalWidget()
        || mek::KeyboardHolder::isOtherApplication())
        return;
    // Another window of the program that the person went to stays active.
    const QWidget* active = QApplication::activeWindow();
    if (active && active != window && active->isVisible())
        return;
    window->activateWindow();
    // The focus goes back to the field the person was in once the window is
    // active again (the window system answers later, and the document area
    // then gives the focus to the document's frame) and the field is on
    // again (the session's controls are off while the step's end is
    // handled). Looked for every 20 ms, for at most 2 s.
    auto* look = new QTimer(window);
    look->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(look, &QTimer::timeout, look, [look, window, focus, tries] {
        const bool gone = !focus || !focus->isVisible() || focus->window() != window;
        if (gone || ++*tries > 100 || QApplication::activeModalWidget())
        {
            look->deleteLater();
            return;
        }
        if (!window->isActiveWindow() || !focus->isEnabled())
            return;
        focus->setFocus(Qt::OtherFocusReason);
        look->deleteLater();
    });
    look->start();
}

} // namespace

std::shared_ptr<StepProgressDialog> StepProgressDialog::make(const QString& label, int maximum, QWidget* parent)
{
    auto* dialog = new StepProgressDialog(label, maximum, parent);
    const QPointer<StepProgressDialog> alive(dialog);
    const QPointer<QWidget> window(parent ? parent->window() : nullptr);
    const QPointer<QWidget> focus(window ? window->focusWidget() : nullptr);
    return std::shared_ptr<StepProgressDialog>(dialog, [alive, window, focus](StepProgressDialog*) {
        if (!alive)
            return;
        alive->hide();
        delete alive.data();
        returnTo(window, focus);
    });
}

StepProgressDialog::StepProgressDialog(const QString& label, int maximum, QWidget* parent)
    : QProgressDialog(label, QString(), 0, maximum, parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , _bar(new QProgressBar(this))
{
    setBar(_bar);
    setRange(0, maximum);
    setWindowModality(Qt::WindowModal);
    setCancelButton(nullptr);
    // The dialog shows when its owner shows it, never by its own timer.
    reset();
}

void StepProgressDialog::setProgress(int value)
{
    _bar->setValue(value);
}

void StepProgressDialog::addProgress(int step)
{
    setProgress(std::max(0, _bar->value()) + step);
}

void StepProgressDialog::reject()
{
}

void StepProgressDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
