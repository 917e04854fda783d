#ifndef Mek_Core_DocumentMainWindow_INCLUDED
#define Mek_Core_DocumentMainWindow_INCLUDED

#include "core/AbstractDocument.h"
#include "core/MdiMainWindow.h"

#include <QPointer>

#include <map>

namespace mek {

/// An MdiMainWindow with the File actions (open, save, save as, export,
/// print, exit), the open dialog, the recent-file list ("recentFileList" in
/// the user settings: most recent first, no duplicates, at most 10), opening
/// by drag and drop, status messages, and tracking of the active document.
/// The derived window decides which documents exist (createDocument,
/// canOpen, fileTypes). GUI thread only.
class DocumentMainWindow : public MdiMainWindow
{
    Q_OBJECT

public:
    static const int MaxRecentFiles = 10;

    explicit DocumentMainWindow(QWidget* parent = nullptr);
    ~DocumentMainWindow() override;

    /// The document class for the extension (lower case, no dot); null here.
    virtual AbstractDocument* createDocument(const QString& extension);
    /// Whether createDocument knows the extension; false here.
    virtual bool canOpen(const QString& extension);
    /// Adds description -> extension for every openable type; nothing here.
    virtual void fileTypes(std::map<QString, QString>& types);

    /// The sub-window whose document shows the file, under whatever path
    /// (compared by canonical path), or null.
    QMdiSubWindow* findSubWindow(const QString& fileName) const;
    void addRecentFile(const QString& fileName);
    void updateRecentFileActions();

    QAction* openAction() const { return _openAction; }
    QAction* exitAction() const { return _exitAction; }

public slots:
    /// Activates an existing sub-window of the file, or creates and loads a
    /// document: "File loaded" and a recent entry only when it loaded; an
    /// unknown extension shows "Unknown file extension".
    virtual void open(const QString& fileName);
    void open();
    void save();
    void saveAs();
    void exportFile();
    void print();
    void openRecentFile();
    void onSubWindowActivated(QMdiSubWindow* window) override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

    QMenu* _recentFilesMenu;
    QAction* _openAction;
    QAction* _saveAction;
    QAction* _saveAsAction;
    QAction* _exportAction;
    QAction* _printAction;
    QAction* _recentFileActions[MaxRecentFiles];
    QAction* _exitAction;

private:
    void setFileTexts();
    AbstractDocument* activeDocument() const;
    /// Runs flow on the active document; done goes to the status bar when it succeeded.
    void runOnActiveDocument(bool (AbstractDocument::*flow)(), const QString& done);

    QPointer<AbstractDocument> _trackedDocument;  // not owned; null once destroyed
};

} // namespace mek

#endif
