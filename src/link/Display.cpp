#include "link/Display.h"

#include "SessionErrorReport.h"
#include "SlidingStackedWidget.h"
#include "gateway/RemoteControl.h"
#include "gesture/VyxMouseGesture.h"
#include "gesture/VyxMouseGestureFilter.h"
#include "gateway/ChannelText.h"
#include "link/DisplayPage.h"
#include "link/LinkValues.h"
#include "link/SessionStepRunner.h"

#include "core/HexString.h"
#include "core/ScopedWaitCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <stdexcept>

namespace {

QToolButton* makeToolButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    return button;
}

const int FORM_WIDTH = 470;
const int FORM_HEIGHT = 210;

bool sendsRockerOrVld(const Channel& channel) { return channel.rorg == 0xF6 || channel.rorg == 0xD2; }

// A channel whose page shows its links rather than its actions.
bool carriesLinks(const Channel::Ptr& channel)
{
    return channel && (channel->isSensor() || channel->isActuatorWithLinks());
}

// The display keeps its size and its buttons' places while it is open, so
// that a click never lands on a button that moved: what comes and goes
// keeps its room while hidden, and the dialog's size is fixed once built.
void keepRoomWhenHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// A link button as wide as it needs to be for any link id, so that an id
// learnt in place of "Free" takes no more room.
void makeRoomForAnyLinkId(QRadioButton* button)
{
    const QFontMetrics metrics(button->font());
    QChar widest('0');
    for (QChar digit : QString("0123456789ABCDEF"))
        if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widest))
            widest = digit;
    const QString widestId = mek::toHexString(std::vector<uint8_t>(4, 0), QString(" ")).replace('0', widest);
    const int textRoom = metrics.horizontalAdvance(widestId) - metrics.horizontalAdvance(button->text());
    button->setMinimumWidth(button->sizeHint().width() + std::max(0, textRoom));
}

} // namespace

