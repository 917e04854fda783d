/*
 * Puts a telegram table, a filter list and a detail area on one document page and connects them to
 * the table's BusMonitorModel. Captured packets go straight from the access ports into the model;
 * connectCapture and disconnectCapture open and close that path for either the multi-port callback
 * or the single-port signal. Moving the current row pulls that telegram's properties from the
 * model into whichever side views are visible. Applying filters goes the other way, from the
 * filter list into the model, after which the table and the settings menu are brought up to date.
 */
#include "lumora/access/busmonitor/BusMonitorPage.h"

#include "core/BoxQueue.h"
#include "core/ExceptionMessage.h"
#include "core/ScopedWaitCursor.h"
#include "filter/Filter.h"
#include "filter/FilterView.h"
#include "lumora/access/busmonitor/BusmonitorHeader.h"
#include "lumora/access/busmonitor/BusmonitorModel.h"
#include "lumora/access/busmonitor/FrameInterpretationView.h"
#include "lumora/access/busmonitor/TelegramListExport.h"
#include "lumora/access/busmonitor/TelegramView.h"
#include "lumora/access/connection/AccessPortManager.h"
#include "lumora/access/connection/AccessPortSelectBar.h"

#include <Poco/DateTimeFormatter.h>
#include <Poco/Exception.h>
#include <Poco/Timespan.h>
#include <Poco/Timestamp.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSpacerItem>
#include <QSplitter>
#include <QTextDocument>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>
#include <stdexcept>

