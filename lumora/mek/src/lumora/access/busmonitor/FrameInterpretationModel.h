#ifndef Mek_Busmonitor_FrameInterpretationModel_INCLUDED
#define Mek_Busmonitor_FrameInterpretationModel_INCLUDED

#include "core/AbstractTreeItemModel.h"

namespace mek {

/// The three-column tree of the decoded fields of one telegram (name, raw
/// value, interpreted value), built by FrameInterpretationView. GUI thread only.
class FrameInterpretationModel : public AbstractTreeItemModel
{
    Q_OBJECT

public:
    explicit FrameInterpretationModel(QObject* parent = nullptr);
    ~FrameInterpretationModel() override;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// "Name" over column 0, an empty title over the other two.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// The model reset around a rebuild of the tree: the reset ends also when
    /// building throws, so the views never stay inside an unfinished reset.
    template <typename Build>
    void rebuild(Build build);
};

// inlines

template <typename Build>
void FrameInterpretationModel::rebuild(Build build)
{
    beginResetModel();
    try
    {
        build(rootItem());
    }
    catch (...)
    {
        endResetModel();
        throw;
    }
    endResetModel();
}

} // namespace mek

#endif
