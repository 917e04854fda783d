#include "link/ConfigureBaseID.h"

#include "SessionErrorReport.h"
#include "gateway/RemoteControl.h"
#include "link/SessionStepRunner.h"

#include "core/BoxQueue.h"
#include "core/ExceptionMessage.h"
#include "core/ScopedWaitCursor.h"
#include "utility/NumberText.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

ConfigureBaseID::ConfigureBaseID(QWidget* parent, std::shared_ptr<RemoteControl> session, std::function<bool()> isLost)
    : QDialog(parent)
    , _session(std::move(session))
    , _ownSteps(this, SessionStepRunner::of(*_session), [this] {
        _ownSteps.closed();
        QDialog::done(_ownSteps.closeResult());
    })
    , _isLost(std::move(isLost))
{
    setObjectName("ConfigureBaseID");

    auto* column = new QVBoxLayout(this);
    column->setObjectName("verticalLayout");
    _groupBox = new QGroupBox(this);
    _groupBox->setObjectName("groupBox");
    auto* grid = new QGridLayout(_groupBox);
    grid->setObjectName("gridLayout");
    auto* row = new QHBoxLayout();
    row->setObjectName("horizontalLayout");
    for (int i = 0; i < 4; ++i)
    {
        _bytes[i] = new QLineEdit(_groupBox);
        _bytes[i]->setObjectName(QString("lineEdit_%1").arg(i + 1));
        _bytes[i]->setMaxLength(2);
        row->addWidget(_bytes[i]);
    }
    _bytes[0]->setEnabled(false);
    for (int i : {1, 3})
    {
        _bytes[i]->setEnabled(false);
        _bytes[i]->setReadOnly(true);
    }
    _setID = new QPushButton(_groupBox);
    _setID->setObjectName("setID");
    row->addWidget(_setID);
    grid->addLayout(row, 0, 0);
    column->addWidget(_groupBox);

    auto* cycles = new QHBoxLayout();
    cycles->setObjectName("horizontalLayout_2");
    _label = new QLabel(this);
    _label->setObjectName("label");
    _label->setStyleSheet("font: 14pt \"MS Shell Dlg 2\";");
    _label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cycles->addWidget(_label);
    _counter = new QLabel(this);
    _counter->setObjectName("counter");
    _counter->setStyleSheet("font: 75 36pt \"MS Shell Dlg 2\";\ncolor: rgb(255, 0, 0);");
    _counter->setAlignment(Qt::AlignCenter);
    cycles->addWidget(_counter);
    column->addLayout(cycles);

    _help = new QLabel(this);
    _help->setObjectName("label_2");
    _help->setWordWrap(true);
    column->addWidget(_help);

    auto* bottom = new QHBoxLayout();
    bottom->setObjectName("horizontalLayout_3");
    // The notice of a lost session; its room is kept while it is hidden, so
    // that the dialog does not change its size when it shows.
    _terminatedLabel = new QLabel(this);
    _terminatedLabel->setObjectName("terminatedLabel");
    _terminatedLabel->setStyleSheet("color: rgb(255, 0, 0);\nfont: 75 8pt \"MS Shell Dlg 2\";");
    QSizePolicy noticePolicy = _terminatedLabel->sizePolicy();
    noticePolicy.setRetainSizeWhenHidden(true);
    _terminatedLabel->setSizePolicy(noticePolicy);
    _terminatedLabel->hide();
    bottom->addWidget(_terminatedLabel);
    bottom->addItem(new QSpacerItem(323, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    _close = new QPushButton(this);
    _close->setObjectName("close");
    bottom->addWidget(_close);
    column->addLayout(bottom);
    connect(_close, &QPushButton::clicked, this, &QDialog::close);

    setTexts();
    QMetaObject::connectSlotsByName(this);
    // The form's size, where its texts fit. The window keeps the layout's
    // minimum width by itself, but not the height the word-wrapped help
    // needs at that width: a longer text (German, a larger font) would be
    // cut at the top and the bottom, so the dialog then opens that high.
    // The labels' fonts come from their style sheets, applied by polishing.
    ensurePolished();
    QSize opening = QSize(339, 257).expandedTo(column->totalMinimumSize());
    opening.setHeight(std::max(opening.height(), column->minimumHeightForWidth(opening.width())));
    resize(opening);

    _bytes[2]->setInputMask(">hh; ");
    connect(this, &ConfigureBaseID::counterChanged, this, &ConfigureBaseID::updateGUI);
    connect(_session.get(), &RemoteControl::terminated, this, &ConfigureBaseID::onTerminated);
    // The first refresh without force reads nothing its opener has not made
    // known already: it needs no step.
    showRefreshed();
}

ConfigureBaseID::~ConfigureBaseID() = default;

void ConfigureBaseID::setTexts()
{
    setWindowTitle(QString());
    _groupBox->setTitle(tr("Base ID"));
    _setID->setText(tr("Set ID"));
    _label->setText(tr("Remaining Cycles"));
    _counter->setText(QString::number(_remaining));
    _terminatedLabel->setText(tr("The remote connection was terminated"));
    _help->setText(tr("Identifies the number of times the EnOcean Base ID can be written. If the value is 0 the ID can "
                      "no longer be written.\n\nThe ID base is used for sending Enocean telegrams where the send ID "
                      "is the base ID + the channel number - 1. \nIt's useful to change ID if you have two devices "
                      "with the same ID."));
    _close->setText(tr("Close"));
}

void ConfigureBaseID::refresh(bool force, const std::function<void()>& then)
{
    RemoteControl* session = _session.get();
    _ownSteps.run(
        [session, force] {
            session->readIdBase(false);
            session->readRemainingCycles(force);
        },
        [this, then](const QFuture<QVariant>& ended) {
            try
            {
                SessionStepRunner::resultOf(ended);
                showRefreshed();
            }
            catch (...)
            {
                // Right after a write that failed, the failure has been
                // reported once already: the re-read fails for the same cause.
                if (_writeFailed)
                    mek::logCaught("solvane.link.ConfigureBaseID", "Reading the cycles again after a failed write",
                        Poco::Message::PRIO_INFORMATION);
                else
                    reportCurrentException(this);
            }
            _writeFailed = false;
            if (then)
                then();
        });
}

void ConfigureBaseID::done(int result)
{
    // Close, Escape and the window system's close end the dialog here: it
    // goes once its steps have ended (a Set ID with its re-read), so their
    // ends, errors included, are still shown.
    _ownSteps.requestClose(result);
}

void ConfigureBaseID::showRefreshed()
{
    _session->copyIdBaseToReference();
    _session->copyRemainingCyclesToReference();
    showValues(_session->idBase(), _session->remainingCycles());
}

void ConfigureBaseID::showValues(const std::vector<uint8_t>& idBase, uint8_t cycles)
{
    _counter->setText(QString::number(cycles));
    if (idBase.size() == 4)
    {
        for (int i = 0; i < 4; ++i)
            _bytes[i]->setText(QString("%1").arg(idBase[static_cast<std::size_t>(i)], 2, 16, QChar('0')).toUpper());
    }
    else
    {
        // Read by a step: told once no other box is open.
        mek::BoxQueue::post(
            this, [this] { QMessageBox::information(this, tr("Runtime Error"), tr("Base ID is 4 Octets")); });
    }
    _remaining = cycles;
    emit counterChanged();
}

void ConfigureBaseID::updateGUI()
{
    const bool writable = _remaining != 0 && !isLost();
    _bytes[2]->setEnabled(writable);
    _setID->setEnabled(writable);
    _terminatedLabel->setVisible(isLost());
}

void ConfigureBaseID::onTerminated()
{
    updateGUI();
}

bool ConfigureBaseID::isLost() const
{
    return _isLost && _isLost();
}

void ConfigureBaseID::writeBaseId(uint8_t subId, const std::function<void()>& then)
{
    RemoteControl* session = _session.get();
    _ownSteps.run([session, subId] { session->writeIdBase(subId); },
        [this, then](const QFuture<QVariant>& ended) {
            _writeFailed = false;
            try
            {
                SessionStepRunner::resultOf(ended);
            }
            catch (...)
            {
                _writeFailed = true;
                reportCurrentException(this);
            }
            if (then)
                then();
        });
}

void ConfigureBaseID::on_setID_clicked()
{
    if (_remaining == 0)
        return;
    QMessageBox question(this);
    question.setIcon(QMessageBox::Question);
    question.setText(tr("Are you sure you want to configure the device's EnOcean Base ID?"));
    question.setInformativeText(tr("You can only change the Base ID a limited number of times. Setting the Base ID "
                                   "will reduce the Remaining Cycle count to %1")
                                    .arg(_remaining - 1));
    question.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    question.setDefaultButton(QMessageBox::Yes);
    if (mek::BoxQueue::exec(question) != QMessageBox::Yes)
        return;
    // A session lost while the question was open is not written to: the
    // loss is the answer.
    if (isLost())
    {
        mek::BoxQueue::now(this, [this] {
            QMessageBox::information(this, tr("Warning"), tr("The remote connection was terminated"), QMessageBox::Ok);
        });
        emit lossTold();
        return;
    }
    if (!_session->isRemoteMode())
        return;
    // The wait cursor lasts from the parse to the end of the refresh, in
    // whichever callback that ends.
    auto waitCursor = std::make_shared<mek::ScopedWaitCursor>();
    unsigned int subId = 0;
    try
    {
        subId = lumora::utility::parseHexNumber(_bytes[2]->text().toStdString());
    }
    catch (...)
    {
        waitCursor.reset();
        reportCurrentException(this);
        return;
    }
    // A failed write is reported and the cycles are read again all the same,
    // unless the session was lost meanwhile: nothing goes to a lost session.
    writeBaseId(static_cast<uint8_t>(subId & 0xFFu), [this, waitCursor] {
        if (isLost())
            _writeFailed = false;
        else
            refresh(true, [waitCursor] {});
    });
}

void ConfigureBaseID::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setTexts();
}
