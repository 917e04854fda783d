/*
 * Puts a telegram table and three command buttons into a document and connects them with the model
 * that holds the rows. Reports from the remote control's signal enter through onTelegramReceived
 * and go to the model; loading, saving and the modified state are handed to the model as well.
 * Save keys take a two-step path: event claims the key, then keyPressEvent clicks the button that
 * commandFor finds. The widgets must exist before the model is attached, and the model before the
 * modified state is asked for.
 */
#include "BusMonitorDialog.h"

#include "BusMonitorModel.h"
#include "gateway/RemoteControl.h"

#include "lumora/access/busmonitor/TelegramView.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* commandButton(QWidget* parent, const char* name, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    return button;
}

} // namespace

BusMonitorDialog::BusMonitorDialog(std::shared_ptr<RemoteControl> remoteControl)
    : mek::AbstractDocument(nullptr)
    , _remoteControl(std::move(remoteControl))
{
    setupUi();
    _tableView->setAutoScroll(true);
    _model = new BusMonitorModel(this, _remoteControl);
    _tableView->setModel(_model);
    _tableView->verticalHeader()->setDefaultSectionSize(fontMetrics().lineSpacing() + 8);

    // Pairs of column number and pixel width. Columns 22 to 27 are the ones BusMonitorModel adds;
    // the others belong to its base.
    static const std::pair<int, int> widths[] = {
        {0, 50}, {5, 220}, {22, 30}, {23, 140}, {24, 120}, {25, 120}, {26, 50}, {27, 40}};
    for (const auto& width : widths)
        _tableView->setColumnWidth(width.first, width.second);
    // The loop ends at the base model's column count, so it hides base columns except number and
    // timestamp, and the added columns from 22 on stay visible.
    for (int column = 0; column < mek::BusMonitorModel::COLUMN_COUNT; ++column)
        _tableView->setColumnHidden(column, column != mek::BusMonitorModel::NUM
                                                && column != mek::BusMonitorModel::TIMESTAMP);

    connect(_clear, &QToolButton::clicked, _model, &mek::BusMonitorModel::removeAllTelegrams);
    connect(_model, &mek::BusMonitorModel::modified, this, &mek::AbstractDocument::modified);
    if (_remoteControl)
        connect(_remoteControl.get(), &RemoteControl::busMonitorIndication, this,
            &BusMonitorDialog::onTelegramReceived);
    // The modified signal reports only later changes, so the button's first state is read from the
    // model here.
    _save->setEnabled(isModified());
    connect(this, &mek::AbstractDocument::modified, _save, &QWidget::setEnabled);
    connect(_save, &QToolButton::clicked, this, &mek::AbstractDocument::saveDocument);
    connect(_saveAs, &QToolButton::clicked, this, &mek::AbstractDocument::saveAs);
}

BusMonitorDialog::~BusMonitorDialog() = default;

void BusMonitorDialog::setupUi()
{
    setObjectName("BusMonitorDialog");
    resize(645, 486);
    setWindowIcon(QIcon(":/images/SolvaneTool.ico"));
    setWindowTitle("Dialog");
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName("verticalLayout");
    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName("horizontalLayout_2");
    _commands = new QGroupBox(this);
    _commands->setObjectName("groupBox_2");
    auto* grid = new QGridLayout(_commands);
    grid->setObjectName("gridLayout_2");
    grid->setContentsMargins(2, 0, 2, 0);
    _clear = commandButton(_commands, "telegramViewClear", ":/images/bin.png");
    _saveAs = commandButton(_commands, "buttonSaveAs", ":/images/save_as.png");
    _save = commandButton(_commands, "buttonSave", ":/images/save.png");
    grid->addWidget(_clear, 0, 0);
    grid->addWidget(_saveAs, 0, 1);
    grid->addWidget(_save, 0, 2);
    horizontalLayout->addWidget(_commands);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout);
    _tableView = new mek::TelegramView(this);
    _tableView->setObjectName("tableView");
    verticalLayout->addWidget(_tableView);
    // Runs last because it writes to the group box and the buttons created above. It also sets the
    // save keys, which are empty until then.
    retranslateUi();
}

// The window title is the document's name, set by the document base; the
// form's texts never touch it, so a language change keeps the name.
void BusMonitorDialog::retranslateUi()
{
    _commands->setTitle(tr("Commands"));
    _clear->setText(tr("Clear"));
    _save->setText(tr("Save"));
    _saveKeys = QKeySequence(tr("Ctrl+S"));
    _saveAs->setText(tr("Save as..."));
    _saveAsKeys = QKeySequence(tr("Ctrl+Alt+S"));
}

void BusMonitorDialog::changeEvent(QEvent* event)
{
    mek::AbstractDocument::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

// The keys are also the main window's Save and Save As. As the buttons' own
// shortcuts they would answer anywhere in the link document that shows this
// list, and two shortcuts on one key answer none: so the dialog claims its
// keys only while the focus is inside it (the key then comes here as a key
// press), and leaves them to the window everywhere else.
bool BusMonitorDialog::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && commandFor(static_cast<QKeyEvent&>(*event)))
    {
        event->accept();
        return true;
    }
    return mek::AbstractDocument::event(event);
}

void BusMonitorDialog::keyPressEvent(QKeyEvent* event)
{
    // Going through the button keeps one path for mouse and keyboard: its clicked signal starts
    // the save. The click is completed a moment after this method returns, when the animation
    // releases the button.
    if (QToolButton* button = commandFor(*event))
    {
        button->animateClick();
        event->accept();
        return;
    }
    mek::AbstractDocument::keyPressEvent(event);
}

QToolButton* BusMonitorDialog::commandFor(const QKeyEvent& event) const
{
    // Key code and modifiers are joined into one number, the form QKeySequence compares: S with
    // Ctrl gives 0x53 | 0x04000000 = 0x04000053. The keypad flag is masked out because it would
    // make the same key on the number pad compare as different.
    const QKeySequence keys(event.key() | int(event.modifiers() & ~Qt::KeypadModifier));
    // An event with key code 0 and no modifiers gives an empty sequence, which would equal a
    // shortcut whose translated text yields no key; the isEmpty test prevents that match.
    if (!_saveKeys.isEmpty() && keys == _saveKeys && _save->isEnabled())
        return _save;
    if (!_saveAsKeys.isEmpty() && keys == _saveAsKeys && _saveAs->isEnabled())
        return _saveAs;
    return nullptr;
}

QString BusMonitorDialog::typeName() const
{
    return tr("SolvaneTelList");
}

QStringList BusMonitorDialog::fileExtensions() const
{
    return {"svlog"};
}

QStringList BusMonitorDialog::fileDescriptions() const
{
    return {"SolvaneTool Telegram List"};
}

bool BusMonitorDialog::hasNumberedName() const
{
    return true;
}

bool BusMonitorDialog::load(const QString& path)
{
    _model->open(path.toUtf8().toStdString());
    return true;
}

bool BusMonitorDialog::save(const QString& path)
{
    _model->save(path.toUtf8().toStdString());
    return true;
}

bool BusMonitorDialog::isModified() const
{
    // The model alone holds this state, so the call is valid only once the constructor has created
    // _model.
    return _model->isModified();
}

bool BusMonitorDialog::canExport() const
{
    return false;
}

void BusMonitorDialog::onTelegramReceived(lumora::utility::PropertyCollection propertyCollection)
{
    _model->addIndication(propertyCollection);
}
