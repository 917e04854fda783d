#include "link/StepProgressDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>

namespace {

/// Where the person was before the dialog came: the window it covered is
/// made active again, with the keyboard focus where it was, once the dialog
/// has gone and left no window of the program active. A window manager
/// gives the activation back to the window under a dialog that closes, but
/// not always when a box came over the dialog and went first; then the
/// person's next key (Alt+F4, say) would reach nothing.
void returnTo(const QPointer<QWidget>& window, const QPointer<QWidget>& focus)
{
    if (!window || !window->isVisible() || QApplication::activeModalWidget())
        return;
    // Another window of the program that the person went to stays active.
    const QWidget* active = QApplication::activeWindow();
    if (active && active != window && active->isVisible())
        return;
    window->activateWindow();
    if (focus && focus->isVisible() && focus->isEnabled() && focus->window() == window)
        focus->setFocus(Qt::OtherFocusReason);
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
