#ifndef Mek_Filter_KnxHopCountFilterView_INCLUDED
#define Mek_Filter_KnxHopCountFilterView_INCLUDED

#include "filter/AbstractDetailFilterView.h"
#include "filter/DetailFilterForms.h"

class QTableWidget;

namespace mek {

/// Detail editor of hop-count filters: the counts 0 to 7 as a checkable
/// list; the checked counts become "control_field_2.hop_count in [...]".
/// GUI thread only.
class KnxHopCountFilterView : public AbstractDetailFilterView
{
    Q_OBJECT

public:
    explicit KnxHopCountFilterView(QWidget* parent = nullptr);
    ~KnxHopCountFilterView() override;

    /// Refills the table, then checks the values of an in-list filter (any
    /// key); anything else leaves every row unchecked.
    void setExpression(const std::string& expression) override;
    std::string expression() const override;

    QTableWidget* table() const { return _table; }

public slots:
    void on_tableWidget_cellChanged(int row, int columm);
    void on_radioButtonMatch_toggled(bool checked);

protected:
    void retranslateUi() override;

private:
    MatchChoice _match;
    QTableWidget* _table = nullptr;  // owned by the form
};

} // namespace mek

#endif
