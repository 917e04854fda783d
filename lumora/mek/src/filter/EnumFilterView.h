#ifndef Mek_Filter_EnumFilterView_INCLUDED
#define Mek_Filter_EnumFilterView_INCLUDED

#include "filter/AbstractDetailFilterView.h"
#include "filter/DetailFilterForms.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

class QTableWidget;

namespace mek {

/// Builds the filter of a detail editor from its values and the match choice.
using FilterFunction = std::function<AbstractFilter::Ptr(const std::vector<uint32_t>& values, bool match)>;

/// Detail editor over a fixed set of named values: a sortable, checkable
/// table (name, "0x.." code) in ascending code order; the checked codes become
/// an in-list filter through the filter function. GUI thread only.
class EnumFilterView : public AbstractDetailFilterView
{
    Q_OBJECT

public:
    explicit EnumFilterView(QWidget* parent = nullptr);
    ~EnumFilterView() override;

    void setFilterFunction(const FilterFunction& function);
    /// Replaces the value map (code -> name); shown by the next fillTable.
    void setValues(const std::map<uint32_t, QString>& values);
    /// Refills the table from the value map, every row unchecked.
    void fillTable();

    /// Refills the table, then checks the values of an in-list filter (any
    /// key); values without a row are dropped.
    void setExpression(const std::string& expression) override;
    /// The checked codes in the table's current order. Throws
    /// std::bad_function_call without a filter function.
    std::string expression() const override;

    QTableWidget* table() const { return _table; }

public slots:
    void on_tableWidget_cellChanged(int row, int columm);
    void on_radioButtonMatch_toggled(bool checked);

protected:
    void retranslateUi() override;

private:
    void setColumnTitles();

    MatchChoice _match;
    QTableWidget* _table = nullptr;  // owned by the form
    FilterFunction _function;
    std::map<uint32_t, QString> _values;
};

/// The 23 EMI/cEMI message codes on "message_code".
class KnxMessageCodeFilterView : public EnumFilterView
{
    Q_OBJECT

public:
    explicit KnxMessageCodeFilterView(QWidget* parent = nullptr);
};

/// The object-server service codes on "sub_service".
class ZeboServiceFilterView : public EnumFilterView
{
    Q_OBJECT

public:
    explicit ZeboServiceFilterView(QWidget* parent = nullptr);
};

} // namespace mek

#endif
