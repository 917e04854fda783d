#ifndef Mek_Filter_FilterView_INCLUDED
#define Mek_Filter_FilterView_INCLUDED

// The filter list editor of a bus-monitor page.
//
// FilterModel     six-column table over the rows (settings + filter built from the
//                 expression) and the applied set last handed to the telegram model
// FilterDelegate  combo-box editors for Active, Action and Color
// FilterView      the panel: table, Add/Remove/Up/Down/Revert/Apply, detail holder
// builders        filters made from a telegram's fields or from a detail editor's values
//
// Every edit (table cell, detail editor, add, move, remove) is pending until
// Apply: apply() copies each row's settings into its filter and rebuilds the
// applied set in row order, then FilterView emits applied() and the page hands
// filters() to the telegram model. Revert reloads the rows from the applied set.
// When the telegram model refuses the set, the page gives the set in effect
// back as the applied set and the rows stay pending, as the user left them.
// Cancelling one cell editor (Escape) drops only that edit. On a language
// change the panel, its menus and the detail editor shown set their texts
// again. GUI thread only.

#include "filter/Filter.h"

#include "utility/OncePerKindLog.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QGroupBox;
class QMenu;
class QTableView;
class QToolButton;

namespace mek {

class DetailFilterView;

/// The 31 colour names new filters take in turn.
const QStringList& filterColors();
/// True for the two filters the telegram model keeps in front of every set.
bool isInternalFilterType(int type);
/// The "Type" column text of a filter type ("knx mc", "quarrow", "unknown" ...).
QString filterTypeText(int type);
/// The "Action" cell and choice of an action in the installed language
/// ("Drop", "Hide", "Tag"; "Unknown" for any other code).
QString filterActionText(int32_t action);
/// The "Active" cell and choice of a state in the installed language ("Active", "Inactive").
QString filterActiveText(bool active);

/// The rows of the filter list and the applied set. GUI thread only.
class FilterModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        TypeColumn = 0,
        NameColumn = 1,
        ActiveColumn = 2,
        ActionColumn = 3,
        ColorColumn = 4,
        ExpressionColumn = 5,
        ColumnCount = 6
    };

    /// One row: the settings being edited and the filter of its expression
    /// (empty when the expression does not parse).
    struct FilterEntry
    {
        FilterSettings settings;
        AbstractFilter::Ptr filter;
    };

    explicit FilterModel(QObject* parent = nullptr);
    ~FilterModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    /// Never throws: any failure gives an empty value.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// Edit role only; never throws (failures are logged and give false).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// Appends a row with a copy of the filter's settings, sharing the filter.
    void addFilter(const AbstractFilter::Ptr& filter);
    /// Swaps the row with the one above it (announced as a row move); row <= 0 does nothing.
    void moveRowUp(int row);
    void removeFilterAt(int row);
    /// The first row of the type; Poco::Exception "Filter not found" without one.
    int rowOfType(int type) const;
    /// Replaces all rows by the set's filters; the set becomes the applied set.
    void loadFilters(const Filters& filters);
    /// After an Apply that the telegram list refused: the set still in effect
    /// becomes the applied set again, while the rows keep their edits,
    /// pending (Revert goes back to that set, Apply tries the rows again).
    void restoreApplied(const Filters& filters);
    /// A row; std::out_of_range for a row the model does not have.
    const FilterEntry& entry(int row) const;
    /// Switches a row's active flag, marking the list pending when it changes.
    void setRowActive(int row, bool active);

    const Filters& appliedFilters() const { return _applied; }
    bool isModified() const { return _modified; }

public slots:
    /// Copies the rows' settings into their filters and rebuilds the applied set.
    void apply();
    /// Item-model hook that views call when a cell editor is cancelled: the
    /// cancelled edit never reached the model, so the other pending edits stay.
    void revert() override;
    /// Throws every pending edit away: the rows are reloaded from the applied set.
    void revertFilters();
    /// Removes every row that is not an internal filter.
    void removeFilters();

signals:
    void modified(bool isModified);

private:
    QVariant editValue(const FilterEntry& entry, int column) const;
    void storeValue(FilterEntry& entry, int column, const QVariant& value);
    void setModified(bool pending);

    bool _modified = false;
    Filters _applied;
    std::vector<FilterEntry> _rows;
    mutable lumora::utility::OncePerKindLog _dataFailures{"mek.lumora.filter.FilterView"};  // data() runs on every repaint
};

/// Combo-box editors for the Active, Action and Color cells; each choice is
/// stored at once. GUI thread only.
class FilterDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FilterDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;

public slots:
    /// Commits the sending editor and closes it.
    void commitAndClose(int);
};

/// The filter list editor. Owns its model, delegate and menus. GUI thread only.
class FilterView : public QWidget
{
    Q_OBJECT

public:
    explicit FilterView(QWidget* parent = nullptr);
    ~FilterView() override;

    /// Names ("New filter %1", first free number) and colours the filter,
    /// appends it and makes it the current row. Nothing is applied.
    void addFilter(const AbstractFilter::Ptr& filter);
    /// Builds a filter of the type from a telegram's properties and adds it;
    /// with applyNow and nothing pending before, applies at once. Conversion
    /// errors of the telegram's values reach the caller (nothing is added).
    void createFilter(int type, const lumora::utility::PropertyCollection& properties, bool applyNow);
    /// Installs the add menu on the Add button; "Custom" only with withCustom.
    void createAddFilterMenu(bool withCustom);
    /// The applied set.
    const Filters& filters() const;
    /// Clears the details and loads the set.
    void setGlobalFilters(const Filters& filters);
    /// After an Apply that the telegram list refused: filters, the set still
    /// in effect, becomes the applied set again; the rows keep what the user
    /// made of them, shown as not applied (Apply and Revert enabled).
    void restoreAppliedFilters(const Filters& filters);
    /// Poco::Exception "Filter not found" when no row has the type.
    bool isFilterActive(int type) const;
    /// Switches the row of the type; applies at once when nothing else was
    /// pending. Poco::Exception "Filter not found" when no row has the type.
    void setFilterActive(int type, bool active);
    /// Forwards the selected telegram's properties to the detail editor.
    void setTelegramProperties(const lumora::utility::PropertyCollection& properties);

