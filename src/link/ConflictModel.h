#ifndef Solvane_Link_ConflictModel_INCLUDED
#define Solvane_Link_ConflictModel_INCLUDED

#include <QAbstractTableModel>

#include <memory>
#include <vector>

class RemoteControl;

/// The conflict editor's table: one row per channel of the working model,
/// columns "Ch", "Local Configuration", "Remote Configuration", "IDs" and
/// "Action"; the action (a ConflictAction) of every row starts as
/// UseFromDevice and can be changed where only links or security differ.
/// Both models are read again on every call. GUI thread only.
class ConflictModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ACTION_COLUMN = 4;

    explicit ConflictModel(std::shared_ptr<RemoteControl> session, QObject* parent = nullptr);
    ~ConflictModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// Stores an edited action of the action column.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const std::vector<int>& actions() const { return _actions; }

private:
    struct Facts;
    Facts factsOf(int row) const;
    QVariant cellData(int row, int column, int role) const;
    int actionOf(int row) const;

    std::shared_ptr<RemoteControl> _session;
    std::vector<int> _actions;
};

#endif
