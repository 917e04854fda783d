/*
 * Shows the session's channel conflicts in a table and collects one action per channel in _model.
 * OK only accepts, leaving both models as they are until the caller applies the actions. Abort and
 * the window's close first fit the reference model's channel count to the working model's, then
 * reject.
 */
#include "link/ConflictEditorDialog.h"

#include "gateway/RemoteControl.h"
#include "link/LinkValues.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>

ConflictEditorDialog::ConflictEditorDialog(std::shared_ptr<RemoteControl> session, QWidget* parent)
    : QDialog(parent), _session(session), _model(session)
{
    ensureLinkResources();
    setObjectName("ConflictEditorDialog");
    resize(799, 478);
    setWindowIcon(QIcon(":/images/SolvaneTool.ico"));

    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    _tableView = new QTableView(this);
    _tableView->setObjectName("tableView");
    // With all triggers on, selecting an editable cell is enough to open its editor, and the
    // delegate drops the list down at once.
    _tableView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    _tableView->horizontalHeader()->setStretchLastSection(true);
    _tableView->verticalHeader()->setDefaultSectionSize(35);
    grid->addWidget(_tableView, 0, 0);

    auto* buttons = new QHBoxLayout();
    buttons->setObjectName("horizontalLayout");
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    _buttonClose = new QPushButton(this);
    _buttonClose->setObjectName("buttonClose");
    buttons->addWidget(_buttonClose);
    _buttonAbort = new QPushButton(this);
    _buttonAbort->setObjectName("buttonAbort");
    buttons->addWidget(_buttonAbort);
    grid->addLayout(buttons, 1, 0);

    // The view takes ownership of neither the model nor the delegate; both are members of the
    // dialog, which is why the destructor has to detach them.
    _tableView->setModel(&_model);
    _tableView->setItemDelegate(&_delegate);
    _tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    _tableView->horizontalHeader()->setStretchLastSection(true);
    // The widths are taken from the cells' contents, so the model must be set before this.
    _tableView->resizeColumnsToContents();

    setTexts();
    // Connects on_buttonClose_clicked and on_buttonAbort_clicked through the object names set
    // above; renaming a button or its slot alone breaks the connection without a compile error.
    QMetaObject::connectSlotsByName(this);
}

ConflictEditorDialog::~ConflictEditorDialog()
{
    // The view goes with the dialog's children, after these members: let go first.
    _tableView->setItemDelegate(nullptr);
    _tableView->setModel(nullptr);
}

void ConflictEditorDialog::setTexts()
{
    setWindowTitle(tr("Conflict Editor Dialog"));
    _buttonClose->setText(tr("OK"));
    _buttonAbort->setText(tr("Abort"));
}

void ConflictEditorDialog::matchChannelCount()
{
    if (!_session->isRemoteMode())
        return;
    const DeviceModel::Ptr reference = _session->model(1);
    // With 8 local channels and 6 on the device, the reference model is left with 6.
    if (reference)
        reference->resizeChannels(_session->model(0)->channelCount());
}

void ConflictEditorDialog::on_buttonClose_clicked() { accept(); }

void ConflictEditorDialog::on_buttonAbort_clicked()
{
    // reject() does not pass through closeEvent, so the count is matched here as well.
    matchChannelCount();
    reject();
}

void ConflictEditorDialog::closeEvent(QCloseEvent* event)
{
    matchChannelCount();
    QDialog::closeEvent(event);
}

void ConflictEditorDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setTexts();
}
