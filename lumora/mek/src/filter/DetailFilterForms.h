#ifndef Mek_Filter_DetailFilterForms_INCLUDED
#define Mek_Filter_DetailFilterForms_INCLUDED

// Pieces the detail editors share: the match choice ("That match" / "That do
// not match"), reading an in-list expression back, and the checkable value
// tables. GUI thread only.

#include "filter/Filter.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QBoxLayout;
class QGroupBox;
class QRadioButton;
class QTableView;
class QTableWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace mek {

struct MatchChoice
{
    QRadioButton* match = nullptr;    // "radioButtonMatch", checked when built
    QRadioButton* noMatch = nullptr;  // "radioButtonNoMatch"
};

/// Builds the match choice row (named layoutName) into outer. The texts the
/// detail forms share are translated in the context "DetailFilterForms".
MatchChoice addMatchChoice(QWidget* form, QBoxLayout* outer, const char* layoutName);
/// Sets the texts of the match choice in the installed language.
void retranslateMatchChoice(const MatchChoice& choice);
/// An auto-raised tool button with the text beside the icon.
QToolButton* formToolButton(QWidget* parent, const char* name, const QString& text, const char* icon);

/// The form of an editor over a checkable value table: outer layout
/// "verticalLayout" without margins, the match choice in "horizontalLayout",
/// then "tableWidget" (vertical header hidden, rows 20 pixels, last column
/// stretched). Sorting is left to the caller.
QTableWidget* buildCheckTableForm(QWidget* form, const char* objectName, int width, int height,
    MatchChoice& match);
/// Sets the texts of a checkable value table's form (title, match choice)
/// in the installed language; the column titles are the editor's own.
void retranslateCheckTableForm(QWidget* form, const MatchChoice& match);

/// The form of an editor over a value list: the match choice, the list table
/// and beside it the Add/Remove buttons and the "groupBox" for a new entry.
/// The caller fills groupLayout, may add more to side, then calls finishListForm.
struct ListForm
{
    QVBoxLayout* outer = nullptr;        // "verticalLayout_3"
    MatchChoice match;                   // in "horizontalLayout_4"
    QTableView* table = nullptr;         // in "horizontalLayout_2"
    QVBoxLayout* side = nullptr;         // "verticalLayout", beside the table
    QToolButton* buttonAdd = nullptr;    // in "horizontalLayout"
    QToolButton* buttonRemove = nullptr;
    QGroupBox* group = nullptr;          // "groupBox"
    QVBoxLayout* groupLayout = nullptr;  // "verticalLayout_2"
    const char* groupTitle = nullptr;    // source text of the group's title
    const char* context = nullptr;       // the form's own translation context
};
/// groupTitle is translated in context, the form's own.
ListForm buildListForm(QWidget* form, const char* tableName, const char* groupTitle, const char* context);
/// Closes the column beside the table with its vertical spacer and connects the form's slots by name.
void finishListForm(QWidget* form, const ListForm& list);
/// Sets the texts of a value list's form (title, match choice, buttons,
/// group title) in the installed language.
void retranslateListForm(QWidget* form, const ListForm& list);

/// Checks "That match" for the operator "in", "That do not match" for any other.
void setMatchChoice(const MatchChoice& choice, int32_t op);

/// The in-list filter of an expression; null when the text does not parse or
/// is another kind of filter. Never throws.
std::shared_ptr<InListFilterInt> parseInListExpression(const std::string& expression);

/// The user data (Qt::UserRole) of every row whose first cell is checked, top down.
std::vector<uint32_t> checkedValues(const QTableWidget* table);
/// Checks the rows whose user data is one of the values, unchecks the others.
void checkValues(QTableWidget* table, const std::vector<int32_t>& values);
/// The first cell of a value row: checkable, unchecked, value as user data.
void setCheckableCell(QTableWidget* table, int row, const QString& text, uint32_t value);
/// Upper-case hexadecimal digits, zero-filled to at least width.
QString hexDigits(uint32_t value, int width);
/// Shared table looks: vertical header hidden, rows 20 pixels, last column stretched.
void setValueTableLooks(QTableWidget* table);

} // namespace mek

#endif
