#ifndef Mek_Busmonitor_TelegramView_INCLUDED
#define Mek_Busmonitor_TelegramView_INCLUDED

#include "lumora/access/busmonitor/LogView.h"

#include <QList>

class QAction;
class QMenu;

namespace mek {

class BusMonitorModel;

/// The telegram table of a bus-monitor page: owns its telegram model and the
/// two "show" actions of the page's settings menu, and creates filters from
/// the clicked cell through its context menu.
class TelegramView : public LogView
{
    Q_OBJECT

public:
    explicit TelegramView(QWidget* parent = nullptr);
    ~TelegramView() override;

    BusMonitorModel* telegramModel() const { return _model; }
    QAction* llAckAction() const { return _llAckAction; }
    QAction* lDataConAction() const { return _lDataConAction; }

    /// The name of a filter type as the context menu shows it (not translated).
    static QString filterTypeName(int filterType);
    /// The filter types offered for a column, in menu order; 0xFFFF for none.
    static QList<int> filterTypesForColumn(int column);
    /// The context menu for a cell, as contextMenuEvent runs it (owned by the caller).
    QMenu* createContextMenu(const QModelIndex& index);

signals:
    void createFilter(int filterType);

public slots:
    void copyTelegramBufferAsList();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    /// Sets the show actions' texts again on QEvent::LanguageChange.
    void changeEvent(QEvent* event) override;

private:
    void retranslateActions();

    BusMonitorModel* _model;
    QAction* _llAckAction;
    QAction* _lDataConAction;
};

} // namespace mek

#endif
