/*
 * Gives the decoded-field tree its fixed width and its single column title, while cell contents
 * come from the base model.
 */
#include "lumora/access/busmonitor/FrameInterpretationModel.h"

namespace mek {

FrameInterpretationModel::FrameInterpretationModel(QObject* parent) : AbstractTreeItemModel(parent) {}

FrameInterpretationModel::~FrameInterpretationModel() = default;

int FrameInterpretationModel::columnCount(const QModelIndex&) const
{
    // The same for every parent, and in step with columns 0 to 2 that FieldItem::data answers.
    return 3;
}

QVariant FrameInterpretationModel::data(const QModelIndex& index, int role) const
{
    return AbstractTreeItemModel::data(index, role);
}

QVariant FrameInterpretationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == 0 ? tr("Name") : tr("");
}

} // namespace mek
