#ifndef Mek_Access_AccessPortSelectHolder_INCLUDED
#define Mek_Access_AccessPortSelectHolder_INCLUDED

#include "lumora/access/connection/MultiAccessPort.h"

#include <QAction>
#include <QActionGroup>
#include <QObject>

namespace mek {

/// The logic of a port selector: one checkable action per port of the
/// multi-port manager (KNX ports, other ports, user ports, separated), the
/// selection modes (exclusive, open ports only, auto select) and the
/// MultiAccessPort that holds exactly the checked ports. Several widgets can
/// show one holder. GUI thread only.
class AccessPortSelectHolder : public QObject
{
    Q_OBJECT

public:
    explicit AccessPortSelectHolder(QObject* parent = nullptr);
    ~AccessPortSelectHolder() override;

    QActionGroup* actionGroup() { return &_actionGroup; }
    MultiAccessPort* multiAccessPort() { return &_multiAccessPort; }
    QAction* autoSelectAction() { return &_autoSelectAction; }
    QAction* selectAllAction() { return &_selectAllAction; }
    QAction* deselectAllAction() { return &_deselectAllAction; }
    bool isExclusive() const { return _exclusive; }
    bool isOpenPortsOnly() const { return _openPortsOnly; }
    bool isAutoSelect() const { return _autoSelect; }
    /// Sets both flags, the group's exclusivity, then rebuilds.
    void setExclusive(bool exclusive, bool openPortsOnly);

signals:
    void opened(bool enabled);
    void changed();
    void changed(ConnectorPtr connector);
    void propertyModified(int portId);

public slots:
    void setAutoSelect(bool autoSelect);
    void selectAll();
    void deselectAll();
    void onAccessPortToggled(bool checked);
    void onOpened(int portId, bool isOpen);
    void onPropertyModified(int portId);
    void updateActions();

private:
    bool addPortActions(const std::map<int, ConnectorPtr>& ports);
    void addSeparator();
    /// Every port action (not in exclusive mode).
    void setAllChecked(bool checked);
    void emitChanged();
    QAction* actionOf(int portId) const;

    QActionGroup _actionGroup;
    MultiAccessPort _multiAccessPort;
    QString _lastSelectedText;
    bool _exclusive = false;
    bool _openPortsOnly = false;
    bool _autoSelect = true;
    bool _rebuilding = false;
    QAction _autoSelectAction;
    QAction _selectAllAction;
    QAction _deselectAllAction;
};

} // namespace mek

#endif
