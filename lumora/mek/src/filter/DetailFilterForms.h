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
class QRadioButton;
class QTableWidget;
class QWidget;

namespace mek {

struct MatchChoice
{
    QRadioButton* match = nullptr;    // "radioButtonMatch", checked when built
    QRadioButton* noMatch = nullptr;  // "radioButtonNoMatch"
};

/// Builds the match choice row (named layoutName) into outer; texts are
/// translated in the form's context.
MatchChoice addMatchChoice(QWidget* form, QBoxLayout* outer, const char* layoutName, const char* context);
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
