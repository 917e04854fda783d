#ifndef Mek_Access_AccessPortToolBar_INCLUDED
#define Mek_Access_AccessPortToolBar_INCLUDED

#include "lumora/access/connection/MultiAccessPortManager.h"
#include "widgets/IPv4Edit.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QToolBar>

#include <string>
#include <vector>

namespace mek {

/// The tool bar from which the user chooses a KNX interface by type and
/// port, scans, enters a custom tunnelling server, connects, disconnects and
/// opens the port settings. It owns no port: it lists and drives the ports
/// of the process-wide multi-port manager, and on destruction closes every
/// port and shuts the manager down (which stores the settings once).
/// GUI thread only.
class AccessPortToolBar : public QToolBar
{
    Q_OBJECT

public:
    AccessPortToolBar(QWidget* parent, const std::vector<std::string>& excludedPortTypes);
    ~AccessPortToolBar() override;

    /// Offers the custom tunnelling port in the "knx.ip.tunneling" list
    /// (from the next fill of the list on).
    void setCustomPortEnabled(bool enabled);
    /// The flag handed to the settings dialog.
    void setAdvancedSettingsVisible(bool visible);
    /// The port id of the current entry; -1 on "-none-".
    int currentPortId() const;
    int customPortId() const { return _customPortId; }
    /// Window title, port list of the current type, texts.
    void updatePorts();

    QComboBox* portTypeCombo() { return _portTypeCombo; }
    QComboBox* portCombo() { return _portCombo; }
    IPv4Edit* addressEdit() { return _addressEdit; }
    QSpinBox* portSpinBox() { return _portSpinBox; }
    QAction* scanAction() { return _scanAction; }
    QAction* connectAction() { return _connectAction; }
    QAction* disconnectAction() { return _disconnectAction; }
    QAction* setupAction() { return _setupAction; }
    QAction* customAddressAction() { return _customAddressAction; }

public slots:
    void onScan();
    void onScanFinished();
    void onScanProgress(int progress);
    void onSetup();
    void onOpen();
    void onClose();
    void onPortTypeChanged(int index);
    void portOpened();
    void portOpened(int portId);
    void portClosed();
    void portClosed(int portId);
    void onPortNumberChanged(int index);
    void onCustomPortChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void createWidgets();
    void setTexts();
    void updatePortCombo(const std::string& type);
    void addCustomPortItem();
    void updateButtons(bool anyPortOpen);
    bool anyPortOpen() const;
    void describeCustomPort(const ConnectorPtr& port);

    MultiAccessPortManager* _manager;  // not owned (process-wide)
    bool _hasPorts = false;
    std::vector<std::string> _excludedPortTypes;
    QComboBox* _portTypeCombo;         // owned by the bar
    QComboBox* _portCombo;             // owned by the bar
    QLabel* _ipLabel;                  // owned by the bar
    IPv4Edit* _addressEdit;            // owned by the bar
    QLabel* _portLabel;                // owned by the bar
    QSpinBox* _portSpinBox;            // owned by the bar
    QProgressBar* _progressBar;        // owned by the bar
    QAction* _scanAction;              // owned by the bar
    QAction* _connectAction;           // owned by the bar
    QAction* _disconnectAction;        // owned by the bar
    QAction* _setupAction;             // owned by the bar
    QAction* _customAddressAction;     // owned by the bar
    QAction* _progressAction;          // owned by the bar
    bool _advancedSettings = true;
    bool _customPortEnabled = false;
    bool _waitCursorShown = false;  // the bar's scan runs under its wait cursor
    int _customPortId = -1;
};

} // namespace mek

#endif
