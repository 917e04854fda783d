/*
 * Builds a dialog page in code and gives the caller small setters to fill it. The constructor lays
 * out a white frame with three columns of content: the channel's texts and icon, the mode frames,
 * and the link buttons above the lock icon. It leaves the mode frames and the lock hidden until a
 * setter or slot shows them. The button list and the button layout are kept in step, so a button's
 * list position is also its layout position and the number handed back as the choice. Fixed texts
 * are set apart from channel texts, so that a language change can renew them alone.
 */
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

// The frame must already have a layout, since the label is added through frame->layout().
QLabel* addCentredLabel(QFrame* frame, const char* name)
{
    auto* label = new QLabel(frame);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    frame->layout()->addWidget(label);
    return label;
}

// A frame with a rounded border of colour, its text label and, when
// spinnerName is given, a label for the spinner below it.
QFrame* makeModeFrame(QWidget* parent, const char* name, const char* colour, const char* labelName, QLabel*& label,
    const char* spinnerName, QLabel** spinner)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    // The rule names the frame because QLabel is itself a QFrame: a plain QFrame selector would
    // draw the border around the labels inside as well.
    frame->setStyleSheet(QString("QFrame#%1 { border: 1px solid %2; border-radius: 8px; }").arg(name, colour));
    // Constructed with the frame as parent, the layout installs itself there, which
    // addCentredLabel relies on.
    new QVBoxLayout(frame);
    label = addCentredLabel(frame, labelName);
    // Without a spinner name the spinner pointer is not touched and may be null, as for the send
    // frame.
    if (spinnerName)
        *spinner = addCentredLabel(frame, spinnerName);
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
    // With no selector, this background also reaches the widgets inside the frame.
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
    // This spacer and its twin below the frames share the spare height, so whichever frame is
    // visible sits in the middle.
    modes->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Each frame holds its centred text and, for the learn modes, the spinner.
    QLabel* spinnerAdd = nullptr;
    QLabel* spinnerDelete = nullptr;
    _linkAddModeFrame = makeModeFrame(frame, "linkAddModeFrame", "rgb(146, 208, 80)", "inLinkAddModeLabel",
        _inLinkAddModeLabel, "labelSpinnerAdd", &spinnerAdd);
    _linkDeleteModeFrame = makeModeFrame(frame, "linkDeleteModeFrame", "rgb(255, 192, 0)", "inLinkDeleteModeLabel",
        _inLinkDeleteModeLabel, "labelSpinnerDelete", &spinnerDelete);
    _linkSendFrame = makeModeFrame(frame, "linkSendFrame", "rgb(0, 0, 0)", "label", _sendLabel, nullptr, nullptr);
    for (QFrame* modeFrame : {_linkAddModeFrame, _linkDeleteModeFrame, _linkSendFrame})
        modes->addWidget(modeFrame);
    modes->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addLayout(modes, 0, 3, 13, 1);

    _layoutLinks = new QVBoxLayout();
    _layoutLinks->setObjectName("layoutLinks");
    // Buttons are inserted before this spacer, which keeps them at the top and the lock row at the
    // bottom.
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

    // One movie drives both spinner labels. The labels don't own it; the page does, as its parent.
    _spinner = new QMovie(":/images/spinner.gif", QByteArray(), this);
    spinnerAdd->setMovie(_spinner);
    spinnerDelete->setMovie(_spinner);
    _spinner->start();

    // Hidden explicitly, these widgets stay hidden when the dialog itself is shown.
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
// A path that yields no image leaves the label empty, as the previous icon is replaced by a null
// pixmap.
void DisplayPage::setIcon(const QString& resourcePath) { _labelIcon->setPixmap(QPixmap(resourcePath)); }
void DisplayPage::setSecure(bool secure) { _labelSecureIcon->setVisible(secure); }

// Any value other than 1 or 2 hides both frames; the send frame is not affected.
void DisplayPage::setLearnMode(int mode)
{
    _linkAddModeFrame->setVisible(mode == 1);
    _linkDeleteModeFrame->setVisible(mode == 2);
}

void DisplayPage::addLinkButton(const QString& text)
{
    // The buttons share the title label's parent, the inner frame, and radio buttons with the same
    // parent exclude one another.
    auto* button = new QRadioButton(text, _labelTitle->parentWidget());
    button->setObjectName(QString("radioLink_%1").arg(_linkButtons.size()));
    // The count before appending is the index just ahead of the spacer: with two buttons present
    // the third goes to index 2, pushing the spacer to 3.
    _layoutLinks->insertWidget(_linkButtons.size(), button);
    _linkButtons.append(button);
}

void DisplayPage::clearLinkButtons()
{
    // Deleting a widget also takes it out of its layout, so the next button added goes to index 0
    // again. Pointers obtained earlier through linkButtons() are invalid afterwards.
    for (QRadioButton* button : _linkButtons)
        delete button;
    _linkButtons.clear();
}

// A disabled button keeps its check mark, so checkedLinkButton still reports the choice.
void DisplayPage::disableLinkButtons()
{
    for (QRadioButton* button : _linkButtons)
        button->setEnabled(false);
}

void DisplayPage::enableLinkButtons()
{
    for (QRadioButton* button : _linkButtons)
        button->setEnabled(true);
    // An earlier choice is dropped in favour of the first button. The check is needed because
    // first() must not be called on an empty list.
    if (!_linkButtons.isEmpty())
        _linkButtons.first()->setChecked(true);
}

uint8_t DisplayPage::checkedLinkButton() const
{
    for (int i = 0; i < _linkButtons.size(); ++i)
        if (_linkButtons[i]->isChecked())
            return static_cast<uint8_t>(i);
    // The same value as for the first button; a caller that must tell the two apart has to look at
    // linkButtons().
    return 0;
}

// Calls are not counted: a single done hides the frame, however many starts came before.
void DisplayPage::setSendActuatorLinkIsStarted() { _linkSendFrame->show(); }
void DisplayPage::setSendActuatorLinkIsDone() { _linkSendFrame->hide(); }

void DisplayPage::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Button captions and channel texts keep their old language until the caller sets them again.
    if (event->type() == QEvent::LanguageChange)
        setTexts();
}
