/*
 * Builds the shared parts of the filter editors' forms and moves values between their widgets and
 * list expressions. A form is either a check table or an editable list with a side column, and
 * both start with the pair of match buttons. Each builder has a retranslate function that sets its
 * texts, called once while building and usable again after a language change. A list form is
 * completed in two steps: buildListForm returns it with an open side column, and finishListForm
 * closes it after the caller has added its own widgets. The remaining functions handle parsing,
 * check boxes and number text.
 */
#include "filter/DetailFilterForms.h"

#include "core/ExceptionMessage.h"
#include "filter/FilterExpression.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace mek {

MatchChoice addMatchChoice(QWidget* form, QBoxLayout* outer, const char* layoutName)
{
    auto* row = new QHBoxLayout();
    row->setObjectName(QString::fromLatin1(layoutName));
    MatchChoice choice;
    choice.match = new QRadioButton(form);
    choice.match->setObjectName(QStringLiteral("radioButtonMatch"));
    // The two radio buttons share a parent, so Qt makes them exclusive and checking one clears the
    // other. A new form therefore starts on "That match".
    choice.match->setChecked(true);
    choice.noMatch = new QRadioButton(form);
    choice.noMatch->setObjectName(QStringLiteral("radioButtonNoMatch"));
    retranslateMatchChoice(choice);
    row->addWidget(choice.match);
    row->addWidget(choice.noMatch);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The outer layout takes over the row, and the buttons belong to the form, so the returned
    // structure owns nothing.
    outer->addLayout(row);
    return choice;
}

void retranslateMatchChoice(const MatchChoice& choice)
{
    choice.match->setText(QCoreApplication::translate("DetailFilterForms", "That match"));
    choice.noMatch->setText(QCoreApplication::translate("DetailFilterForms", "That do not match"));
}

