/*
 * Offers the hop counts 0 to 7 as checkable rows and converts the checked ones to and from an
 * in-list expression. setExpression() builds the rows before checking them, and expression()
 * collects the checked values.
 */
#include "filter/KnxHopCountFilterView.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mek {

namespace {

const char* const HOP_COUNT_KEY = "control_field_2.hop_count";

} // namespace

KnxHopCountFilterView::KnxHopCountFilterView(QWidget* parent)
    : AbstractDetailFilterView(parent)
{
    _table = buildCheckTableForm(this, "KnxHopCountFilterView", 400, 300, _match);
    _table->horizontalHeader()->setVisible(false);
    QMetaObject::connectSlotsByName(this);
}

KnxHopCountFilterView::~KnxHopCountFilterView() = default;

void KnxHopCountFilterView::retranslateUi()
{
    retranslateCheckTableForm(this, _match);
}

void KnxHopCountFilterView::setExpression(const std::string& expression)
{
    _table->clear();
    _table->setColumnCount(1);
    _table->setRowCount(8);
    // Row number, label and stored value are the same number: row 3 reads "3" and stands for 3.
    for (int count = 0; count < 8; ++count)
        setCheckableCell(_table, count, QString::number(count), static_cast<uint32_t>(count));
    _table->resizeColumnToContents(0);
    if (auto filter = parseInListExpression(expression))
    {
        setMatchChoice(_match, filter->op());
        checkValues(_table, filter->values());
    }
}

// With 2 and 6 checked, the list holds those two values, under In when match is chosen and NotIn
// otherwise. The cast to signed cannot change values this small.
std::string KnxHopCountFilterView::expression() const
{
    std::vector<int32_t> counts;
    for (uint32_t value : checkedValues(_table))
        counts.push_back(static_cast<int32_t>(value));
    return InListFilterInt(HOP_COUNT_KEY, counts, _match.match->isChecked() ? In : NotIn).toString();
}

void KnxHopCountFilterView::on_tableWidget_cellChanged(int, int)
{
    emit modified();
}

void KnxHopCountFilterView::on_radioButtonMatch_toggled(bool)
{
    emit modified();
}

} // namespace mek
