#include "link/DisplayPage.h"

#include "link/LinkValues.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

QFrame* makeModeFrame(QWidget* parent, const char* name, const char* colour)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(QString("QFrame#%1 { border: 1px solid %2; border-radius: 8px; }").arg(name, colour));
    return frame;
}

} // namespace

DisplayPage::DisplayPage(QWidget* parent) : QDialog(parent)
{
    ensureLinkResources();
    setObjectName("DisplayPage");
    resize(437, 191);
    auto* outer = new QGridLayout(this);
    outer->setObjectName("gridLayout_2");
    auto* frame = new QFrame(this);
    frame->setObjectName("frame");
    frame->setStyleSheet("background-color: rgb(255, 255, 255);");
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(2);
    outer->addWidget(frame, 0, 0);

    auto* grid = new QGridLayout(frame);
    grid->setObjectName("gridLayout");
    _labelTitle = new QLabel(frame);
    _labelTitle->setObjectName("labelTitle");
    _labelTitle->setStyleSheet("font: 87 16pt \"Arial Black\";");
    grid->addWidget(_labelTitle, 0, 0, 1, 2);
    _labelType = new QLabel(frame);
    _labelType->setObjectName("labelType");
    grid->addWidget(_labelType, 1, 0, 2, 2);
    _labelChId = new QLabel(frame);
    _labelChId->setObjectName("labelChId");
    grid->addWidget(_labelChId, 3, 0, 1, 1);
    _labelIcon = new QLabel(frame);
    _labelIcon->setObjectName("labelIcon");
    grid->addWidget(_labelIcon, 10, 0, 1, 2);
    grid->addItem(new QSpacerItem(20, 20), 0, 4);
    grid->addItem(new QSpacerItem(20, 20), 1, 2);
    grid->addItem(new QSpacerItem(20, 20), 7, 0);

    auto* modes = new QVBoxLayout();
    modes->setObjectName("verticalLayout_2");
    modes->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    _linkAddModeFrame = makeModeFrame(frame, "linkAddModeFrame", "rgb(146, 208, 80)");
    auto* addLayout = new QVBoxLayout(_linkAddModeFrame);
    _inLinkAddModeLabel = new QLabel(_linkAddModeFrame);
    _inLinkAddModeLabel->setObjectName("inLinkAddModeLabel");
    _inLinkAddModeLabel->setAlignment(Qt::AlignCenter);
    addLayout->addWidget(_inLinkAddModeLabel);
    auto* spinnerAdd = new QLabel(_linkAddModeFrame);
    spinnerAdd->setObjectName("labelSpinnerAdd");
    spinnerAdd->setAlignment(Qt::AlignCenter);
    addLayout->addWidget(spinnerAdd);
    modes->addWidget(_linkAddModeFrame);

    _linkDeleteModeFrame = makeModeFrame(frame, "linkDeleteModeFrame", "rgb(255, 192, 0)");
    auto* deleteLayout = new QVBoxLayout(_linkDeleteModeFrame);
    _inLinkDeleteModeLabel = new QLabel(_linkDeleteModeFrame);
    _inLinkDeleteModeLabel->setObjectName("inLinkDeleteModeLabel");
    _inLinkDeleteModeLabel->setAlignment(Qt::AlignCenter);
    deleteLayout->addWidget(_inLinkDeleteModeLabel);
    auto* spinnerDelete = new QLabel(_linkDeleteModeFrame);
    spinnerDelete->setObjectName("labelSpinnerDelete");
    spinnerDelete->setAlignment(Qt::AlignCenter);
    deleteLayout->addWidget(spinnerDelete);
    modes->addWidget(_linkDeleteModeFrame);

    _linkSendFrame = makeModeFrame(frame, "linkSendFrame", "rgb(0, 0, 0)");
    auto* sendLayout = new QVBoxLayout(_linkSendFrame);
    _sendLabel = new QLabel(_linkSendFrame);
    _sendLabel->setObjectName("label");
    _sendLabel->setAlignment(Qt::AlignCenter);
    sendLayout->addWidget(_sendLabel);
    modes->addWidget(_linkSendFrame);
    modes->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addLayout(modes, 0, 3, 13, 1);

    _layoutLinks = new QVBoxLayout();
    _layoutLinks->setObjectName("layoutLinks");
    _layoutLinks->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* secureRow = new QHBoxLayout();
    secureRow->setObjectName("horizontalLayout_4");
    secureRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    _labelSecureIcon = new QLabel(frame);
    _labelSecureIcon->setObjectName("labelSecureIcon");
    _labelSecureIcon->setPixmap(QPixmap(":/images/lock.png"));
    _labelSecureIcon->setScaledContents(true);
    _labelSecureIcon->setFixedSize(24, 24);
    secureRow->addWidget(_labelSecureIcon);
    _layoutLinks->addLayout(secureRow);
    grid->addLayout(_layoutLinks, 0, 5, 13, 1);

    // Placeholders until the display fills the page; a language change
    // must not put them back over the channel's texts.
    _labelTitle->setText(tr("Fetching..."));
    _labelType->setText(tr("[CHANNEL TYPE]"));
    _labelChId->setText(tr("[CHANNEL ID]"));
    setTexts();

    _spinner = new QMovie(":/images/spinner.gif", QByteArray(), this);
    spinnerAdd->setMovie(_spinner);
    spinnerDelete->setMovie(_spinner);
    _spinner->start();

    _linkSendFrame->hide();
    _labelSecureIcon->hide();
    _linkAddModeFrame->hide();
    _linkDeleteModeFrame->hide();
}

