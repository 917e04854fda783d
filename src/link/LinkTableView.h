#ifndef Solvane_Link_LinkTableView_INCLUDED
#define Solvane_Link_LinkTableView_INCLUDED

#include <QTreeView>

class LinkItemDelegate;

/// The tree view of a link document's LinkModel: edits through
/// LinkItemDelegate, copies the selection as tab-separated text with
/// Control+C, and shows no context menu. However an editor opens (double
/// click, F2), it starts with the whole value selected, and the presses
/// that finish the click sequence which opened it keep it so.
class LinkTableView : public QTreeView
{
public:
    explicit LinkTableView(QWidget* parent = nullptr);
    ~LinkTableView() override;

    using QTreeView::edit;

    /// The selected cells' display texts: one line per row number (in
    /// order), the columns up to the last selected one joined by TAB, each
    /// line ended by LF.
    QString selectionText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    /// As the tree view; an editor that opens has its whole value selected,
    /// and keeps it so through the rest of the click sequence that opened it.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    LinkItemDelegate* _delegate;
};

#endif
