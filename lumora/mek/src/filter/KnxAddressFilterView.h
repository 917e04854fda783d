#ifndef Mek_Filter_KnxAddressFilterView_INCLUDED
#define Mek_Filter_KnxAddressFilterView_INCLUDED

#include "filter/AbstractDetailFilterView.h"
#include "filter/DetailFilterForms.h"

#include <QModelIndex>

#include <vector>

class QGroupBox;
class QRadioButton;
class QTableView;
class QToolButton;

namespace mek {

class AddressesModel;
class KnxAddressSmallWidget;

/// The address list editor shared by the source and destination filters: a
/// list of 16-bit addresses, the match choice, an entry widget (decimal or
/// hexadecimal) and the address type (individual or group). Every change
/// emits modified(). GUI thread only.
class KnxAddressFilterView : public AbstractDetailFilterView
{
    Q_OBJECT

public:
    explicit KnxAddressFilterView(QWidget* parent = nullptr);
    ~KnxAddressFilterView() override;

    /// Replaces the whole list.
    void setAddresses(const std::vector<quint16>& addresses);

    AddressesModel* addressesModel() const { return _model; }

public slots:
    void onCurrentRowChanged(const QModelIndex& current, const QModelIndex& previous);
    void on_radioHex_toggled(bool checked);
    void on_radioIndividual_toggled(bool checked);
    void on_buttonAdd_clicked();
    void on_buttonRemove_clicked();
    void on_radioButtonMatch_toggled(bool checked);

protected:
    /// The list, each address widened to 32 bits.
    std::vector<uint32_t> values() const;
    bool matchChosen() const;
    int addressType() const;
    /// Restores the match choice and the list of an in-list filter.
    void restoreList(const InListFilterInt& filter);

    void retranslateUi() override;

    ListForm _list;  // form widgets are owned by their Qt parents
    QGroupBox* _groupAddressType = nullptr;
    QRadioButton* _radioIndividual = nullptr;
    QRadioButton* _radioGroup = nullptr;

private:
    void buildForm();

    KnxAddressSmallWidget* _address = nullptr;
    QRadioButton* _radioDec = nullptr;
    QRadioButton* _radioHex = nullptr;
    AddressesModel* _model = nullptr;  // child object
};

/// Source addresses: "source in [...]", always individual addresses.
class KnxSourceAddressFilterView : public KnxAddressFilterView
{
    Q_OBJECT

public:
    explicit KnxSourceAddressFilterView(QWidget* parent = nullptr);

    /// Reads an in-list filter back (any key); anything else is ignored.
    void setExpression(const std::string& expression) override;
    std::string expression() const override;
};

/// Destination addresses: "destination in [...] and
/// control_field_2.destination_address_type == <0 individual, 1 group>".
class KnxDestinationAddressFilterView : public KnxAddressFilterView
{
    Q_OBJECT

public:
    explicit KnxDestinationAddressFilterView(QWidget* parent = nullptr);

    /// Reads an and-chain of an in-list and an integer term back; anything else is ignored.
    void setExpression(const std::string& expression) override;
    std::string expression() const override;
};

} // namespace mek

#endif
