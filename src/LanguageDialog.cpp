#include "LanguageDialog.h"

#include "LanguageManager.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QSpacerItem>

LanguageDialog::LanguageDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("LanguageDialog");
    resize(268, 155);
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
    for (int i = 0; i < _comboBox->count(); ++i)
    {
        if (_comboBox->itemData(i).toString() == code)
        {
            _comboBox->setCurrentIndex(i);
            return;
        }
    }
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
    _groupBox->setTitle(tr("Select Language"));
    _pushButtonOK->setText(tr("OK"));
    _pushButtonCancel->setText(tr("Cancel"));
}
