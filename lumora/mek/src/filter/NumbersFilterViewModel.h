#ifndef Mek_Filter_NumbersFilterViewModel_INCLUDED
#define Mek_Filter_NumbersFilterViewModel_INCLUDED

#include <QAbstractTableModel>

#include <vector>

namespace mek {

/// The value list of a number filter editor, shown as "0x.." and decimal
/// (both of the low 16 bits). Read-only cells. GUI thread only.
class NumbersFilterViewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit NumbersFilterViewModel(QObject* parent = nullptr);
    ~NumbersFilterViewModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    /// Never throws.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const std::vector<uint32_t>& values() const { return _values; }
    /// Appends the value unless it is listed already; true when appended.
    bool addValue(uint32_t value);
    void removeValue(int row);
    /// Replaces the list as given (duplicates kept); emits modified().
    void setValues(const std::vector<uint32_t>& values);

signals:
    void modified();

private:
    std::vector<uint32_t> _values;
};

} // namespace mek

#endif
