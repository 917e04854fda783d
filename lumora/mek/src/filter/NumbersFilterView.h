#ifndef Mek_Filter_NumbersFilterView_INCLUDED
#define Mek_Filter_NumbersFilterView_INCLUDED

#include "filter/DetailFilterForms.h"
#include "filter/EnumFilterView.h"

#include <QModelIndex>

class QRadioButton;
class QTableView;
class QToolButton;

namespace mek {

class NumbersFilterViewModel;
class SpinBox;

/// Detail editor over a free list of numbers 0 to 255 added from a spin box
/// (decimal or hexadecimal entry); the list becomes an in-list filter through
/// the filter function. GUI thread only.
class NumbersFilterView : public AbstractDetailFilterView
{
    Q_OBJECT

public:
    explicit NumbersFilterView(QWidget* parent = nullptr);
    ~NumbersFilterView() override;

    void setFilterFunction(const FilterFunction& function);

    /// Replaces the list by the values of an in-list filter (any key), as they
    /// are; anything else leaves the view unchanged.
    void setExpression(const std::string& expression) override;
    /// Throws std::bad_function_call without a filter function.
    std::string expression() const override;

    NumbersFilterViewModel* valuesModel() const { return _model; }

public slots:
    void onCurrentRowChanged(const QModelIndex& current, const QModelIndex& previous);
    void on_radioHex_toggled(bool checked);
    void on_buttonAdd_clicked();
    void on_buttonRemove_clicked();
    void on_radioButtonMatch_toggled(bool checked);

protected:
    void retranslateUi() override;

private:
    void buildForm();

    ListForm _list;  // form widgets are owned by their Qt parents
    SpinBox* _spinBox = nullptr;
    QRadioButton* _radioHex = nullptr;
    QRadioButton* _radioDec = nullptr;
    NumbersFilterViewModel* _model = nullptr;  // child object
    FilterFunction _function;
};

/// Object-server start items on "start_item".
class ZeboStartItemFilterView : public NumbersFilterView
{
    Q_OBJECT

public:
    explicit ZeboStartItemFilterView(QWidget* parent = nullptr);
};

/// Object-server item counts on "number_of_items".
class ZeboNumberOfItemsFilterView : public NumbersFilterView
{
    Q_OBJECT

public:
    explicit ZeboNumberOfItemsFilterView(QWidget* parent = nullptr);
};

/// Capturing interfaces (port ids) on "mek.port_id".
class InterfaceFilterView : public NumbersFilterView
{
    Q_OBJECT

public:
    explicit InterfaceFilterView(QWidget* parent = nullptr);
};

} // namespace mek

#endif