Display::Display(QWidget* parent, std::shared_ptr<RemoteControl> session, std::function<bool()> isLost)
    : QDialog(parent)
    , _session(std::move(session))
    , _isLost(std::move(isLost))
    , _ownSteps(this, SessionStepRunner::of(*_session), [this] { finishClose(); })
{
    ensureLinkResources();
    setObjectName("Display");
    resize(FORM_WIDTH, FORM_HEIGHT);

    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    auto* form = new QFormLayout();
    form->setObjectName("formLayout");
    _pageLabel = new QLabel(this);
    _pageLabel->setObjectName("label");
    _pageCombo = new QComboBox(this);
    _pageCombo->setObjectName("pageCombo");
    form->addRow(_pageLabel, _pageCombo);
    grid->addLayout(form, 0, 0);
    _stackedWidget = new SlidingStackedWidget(this);
    _stackedWidget->setObjectName("stackedWidget");
    grid->addWidget(_stackedWidget, 1, 0);

    auto* bottom = new QHBoxLayout();
    bottom->setObjectName("horizontalLayout_2");
    _terminatedLabel = new QLabel(this);
    _terminatedLabel->setObjectName("terminatedLabel");
    _terminatedLabel->setStyleSheet("color: rgb(255, 0, 0);\nfont: 75 8pt \"MS Shell Dlg 2\";");
    bottom->addWidget(_terminatedLabel);
    bottom->addItem(new QSpacerItem(208, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* buttons = new QHBoxLayout();
    buttons->setObjectName("horizontalLayout");
    _buttonAdd = makeToolButton(this, "buttonAdd");
    _buttonDelete = makeToolButton(this, "buttonDelete");
    _buttonDeleteAllLinks = makeToolButton(this, "buttonDeleteAllLinks");
    _buttonSendAddLink = makeToolButton(this, "buttonSendAddLink");
    _buttonPrevious = makeToolButton(this, "buttonPrevious");
    _buttonNext = makeToolButton(this, "buttonNext");
    for (QToolButton* button :
        {_buttonAdd, _buttonDelete, _buttonDeleteAllLinks, _buttonSendAddLink, _buttonPrevious, _buttonNext})
        buttons->addWidget(button);
    _pushClose = new QPushButton(this);
    _pushClose->setObjectName("pushClose");
    buttons->addWidget(_pushClose);
    bottom->addLayout(buttons);
    grid->addLayout(bottom, 3, 0);
    connect(_pushClose, &QPushButton::clicked, this, &QDialog::close);

    setTexts();
    QMetaObject::connectSlotsByName(this);

    _stackedWidget->setSpeed(400);
    _buttonDeleteAllLinks->setIcon(QIcon(":/images/table_delete.png"));
    _buttonSendAddLink->setIcon(QIcon(":/images/transmit_add.png"));
    _buttonPrevious->setIcon(QIcon(":/images/resultset_previous.png"));
    _buttonNext->setIcon(QIcon(":/images/resultset_next.png"));

    connect(_stackedWidget, &QStackedWidget::currentChanged, _pageCombo, &QComboBox::setCurrentIndex);
    connect(_stackedWidget, &QStackedWidget::currentChanged, this, &Display::updatePageDetails);
    connect(_pageCombo, QOverload<int>::of(&QComboBox::activated), _stackedWidget,
        [this](int index) { _stackedWidget->slideInIdx(index); });
    connect(_buttonPrevious, &QToolButton::clicked, _stackedWidget, &SlidingStackedWidget::slideInPrev);
    connect(_buttonNext, &QToolButton::clicked, _stackedWidget, &SlidingStackedWidget::slideInNext);
    connect(_session.get(), &RemoteControl::terminated, this, &Display::onTerminated);
    // However the session ends (the document stops it after a failed
    // keep-alive, the interface goes), the display follows once it has.
    connect(_session.get(), &RemoteControl::disconnected, this, &Display::updateGui);
    connect(_session.get(), &RemoteControl::learnOk, this, &Display::onLearnEvent);
    connect(_session.get(), &RemoteControl::learnFailed, this, &Display::onLearnEvent);

    // A swipe to the right shows the previous page, one to the left the next.
    auto* right = new VyxMouseGesture(DirectionList{Right}, this);
    auto* left = new VyxMouseGesture(DirectionList{Left}, this);
    connect(right, &VyxMouseGesture::gestured, this, &Display::onGesturedPrev);
    connect(left, &VyxMouseGesture::gestured, this, &Display::onGesturedNext);
    _gestureFilter = new VyxMouseGestureFilter(Qt::LeftButton, this);
    _gestureFilter->registerGesture(right);
    _gestureFilter->registerGesture(left);
    installEventFilter(_gestureFilter);

    try
    {
        buildPages();
    }
    catch (...)
    {
        // No destructor runs for a failed construction: the pages then go
        // with the base's children and must not reach this half-made dialog.
        disconnectPages();
        throw;
    }
    fixGeometry();
}

void Display::fixGeometry()
{
    keepRoomWhenHidden(_terminatedLabel);
    for (int i = 0; i < _stackedWidget->count(); ++i)
        for (const char* frame : {"linkAddModeFrame", "linkDeleteModeFrame", "linkSendFrame"})
            if (QWidget* shown = _stackedWidget->widget(i)->findChild<QFrame*>(frame))
                keepRoomWhenHidden(shown);
    // The style sheets of the pages' frames count only once polished.
    ensurePolished();
    // The layouts of pages not shown yet keep the sizes they worked out
    // before the pages' texts and frames were set (a hidden widget's change
    // does not reach them): worked out again, the size has room for a
    // frame's status beside the channel's title.
    for (QWidget* widget : _stackedWidget->findChildren<QWidget*>())
        widget->updateGeometry();
    for (QLayout* layout : _stackedWidget->findChildren<QLayout*>())
        layout->invalidate();
    setFixedSize(QSize(FORM_WIDTH, FORM_HEIGHT).expandedTo(sizeHint()));
}

Display::~Display() { disconnectPages(); }

void Display::disconnectPages()
{
    // The pages go with the dialog's children: no page changes from here on.
    _stackedWidget->disconnect(this);
    _stackedWidget->disconnect(_pageCombo);
}

void Display::setTexts()
{
    setWindowTitle(QString());
    _pageLabel->setText(tr("Page"));
    _terminatedLabel->setText(tr("The remote connection was terminated"));
    _buttonDeleteAllLinks->setToolTip(tr("Delete all links"));
    _buttonDeleteAllLinks->setStatusTip(tr("Delete all links"));
    _buttonSendAddLink->setToolTip(tr("Send Link (Link with Actutor)"));
    _pushClose->setText(tr("Close"));
    _buttonAdd->setStatusTip(tr("Enter Learn Mode (Add Link)"));
    _buttonDelete->setStatusTip(tr("Enter Learn Mode (Delete Link)"));
}

void Display::buildPages()
{
    const std::vector<Channel::Ptr> channels = _session->model(0)->channels();
    // Known before the display is built (its opener reads it as a step).
    const std::vector<uint8_t> idBase = _session->idBase();
    for (std::size_t i = 0; i < channels.size(); ++i)
    {
        const Channel::Ptr& channel = channels[i];
        auto* page = new DisplayPage(nullptr);
        const bool inUse = !channel->isUnused();
        const QString title = inUse ? channelTitleText(channel) : QObject::tr("UNUSED");
        page->setTitle(QString("%1 %2").arg(i + 1).arg(title));
        page->setTypeText(inUse ? channelShortDescription(channel) : QString());
        // The gateway sends for channel n from the ID base plus n - 1, in the
        // last byte only.
        std::vector<uint8_t> sender = idBase;
        sender.at(3) = static_cast<uint8_t>(sender.at(3) + i);
        page->setEnoIdText(channel->isActuator() ? tr("Eno ID [%1]").arg(mek::toHexString(sender, QString(" ")))
                                                 : QString());
        page->setIcon(QString(":/images/Icon%1.png").arg(channel->icon));
        if (carriesLinks(channel))
        {
            fillLinkButtons(channel, page);
            page->disableLinkButtons();
        }
        else if (channel->isActuator())
        {
            fillActionButtons(channel, page);
            page->enableLinkButtons();
        }
        page->setSecure((channel->isSensor() || channel->isActuator()) && channel->isSecure());
        _stackedWidget->addWidget(page);
        _pageCombo->addItem(tr("Channel %1 %2").arg(i + 1).arg(channelDescription(channel)));
    }
    updateGui();
}

void Display::fillLinkButtons(const Channel::Ptr& channel, DisplayPage* page)
{
    page->clearLinkButtons();
    for (const Channel::Link& link : channel->links())
        page->addLinkButton(link == Channel::freeLink() ? QObject::tr("Free") : mek::toHexString(link, QString(" ")));
    for (QRadioButton* button : page->linkButtons())
        makeRoomForAnyLinkId(button);
}

void Display::fillActionButtons(const Channel::Ptr& channel, DisplayPage* page)
{
    static const char* const ROCKER_ACTIONS[] = {"A 0", "A 1", "B 0", "B 1"};
    page->clearLinkButtons();
    const bool rockerOrVld = sendsRockerOrVld(*channel);
    const std::size_t slotCount = channel->linkCount();
    for (std::size_t i = 0; i < slotCount; ++i)
        page->addLinkButton(i < 4 && rockerOrVld ? QString(ROCKER_ACTIONS[i]) : tr("Action %1").arg(i));
    if (!channel->isSecure())
        return;
    if (rockerOrVld)
    {
        page->addLinkButton(tr("SecTeach-in %1").arg("A"));
        page->addLinkButton(tr("SecTeach-in %1").arg("B"));
    }
    else
        page->addLinkButton(tr("SecTeach-in"));
}

DisplayPage* Display::currentPage() const { return qobject_cast<DisplayPage*>(_stackedWidget->currentWidget()); }

void Display::updatePageDetails(int index)
{
    const bool isPage = qobject_cast<DisplayPage*>(_stackedWidget->widget(index)) != nullptr;
    const std::string notAPage = QObject::tr("Runtime error, expected a DisplayPage").toStdString();
    RemoteControl* session = _session.get();
    const auto waitCursor = std::make_shared<mek::ScopedWaitCursor>();
    runStep(
        [session, index, isPage, notAPage] {
            if (!isPage)
                throw std::runtime_error(notAPage);
            session->selectChannel(index);
        },
        [this, index, waitCursor](bool) {
            const Channel::Ptr channel = _session->channel(static_cast<std::size_t>(std::max(index, 0)));
            _channelUsable = index >= 0 && channel && (channel->isSensor() || channel->isActuator());
            updateGui();
        });
}

void Display::runStep(std::function<void()> command, std::function<void(bool succeeded)> then)
{
    _ownSteps.run(std::move(command), [this, then = std::move(then)](const QFuture<QVariant>& ended) {
        then(runReported(this, [&] { SessionStepRunner::resultOf(ended); }));
    });
}

bool Display::currentChannelCarriesLinks() const
{
    const int index = _stackedWidget->currentIndex();
    return index >= 0 && carriesLinks(_session->channel(static_cast<std::size_t>(index)));
}

void Display::updateGui()
{
    const int index = _stackedWidget->currentIndex();
    const bool remote = isSessionUsable();
    // A lost session brings no telegram and cannot be told to leave its
    // learn mode: the display no longer says that one runs and waits.
    const int shownMode = remote ? _learnMode : 0;
    if (DisplayPage* page = currentPage())
        page->setLearnMode(shownMode);

    bool next = false, previous = false, combo = false, send = false, add = false, remove = false, removeAll = false;
    if (shownMode == 1)
        add = true;
    else if (shownMode == 2)
        remove = true;
    else
    {
        next = index + 1 < _stackedWidget->count();
        previous = index > 0;
        combo = true;
        if (_channelUsable && currentChannelCarriesLinks())
        {
            bool hasEmpty = false;
            bool allEmpty = true;
            runReported(this, [&] {
                const Channel::Ptr channel = _session->channel(static_cast<std::size_t>(index));
                hasEmpty = channel && channel->hasEmptyLink();
                allEmpty = !channel || channel->allLinksEmpty();
            });
            add = hasEmpty;
            remove = removeAll = !allEmpty;
        }
        else if (_channelUsable)
            send = true;
    }
    _buttonNext->setEnabled(next);
    _buttonPrevious->setEnabled(previous);
    _pageCombo->setEnabled(combo);
    _buttonSendAddLink->setEnabled(send);
    _buttonAdd->setEnabled(add);
    _buttonDelete->setEnabled(remove);
    _buttonDeleteAllLinks->setEnabled(removeAll);

    _buttonAdd->setIcon(QIcon(shownMode == 1 ? ":/images/cancel.png" : ":/images/add.png"));
    _buttonAdd->setToolTip(shownMode == 1 ? tr("Exit Learn Mode") : tr("Enter Learn Mode (Add Link)"));
    _buttonDelete->setIcon(QIcon(shownMode == 2 ? ":/images/cancel.png" : ":/images/delete.png"));
    _buttonDelete->setToolTip(shownMode == 2 ? tr("Exit Learn Mode") : tr("Enter Learn Mode (Delete Link)"));

    _terminatedLabel->setVisible(!remote);
    if (!remote)
    {
        for (QWidget* widget : std::initializer_list<QWidget*>{_buttonNext, _buttonPrevious, _pageCombo,
                 _buttonSendAddLink, _buttonAdd, _buttonDelete, _buttonDeleteAllLinks, _stackedWidget})
            widget->setEnabled(false);
    }
}

void Display::toggleLearnMode(int mode)
{
    RemoteControl* session = _session.get();
    if (_learnMode == 0)
    {
        runStep(
            [session, mode] {
                if (mode == 1)
                    session->enterLearnModeAdd();
                else
                    session->enterLearnModeDelete();
            },
            [this, mode](bool entered) {
                if (entered)
                    _learnMode = mode;
                updateGui();
            });
        return;
    }
    runStep([session] { session->leaveLearnMode(); },
        [this](bool) {
            _learnMode = 0;
            updateGui();
        });
}

void Display::on_buttonAdd_clicked() { toggleLearnMode(1); }

void Display::on_buttonDelete_clicked() { toggleLearnMode(2); }

void Display::on_buttonDeleteAllLinks_clicked()
{
    RemoteControl* session = _session.get();
    runStep([session] { session->deleteAllLinks(); },
        [this](bool) {
            const int index = _stackedWidget->currentIndex();
            const Channel::Ptr channel = _session->channel(static_cast<std::size_t>(std::max(index, 0)));
            if (DisplayPage* page = currentPage())
                if (channel)
                    fillLinkButtons(channel, page);
            updateGui();
        });
}

void Display::on_buttonSendAddLink_clicked()
{
    DisplayPage* page = currentPage();
    if (!page)
        return;
    page->setSendActuatorLinkIsStarted();
    const uint8_t slot = page->checkedLinkButton();
    RemoteControl* session = _session.get();
    const QPointer<DisplayPage> sending(page);
    runStep([session, slot] { session->sendLink(slot); },
        [sending](bool) {
            if (sending)
                QTimer::singleShot(1000, sending, &DisplayPage::setSendActuatorLinkIsDone);
        });
}

void Display::onTerminated()
{
    updateGui();
}

void Display::onLearnEvent()
{
    const int index = _stackedWidget->currentIndex();
    if (index < 0)
    {
        _learnMode = 0;
        updateGui();
        return;
    }
    const auto channelIndex = static_cast<std::size_t>(index);
    RemoteControl* session = _session.get();
    runStep(
        [session, channelIndex] {
            session->readChannelLinks(channelIndex, true);
            session->setReferenceLinks(channelIndex, session->channelLinks(channelIndex));
        },
        [this, channelIndex](bool) {
            _learnMode = 0;
            const Channel::Ptr channel = _session->channel(channelIndex);
            if (carriesLinks(channel) && currentPage())
                fillLinkButtons(channel, currentPage());
            updateGui();
        });
}

void Display::onGesturedPrev()
{
    if (isSessionUsable() && _learnMode == 0)
        _stackedWidget->slideInPrev();
}

void Display::onGesturedNext()
{
    if (isSessionUsable() && _learnMode == 0)
        _stackedWidget->slideInNext();
}

bool Display::isSessionUsable() const
{
    // A lost session, whether or not it has been stopped yet, is not used.
    return !(_isLost && _isLost()) && _session->isRemoteMode();
}

void Display::done(int result)
{
    // Escape, reject(), accept() and the window system's close all end the
    // dialog here. It goes once its own steps have ended, whatever they
    // were doing when the close came (a learn mode entered by a step that
    // was still waiting for the gateway counts), leaving a learn mode first.
    _ownSteps.requestClose(result);
}

void Display::finishClose()
{
    // A lost session cannot be told any more: the link document reports
    // the loss when the display has closed.
    if (_learnMode != 0 && isSessionUsable())
    {
        RemoteControl* session = _session.get();
        runStep([session] { session->leaveLearnMode(); },
            [this](bool) {
                _learnMode = 0;
                updateGui();
            });
        return;
    }
    _ownSteps.closed();
    QDialog::done(_ownSteps.closeResult());
}

void Display::closeEvent(QCloseEvent* event)
{
    reject();
    event->setAccepted(!isVisible());
}

void Display::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
    {
        setTexts();
        updateGui();
    }
}
