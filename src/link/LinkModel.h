#ifndef Solvane_Link_LinkModel_INCLUDED
#define Solvane_Link_LinkModel_INCLUDED

// The link table of a link document: one row per channel of the session's
// reference model (children: the security rows of secure channels), eleven
// columns, edits stored into the reference model, every value that differs
// from the working model bold and red, and a short highlight of the rows
// whose links hold the EnOcean id the gateway just reported.
//
// The items read the two gateway models on demand. A session step on the
// thread pool rewrites those models, so the document brackets every step
// with beginSessionStep/endSessionStep: in between the table answers from a
// snapshot taken at the start (no cell is editable, and an edit committed by
// an editor that was already open is kept), and at the end it is rebuilt
// from the models and the kept edits are applied. GUI thread only.

#include "core/AbstractTreeItemModel.h"

#include "utility/OncePerKindLog.h"
#include "utility/PropertyCollection.h"

#include <QTimer>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

class RemoteControl;

class LinkModel : public mek::AbstractTreeItemModel
{
    Q_OBJECT

public:
    LinkModel(QObject* parent, std::shared_ptr<RemoteControl> session);
    ~LinkModel() override;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// Rebuilds all rows from the reference model; nothing without one.
    /// During a session step the rebuild waits for endSessionStep.
    void rebuildTree();

    /// Call on the GUI thread before a step that may change the gateway
    /// models starts; calls nest.
    void beginSessionStep();
    /// Call on the GUI thread when that step has ended (also after an
    /// error); the outermost call rebuilds the tree and then applies the
    /// edits committed during the step (setData, in their order) to the cells
    /// at the same place; one whose cell is gone or no longer editable is
    /// logged and dropped.
    void endSessionStep();
    bool isInSessionStep() const { return _stepDepth > 0; }

    std::shared_ptr<RemoteControl> remoteControl() const { return _session; }
    /// The EnOcean id whose rows are highlighted, -1 for none.
    int32_t highlightedId() const { return _highlightedId; }

public slots:
    /// One decoded bus-monitor report of the gateway.
    void onTelegramReceived(lumora::utility::PropertyCollection report);
    void onResetTimer();
    void redrawBackground();

private:
    // What the table showed of one cell when a session step began.
    struct FrozenCell
    {
        QVariant display;
        QVariant decoration;
        QVariant font;
        QVariant foreground;
        QVariant sizeHint;
        Qt::ItemFlags flags;
        bool grey = false;
    };
    struct FrozenRow
    {
        bool channelRow = false;
        std::vector<int32_t> linkIds;
        std::vector<FrozenCell> cells;
    };
    // An edit committed during a step: the row numbers from the top level
    // down to its row, its column and the value.
    struct PendingEdit
    {
        std::vector<int> rows;
        int column = 0;
        QVariant value;
    };

    QVariant liveData(const mek::TreeItem::Ptr& item, const QModelIndex& index, int role) const;
    QVariant frozenData(const mek::TreeItem::Ptr& item, const QModelIndex& index, int role) const;
    Qt::ItemFlags liveFlags(const QModelIndex& index) const;
    QVariant background(bool channelRow, int column, bool grey, const std::vector<int32_t>& linkIds) const;
    std::vector<int32_t> linkIds(const mek::TreeItem& item) const;
    void freezeRows(const QModelIndex& parent);
    bool setItemData(const mek::TreeItem::Ptr& item, int column, const QVariant& value);
    void applyPendingEdits();

    std::shared_ptr<RemoteControl> _session;
    std::atomic<int32_t> _highlightedId{-1};
    QTimer _resetTimer;
    int _stepDepth = 0;
    bool _rebuildPending = false;
    std::map<const mek::TreeItem*, FrozenRow> _frozen;
    std::vector<PendingEdit> _pendingEdits;
    // data() and flags() run on every repaint: each kind of failure is told once.
    mutable lumora::utility::OncePerKindLog _cellFailures{"LinkModel"};
};

#endif
