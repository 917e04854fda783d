#ifndef Solvane_Link_LinkDialogForm_INCLUDED
#define Solvane_Link_LinkDialogForm_INCLUDED

#include <QCoreApplication>

class LinkTableView;
class QComboBox;
class QDockWidget;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class QWidget;

namespace mek {
class KnxAddressSmallWidget;
}

/// The widgets of a link document, by the object names its by-name slots
/// use: the device address with its format and "Read Learn", the six session
/// buttons, the device name, the bus-monitor toggle, the link view and the
/// dock for the telegram list. The widgets belong to the document, and so do
/// the texts: they are translated in the document's context "LinkDialog".
struct LinkDialogForm
{
    Q_DECLARE_TR_FUNCTIONS(LinkDialog)

public:
    QSplitter* splitter = nullptr;
    QGroupBox* addressBox = nullptr;
    mek::KnxAddressSmallWidget* address = nullptr;
    QComboBox* addressFormat = nullptr;
    QPushButton* addressRead = nullptr;
    QGroupBox* sessionBox = nullptr;
    QToolButton* startSession = nullptr;
    QToolButton* stopSession = nullptr;
    QToolButton* remoteControl = nullptr;
    QToolButton* configureBaseID = nullptr;
    QToolButton* write = nullptr;
    QToolButton* refresh = nullptr;
    QGroupBox* nameBox = nullptr;
    QLineEdit* deviceName = nullptr;
    QGroupBox* busMonitorBox = nullptr;
    QPushButton* toggleBusMonitor = nullptr;
    LinkTableView* linkView = nullptr;
    QDockWidget* dockWidget = nullptr;
    QWidget* dockWidgetContents = nullptr;

    /// Builds the widgets into document (object name "LinkDialog") and sets
    /// their texts; connects nothing.
    void setupUi(QWidget* document);
    /// Sets every text again (language change).
    void retranslateUi(QWidget* document);
};

#endif
