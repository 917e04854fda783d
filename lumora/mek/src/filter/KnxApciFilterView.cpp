/*
 * Shows the application services as a checkable table and converts the checked rows to and from an
 * in-list filter expression. The rows come from the frame name registry: fillTable() skips the
 * names in hiddenFrames() and shows the others through apciDisplayName(). setExpression() rebuilds
 * the table before it checks rows, and expression() reads the checked rows back. Cell and match
 * changes are reported through modified().
 */
#include "filter/KnxApciFilterView.h"

#include "filter/FilterView.h"
#include "frame/knx/FrameNameRegistry.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace mek {

namespace {


// Frame classes that share their service with a row of their own (short and
// long forms, medium-specific variants) or are no service of their own.
const std::set<std::string>& hiddenFrames()
{
    // Holds raw registry names, so lookups must use the name before apciDisplayName() shortens it.
    static const std::set<std::string> names{"APCILong", "APCIShort", "DomainAddressResponsePl",
        "DomainAddressSerialNumberResponsePl", "DomainAddressWritePl", "DomainAddressSerialNumberWritePl",
        "GroupValueResponseShort", "GroupValueWriteShort", "RestartType1", "RestartType1Response",
        "FileStreamInfoReport"};
    return names;
}

} // namespace

// Works together with hiddenFrames(): DomainAddressWritePl is dropped there, while
// DomainAddressWriteRf keeps its row and is shown here as DomainAddressWrite.
QString apciDisplayName(const QString& frameName)
{
    if (frameName == QLatin1String("DomainAddressResponseRf"))
        return QStringLiteral("DomainAddressResponse");
    if (frameName == QLatin1String("DomainAddressSerialNumberResponseRf"))
        return QStringLiteral("DomainAddressSerialNumberResponse");
    if (frameName == QLatin1String("DomainAddressWriteRf"))
        return QStringLiteral("DomainAddressWrite");
    if (frameName == QLatin1String("DomainAddressSerialNumberWriteRf"))
        return QStringLiteral("DomainAddressSerialNumberWrite");
    if (frameName == QLatin1String("RestartType0"))
        return QStringLiteral("Restart");
    return frameName;
}

KnxApciFilterView::KnxApciFilterView(QWidget* parent)
    : AbstractDetailFilterView(parent)
{
    _table = buildCheckTableForm(this, "KnxApciFilterView", 400, 296, _match);
    _table->horizontalHeader()->setHighlightSections(false);
    _table->horizontalHeader()->setSortIndicatorShown(true);
    // no sort until the user clicks a header: rows keep the services' order
    _table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the header's indicator, so the indicator has to be cleared
    // before this line.
    _table->setSortingEnabled(true);
    // Connects the on_object_signal slots by the object names of child widgets, so the form must
    // already exist.
    QMetaObject::connectSlotsByName(this);
}

KnxApciFilterView::~KnxApciFilterView() = default;

void KnxApciFilterView::fillTable(QTableWidget* table)
{
    const bool sorting = table->isSortingEnabled();
    // With sorting on, setting the name cell could move the new row, and the value cell would then
    // land in a different row. The caller's setting is restored at the end.
    table->setSortingEnabled(false);
    // clear() removes the header titles too, so they are set again once the two columns exist.
    table->clear();
    table->setRowCount(0);
    table->setColumnCount(2);
    setColumnTitles(table);
    table->setColumnWidth(0, 250);
    for (const auto& frame : lumora::frame::knx::getFrameNames())
    {
        if (hiddenFrames().count(frame.first))
            continue;
        const int row = table->rowCount();
        table->insertRow(row);
        setCheckableCell(table, row, apciDisplayName(QString::fromStdString(frame.first)), frame.second);
        table->setItem(row, 1,
            new QTableWidgetItem(QStringLiteral("0x%1").arg(hexDigits(frame.second, 4))));
    }
    table->setSortingEnabled(sorting);
}

void KnxApciFilterView::setColumnTitles(QTableWidget* table)
{
    table->setHorizontalHeaderLabels(
        {QCoreApplication::translate("KnxApciFilterView", "Name"),
            QCoreApplication::translate("KnxApciFilterView", "Value")});
}

// The row names are frame names and not translated text, so only the form texts and column titles
// are renewed.
void KnxApciFilterView::retranslateUi()
{
    retranslateCheckTableForm(this, _match);
    // Before its first fill the table has no columns to name.
    if (_table->columnCount() == 2)
        setColumnTitles(_table);
}

// Refilling first discards earlier check marks. Text that is not an in-list filter leaves the
// match choice as it was.
void KnxApciFilterView::setExpression(const std::string& expression)
{
    fillTable(_table);
    if (auto filter = parseInListExpression(expression))
    {
        setMatchChoice(_match, filter->op());
        checkValues(_table, filter->values());
    }
}

std::string KnxApciFilterView::expression() const
{
    return apciFilterFromValues(checkedValues(_table), _match.match->isChecked())->settings().expression;
}

// A changed check mark counts as a cell change, so ticking a row arrives here.
void KnxApciFilterView::on_tableWidget_cellChanged(int, int)
{
    emit modified();
}

void KnxApciFilterView::on_radioButtonMatch_toggled(bool)
{
    emit modified();
}

} // namespace mek
