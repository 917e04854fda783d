#ifndef Mek_Property_PropertyModel_INCLUDED
#define Mek_Property_PropertyModel_INCLUDED

#include "property/Property.h"

#include <QAbstractTableModel>

#include <vector>

namespace mek {

/// The rows of a PropertyEditor: column 0 "Property Name", column 1 "Value"
/// (editable unless the row is read-only or not valid). The custom roles
/// hand the delegate what it needs to build an editor. GUI thread only.
class PropertyModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using Properties = std::vector<Property::Ptr>;

    enum Role
    {
        TypeRole = Qt::UserRole,
        ValueTypeNameRole,
        ValidRole,
        RangeRole,
        SizeRole,
        ChoicesRole,
        EchoModeRole
    };

    explicit PropertyModel(QObject* parent = nullptr);
    ~PropertyModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Any exception gives an invalid QVariant.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// Edit role, column 1 only: stores qVariantToVar(value) with notification,
    /// emits propertyChanged(row) and dataChanged. False otherwise or on error.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const Properties& properties() const { return _properties; }

signals:
    void propertyChanged(uint row);

public slots:
    void addProperty(mek::Property::Ptr property);
    void removeProperties();
    void setProperties(mek::PropertyModel::Properties properties);
    /// dataChanged over column 0 of every row (nothing without rows).
    void updateData();

private:
    QVariant roleData(const Property& property, int column, int role) const;

    Properties _properties;
};

} // namespace mek

#endif