DisplayPage::~DisplayPage() = default;

void DisplayPage::setTexts()
{
    setWindowTitle(QString());
    _inLinkAddModeLabel->setText(tr("In Learn Mode (Add Link) \nWait for ENO telegram..."));
    _inLinkDeleteModeLabel->setText(tr("In Learn Mode (Delete Link) \nWait for ENO telegram..."));
    _sendLabel->setText(tr("Sending ENO telegram..."));
}

void DisplayPage::setTitle(const QString& text) { _labelTitle->setText(text); }
void DisplayPage::setTypeText(const QString& text) { _labelType->setText(text); }
void DisplayPage::setEnoIdText(const QString& text) { _labelChId->setText(text); }
void DisplayPage::setIcon(const QString& resourcePath) { _labelIcon->setPixmap(QPixmap(resourcePath)); }
void DisplayPage::setSecure(bool secure) { _labelSecureIcon->setVisible(secure); }

void DisplayPage::setLearnMode(int mode)
{
    _linkAddModeFrame->setVisible(mode == 1);
    _linkDeleteModeFrame->setVisible(mode == 2);
}

void DisplayPage::addLinkButton(const QString& text)
{
    auto* button = new QRadioButton(text, _labelTitle->parentWidget());
    button->setObjectName(QString("radioLink_%1").arg(_linkButtons.size()));
    _layoutLinks->insertWidget(_linkButtons.size(), button);
    _linkButtons.append(button);
}

void DisplayPage::clearLinkButtons()
{
    for (QRadioButton* button : _linkButtons)
        delete button;
    _linkButtons.clear();
}

void DisplayPage::disableLinkButtons()
{
    for (QRadioButton* button : _linkButtons)
        button->setEnabled(false);
}

void DisplayPage::enableLinkButtons()
{
    for (QRadioButton* button : _linkButtons)
        button->setEnabled(true);
    if (!_linkButtons.isEmpty())
        _linkButtons.first()->setChecked(true);
}

uint8_t DisplayPage::checkedLinkButton() const
{
    for (int i = 0; i < _linkButtons.size(); ++i)
        if (_linkButtons[i]->isChecked())
            return static_cast<uint8_t>(i);
    return 0;
}

void DisplayPage::setSendActuatorLinkIsStarted() { _linkSendFrame->show(); }
void DisplayPage::setSendActuatorLinkIsDone() { _linkSendFrame->hide(); }

void DisplayPage::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setTexts();
}
