#ifndef Solvane_MainWindow_INCLUDED
#define Solvane_MainWindow_INCLUDED

#include "core/DocumentMainWindow.h"
#include "link/LinkDialog.h"

#include <set>

class QToolBar;

namespace mek {
class AccessPortToolBar;
}

/// The application's main window: the multiple-document area with the File,
/// Settings, Window and "?" menus, the file and port tool bars, the document
/// types the program opens, the language dialog, the manual and the about
/// box, and the window geometry kept in the settings ("pos", "size").
/// Before an open port closes, its close handler detaches the link documents
/// from it. GUI thread only.
class MainWindow : public mek::DocumentMainWindow
{
    Q_OBJECT

public:
    /// The window; the link documents it creates keep their sessions alive
    /// every keepAliveIntervalMs.
    explicit MainWindow(QWidget* parent = nullptr, int keepAliveIntervalMs = RemoteControl::KEEP_ALIVE_INTERVAL_MS);
    ~MainWindow() override;

    mek::AbstractDocument* createDocument(const QString& extension) override;
    bool canOpen(const QString& extension) override;
    void fileTypes(std::map<QString, QString>& types) override;

    /// The user manual for the language: German for "de", English otherwise.
    static QString manualPath(const QString& language);

    QMenu* fileMenu() const { return _fileMenu; }
    QMenu* settingsMenu() const { return _settingsMenu; }
    QMenu* helpMenu() const { return _helpMenu; }
    QToolBar* fileToolBar() const { return _fileToolBar; }
    mek::AccessPortToolBar* portToolBar() const { return _portToolBar; }
    QAction* newAction() const { return _newAction; }
    QAction* newTelegramListAction() const { return _newTelegramListAction; }
    QAction* languageAction() const { return _languageAction; }
    QString language() const { return _language; }
    /// The keep-alive period of the link documents' sessions (ms).
    int keepAliveIntervalMs() const { return _keepAliveIntervalMs; }
    /// Attaches document to the port tool bar's current port when that is open.
    void attachOpenPort(LinkDialog* document);

public slots:
    /// A new untitled link document, attached to the open port.
    LinkDialog* newFile();
    /// A new untitled bus-monitor page that records the connected port.
    QWidget* newTelegramFile();
    void about();
    /// Opens the manual of the interface language with the desktop's PDF
    /// viewer: through the desktop's launcher (xdg-open) when the path has
    /// one, whose end is awaited on the event loop (the window does not
    /// wait), else through Qt's desktop services. When the file is missing,
    /// nothing opens it or the launcher fails (exit status other than 0, a
    /// crash, no start), a message names the file. A launcher still running
    /// belongs to the window until the window goes; then it is let go, still
    /// running, and nothing more is reported of it.
    void openManual();
    void openLanguageDialog();
    void onPortOpened(int portId);
    void beforePortCloseing(int portId);
    void onPortClosed(int portId);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createToolBars();
    void retranslateUi();
    void retranslateActions();
    /// The "Help" warning that names the manual the user may open by hand.
    void reportManualNotOpened(const QString& path);
    /// Detaches every link document from its port; true lets the close go ahead.
    bool detachLinkDocuments();
    /// Lets the launchers of the manual that still run go on without the window.
    void letLaunchersGo();

    QMenu* _fileMenu;                           // owned by the menu bar
    QMenu* _settingsMenu;                       // owned by the menu bar
    QMenu* _helpMenu;                           // owned by the menu bar
    QToolBar* _fileToolBar;                     // owned by the window
    mek::AccessPortToolBar* _portToolBar;       // owned by the window
    QAction* _newAction;
    QAction* _newTelegramListAction;
    QAction* _aboutAction;
    QAction* _helpAction;
    QAction* _languageAction;
    QString _language;
    int _keepAliveIntervalMs;
    std::set<int> _closeHandlerPorts;  // ports whose close handler is this window's
};

#endif