QToolButton* formToolButton(QWidget* parent, const char* name, const QString& text, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

QTableWidget* buildCheckTableForm(QWidget* form, const char* objectName, int width, int height,
    MatchChoice& match)
{
    form->setObjectName(QString::fromLatin1(objectName));
    form->resize(width, height);
    auto* outer = new QVBoxLayout(form);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setContentsMargins(0, 0, 0, 0);
    // Fills the caller's structure, which the caller needs later for retranslateCheckTableForm and
    // setMatchChoice.
    match = addMatchChoice(form, outer, "horizontalLayout");
    auto* table = new QTableWidget(form);
    table->setObjectName(QStringLiteral("tableWidget"));
    setValueTableLooks(table);
    outer->addWidget(table);
    retranslateCheckTableForm(form, match);
    return table;
}

void retranslateCheckTableForm(QWidget* form, const MatchChoice& match)
{
    form->setWindowTitle(QCoreApplication::translate("DetailFilterForms", "Form"));
    retranslateMatchChoice(match);
}

ListForm buildListForm(QWidget* form, const char* tableName, const char* groupTitle, const char* context)
{
    ListForm list;
    // Title and context are kept untranslated, so that retranslateListForm can look the title up
    // again in a newly installed language.
    list.groupTitle = groupTitle;
    list.context = context;
    list.outer = new QVBoxLayout(form);
    list.outer->setObjectName(QStringLiteral("verticalLayout_3"));
    list.match = addMatchChoice(form, list.outer, "horizontalLayout_4");

    auto* second = new QHBoxLayout();
    second->setObjectName(QStringLiteral("horizontalLayout_2"));
    list.table = new QTableView(form);
    list.table->setObjectName(QString::fromLatin1(tableName));
    QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The stretch gives the table the spare height of the form.
    expanding.setVerticalStretch(1);
    list.table->setSizePolicy(expanding);
    list.table->horizontalHeader()->setStretchLastSection(true);
    list.table->verticalHeader()->setCascadingSectionResizes(true);
    list.table->verticalHeader()->setMinimumSectionSize(20);
    list.table->verticalHeader()->setDefaultSectionSize(20);
    second->addWidget(list.table);

    list.side = new QVBoxLayout();
    list.side->setObjectName(QStringLiteral("verticalLayout"));
    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    list.buttonAdd = formToolButton(form, "buttonAdd", QString(), ":/images/add.png");
    list.buttonRemove = formToolButton(form, "buttonRemove", QString(), ":/images/delete.png");
    buttons->addWidget(list.buttonAdd);
    buttons->addWidget(list.buttonRemove);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    list.side->addLayout(buttons);

    list.group = new QGroupBox(form);
    list.group->setObjectName(QStringLiteral("groupBox"));
    // Left empty here; the group is the place for the input widgets of the particular editor.
    list.groupLayout = new QVBoxLayout(list.group);
    list.groupLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    list.side->addWidget(list.group);
    second->addLayout(list.side);
    list.outer->addLayout(second);
    // Has to follow the creation of both buttons and the group, because it sets their texts
    // through the pointers in list.
    retranslateListForm(form, list);
    return list;
}

void retranslateListForm(QWidget* form, const ListForm& list)
{
    form->setWindowTitle(QCoreApplication::translate("DetailFilterForms", "Form"));
    retranslateMatchChoice(list.match);
    list.buttonAdd->setText(QCoreApplication::translate("DetailFilterForms", "Add"));
    list.buttonRemove->setText(QCoreApplication::translate("DetailFilterForms", "Remove"));
    list.group->setTitle(QCoreApplication::translate(list.context, list.groupTitle));
}

// Call this last, after the side column is filled. The spacer pushes whatever was added before it
// to the top, and connectSlotsByName sees only children that exist at this moment, so a widget
// added later would stay unconnected.
void finishListForm(QWidget* form, const ListForm& list)
{
    list.side->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    QMetaObject::connectSlotsByName(form);
}

void setMatchChoice(const MatchChoice& choice, int32_t op)
{
    // Every operator other than In selects "That do not match", so the caller should pass an
    // operator of a list filter.
    if (op == In)
        choice.match->setChecked(true);
    else
        choice.noMatch->setChecked(true);
}

// Returns null in two cases: the text does not parse, or it parses to a filter of another kind,
// for which the cast yields null. Callers must test the result before using it.
std::shared_ptr<InListFilterInt> parseInListExpression(const std::string& expression)
{
    try
    {
        return std::dynamic_pointer_cast<InListFilterInt>(parseFilterExpression(expression));
    }
    catch (...)
    {
        mek::logCaught("mek.filter.DetailFilterForms", "Parsing a list filter expression", Poco::Message::PRIO_DEBUG);
        return std::shared_ptr<InListFilterInt>();
    }
}

std::vector<uint32_t> checkedValues(const QTableWidget* table)
{
    // Collects the values in row order, not in the order they were checked. Rows without an item
    // in column 0 are skipped.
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
        // Rows that are not listed are unchecked as well, so the table ends up showing exactly
        // this selection: with rows 1, 2 and 3 and the values 1 and 3, row 2 loses its mark. A
        // value without a row has no effect.
        const bool listed = std::find(values.begin(), values.end(), item->data(Qt::UserRole).toInt()) != values.end();
        item->setCheckState(listed ? Qt::Checked : Qt::Unchecked);
    }
}

void setCheckableCell(QTableWidget* table, int row, const QString& text, uint32_t value)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // An item shows a check box only once it has a check state, so the user-checkable flag alone
    // would not be enough.
    item->setCheckState(Qt::Unchecked);
    // The number is stored beside the text, so checkedValues and checkValues do not depend on how
    // the cell is worded.
    item->setData(Qt::UserRole, value);
    // The table takes ownership of the item and deletes one it replaces. The row must already
    // exist in the table.
    table->setItem(row, 0, item);
}

QString hexDigits(uint32_t value, int width)
{
    // Pads with zeros but does not cut: 255 with width 4 gives "00FF", while 0x12345 with width 4
    // stays "12345".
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
