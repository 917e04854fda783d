#include "filter/DetailFilterForms.h"

#include "filter/FilterExpression.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableWidget>

#include <algorithm>

namespace mek {

MatchChoice addMatchChoice(QWidget* form, QBoxLayout* outer, const char* layoutName, const char* context)
{
    auto* row = new QHBoxLayout();
    row->setObjectName(QString::fromLatin1(layoutName));
    MatchChoice choice;
    choice.match = new QRadioButton(form);
    choice.match->setObjectName(QStringLiteral("radioButtonMatch"));
    choice.match->setText(QCoreApplication::translate(context, "That match"));
    choice.match->setChecked(true);
    choice.noMatch = new QRadioButton(form);
    choice.noMatch->setObjectName(QStringLiteral("radioButtonNoMatch"));
    choice.noMatch->setText(QCoreApplication::translate(context, "That do not match"));
    row->addWidget(choice.match);
    row->addWidget(choice.noMatch);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->addLayout(row);
    return choice;
}

void setMatchChoice(const MatchChoice& choice, int32_t op)
{
    if (op == In)
        choice.match->setChecked(true);
    else
        choice.noMatch->setChecked(true);
}

std::shared_ptr<InListFilterInt> parseInListExpression(const std::string& expression)
{
    try
    {
        return std::dynamic_pointer_cast<InListFilterInt>(parseFilterExpression(expression));
    }
    catch (...)
    {
        return std::shared_ptr<InListFilterInt>();
    }
}

std::vector<uint32_t> checkedValues(const QTableWidget* table)
{
    std::vector<uint32_t> values;
    for (int row = 0; row < table->rowCount(); ++row)
    {
        const QTableWidgetItem* item = table->item(row, 0);
        if (item && item->checkState() == Qt::Checked)
            values.push_back(item->data(Qt::UserRole).toUInt());
    }
    return values;
}

void checkValues(QTableWidget* table, const std::vector<int32_t>& values)
{
    for (int row = 0; row < table->rowCount(); ++row)
    {
        QTableWidgetItem* item = table->item(row, 0);
        if (!item)
            continue;
        const bool listed = std::find(values.begin(), values.end(), item->data(Qt::UserRole).toInt()) != values.end();
        item->setCheckState(listed ? Qt::Checked : Qt::Unchecked);
    }
}

void setCheckableCell(QTableWidget* table, int row, const QString& text, uint32_t value)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, value);
    table->setItem(row, 0, item);
}

QString hexDigits(uint32_t value, int width)
{
    return QString::number(value, 16).toUpper().rightJustified(width, QLatin1Char('0'));
}

void setValueTableLooks(QTableWidget* table)
{
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setMinimumSectionSize(20);
    table->verticalHeader()->setDefaultSectionSize(20);
}

} // namespace mek
