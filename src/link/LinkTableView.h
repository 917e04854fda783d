#ifndef Solvane_Link_LinkTableView_INCLUDED
#define Solvane_Link_LinkTableView_INCLUDED

#include <QTreeView>

class LinkItemDelegate;

/// The tree view of a link document's LinkModel: edits through
/// LinkItemDelegate, copies the selection as tab-separated text with
/// Control+C, and shows no context menu.
class LinkTableView : public QTreeView
{
public:
    explicit LinkTableView(QWidget* parent = nullptr);
    ~LinkTableView() override;

    /// The selected cells' display texts: one line per row number (in
    /// order), the columns up to the last selected one joined by TAB, each
    /// line ended by LF.
    QString selectionText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    LinkItemDelegate* _delegate;
};

#endif
