#ifndef Mek_Filter_AddressesModel_INCLUDED
#define Mek_Filter_AddressesModel_INCLUDED

#include <QAbstractTableModel>

#include <vector>

namespace mek {

/// The address list of an address filter editor: one 16-bit KNX address per
/// row (duplicates allowed), shown and edited as four hexadecimal digits, as
/// an individual and as a group address. GUI thread only.
class AddressesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit AddressesModel(QObject* parent = nullptr);
    ~AddressesModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    /// Never throws.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// Parses the text by the column; an unreadable text keeps the address
    /// and is told in a warning box, which comes when the person is there
    /// (BoxQueue::answerTyped).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const std::vector<quint16>& addresses() const { return _addresses; }
    /// Replaces the whole list; emits modified() even when both are empty.
    void setAddresses(const std::vector<quint16>& addresses);
    /// Appends one address.
    void appendAddress(quint16 address);
    /// Removes one row.
    void removeAddress(int row);

signals:
    void modified();

private:
    std::vector<quint16> _addresses;
};

} // namespace mek

#endif
