/*
 * Offers a fixed list of codes as rows with check boxes and turns the checked ones into an in-list
 * filter expression. The two subclasses at the end supply the code-to-name map and the function
 * that builds the filter, and the table stays empty until setExpression fills it. Reading an
 * expression refills the table and then restores the match choice and check marks; expression()
 * goes the other way and takes the text from a newly built filter.
 */
#include "filter/EnumFilterView.h"

#include "filter/FilterView.h"
#include "frame/zebo/ZeboServiceCodes.h"
#include "knx/MessageCodes.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mek {

namespace {


// The message codes a telegram list can hold: data link, raw and bus-monitor
// services, the EMI1/EMI2 PEI and PC services, the cEMI management services.
const uint8_t MESSAGE_CODES[] = {0x10, 0x11, 0x29, 0x2B, 0x2D, 0x2E, 0x2F, 0xA6, 0xA7, 0xA8, 0xA9, 0xAB, 0xAC, 0xF0,
    0xF1, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC};

} // namespace

EnumFilterView::EnumFilterView(QWidget* parent)
    : AbstractDetailFilterView(parent)
{
    _table = buildCheckTableForm(this, "EnumFilterView", 400, 300, _match);
    _table->horizontalHeader()->setHighlightSections(false);
    // no sort until the user clicks a header: rows keep the ascending codes
    _table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    _table->setSortingEnabled(true);
    // Has to follow the building of the form, because slots are connected by looking up child
    // objects by name: on_tableWidget_cellChanged needs the child called "tableWidget" to exist.
    QMetaObject::connectSlotsByName(this);
}

EnumFilterView::~EnumFilterView() = default;

void EnumFilterView::setFilterFunction(const FilterFunction& function)
{
    _function = function;
}

void EnumFilterView::setValues(const std::map<uint32_t, QString>& values)
{
    _values = values;
}

void EnumFilterView::fillTable()
{
    // With sorting on, setting the first cell could move the row at once, and the code cell would
    // then land in a different row.
    const bool sorting = _table->isSortingEnabled();
    _table->setSortingEnabled(false);
    // clear() drops the header texts along with the cells, which is why the titles are set again
    // below.
    _table->clear();
    _table->setColumnCount(2);
    _table->setRowCount(static_cast<int>(_values.size()));
    setColumnTitles();
    int row = 0;
    for (const auto& value : _values)
    {
        setCheckableCell(_table, row, value.second, value.first);
        // The second column sorts as text, so the zero-filling matters: "0x05" sorts before
        // "0x10", as the codes do.
        _table->setItem(row, 1, new QTableWidgetItem(QStringLiteral("0x%1").arg(hexDigits(value.first, 2))));
        ++row;
    }
    _table->resizeColumnsToContents();
    _table->setSortingEnabled(sorting);
}

void EnumFilterView::setColumnTitles()
{
    _table->setHorizontalHeaderLabels(
        {QCoreApplication::translate("EnumFilterView", "Name"),
            QCoreApplication::translate("EnumFilterView", "Value")});
}

void EnumFilterView::retranslateUi()
{
    retranslateCheckTableForm(this, _match);
    // Before its first fill the table has no columns to name.
    if (_table->columnCount() == 2)
        setColumnTitles();
}

// Filling the cells fires cellChanged and with it modified(), so a listener that should see only
// user edits must connect after this call. Text that is no in-list filter leaves all rows
// unchecked and the match choice as it was.
void EnumFilterView::setExpression(const std::string& expression)
{
    fillTable();
    if (auto filter = parseInListExpression(expression))
    {
        setMatchChoice(_match, filter->op());
        checkValues(_table, filter->values());
    }
}

std::string EnumFilterView::expression() const
{
    // The filter is built only for its text and then dropped; the filter function must not return
    // null.
    return _function(checkedValues(_table), _match.match->isChecked())->settings().expression;
}

void EnumFilterView::on_tableWidget_cellChanged(int, int)
{
    emit modified();
}

// expression() reads the state of this button alone, so the other one needs no slot.
void EnumFilterView::on_radioButtonMatch_toggled(bool)
{
    emit modified();
}

KnxMessageCodeFilterView::KnxMessageCodeFilterView(QWidget* parent)
    : EnumFilterView(parent)
{
    setFilterFunction(messageCodeFilterFromValues);
    std::map<uint32_t, QString> values;
    // The map orders the rows by code and holds each code once, whatever the order of the array.
    for (uint8_t code : MESSAGE_CODES)
        values[code] = QString::fromStdString(lumora::knx::getMessageCodeName(code));
    setValues(values);
}

ZeboServiceFilterView::ZeboServiceFilterView(QWidget* parent)
    : EnumFilterView(parent)
{
    setFilterFunction(zeboServiceFilterFromValues);
    std::map<uint32_t, QString> values;
    for (uint8_t code : lumora::frame::zebo::getServiceCodes())
        values[code] = QString::fromStdString(lumora::frame::zebo::getServiceName(code));
    setValues(values);
}

} // namespace mek
