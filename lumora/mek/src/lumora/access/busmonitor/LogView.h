#ifndef Mek_Busmonitor_LogView_INCLUDED
#define Mek_Busmonitor_LogView_INCLUDED

#include <QTableView>

#include <cstdint>

class QAction;

namespace mek {

/// A table view for any log of rows: copies the selected cells or the whole
/// table as plain text, selects everything, accepts dragged header sections
/// and follows new rows at the bottom until the user scrolls away.
class LogView : public QTableView
{
    Q_OBJECT

public:
    explicit LogView(QWidget* parent = nullptr);
    ~LogView() override;

    /// Checked for true, Unchecked for false; emits autoScrollChanged on a change.
    void setAutoScroll(bool enable);
    Qt::CheckState autoScrollState() const { return _autoScroll; }

signals:
    void autoScrollChanged(Qt::CheckState state);

public slots:
    void copy();
    void copyAll();
    void selectAll() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    /// Sets the actions' texts again on QEvent::LanguageChange.
    void changeEvent(QEvent* event) override;

protected slots:
    void rowsInserted(const QModelIndex& parent, int first, int last) override;
    void verticalScrollbarValueChanged(int value) override;

private:
    void retranslateActions();
    void changeAutoScroll(Qt::CheckState state);
    /// True when the model still holds rows that it has not announced yet.
    bool modelHasPendingRows() const;

    Qt::CheckState _autoScroll = Qt::Unchecked;
    int64_t _lastScrollTime = 0;
    QAction* _copyAction;       // child of the view
    QAction* _copyAllAction;    // child of the view
    QAction* _selectAllAction;  // child of the view
};

} // namespace mek

#endif
