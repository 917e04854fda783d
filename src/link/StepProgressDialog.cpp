#include "link/StepProgressDialog.h"

#include <QCloseEvent>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>

std::shared_ptr<StepProgressDialog> StepProgressDialog::make(const QString& label, int maximum, QWidget* parent)
{
    auto* dialog = new StepProgressDialog(label, maximum, parent);
    const QPointer<StepProgressDialog> alive(dialog);
    return std::shared_ptr<StepProgressDialog>(dialog, [alive](StepProgressDialog*) {
        if (!alive)
            return;
        alive->hide();
        delete alive.data();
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
