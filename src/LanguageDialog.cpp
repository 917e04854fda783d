#include "LanguageDialog.h"

#include "LanguageManager.h"

#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLocale>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>

namespace {

const int FORM_WIDTH = 268;
const int FORM_HEIGHT = 155;
// What a window manager's title bar holds beside the title (the window
// icon, up to three buttons and their margins), in lines of its font.
const int TITLE_BAR_LINES = 8;

/// The code of English, the language of the source texts.
QString englishCode()
{
    return QLocale(QLocale::English, QLocale::AnyCountry).name();
}

/// True when the interface shows its English source texts under this code:
/// no translation installed (empty) or one of English's variants.
bool showsSourceTexts(const QString& code)
{
    return code.isEmpty() || code == "en" || code.startsWith("en_");
}

} // namespace

LanguageDialog::LanguageDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("LanguageDialog");
    resize(FORM_WIDTH, FORM_HEIGHT);
    setWindowIcon(QIcon(":/images/SolvaneTool.ico"));

    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    _groupBox = new QGroupBox(this);
    _groupBox->setObjectName("groupBox");
    auto* boxLayout = new QHBoxLayout(_groupBox);
    boxLayout->setObjectName("horizontalLayout_2");
    _comboBox = new QComboBox(_groupBox);
    _comboBox->setObjectName("comboBox");
    boxLayout->addWidget(_comboBox);
    grid->addWidget(_groupBox, 0, 0, 1, 3);
    grid->addItem(new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setObjectName("horizontalLayout");
    _pushButtonOK = new QPushButton(this);
    _pushButtonOK->setObjectName("pushButtonOK");
    _pushButtonCancel = new QPushButton(this);
    _pushButtonCancel->setObjectName("pushButtonCancel");
    buttons->addWidget(_pushButtonOK);
    buttons->addWidget(_pushButtonCancel);
    grid->addItem(new QSpacerItem(101, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 0);
    grid->addLayout(buttons, 2, 1);
    grid->addItem(new QSpacerItem(101, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 2);

    for (const auto& entry : LanguageManager::availableLanguages())
        _comboBox->addItem(entry.second, entry.first);

    setTexts();
    QMetaObject::connectSlotsByName(this);
}

LanguageDialog::~LanguageDialog() = default;

void LanguageDialog::setLanguage(const QString& code)
{
    int entry = _comboBox->findData(code);
    if (entry < 0 && showsSourceTexts(code))
        entry = _comboBox->findData(englishCode());
    if (entry >= 0)
        _comboBox->setCurrentIndex(entry);
}

QString LanguageDialog::language() const
{
    return _comboBox->currentData().toString();
}

void LanguageDialog::on_pushButtonOK_clicked()
{
    accept();
}

void LanguageDialog::on_pushButtonCancel_clicked()
{
    reject();
}

void LanguageDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setTexts();
    QDialog::changeEvent(event);
}

void LanguageDialog::setTexts()
{
    setWindowTitle(tr("Select Application Language"));
    // The window manager draws the title in its own, often bold, font beside
    // the window icon and its buttons, and cuts what does not fit.
    QFont titleFont = font();
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    resize(std::max(FORM_WIDTH, title.horizontalAdvance(windowTitle()) + TITLE_BAR_LINES * title.height()), height());
    _groupBox->setTitle(tr("Select Language"));
    _pushButtonOK->setText(tr("OK"));
    _pushButtonCancel->setText(tr("Cancel"));
}
