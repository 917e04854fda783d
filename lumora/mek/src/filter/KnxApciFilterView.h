#ifndef Mek_Filter_KnxApciFilterView_INCLUDED
#define Mek_Filter_KnxApciFilterView_INCLUDED

#include "filter/AbstractDetailFilterView.h"
#include "filter/DetailFilterForms.h"

#include <QString>

class QTableWidget;

namespace mek {

/// The row name of a frame class: the radio-medium variants and "RestartType0"
/// show as their service ("DomainAddressWrite", "Restart"), others unchanged.
QString apciDisplayName(const QString& frameName);

/// Detail editor of APCI filters: a sortable, checkable table of the
/// application services (name and APCI code); the checked codes become
/// "apdu.apci in [...]" in the table's current order. GUI thread only.
class KnxApciFilterView : public AbstractDetailFilterView
{
    Q_OBJECT

public:
    explicit KnxApciFilterView(QWidget* parent = nullptr);
    ~KnxApciFilterView() override;

    /// Refills the table, then checks the values of an in-list filter (any
    /// key); anything else leaves every row unchecked.
    void setExpression(const std::string& expression) override;
    std::string expression() const override;
    /// Fills the table with every application service, unchecked.
    static void fillTable(QTableWidget* table);

    QTableWidget* table() const { return _table; }

public slots:
    void on_tableWidget_cellChanged(int row, int columm);
    void on_radioButtonMatch_toggled(bool checked);

protected:
    void retranslateUi() override;

private:
    static void setColumnTitles(QTableWidget* table);

    MatchChoice _match;
    QTableWidget* _table = nullptr;  // owned by the form
};

} // namespace mek

#endif