namespace mek {

namespace {

// The form's own texts are translated in the context of the form.
QString formText(const char* text)
{
    // The context is spelled out because tr() in this class would look under its qualified name,
    // mek::BusMonitorPage. The QT_TRANSLATE_NOOP at the callers marks the texts for extraction
    // under the same context, so the two must agree.
    return QCoreApplication::translate("BusMonitorPage", text);
}

QToolButton* toolButton(QWidget* parent, const char* name, const char* icon)
{
    auto* button = new QToolButton(parent);
    // The object name is more than a label: connectSlotsByName in the constructor matches slots to
    // widgets by it.
    button->setObjectName(name);
    if (icon)
        button->setIcon(QIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

QGroupBox* toolGroup(QWidget* parent, const char* name, const char* layoutName)
{
    auto* group = new QGroupBox(parent);
    group->setObjectName(name);
    // Constructing the layout on the group installs it there, which is why setupForm can add
    // widgets through group->layout().
    auto* layout = new QHBoxLayout(group);
    layout->setObjectName(layoutName);
    layout->setSpacing(2);
    layout->setContentsMargins(2, 0, 2, 0);
    return group;
}

// Initial widths of the telegram table's columns; 3 and 21 keep the default.
const std::pair<int, int> columnWidths[] = {{0, 50}, {1, 30}, {2, 400}, {4, 30}, {5, 150}, {6, 120}, {7, 40},
    {8, 40}, {9, 80}, {10, 80}, {11, 50}, {12, 40}, {13, 45}, {14, 50}, {15, 40}, {16, 100}, {17, 200}, {18, 100},
    {19, 500}, {20, 300}};

int64_t epochMicroseconds(int64_t uuidTime)
{
    // Takes UUID time, which counts 100 ns steps from October 1582, to microseconds since 1970. A
    // difference of 10,000,000 steps thus becomes 1,000,000 microseconds, or one second.
    return Poco::Timestamp::fromUtcTime(uuidTime).epochMicroseconds();
}

} // namespace

BusMonitorPage::BusMonitorPage(bool extendedOptions, QWidget* parent)
    : AbstractDocument(parent), _extendedOptions(extendedOptions), _settingsMenu(nullptr)
{
    // Must come first, since every later step uses the widgets it creates, and model() is reached
    // through the telegram view.
    setupForm();
    _accessPortButton->setExclusive(false, false);
    setWindowIcon(QIcon(":/images/text_area.png"));
    setPrintable(true);
    // The bar and the button share one holder, so both work on the same selection of ports.
    _accessPortBar->setHolder(_accessPortButton->holder());
    setupTelegramView();
    createSettingsMenu();
    connectSignals();
    // Runs after createSettingsMenu, which adds the store action with an empty text that is filled
    // in here.
    retranslateUi();
    _filterView->hide();
    _filterView->createAddFilterMenu(_extendedOptions);
    _groupBoxDetailView->hide();
    // The filter list edits copies: its Apply writes the rows' settings into
    // their filter objects before the telegram list takes them, and a list
    // that refuses them must keep its own filters as they were.
    _filterView->setGlobalFilters(model()->filters().clone());
    // Finds on_buttonDetailView_toggled and connects it to the child named "buttonDetailView".
    // Renaming the slot or the object name would break this link without a compile error.
    QMetaObject::connectSlotsByName(this);
}

BusMonitorPage::~BusMonitorPage()
{
    // A page deleted without an accepted close must not stay attached: the
    // port would go on calling into a destroyed model.
    disconnectCapture();
    // The menu has no parent, and QToolButton::setMenu does not take ownership, so the page
    // deletes it.
    delete _settingsMenu;
}

void BusMonitorPage::setupForm()
{
    setObjectName("BusMonitorPage");
    resize(870, 504);
    setWindowTitle(formText(QT_TRANSLATE_NOOP("BusMonitorPage", "Telegram List")));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName("verticalLayout");

    // Created without a parent; addLayout further down hands it to verticalLayout, which then owns
    // it.
    auto* toolRow = new QHBoxLayout();
    toolRow->setObjectName("horizontalLayout_2");
    _groupBoxCommands = toolGroup(this, "groupBox_2", "horizontalLayout");
    _buttonClear = toolButton(_groupBoxCommands, "buttonClear", ":/images/bin.png");
    _groupBoxCommands->layout()->addWidget(_buttonClear);
    toolRow->addWidget(_groupBoxCommands);
    toolRow->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

    _groupBoxCaptureInterfaces = toolGroup(this, "groupBoxCaptureInterfaces", "horizontalLayout_3");
    _groupBoxCaptureInterfaces->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    _accessPortButton = new AccessPortSelectButton(_groupBoxCaptureInterfaces);
    _accessPortButton->setObjectName("accessPortButton");
    _accessPortButton->setText(QString());
    _accessPortButton->setIcon(QIcon(":/images/disconnect.png"));
    _accessPortButton->setIconSize(QSize(24, 24));
    _accessPortButton->setPopupMode(QToolButton::InstantPopup);
    _accessPortButton->setAutoRaise(true);
    _accessPortButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _accessPortBar = new AccessPortSelectBar(_groupBoxCaptureInterfaces);
    _accessPortBar->setObjectName("accessPortBar");
    _accessPortBar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    _groupBoxCaptureInterfaces->layout()->addWidget(_accessPortButton);
    _groupBoxCaptureInterfaces->layout()->addWidget(_accessPortBar);
    toolRow->addWidget(_groupBoxCaptureInterfaces);
    toolRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    _buttonDetailView = toolButton(this, "buttonDetailView", ":/images/tree_list.png");
    _buttonDetailView->setCheckable(true);
    _buttonFilter = toolButton(this, "buttonFilter", ":/images/filter.png");
    _buttonFilter->setCheckable(true);
    _buttonSettings = toolButton(this, "buttonSettings", ":/images/cog.png");
    _buttonSettings->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolRow->addWidget(_buttonDetailView);
    toolRow->addWidget(_buttonFilter);
    toolRow->addWidget(_buttonSettings);
    verticalLayout->addLayout(toolRow);

    auto* splitter2 = new QSplitter(Qt::Vertical, this);
    splitter2->setObjectName("splitter_2");
    // A widget constructed with a splitter as its parent joins it in order of creation. The table
    // therefore lies left of the filter view, and in splitter2 this inner splitter is index 0 and
    // the detail group index 1, which the stretch factors below rely on.
    _splitter = new QSplitter(Qt::Horizontal, splitter2);
    _splitter->setObjectName("splitter");
    _splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _logView = new TelegramView(_splitter);
    _logView->setObjectName("logView");
    _logView->setAlternatingRowColors(true);
    _logView->setSelectionBehavior(QAbstractItemView::SelectRows);
    _logView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    _logView->setShowGrid(false);
    _logView->setSortingEnabled(false);
    _logView->verticalHeader()->hide();
    _logView->verticalHeader()->setDefaultSectionSize(20);
    _filterView = new FilterView(_splitter);
    _filterView->setObjectName("filterView");

    _groupBoxDetailView = new QGroupBox(splitter2);
    _groupBoxDetailView->setObjectName("groupBoxDetailView");
    auto* detailLayout = new QVBoxLayout(_groupBoxDetailView);
    detailLayout->setObjectName("verticalLayout_2");
    detailLayout->setSpacing(0);
    // Only the top margin is removed; the other three keep the values of the style.
    detailLayout->setContentsMargins(detailLayout->contentsMargins().left(), 0,
        detailLayout->contentsMargins().right(), detailLayout->contentsMargins().bottom());
    auto* closeRow = new QHBoxLayout();
    closeRow->setObjectName("horizontalLayout_4");
    closeRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    _buttonCloseDetailView = new QToolButton(_groupBoxDetailView);
    _buttonCloseDetailView->setObjectName("buttonCloseDetailView");
    QFont bold = _buttonCloseDetailView->font();
    bold.setWeight(75);
    _buttonCloseDetailView->setFont(bold);
    _buttonCloseDetailView->setAutoRaise(true);
    closeRow->addWidget(_buttonCloseDetailView);
    detailLayout->addLayout(closeRow);
    _detailInterpretationView = new FrameInterpretationView(_groupBoxDetailView);
    _detailInterpretationView->setObjectName("detailInterpretationView");
    _detailInterpretationView->setFont(QFont("Arial"));
    // Shares the detail area with the interpretation view; refreshDetailViews shows one of the
    // two, depending on the telegram.
    _detailTagView = new QPlainTextEdit(_groupBoxDetailView);
    _detailTagView->setObjectName("detailTagView");
    _detailTagView->setReadOnly(true);
    _detailTagView->setUndoRedoEnabled(false);
    detailLayout->addWidget(_detailInterpretationView);
    detailLayout->addWidget(_detailTagView);
    // The table keeps the larger part when the detail group opens.
    splitter2->setStretchFactor(0, 3);
    splitter2->setStretchFactor(1, 2);
    verticalLayout->addWidget(splitter2);
}

void BusMonitorPage::setupTelegramView()
{
    _logView->setAutoScroll(true);
    auto* header = new BusmonitorHeader(_logView->horizontalHeader()->orientation(), _logView);
    // Comes before the widths and hidden columns, because those belong to the header: set earlier,
    // they would be lost with the old one. Installing it also gives the new header the table's
    // model and with that its sections.
    _logView->setHorizontalHeader(header);
    for (const auto& width : columnWidths)
        header->resizeSection(width.first, width.second);
    _logView->setColumnHidden(BusMonitorModel::START, true);
    _logView->setColumnHidden(BusMonitorModel::NO, true);
    header->setDragDropMode(QAbstractItemView::InternalMove);
}

// The window title is the document's name, set by the document base; the
// form's texts never touch it, so a language change keeps the name.
void BusMonitorPage::retranslateUi()
{
    _groupBoxCommands->setTitle(formText(QT_TRANSLATE_NOOP("BusMonitorPage", "Commands")));
    _buttonClear->setText(formText(QT_TRANSLATE_NOOP("BusMonitorPage", "Clear")));
    _buttonClear->setToolTip(formText(QT_TRANSLATE_NOOP("BusMonitorPage", "Clear the telegram view")));
    _groupBoxCaptureInterfaces->setTitle(formText(QT_TRANSLATE_NOOP("BusMonitorPage", "Capture Interfaces")));
    _buttonDetailView->setText(formText(QT_TRANSLATE_NOOP("BusMonitorPage", "Detail View")));
    _buttonFilter->setText(formText(QT_TRANSLATE_NOOP("BusMonitorPage", "Filter View")));
    _buttonSettings->setText(formText(QT_TRANSLATE_NOOP("BusMonitorPage", "Settings")));
    _groupBoxDetailView->setTitle(formText(QT_TRANSLATE_NOOP("BusMonitorPage", "Interpretation")));
    _buttonCloseDetailView->setText(formText(QT_TRANSLATE_NOOP("BusMonitorPage", "x")));
    if (_storeAction)
        _storeAction->setText(tr("Store the filter properties"));
}

void BusMonitorPage::changeEvent(QEvent* event)
{
    AbstractDocument::changeEvent(event);
    // Widgets keep the translated strings they were given, so after a change of language each text
    // has to be looked up and set again.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

void BusMonitorPage::createSettingsMenu()
{
    _settingsMenu = new QMenu();
    _settingsMenu->addAction(_logView->llAckAction());
    connect(_logView->llAckAction(), &QAction::toggled, this, &BusMonitorPage::showLLAck);
    _settingsMenu->addAction(_logView->lDataConAction());
    connect(_logView->lDataConAction(), &QAction::toggled, this, &BusMonitorPage::showLDataCon);
    if (_extendedOptions)
    {
        _settingsMenu->addSeparator();
        _storeAction = _settingsMenu->addAction(QString());
        _storeAction->setStatusTip(
            "You could disable it when you do long term logging and you do not need the properties for filtering.");
        _storeAction->setCheckable(true);
        // Set before the connection is made, so that taking over the model's state does not call
        // back into the model.
        _storeAction->setChecked(model()->isStoreProperties());
        connect(_storeAction, &QAction::toggled, model(), &BusMonitorModel::enableStoreProperties);
    }
    _buttonSettings->setMenu(_settingsMenu);
}

void BusMonitorPage::connectSignals()
{
    connect(_buttonClear, &QToolButton::clicked, model(), &BusMonitorModel::removeAllTelegrams);
    connect(model(), &BusMonitorModel::modified, this, &BusMonitorPage::modified);
    connect(_buttonFilter, &QToolButton::toggled, _filterView, &QWidget::setVisible);
    connect(_filterView, &FilterView::applied, this, &BusMonitorPage::onFilterApply);
    connect(_logView, &QAbstractItemView::doubleClicked, this, &BusMonitorPage::onDoubleClicked);
    // Both connections belong to the present selection model. Calling setModel on the view later
    // would create a new one, and the page would no longer hear of row changes until connected
    // again.
    connect(_logView->selectionModel(), &QItemSelectionModel::currentChanged, this, &BusMonitorPage::onCurrentChanged);
    connect(
        _logView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &BusMonitorPage::onSelectionChanged);
    // Toggles the button instead of hiding the group, so the button's checked state and the
    // group's visibility stay together. The close button can only be reached while the detail
    // button is checked, so the toggle always switches it off.
    connect(_buttonCloseDetailView, &QToolButton::clicked, _buttonDetailView, &QToolButton::toggle);
    connect(_logView, &TelegramView::createFilter, this, &BusMonitorPage::createFilter);
    // Telegrams that the list could not write stay pending; the user learns of it.
    connect(model(), &BusMonitorModel::storeError, this,
        [this](const QString& message) { emit statusEvent(tr("The telegram list could not be written: %1").arg(message), 0); });
}

BusMonitorModel* BusMonitorPage::model() const
{
    return _logView->telegramModel();
}

QString BusMonitorPage::typeName() const
{
    return tr("TelList");
}

QStringList BusMonitorPage::fileExtensions() const
{
    static const QStringList extensions{"qlog"};
    return extensions;
}

QStringList BusMonitorPage::fileDescriptions() const
{
    static const QStringList descriptions{"Quarrow Telegram List"};
    return descriptions;
}

QStringList BusMonitorPage::exportExtensions() const
{
    static const QStringList extensions{"txt", "csv"};
    return extensions;
}

QStringList BusMonitorPage::exportDescriptions() const
{
    static const QStringList descriptions{"Text file", "CSV file"};
    return descriptions;
}

void BusMonitorPage::setSinglePortMode()
{
    _groupBoxCaptureInterfaces->hide();
    // A page that does not capture yet (one made to open a file) waits for
    // its list: a file that fails to open must leave nothing recorded.
    const bool attached = _captureAttached;
    // Has to run before _multiPortMode changes, since disconnectCapture uses that flag to decide
    // which of the two paths to release. With the order reversed, the multi-port callback would
    // stay installed and go on adding telegrams.
    disconnectCapture();
    _multiPortMode = false;
    if (attached)
        connectCapture();
}

void BusMonitorPage::connectCapture()
{
    // Detaching first makes repeated calls harmless. Without it, a second call in single-port mode
    // would add another connection, and each packet would enter the list twice.
    disconnectCapture();
    _captureAttached = true;
    BusMonitorModel* sink = model();
    if (_multiPortMode)
        _accessPortButton->multiAccessPort()->setPacketCallback(
            [sink](PacketPtr packet, int direction) { sink->addTelegram(packet, direction); });
    else
        _singlePortConnection = connect(AccessPortManager::instance(), &AccessPortManager::packetIndication, sink,
            &BusMonitorModel::addTelegram, Qt::AutoConnection);
}

void BusMonitorPage::disconnectCapture()
{
    if (_multiPortMode)
        _accessPortButton->multiAccessPort()->setPacketCallback(MultiAccessPort::PacketCallback());
    else if (_singlePortConnection)
        disconnect(_singlePortConnection);
    // Clearing the handle and the flag lets this method run again, or run when nothing was
    // attached, as happens on a close followed by destruction.
    _singlePortConnection = QMetaObject::Connection();
    _captureAttached = false;
}

void BusMonitorPage::onNewDocument()
{
    // A new document records from the start, while one made for a file attaches only in load.
    connectCapture();
}

bool BusMonitorPage::load(const QString& path)
{
    // Opens before anything else changes: if this throws, the port selection, the filter list and
    // the capture state of the page stay as they were. Failure can only show as an exception, as
    // the method itself returns nothing but true.
    model()->open(path.toUtf8().toStdString());
    _accessPortButton->holder()->setAutoSelect(false);
    // Comes before connectCapture, so the ports chosen earlier are dropped before the opened list
    // starts to take telegrams.
    _accessPortButton->holder()->deselectAll();
    connectCapture();
    // The model now holds the filters of the opened list, so the editor gets a fresh copy.
    // updateShowActions reads its state from that editor and therefore has to follow.
    _filterView->setGlobalFilters(model()->filters().clone());
    updateShowActions();
    return true;
}

bool BusMonitorPage::save(const QString& path)
{
    model()->save(path.toUtf8().toStdString());
    return true;
}

bool BusMonitorPage::isModified() const
{
    return model()->isModified();
}

void BusMonitorPage::closeEvent(QCloseEvent* event)
{
    // The base class decides whether the page may close. If it refuses, the event is not accepted
    // and capturing simply goes on.
    AbstractDocument::closeEvent(event);
    if (event->isAccepted())
        disconnectCapture();
}

bool BusMonitorPage::exportFile(const QString& path)
{
    return runShowingException(this, [this, &path]() { TelegramListExport::write(*model(), path); });
}

void BusMonitorPage::print()
{
    // Checked before any dialog opens. Exactly MaxPrintRows rows still print; one more throws, and
    // the exception goes to the caller, as print does not show it itself.
    if (model()->rowCount() > TelegramListExport::MaxPrintRows)
        throw std::runtime_error(
            tr("The telegram view is too large for printing. (Max rows = %1)").arg(TelegramListExport::MaxPrintRows)
                .toStdString());
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setDocName(QFileInfo(fileName()).baseName());
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialog(&printer, this);
    if (BoxQueue::exec(dialog) != QDialog::Accepted)
        return;
    QProgressDialog progress(this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setLabelText(tr("Prepare for printing ... "));
    QString html;
    QTextStream stream(&html, QIODevice::ReadWrite);
    // A false result ends the job here, before anything is sent to the printer.
    if (!writeHtml(stream, progress))
        return;
    stream.flush();
    QTextDocument document;
    document.setHtml(html);
    document.print(&printer);
}

bool BusMonitorPage::writeHtml(QTextStream& stream, QProgressDialog& progress)
{
    return TelegramListExport::writeHtml(*_logView, stream, progress);
}

void BusMonitorPage::onActivated()
{
    const int rows = model()->rowCount();
    // The count picks the grammatical number of the word in the translation.
    emit statusEvent(rows > 0 ? tr("%Ln rows", nullptr, rows) : QString(), 2000);
}

void BusMonitorPage::onSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    // The signal's arguments describe only what changed, so the whole selection is read again.
    const QItemSelection selection = _logView->selectionModel()->selection();
    if (selection.isEmpty())
    {
        emit statusEvent(QString(), 0);
        return;
    }
    // Ranges can cover the same row more than once, for instance in different columns; the set
    // counts it once. Ranges over rows 2 to 4 and 8 to 9 give a count of 5 with first 2 and last
    // 9, shown to the user as 3 and 10.
    std::set<int> rows;
    int first = -1;
    int last = -1;
    for (const QItemSelectionRange& range : selection)
    {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.insert(row);
        // The -1 in first means "not set yet" and would win every std::min, so it is tested
        // separately; std::max needs no such test for last.
        first = first < 0 ? range.top() : std::min(first, range.top());
        last = std::max(last, range.bottom());
    }
    if (first < 0 || last < 0)
    {
        emit statusEvent(QString(), 0);
        return;
    }
    const int count = static_cast<int>(rows.size());
    // A single row has no timespan, so it gets the shorter text.
    if (first == last)
    {
        emit statusEvent(
            tr("%n rows selected, first row = %1  last row = %2", nullptr, count).arg(first + 1).arg(last + 1), 0);
        return;
    }
    // Measures from the topmost to the bottommost selected row, including the time of unselected
    // rows between them.
    const int64_t span = epochMicroseconds(model()->row(last)->timestamp) - epochMicroseconds(model()->row(first)->timestamp);
    // For a Timespan, %h is the total number of hours and does not wrap at a day: 90,061,500,000
    // microseconds read "25h 01min 01s 500ms".
    const std::string spanText = Poco::DateTimeFormatter::format(Poco::Timespan(span), "%hh %Mmin %Ss %ims");
    emit statusEvent(tr("%1 rows selected, first row = %2  last row = %3, timespan = %4")
                         .arg(count)
                         .arg(first + 1)
                         .arg(last + 1)
                         .arg(QString::fromStdString(spanText)),
        0);
}

void BusMonitorPage::onDoubleClicked(const QModelIndex&)
{
    // Goes through the button, so a double click, the close button and the tool button all end in
    // on_buttonDetailView_toggled.
    _buttonDetailView->toggle();
}

void BusMonitorPage::on_buttonDetailView_toggled(bool checked)
{
    // The detail views are not updated while hidden, so they are filled from the current row
    // before the group appears.
    if (checked)
        runShowingException(this, [this]() { refreshDetailViews(_logView->currentIndex()); });
    _groupBoxDetailView->setVisible(checked);
}

void BusMonitorPage::onCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    // With both side views hidden there is nothing to fill, and the model is not asked for the
    // row's properties.
    if (!_filterView->isVisible() && !_groupBoxDetailView->isVisible())
        return;
    runShowingException(this, [this, &current]() {
        if (_filterView->isVisible())
        {
            // Stays empty when there is no current row, for example after the list was cleared, so
            // the filter view does not keep the values of the previous telegram.
            lumora::utility::PropertyCollection properties;
            if (current.isValid())
                model()->properties(current.row(), properties);
            _filterView->setTelegramProperties(properties);
        }
        if (_groupBoxDetailView->isVisible())
            refreshDetailViews(current);
    });
}

void BusMonitorPage::refreshDetailViews(const QModelIndex& current)
{
    lumora::utility::PropertyCollection properties;
    QString telegram;
    if (current.isValid())
    {
        model()->properties(current.row(), properties);
        telegram = model()->row(current.row())->telegram;
    }
    _detailTagView->setPlainText(telegram);
    // Rows whose protocol is "tag" show their telegram text in the plain editor; the others get
    // the interpretation view.
    const bool comment = properties.getPropertyOrDefault("frame.protocol", std::string()).toString() == "tag";
    _detailInterpretationView->setVisible(!comment);
    _detailTagView->setVisible(comment);
    _detailInterpretationView->setTelegramProperties(properties);
}

void BusMonitorPage::onFilterApply()
{
    runShowingException(this, [this]() {
        std::vector<std::string> errors;
        {
            // The cursor object lives only in this block, so the normal cursor is back before the
            // filter errors are reported, and also when the handler below rethrows.
            const mek::ScopedWaitCursor waitCursor;
            try
            {
                model()->setFilters(_filterView->filters());
            }
            catch (...)
            {
                // The table follows what the list holds now (a failed Apply
                // leaves its filters); the filter list keeps what the user
                // typed, not applied, for another Apply. Then the error shows.
                model()->resetRowCount();
                _filterView->restoreAppliedFilters(model()->filters().clone());
                updateShowActions();
                throw;
            }
            model()->setModified(true);
            // The new filters can change how many rows the list has, so the table takes the count
            // anew.
            model()->resetRowCount();
            updateShowActions();
            errors = model()->store().filterErrors();
        }
        // A filter that the stored list cannot take decides none of its rows;
        // the user must know, as live filtering goes on using it.
        if (!errors.empty())
        {
            QStringList lines;
            for (const std::string& error : errors)
                lines << QString::fromStdString(error);
            // Thrown only so that runShowingException reports it. The filters are already set by
            // now and are not rolled back.
            throw std::runtime_error(
                tr("These filters could not be applied to the stored telegrams:\n%1").arg(lines.join("\n")).toStdString());
        }
    });
}

void BusMonitorPage::showLLAck(bool show)
{
    // The menu says what to show while the internal filter says what to hide, hence the negation
    // here and in updateShowActions.
    _filterView->setFilterActive(InternalLlAck, !show);
}

void BusMonitorPage::showLDataCon(bool show)
{
    _filterView->setFilterActive(InternalLDataCon, !show);
}

void BusMonitorPage::updateShowActions()
{
    // Without the blockers, setChecked would emit toggled, and showLLAck or showLDataCon would
    // write back into the filter list whose state is only being read here. An active filter leaves
    // its action unchecked.
    const QSignalBlocker llAck(_logView->llAckAction());
    const QSignalBlocker lDataCon(_logView->lDataConAction());
    _logView->llAckAction()->setChecked(!_filterView->isFilterActive(InternalLlAck));
    _logView->lDataConAction()->setChecked(!_filterView->isFilterActive(InternalLDataCon));
}

void BusMonitorPage::createFilter(int filterType)
{
    runShowingException(this, [this, filterType]() {
        // The new filter takes its values from the current telegram, so without a current row
        // there is nothing to build it from.
        if (!_logView->currentIndex().isValid())
            return;
        // 0xFFFF stands for a column without a filter, so it must not reach the filter view as a
        // type.
        if (filterType == 0xFFFF)
            throw std::runtime_error(tr("There are currently no filters enabled for this column").toStdString());
        lumora::utility::PropertyCollection properties;
        model()->properties(_logView->currentIndex().row(), properties);
        _filterView->createFilter(filterType, properties, true);
    });
}

} // namespace mek
