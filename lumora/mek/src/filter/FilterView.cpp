/*
 * Builds the filter list panel and turns its clicks into calls on the filter model. Changes travel
 * in a loop: a button or cell edit alters the model's rows, the model signals its pending state,
 * and that state enables Apply and Revert. The table's current row links the parts, since the
 * detail holder, its title and the Remove, Up and Down buttons are set from it. Code that replaces
 * the rows detaches the detail holder first, and code that applies updates the model before
 * telling listeners.
 */
#include "filter/FilterView.h"

#include "core/BoxQueue.h"
#include "filter/DetailFilterForms.h"
#include "filter/DetailFilterView.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace mek {

namespace {

// The text arrives as a variable, so callers wrap the literal in QT_TRANSLATE_NOOP for lupdate to
// find it. The lookup uses the bare context "FilterView", whereas tr() in this class looks under
// "mek::FilterView", so a text moved between the two needs its translation moved too.
QString formText(const char* text)
{
    return QCoreApplication::translate("FilterView", text);
}

// The layout that receives the item through addItem takes ownership of it. Two of these in the
// button row share the free width, which keeps Up and Down between the outer groups.
QSpacerItem* expandingSpacer()
{
    return new QSpacerItem(1, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

FilterView::FilterView(QWidget* parent)
    : QWidget(parent)
{
    // The form comes first because the lines below use _table and _detail.
    buildForm();
    _model = new FilterModel(this);
    _delegate = new FilterDelegate(this);
    // Widths, the hidden column and the selectionModel() connection below depend on this call: the
    // header has no sections without a model, and setModel installs a new selection model.
    _table->setModel(_model);
    // A view does not own its delegate, so the delegate's lifetime comes from its parent, this
    // panel.
    _table->setItemDelegate(_delegate);
    _detail->setModel(_model);
    // Starting widths for columns 0 to 4, Type to Color. Column 5, the expression, is hidden and
    // needs none.
    const int widths[] = {60, 140, 60, 50, 100};
    for (int column = 0; column < 5; ++column)
        _table->setColumnWidth(column, widths[column]);
    _table->setColumnHidden(FilterModel::ExpressionColumn, true);
    fitWordColumns();

    _removeSelected = new QAction(this);
    _removeAll = new QAction(this);
    auto* removeMenu = new QMenu(this);
    removeMenu->addAction(_removeSelected);
    removeMenu->addAction(_removeAll);
    _buttonRemove->setMenu(removeMenu);
    connect(_buttonRemove, &QToolButton::clicked, this, &FilterView::removeFilter);
    connect(_removeSelected, &QAction::triggered, this, &FilterView::removeFilter);
    connect(_removeAll, &QAction::triggered, _model, &FilterModel::removeFilters);
    // In MenuButtonPopup mode only the arrow opens the menu by itself. This makes a click on the
    // button's body open it as well, while the body of Remove removes a filter directly.
    connect(_buttonAdd, &QToolButton::clicked, _buttonAdd, &QToolButton::showMenu);

    // The model's signal is passed on as the panel's own, and that one drives both buttons, so
    // Apply and Revert are enabled and disabled together.
    connect(_model, &FilterModel::modified, this, &FilterView::modified);
    connect(this, &FilterView::modified, _buttonApply, &QWidget::setEnabled);
    connect(this, &FilterView::modified, _buttonRevert, &QWidget::setEnabled);
    connect(_buttonApply, &QToolButton::clicked, this, &FilterView::onApply);
    connect(_buttonRevert, &QToolButton::clicked, this, &FilterView::onRevert);
    connect(_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &FilterView::onCurrentChanged);
    // The selection model moves the current index when rows go or move but the
    // holder must write into the row of the filter it shows, so it follows here.
    auto follow = [this]() {
        if (_detail->currentRow() != currentRow())
            showDetails(currentRow());
        updateButtons();
    };
    // Example: while row 1 of 3 is being removed, the selection model makes row 2 current and its
    // details are shown. Once the row is gone the same index reads 1, so a holder still reporting
    // 2 is set to 1.
    connect(_model, &QAbstractItemModel::rowsRemoved, this, follow);
    connect(_model, &QAbstractItemModel::rowsMoved, this, follow);

    _groupDetail->hide();
    _detail->setCurrent(-1);
    updateButtons();
    // Runs last because it writes to the remove actions and reads _detail and _model, which must
    // exist by then.
    retranslateForm();
}

FilterView::~FilterView() = default;

void FilterView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    retranslateForm();
    retranslateAddMenu();
    fitWordColumns();
}

// The Active and Action cells show the program's own words, longer in some
// languages than their columns are wide: such a column grows until each of
// its words shows whole, as the style draws a cell's text. A column never
// narrows, so a width the user chose stays.
void FilterView::fitWordColumns()
{
    const auto fit = [this](int column, const QStringList& words) {
        int width = _table->columnWidth(column);
        for (const QString& word : words)
        {
            QStyleOptionViewItem option;
            option.initFrom(_table);
            option.text = word;
            // Without this flag the style leaves the text out of the size it computes.
            option.features = QStyleOptionViewItem::HasDisplay;
            const QSize cell = _table->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), _table);
            // The grid line is drawn inside the column's width, so a shown grid takes one pixel
            // from the cell.
            width = std::max(width, cell.width() + (_table->showGrid() ? 1 : 0));
        }
        _table->setColumnWidth(column, width);
    };
    fit(FilterModel::ActiveColumn, {filterActiveText(true), filterActiveText(false)});
    // The code -1 stands for no known action and yields the "Unknown" text, which a cell can show
    // too.
    fit(FilterModel::ActionColumn,
        {filterActionText(Drop), filterActionText(Hide), filterActionText(Tag), filterActionText(-1)});
}