    FilterModel* model() const { return _model; }
    QTableView* tableView() const { return _table; }
    DetailFilterView* detailView() const { return _detail; }
    QMenu* addFilterMenu() const { return _addMenu; }
    int counter() const { return _counter; }

signals:
    void applied();
    void modified(bool isModified);

public slots:
    void onApply();
    void onRevert();
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void on_buttonUp_clicked();
    void on_buttonDown_clicked();
    void removeFilter();

protected:
    /// On QEvent::LanguageChange, after QWidget's handling, sets the form's
    /// texts, the menus' entries and the details' title again.
    void changeEvent(QEvent* event) override;

private:
    /// An entry of the add menu: its action and the source texts it shows.
    struct MenuText
    {
        QAction* action;
        const char* text;
        const char* toolTip;  // null for none
    };

    void buildForm();
    void retranslateForm();
    /// Widens the Active and Action columns where their words need more room.
    void fitWordColumns();
    void retranslateAddMenu();
    void showDetails(int row);
    /// "Filter Details: " and the row's name.
    QString detailTitle(int row) const;
    void updateButtons();
    int currentRow() const;
    QAction* addMenuText(QMenu* menu, const char* text, const char* toolTip = nullptr);
    void addMenuEntry(QMenu* menu, const char* text, const char* toolTip, int type,
        const std::function<AbstractFilter::Ptr(const lumora::utility::PropertyCollection&)>& builder);

    // the form; every widget is owned by its Qt parent
    QGroupBox* _groupFilters = nullptr;
    QToolButton* _buttonAdd = nullptr;
    QToolButton* _buttonRemove = nullptr;
    QToolButton* _buttonUp = nullptr;
    QToolButton* _buttonDown = nullptr;
    QToolButton* _buttonRevert = nullptr;
    QToolButton* _buttonApply = nullptr;
    QTableView* _table = nullptr;
    QGroupBox* _groupDetail = nullptr;
    DetailFilterView* _detail = nullptr;
    QAction* _removeSelected = nullptr;
    QAction* _removeAll = nullptr;
    QMenu* _addMenu = nullptr;
    std::vector<MenuText> _addMenuTexts;  // the add menu's entries, titles and sub-menus

    FilterModel* _model = nullptr;        // child object
    FilterDelegate* _delegate = nullptr;  // child object
    int _counter = 0;
};

// Builders. From a telegram: the field's value from the properties (an empty
// value list when the field is missing or not a number). From values: the
// detail editors' choices. Every result holds its expression text.

using FilterValues = std::vector<uint32_t>;

/// An in-list filter on key with op "in" (match) or "not_in"; expression = its text.
AbstractFilter::Ptr inListFilter(const std::string& key, const FilterValues& values, bool match);
/// "key == value" as an integer filter.
AbstractFilter::Ptr customFilter(const std::string& key, int32_t value);
/// The parsed expression, or an empty pointer when it does not parse.
AbstractFilter::Ptr parseFilterOrNull(const std::string& text);
/// An integer kind converted to int, a text parsed as decimal with "," as
/// thousands separator; false for anything else. Conversion errors of an
/// integer that does not fit throw.
bool varToInt(const Poco::Dynamic::Var& value, int& result);

AbstractFilter::Ptr messageCodeFilter(const lumora::utility::PropertyCollection& properties);
AbstractFilter::Ptr sourceAddressFilter(const lumora::utility::PropertyCollection& properties);
AbstractFilter::Ptr destinationAddressFilter(const lumora::utility::PropertyCollection& properties);
AbstractFilter::Ptr hopCountFilter(const lumora::utility::PropertyCollection& properties);
AbstractFilter::Ptr tpduFilter(const lumora::utility::PropertyCollection& properties);
AbstractFilter::Ptr apciFilter(const lumora::utility::PropertyCollection& properties);
AbstractFilter::Ptr zeboServiceFilter(const lumora::utility::PropertyCollection& properties);
AbstractFilter::Ptr zeboStartItemFilter(const lumora::utility::PropertyCollection& properties);
AbstractFilter::Ptr zeboNumberOfItemsFilter(const lumora::utility::PropertyCollection& properties);
AbstractFilter::Ptr interfaceFilter(const lumora::utility::PropertyCollection& properties);

AbstractFilter::Ptr messageCodeFilterFromValues(const FilterValues& values, bool match);
AbstractFilter::Ptr sourceAddressFilterFromValues(const FilterValues& values, bool match);
/// "destination in [...] and control_field_2.destination_address_type == <type>".
AbstractFilter::Ptr destinationAddressFilterFromValues(const FilterValues& values, int addressType, bool match);
AbstractFilter::Ptr apciFilterFromValues(const FilterValues& values, bool match);
AbstractFilter::Ptr zeboServiceFilterFromValues(const FilterValues& values, bool match);
AbstractFilter::Ptr zeboStartItemFilterFromValues(const FilterValues& values, bool match);
AbstractFilter::Ptr zeboNumberOfItemsFilterFromValues(const FilterValues& values, bool match);
AbstractFilter::Ptr interfaceFilterFromValues(const FilterValues& values, bool match);

} // namespace mek

#endif
