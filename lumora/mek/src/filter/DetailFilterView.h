#ifndef Mek_Filter_DetailFilterView_INCLUDED
#define Mek_Filter_DetailFilterView_INCLUDED

// Detail editors of the filter list.
//
// DetailFilterView           the holder inside the filter list editor: shows the
//                            editor of the current row, saves its expression
// createDetailFilterView     picks the editor class by filter type
// AbstractDetailFilterView   the editors' base (setExpression, expression, modified)
//
// setCurrent(row) -> new editor -> setExpression(row's text) -> connect modified()
// -> every later modified() writes expression() into the row's "Expression"
// cell; the row stays pending until Apply. The restore runs before the
// connection, so opening a row never marks the list pending. GUI thread only.

#include "filter/AbstractDetailFilterView.h"

#include <QWidget>

class QHBoxLayout;

namespace mek {

class FilterModel;

/// The editor for a filter type, child of parent; internal filters get a
/// read-only custom editor. The caller owns it through the parent.
AbstractDetailFilterView* createDetailFilterView(QWidget* parent, int type);

/// Holds the detail editor of one row of a FilterModel. GUI thread only.
class DetailFilterView : public QWidget
{
    Q_OBJECT

public:
    explicit DetailFilterView(QWidget* parent = nullptr);
    ~DetailFilterView() override;

    /// The model whose rows are shown; not owned.
    void setModel(FilterModel* model);
    /// Shows a fresh editor for the row, or none for a negative row. A row the
    /// model does not have throws std::out_of_range before anything changes.
    void setCurrent(int row);
    int currentRow() const { return _row; }
    /// The editor shown, or null.
    AbstractDetailFilterView* currentView() const { return _view; }
    /// Passes the selected telegram's properties to the editor shown.
    void setTelegramProperties(const lumora::utility::PropertyCollection& properties);

public slots:
    /// Writes the editor's expression into the row (nothing without one).
    void saveFilterExpression();

private:
    QHBoxLayout* _layout;                 // owned by the widget
    AbstractDetailFilterView* _view = nullptr;  // child of the holder
    FilterModel* _model = nullptr;        // not owned
    int _row = -1;
};

} // namespace mek

#endif
