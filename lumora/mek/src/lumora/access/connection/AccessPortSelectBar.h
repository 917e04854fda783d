#ifndef Mek_Access_AccessPortSelectBar_INCLUDED
#define Mek_Access_AccessPortSelectBar_INCLUDED

#include "lumora/access/connection/AccessPortSelectHolder.h"

#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace mek {

/// A row of tool buttons, one per port action of its holder. Each port's
/// button carries the object name "captureAccessPortButton_" and the
/// dynamic property "isOpen", so that a style sheet can mark open ports.
class AccessPortSelectBar : public QWidget
{
    Q_OBJECT

public:
    explicit AccessPortSelectBar(QWidget* parent = nullptr);
    ~AccessPortSelectBar() override;

    /// Deletes the current holder and shows holder (not owned) instead.
    void setHolder(AccessPortSelectHolder* holder);
    AccessPortSelectHolder* holder() const { return _holder; }
    MultiAccessPort* multiAccessPort() const { return _holder->multiAccessPort(); }
    void setExclusive(bool exclusive, bool openPortsOnly);
    QToolBar* toolBar() const { return _toolBar; }

public slots:
    void onScan(int progress);
    void onOpened(int portId, bool isOpen);
    void createBar();

private:
    QPointer<AccessPortSelectHolder> _holder;  // owned when created here, else not owned
    QToolBar* _toolBar;                        // owned by the widget
};

/// A tool button whose drop-down menu lists its holder's port actions and,
/// unless exclusive, Auto select, Select All and Deselect All.
class AccessPortSelectButton : public QToolButton
{
    Q_OBJECT

public:
    explicit AccessPortSelectButton(QWidget* parent = nullptr);
    ~AccessPortSelectButton() override;

    AccessPortSelectHolder* holder() const { return _holder; }
    MultiAccessPort* multiAccessPort() const { return _holder->multiAccessPort(); }
    void setExclusive(bool exclusive, bool openPortsOnly);

signals:
    void opened(bool enabled);
    void changed();
    void changed(ConnectorPtr connector);

public slots:
    void onScan(int progress);
    void updateMenu();

private:
    AccessPortSelectHolder* _holder;  // owned by the button
    QMenu* _menu;                     // owned by the button
};

/// Port selector buttons of the KNX and ZEBO kinds; no behaviour of their own.
class KnxPortSelectButton : public AccessPortSelectButton
{
    Q_OBJECT

public:
    using AccessPortSelectButton::AccessPortSelectButton;
};

class ZeboPortSelectButton : public AccessPortSelectButton
{
    Q_OBJECT

public:
    using AccessPortSelectButton::AccessPortSelectButton;
};

} // namespace mek

#endif
