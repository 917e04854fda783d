#ifndef Mek_Busmonitor_BusMonitorPage_INCLUDED
#define Mek_Busmonitor_BusMonitorPage_INCLUDED

#include "core/AbstractDocument.h"

#include <QItemSelection>
#include <QMetaObject>
#include <QModelIndex>

class QAction;
class QGroupBox;
class QMenu;
class QPlainTextEdit;
class QProgressDialog;
class QSplitter;
class QTextStream;
class QToolButton;

namespace mek {

class AccessPortSelectBar;
class AccessPortSelectButton;
class BusMonitorModel;
class FilterView;
class FrameInterpretationView;
class TelegramView;

/// The document window of the general KNX bus monitor: one telegram list,
/// captured from the ports ticked in its own selector (multi-port mode, after
/// construction) or from the port in use (single-port mode), shown in a
/// telegram table with a decoded-field view, saved as a telegram-list file,
/// exported as text and printed.
///
/// Capture: packets go straight from the port to the model. In multi-port
/// mode the selector's MultiAccessPort calls the model on the port's thread
/// under its lock; in single-port mode the port manager's signal is queued to
/// the model on the GUI thread. The page is detached when a close is accepted
/// and, at the latest, when it is destroyed. Everything else: GUI thread only.
class BusMonitorPage : public AbstractDocument
{
    Q_OBJECT

public:
    explicit BusMonitorPage(bool extendedOptions = false, QWidget* parent = nullptr);
    /// Detaches the capture, then deletes the settings menu.
    ~BusMonitorPage() override;

    QString typeName() const override;
    QStringList fileExtensions() const override;
    QStringList fileDescriptions() const override;
    QStringList exportExtensions() const override;
    QStringList exportDescriptions() const override;
    bool hasNumberedName() const override { return true; }
    void onNewDocument() override;
    /// Opens the list (the model's exceptions pass), unticks every port and
    /// captures again. A list that fails to open leaves the capture as it
    /// was: a page made for the file records nothing.
    bool load(const QString& path) override;
    bool save(const QString& path) override;
    bool isModified() const override;
    /// Every column of the list as a text file; false after an error box.
    bool exportFile(const QString& path) override;
    /// The visible columns as an HTML table on a chosen printer; throws for
    /// more rows than TelegramListExport::MaxPrintRows.
    void print() override;
    /// The printout's HTML; false when the user cancelled.
    bool writeHtml(QTextStream& stream, QProgressDialog& progress);

    /// Captures from the port in use from now on (at once when the page
    /// captures already, else from newDocument or a load that succeeds);
    /// there is no way back.
    void setSinglePortMode();
    bool isSinglePortMode() const { return !_multiPortMode; }
    /// Attaches the model to the packet source of the mode (once, whatever
    /// was attached before).
    void connectCapture();
    void disconnectCapture();

    TelegramView* telegramView() const { return _logView; }
    BusMonitorModel* model() const;
    FrameInterpretationView* interpretationView() const { return _detailInterpretationView; }
    FilterView* filterView() const { return _filterView; }
    QMenu* settingsMenu() const { return _settingsMenu; }
    AccessPortSelectButton* accessPortButton() const { return _accessPortButton; }

public slots:
    void onActivated() override;
    void on_buttonDetailView_toggled(bool checked);
    void onDoubleClicked(const QModelIndex& index);
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    /// Hands the applied filter set to the model and recounts the table; a
    /// filter the stored list could not take is shown in an error box.
    void onFilterApply();
    void showLLAck(bool show);
    void showLDataCon(bool show);
    void createFilter(int filterType);

protected:
    void closeEvent(QCloseEvent* event) override;
    /// Sets the form's texts and the settings menu's own entry again on
    /// QEvent::LanguageChange; the document's name stays.
    void changeEvent(QEvent* event) override;

private:
    void setupForm();
    void retranslateUi();
    void setupTelegramView();
    void createSettingsMenu();
    void connectSignals();
    void updateShowActions();
    /// Detail views from the current row's properties and telegram text.
    void refreshDetailViews(const QModelIndex& current);

    bool _extendedOptions;
    bool _multiPortMode = true;
    bool _captureAttached = false;  // connectCapture ran and no disconnectCapture since
    QMetaObject::Connection _singlePortConnection;

    // The form; every widget is a child of the page.
    QGroupBox* _groupBoxCommands;
    QToolButton* _buttonClear;
    QGroupBox* _groupBoxCaptureInterfaces;
    AccessPortSelectButton* _accessPortButton;
    AccessPortSelectBar* _accessPortBar;
    QToolButton* _buttonDetailView;
    QToolButton* _buttonFilter;
    QToolButton* _buttonSettings;
    QSplitter* _splitter;
    TelegramView* _logView;
    FilterView* _filterView;
    QGroupBox* _groupBoxDetailView;
    QToolButton* _buttonCloseDetailView;
    FrameInterpretationView* _detailInterpretationView;
    QPlainTextEdit* _detailTagView;
    QMenu* _settingsMenu;  // owned by the page, deleted by the destructor
    QAction* _storeAction = nullptr;  // in the settings menu, with extendedOptions only
};

} // namespace mek

#endif
