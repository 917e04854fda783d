#ifndef Mek_Access_AccessPortButtonBar_INCLUDED
#define Mek_Access_AccessPortButtonBar_INCLUDED

#include "core/MetaTypes.h"

#include <QAction>
#include <QToolBar>

#include <map>

namespace mek {

/// A tool bar with one checkable button per port of the multi-port manager
/// (blacklisted ports left out): checking opens the port, unchecking closes
/// it. Its leading action starts a scan, its trailing action asks for the
/// settings of the first checked port (showPortSettings). GUI thread only.
class AccessPortButtonBar : public QToolBar
{
    Q_OBJECT

public:
    explicit AccessPortButtonBar(QWidget* parent = nullptr);
    ~AccessPortButtonBar() override;

    QAction* leadingAction() { return _leadingAction; }
    QAction* trailingAction() { return _trailingAction; }
    QAction* progressAction() { return _progressAction; }
    const std::map<int, QAction*>& portActions() const { return _portActions; }

signals:
    void showPortSettings(int index);

public slots:
    /// Starts a scan of the manager; a refusal (a scan runs) shows a message.
    void startScan();
    void onScan(int progress);
    void onScanError(QString error);
    void onPortTriggered(bool checked);
    void onUpdated();
    /// The port's word of its open or close (queued from its notification
    /// thread): the button shows the port as it is by then.
    void onOpened(int portId);
    void onClosed(int portId);
    void onPropertyModified(int portId);

private:
    void addPortButtons(const std::map<int, ConnectorPtr>& ports);
    void setChecked(int portId, bool checked);
    void showPortState(int portId);
    void closeQuietly(int portId);
    void separate();

    QAction* _leadingAction;   // owned by the bar
    QAction* _progressAction;  // owned by the bar
    QAction* _trailingAction;  // owned by the bar
    std::map<int, QAction*> _portActions;     // owned by the bar, deleted on rebuild
    QList<QAction*> _separators;              // owned by the bar, deleted on rebuild
};

} // namespace mek

#endif
