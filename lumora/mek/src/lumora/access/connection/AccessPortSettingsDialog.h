#ifndef Mek_Access_AccessPortSettingsDialog_INCLUDED
#define Mek_Access_AccessPortSettingsDialog_INCLUDED

#include "property/PropertyEditor.h"

#include <QDialog>

#include <memory>

class QPushButton;

namespace lumora {
namespace access {
class KnxPort;
}
} // namespace lumora

namespace mek {

/// The settings of one KNX interface port as property rows (read through
/// the port's cached getters; a row that cannot be read is left out), and
/// the write-back of the changed rows, one port operation per row, each
/// failure in its own message box. GUI thread only; the getters and setters
/// may wait for the interface.
class AccessPortPropertyWidget : public PropertyEditor
{
    Q_OBJECT

public:
    explicit AccessPortPropertyWidget(QWidget* parent = nullptr);
    ~AccessPortPropertyWidget() override;

    void setPort(const std::shared_ptr<lumora::access::KnxPort>& port) { _port = port; }
    void setAdvancedSettingsVisible(bool visible) { _advancedSettingsVisible = visible; }
    /// Rebuilds the rows from the port.
    void updateRows();
    /// Writes the rows that differ from the port (password and
    /// authentication code of a secure tunnelling port always).
    void apply();

private:
    struct Rows;

    void buildAdvancedRows(lumora::access::KnxPort& port);
    void buildRows(lumora::access::KnxPort& port);
    void buildRow(const Property::Ptr& row, const std::function<void(Property&)>& fill);
    void write(const Property::Ptr& row, const char* failure, const std::function<void(const Property&)>& step);

    std::weak_ptr<lumora::access::KnxPort> _port;
    std::unique_ptr<Rows> _rows;
    bool _advancedSettingsVisible = true;
};

/// The dialog "Interface Settings": the property rows of one port, OK
/// writes the changes and closes, Cancel writes nothing.
class AccessPortSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    AccessPortSettingsDialog(bool advancedSettingsVisible, QWidget* parent = nullptr);
    ~AccessPortSettingsDialog() override;

    /// Shows the port's rows (an empty pointer shows none).
    void setPort(const std::shared_ptr<lumora::access::KnxPort>& port);
    AccessPortPropertyWidget* portSettings() { return _portSettings; }

public slots:
    void accept() override;

private:
    bool _advancedSettingsVisible;
    AccessPortPropertyWidget* _portSettings;  // owned by the dialog
    QPushButton* _buttonOK;                   // owned by the dialog
    QPushButton* _buttonCancel;               // owned by the dialog
};

} // namespace mek

#endif
