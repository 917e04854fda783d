#include "support/ModalDriver.h"

#include "core/MdiMainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPixmap>

namespace mek {
namespace test {

ModalDriver::ModalDriver()
{
    _timer.setInterval(10);
    connect(&_timer, &QTimer::timeout, this, &ModalDriver::poll);
    _timer.start();
}

ModalDriver::~ModalDriver() = default;

void ModalDriver::then(const Answer& answer)
{
    _answers.push_back(answer);
}

void ModalDriver::thenPress(int standardButton)
{
    then([standardButton](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (!box)
        {
            if (auto* other = qobject_cast<QDialog*>(dialog))
                other->reject();
            return;
        }
        QAbstractButton* button = box->button(static_cast<QMessageBox::StandardButton>(standardButton));
        if (button)
            button->click();
        else
            box->reject();
    });
}

void ModalDriver::thenChooseFile(const QString& path)
{
    then([path](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files || path.isEmpty())
        {
            if (auto* other = qobject_cast<QDialog*>(dialog))
                other->reject();
            return;
        }
        // Typed into the name field as a person would; selectFile may be
        // overridden by the dialog's own pending directory change.
        if (auto* name = files->findChild<QLineEdit*>("fileNameEdit"))
            name->setText(path);
        else
            files->selectFile(path);
        QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
    });
}

void ModalDriver::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == _last.data() || !modal->isVisible())
        return;
    // A progress dialog asks nothing: it goes away when its work is done; so
    // does the main window's dialog that says that the program's end waits.
    if (qobject_cast<QProgressDialog*>(modal))
        return;
    if (auto* window = qobject_cast<MdiMainWindow*>(modal->parentWidget()); window && window->waitDialog() == modal)
        return;
    _last = modal;
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        _seen << box->windowTitle() + "|" + box->text();
    ++_answered;
    // The dialog may be deleted by the answer; do not touch it afterwards.
    if (!_answers.empty())
    {
        Answer answer = _answers.front();
        _answers.pop_front();
        answer(modal);
    }
    else if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

QString saveScreenshot(QWidget* widget, const QString& name)
{
    QDir dir(QDir::currentPath());
    if (!dir.mkpath("screenshots"))
        return QString();
    const QString path = dir.filePath(QString("screenshots/%1.png").arg(name));
    if (!widget->isVisible())
        widget->show();
    QApplication::processEvents();
    return widget->grab().save(path) ? path : QString();
}

} // namespace test
} // namespace mek
