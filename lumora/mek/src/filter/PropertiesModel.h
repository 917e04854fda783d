#ifndef Mek_Filter_PropertiesModel_INCLUDED
#define Mek_Filter_PropertiesModel_INCLUDED

#include "utility/PropertyCollection.h"

#include <QAbstractTableModel>

#include <utility>
#include <vector>

namespace mek {

/// Read-only key/value table of one telegram's properties, keys in ascending
/// text order, integers in decimal. GUI thread only.
class PropertiesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit PropertiesModel(QObject* parent = nullptr);
    ~PropertiesModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    /// Never throws.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// Replaces the rows by the collection's keys and value texts.
    void setPropertyCollection(const lumora::utility::PropertyCollection& properties);

private:
    std::vector<std::pair<QString, QString>> _rows;  // (value text, key)
};

} // namespace mek

#endif