// Creates the widgets without visible texts; retranslateForm supplies these, so a language change
// goes through the same code as the first display.
void FilterView::buildForm()
{
    setObjectName(QStringLiteral("FilterView"));
    resize(450, 407);
    // Caps the width at 450 pixels and leaves the height free.
    setMaximumSize(450, QWIDGETSIZE_MAX);
    setWindowIcon(QIcon(QStringLiteral(":/images/filter.png")));

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* horizontalLayout2 = new QHBoxLayout();
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    verticalLayout->addLayout(horizontalLayout2);
    _groupFilters = new QGroupBox(this);
    _groupFilters->setObjectName(QStringLiteral("groupBoxFilters"));
    horizontalLayout2->addWidget(_groupFilters);
    auto* verticalLayout2 = new QVBoxLayout(_groupFilters);
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));

    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    _buttonAdd = formToolButton(_groupFilters, "buttonAddFilter", QString(), ":/images/add.png");
    _buttonAdd->setPopupMode(QToolButton::MenuButtonPopup);
    _buttonRemove = formToolButton(_groupFilters, "buttonRemoveFilter", QString(), ":/images/delete.png");
    _buttonRemove->setPopupMode(QToolButton::MenuButtonPopup);
    _buttonUp = formToolButton(_groupFilters, "buttonUp", QString(), ":/images/bullet_up.png");
    _buttonDown = formToolButton(_groupFilters, "buttonDown", QString(), ":/images/bullet_down.png");
    _buttonRevert = formToolButton(_groupFilters, "buttonRevert", QString(), ":/images/undo.png");
    _buttonRevert->setEnabled(false);
    _buttonApply = formToolButton(_groupFilters, "buttonApply", QString(), ":/images/filter_reapply.png");
    _buttonApply->setEnabled(false);
    buttons->addWidget(_buttonAdd);
    buttons->addWidget(_buttonRemove);
    buttons->addItem(expandingSpacer());
    buttons->addWidget(_buttonUp);
    buttons->addWidget(_buttonDown);
    buttons->addItem(expandingSpacer());
    buttons->addWidget(_buttonRevert);
    buttons->addWidget(_buttonApply);
    verticalLayout2->addLayout(buttons);

    auto* splitter = new QSplitter(Qt::Vertical, _groupFilters);
    splitter->setObjectName(QStringLiteral("splitter"));
    _table = new QTableView(splitter);
    _table->setObjectName(QStringLiteral("filtersView"));
    _table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
        | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    _table->horizontalHeader()->setHighlightSections(false);
    _table->verticalHeader()->setMinimumSectionSize(20);
    _table->verticalHeader()->setDefaultSectionSize(20);
    _groupDetail = new QGroupBox(splitter);
    _groupDetail->setObjectName(QStringLiteral("groupBoxFilterDetail"));
    auto* detailLayout = new QVBoxLayout(_groupDetail);
    detailLayout->setObjectName(QStringLiteral("layoutFilterDetail"));
    _detail = new DetailFilterView(_groupDetail);
    _detail->setObjectName(QStringLiteral("detailFilterView"));
    detailLayout->addWidget(_detail);
    // Both widgets joined the splitter when they were created with it as parent. Adding them again
    // moves each to the end, which fixes the order as table above details, the order setSizes
    // relies on.
    splitter->addWidget(_table);
    splitter->addWidget(_groupDetail);
    splitter->setSizes({150, 300});
    verticalLayout2->addWidget(splitter);

    // This is the only wiring of on_buttonUp_clicked and on_buttonDown_clicked. It matches slot
    // names to the object names of existing children, so it must follow their creation, and
    // renaming a button or its slot loses the connection.
    QMetaObject::connectSlotsByName(this);
}

