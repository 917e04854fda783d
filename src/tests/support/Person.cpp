/*
 * Acts as the user of modal dialogs from a timer: each look first notes progress dialogs, then
 * deals with session dialogs and file dialogs, and last with the message box in front. The lists
 * of widgets already seen, answered or closed carry over from look to look, so that none is noted
 * or clicked twice. The public hooks and the held texts are read afresh at each look, so a test
 * can change them while a box is open.
 */
#include "support/Person.h"

#include "link/ConfigureBaseID.h"
#include "link/Display.h"
#include "support/WindowSystemInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include <gtest/gtest.h>

namespace solvane {
namespace test {

Person::Person()
{
    connect(&_timer, &QTimer::timeout, this, [this] { look(); });
    _timer.start(10);
}

QMessageBox* Person::boxInFront(const QString& part)
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->isVisible() && box->text().contains(part) ? box : nullptr;
}

void Person::answer(const QString& part, const QString& buttonText)
{
    QMessageBox* box = boxInFront(part);
    ASSERT_TRUE(box) << "no box in front with " << part.toStdString();
    // The mnemonic mark is dropped before comparing, so "&Yes" matches "Yes".
    for (QAbstractButton* button : box->buttons())
        if (button->text().remove('&') == buttonText)
            return postClick(button);
    FAIL() << "no button " << buttonText.toStdString() << " on " << part.toStdString();
}

void Person::look()
{
    noteProgress();
    if (closesSessionDialogs)
        closeSessionDialog();
    answerFileDialog();
    int open = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(widget) && widget->isVisible())
            ++open;
    // Counts every visible box, also those behind the one in front, which alone is answered below.
    mostBoxesAtOnce = std::max(mostBoxesAtOnce, open);
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    // The list holds QPointers, which turn null when a box is deleted; a later box at the same
    // address therefore counts as new.
    if (!_boxesSeen.contains(box))
    {
        _boxesSeen << box;
        boxes << box->windowTitle() + "|" + box->text();
        owners << (owns ? owns(box) : QString());
        timeline << boxes.last();
    }
    // Comes after the noting, so a held box is still listed in boxes. Once its text is released,
    // the next look goes on to answer it.
    for (const QString& text : held)
        if (box->text().contains(text))
            return;
    if (_answered.contains(box) || (waitsWith && waitsWith(box)))
        return;
    QAbstractButton* button = chooses ? chooses(box) : nullptr;
    if (!button)
        button = usualAnswer(box);
    if (!button)
        return;
    // Marked before the click, so that a look that comes before the box has closed does not click
    // again.
    _answered << box;
    postClick(button);
}

void Person::noteProgress()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        auto* dialog = qobject_cast<QProgressDialog*>(widget);
        if (dialog && dialog->isVisible() && !_progressSeen.contains(dialog))
        {
            _progressSeen << dialog;
            // The label is read at the first sighting only; later changes of its text are not
            // noted.
            progress << dialog->labelText();
            timeline << dialog->labelText();
        }
    }
}

void Person::answerFileDialog()
{
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || _fileDialogsSeen.contains(dialog))
        return;
    // Marked even when savesAs is not set, so savesAs must be in place before the dialog shows.
    _fileDialogsSeen << dialog;
    timeline << "file|" + dialog->windowTitle();
    if (!savesAs)
        return;
    // The name typed into the dialog's name field, then its Save button.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    // These are the object names inside Qt's own file dialog; a dialog drawn by the platform does
    // not offer them.
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_TRUE(name && buttons) << "the file dialog has no name field or buttons";
    name->setText(savesAs(dialog));
    // Only a saving dialog has this button; an opening one has Open and fails the check below.
    QPushButton* accept = buttons->button(QDialogButtonBox::Save);
    ASSERT_TRUE(accept && accept->isEnabled()) << "the file dialog's Save is off";
    postClick(accept);
}

void Person::closeSessionDialog()
{
    QWidget* modal = QApplication::activeModalWidget();
    auto* display = qobject_cast<Display*>(modal);
    auto* baseId = qobject_cast<ConfigureBaseID*>(modal);
    // An override cursor is taken as a sign that the program is still busy. The dialog is not
    // marked as closed yet, so the next look tries again.
    if ((!display && !baseId) || _closed.contains(modal) || QApplication::overrideCursor())
        return;
    if ((display && display->isStepRunning()) || (baseId && baseId->isStepRunning()))
        return;
    auto* close = modal->findChild<QPushButton*>(display ? "pushClose" : "close");
    if (!close || !close->isEnabled())
        return;
    _closed << modal;
    postClick(close);
}

QAbstractButton* Person::usualAnswer(QMessageBox* box)
{
    // The order decides when a box has several of these: one with Save, Discard and Cancel gets
    // Discard.
    for (QMessageBox::StandardButton choice : {QMessageBox::Discard, QMessageBox::Yes, QMessageBox::Ok})
        if (QAbstractButton* button = box->button(choice))
            return button;
    // The question before the display: Write.
    for (QAbstractButton* button : box->buttons())
        if (button->text() == "Write")
            return button;
    return nullptr;
}

} // namespace test
} // namespace solvane
