/*
 * Edits a list of numbers and converts it to and from filter expression text. Numbers enter
 * through the spin box or from a parsed in-list expression and are held in the table model. The
 * filter function supplied by a subclass turns the model's values and the match choice into a
 * filter, so the subclasses differ only in that function. Changes in the model are forwarded as
 * modified().
 */
#include "filter/NumbersFilterView.h"

#include "filter/FilterView.h"
#include "filter/NumbersFilterViewModel.h"
#include "widgets/SpinBox.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace mek {

namespace {

const char* const CONTEXT = "NumbersFilterView";

QString formText(const char* text)
{
    return QCoreApplication::translate(CONTEXT, text);
}

} // namespace

NumbersFilterView::NumbersFilterView(QWidget* parent)
    : AbstractDetailFilterView(parent)
{
    buildForm();
    _model = new NumbersFilterViewModel(this);
    _list.table->setModel(_model);
    _list.table->setColumnWidth(0, 80);
    _list.table->setColumnWidth(1, 80);
    // Limits what can be typed in, not what the list can hold; setExpression() bypasses the spin
    // box.
    _spinBox->setRange(0, 255);
    _spinBox->setMode(0);
    // The selection model belongs to the model set above, so connecting before setModel() would
    // watch the wrong one.
    connect(_list.table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &NumbersFilterView::onCurrentRowChanged);
    connect(_model, &NumbersFilterViewModel::modified, this, &AbstractDetailFilterView::modified);
    _list.buttonRemove->setEnabled(false);
}

NumbersFilterView::~NumbersFilterView() = default;

void NumbersFilterView::buildForm()
{
    setObjectName(QStringLiteral("NumbersFilterView"));
    resize(400, 300);
    _list = buildListForm(this, "valuesView", QT_TRANSLATE_NOOP("NumbersFilterView", "New value ..."), CONTEXT);

    _spinBox = new SpinBox(_list.group);
    _spinBox->setObjectName(QStringLiteral("spinBox"));
    _list.groupLayout->addWidget(_spinBox);
    auto* base = new QHBoxLayout();
    base->setObjectName(QStringLiteral("horizontalLayout_3"));
    _radioHex = new QRadioButton(_list.group);
    _radioHex->setObjectName(QStringLiteral("radioHex"));
    _radioDec = new QRadioButton(_list.group);
    _radioDec->setObjectName(QStringLiteral("radioDec"));
    _radioDec->setChecked(true);
    base->addWidget(_radioHex);
    base->addWidget(_radioDec);
    base->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    _list.groupLayout->addLayout(base);
    finishListForm(this, _list);
    // Needs both the shared form and the two radio buttons to exist.
    retranslateUi();
}

void NumbersFilterView::retranslateUi()
{
    retranslateListForm(this, _list);
    _radioHex->setText(formText(QT_TRANSLATE_NOOP("NumbersFilterView", "Hex")));
    _radioDec->setText(formText(QT_TRANSLATE_NOOP("NumbersFilterView", "Dec")));
}

// Has to be called before expression() is used; the subclasses below do so in their constructors.
void NumbersFilterView::setFilterFunction(const FilterFunction& function)
{
    _function = function;
}

void NumbersFilterView::setExpression(const std::string& expression)
{
    if (auto filter = parseInListExpression(expression))
    {
        setMatchChoice(_list.match, filter->op());
        std::vector<uint32_t> values;
        // Values are neither clipped nor checked against the spin box range: 300 stays 300, and -1
        // becomes 4294967295 through the unsigned cast.
        for (int32_t value : filter->values())
            values.push_back(static_cast<uint32_t>(value));
        _model->setValues(values);
    }
}

std::string NumbersFilterView::expression() const
{
    return _function(_model->values(), _list.match.match->isChecked())->settings().expression;
}

void NumbersFilterView::onCurrentRowChanged(const QModelIndex& current, const QModelIndex&)
{
    _list.buttonRemove->setEnabled(current.isValid());
}

// Changes only how the number is entered. The list keeps its values, so modified() is not emitted.
void NumbersFilterView::on_radioHex_toggled(bool checked)
{
    _spinBox->setMode(checked ? 1 : 0);
}

void NumbersFilterView::on_buttonAdd_clicked()
{
    // The range of 0 to 255 keeps the value non-negative, so the cast to unsigned loses nothing.
    _model->addValue(static_cast<uint32_t>(_spinBox->value()));
}

void NumbersFilterView::on_buttonRemove_clicked()
{
    const QModelIndex current = _list.table->currentIndex();
    if (current.isValid())
        _model->removeValue(current.row());
    // The current index may have moved or vanished with the removed row, so it is queried afresh.
    _list.buttonRemove->setEnabled(_list.table->currentIndex().isValid());
}

// The match choice is not part of the model, so its change has to be reported here.
void NumbersFilterView::on_radioButtonMatch_toggled(bool)
{
    emit modified();
}

// Adds no widgets or state of its own; the function set here decides which filter the numbers
// become.
ZeboStartItemFilterView::ZeboStartItemFilterView(QWidget* parent)
    : NumbersFilterView(parent)
{
    setFilterFunction(zeboStartItemFilterFromValues);
}

ZeboNumberOfItemsFilterView::ZeboNumberOfItemsFilterView(QWidget* parent)
    : NumbersFilterView(parent)
{
    setFilterFunction(zeboNumberOfItemsFilterFromValues);
}

InterfaceFilterView::InterfaceFilterView(QWidget* parent)
    : NumbersFilterView(parent)
{
    setFilterFunction(interfaceFilterFromValues);
}

} // namespace mek