void FilterView::retranslateForm()
{
    setWindowTitle(formText(QT_TRANSLATE_NOOP("FilterView", "Filter")));
    _groupFilters->setTitle(formText(QT_TRANSLATE_NOOP("FilterView", "Filters")));
    _buttonAdd->setText(formText(QT_TRANSLATE_NOOP("FilterView", "Add")));
    _buttonAdd->setToolTip(formText(QT_TRANSLATE_NOOP("FilterView", "Add new filter")));
    _buttonRemove->setText(formText(QT_TRANSLATE_NOOP("FilterView", "Remove")));
    _buttonRemove->setToolTip(formText(QT_TRANSLATE_NOOP("FilterView", "Remove selected filter")));
    _buttonUp->setText(formText(QT_TRANSLATE_NOOP("FilterView", "Up")));
    _buttonUp->setToolTip(formText(QT_TRANSLATE_NOOP("FilterView", "Move selected filter up")));
    _buttonDown->setText(formText(QT_TRANSLATE_NOOP("FilterView", "Down")));
    _buttonDown->setToolTip(formText(QT_TRANSLATE_NOOP("FilterView", "Move selected filter down")));
    _buttonRevert->setText(formText(QT_TRANSLATE_NOOP("FilterView", "Revert")));
    _buttonRevert->setToolTip(formText(QT_TRANSLATE_NOOP("FilterView", "Revert changes")));
    _buttonApply->setText(formText(QT_TRANSLATE_NOOP("FilterView", "Apply")));
    _buttonApply->setToolTip(
        formText(QT_TRANSLATE_NOOP("FilterView", "Apply filter changes and update the telegram view.")));
    _removeSelected->setText(formText(QT_TRANSLATE_NOOP("FilterView", "Remove Selected")));
    _removeSelected->setToolTip(formText(QT_TRANSLATE_NOOP("FilterView", "Remove selected filter")));
    _removeAll->setText(formText(QT_TRANSLATE_NOOP("FilterView", "Remove All")));
    _removeAll->setToolTip(formText(QT_TRANSLATE_NOOP("FilterView", "Remove all filters")));
    // The details' title names the filter shown, if any.
    const int shown = _detail->currentRow();
    _groupDetail->setTitle(shown >= 0 && shown < _model->rowCount()
            ? detailTitle(shown)
            : formText(QT_TRANSLATE_NOOP("FilterView", "<Filter name>")));
}

// Name and colour are written into the filter before the model gets it, because the model copies
// the settings when it appends the row.
void FilterView::addFilter(const AbstractFilter::Ptr& filter)
{
    // The search starts after _counter and skips names in use, but _counter itself grows by one
    // per filter. With _counter 0 and a row already called "New filter 1", the new one becomes
    // "New filter 2" and _counter becomes 1.
    int number = _counter + 1;
    QString name;
    for (;; ++number)
    {
        name = tr("New filter %1").arg(number);
        bool taken = false;
        for (int row = 0; row < _model->rowCount() && !taken; ++row)
            taken = _model->index(row, FilterModel::NameColumn).data().toString() == name;
        if (!taken)
            break;
    }
    filter->settings().name = name.toStdString();
    // The remainder wraps the colours: with 31 names, a _counter of 31 gives index 0, the first
    // colour again.
    filter->settings().color = filterColors().at(_counter % filterColors().size()).toStdString();
    ++_counter;
    _model->addFilter(filter);
    // The new row is the last one. Making it current also opens its details through
    // onCurrentChanged.
    _table->setCurrentIndex(_model->index(_model->rowCount() - 1, FilterModel::NameColumn));
}

// The reference is to the model's own set, whose content changes with the next apply or load.
// Pending edits are not in it.
const Filters& FilterView::filters() const
{
    return _model->appliedFilters();
}

void FilterView::setGlobalFilters(const Filters& filters)
{
    // Detached before the rows are replaced, since the holder writes into the row it shows.
    _detail->setCurrent(-1);
    _model->loadFilters(filters);
}

void FilterView::restoreAppliedFilters(const Filters& filters)
{
    _model->restoreApplied(filters);
}

// Reads the row being edited, so a pending switch already counts here although the applied set may
// still differ.
bool FilterView::isFilterActive(int type) const
{
    return _model->entry(_model->rowOfType(type)).settings.active;
}

void FilterView::setFilterActive(int type, bool active)
{
    const int row = _model->rowOfType(type);
    // Must be read before setRowActive, which can itself mark the list pending. With other edits
    // waiting, the switch joins them instead of applying them unasked.
    const bool wasPending = _model->isModified();
    _model->setRowActive(row, active);
    if (!wasPending)
        onApply();
}

void FilterView::setTelegramProperties(const lumora::utility::PropertyCollection& properties)
{
    _detail->setTelegramProperties(properties);
}

void FilterView::onApply()
{
    // Listeners of applied() fetch the set through filters(), so it has to be rebuilt before the
    // signal goes out.
    _model->apply();
    emit applied();
}

void FilterView::onRevert()
{
    _detail->setCurrent(-1);
    _model->revertFilters();
}

void FilterView::onCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    showDetails(current.isValid() ? current.row() : -1);
    updateButtons();
}

// A row outside the model, such as -1 for no current row, clears and hides the details.
void FilterView::showDetails(int row)
{
    if (row < 0 || row >= _model->rowCount())
    {
        _detail->setCurrent(-1);
        _groupDetail->hide();
        return;
    }
    _detail->setCurrent(row);
    _groupDetail->setTitle(detailTitle(row));
    _groupDetail->show();
}

QString FilterView::detailTitle(int row) const
{
    return tr("Filter Details: ") + QString::fromStdString(_model->entry(row).settings.name);
}

// With three rows, row 0 can only go down, row 2 can only go up and row 1 can do both; without a
// current row all three buttons are off.
void FilterView::updateButtons()
{
    const int row = currentRow();
    _buttonRemove->setEnabled(row >= 0);
    _buttonUp->setEnabled(row > 0);
    _buttonDown->setEnabled(row >= 0 && row + 1 < _model->rowCount());
}

// The current index decides, not the selection, which may span several rows.
int FilterView::currentRow() const
{
    const QModelIndex current = _table->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void FilterView::on_buttonUp_clicked()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The model announces a row move, so the current index follows the filter and repeated clicks
    // keep moving the same one.
    _model->moveRowUp(row);
    updateButtons();
}

void FilterView::on_buttonDown_clicked()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // Moving a row down equals moving the next one up: for current row 1, row 2 is swapped with
    // it. updateButtons disables Down on the last row, which keeps row + 1 within the model.
    _model->moveRowUp(row + 1);
    updateButtons();
}

void FilterView::removeFilter()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // Checked before anything changes, so a refused removal leaves rows, details and pending state
    // as they were.
    if (isInternalFilterType(_model->entry(row).settings.type))
    {
        BoxQueue::now(this, [this] {
            QMessageBox::warning(this, QCoreApplication::translate("LanguageTranslation", "Exception"),
                tr("It's not allowed to remove an internal filter"), QMessageBox::Ok);
        });
        return;
    }
    _model->removeFilterAt(row);
    // The current row is read again because the removal may have changed it; it is -1 when no row
    // is left, which hides the details.
    showDetails(currentRow());
    updateButtons();
}

} // namespace mek
