#ifndef Mek_Core_AbstractDocument_INCLUDED
#define Mek_Core_AbstractDocument_INCLUDED

// The document framework.
//
// AbstractDocument     base widget of every document: name, untitled state, load/save/
//                      export/print flows with wait cursor and "Exception" box, save prompt
// MdiArea              the tabbed multiple-document area
// MdiMainWindow        main window with the Window menu and actions
// DocumentMainWindow   adds File actions, open dialog, recent files, drag and drop
//
// Calling sequence: the main window creates a document, adds it as a sub-window and
// calls newDocument() (new) or loadFile(path) (open); File actions call saveDocument,
// saveAs, exportAs, printDocument; closing the sub-window runs closeEvent (save prompt).
// GUI thread only. The main window owns its sub-windows; each sub-window owns its document.

#include <QStringList>
#include <QWidget>

#include <functional>

namespace mek {

/// Base widget of every document shown in a sub-window. A subclass supplies
/// the file types and the reading, writing, exporting and printing; this
/// class runs the flows around them (wait cursor, error box, file name,
/// window title with "[*]" marker, save prompt on close). GUI thread only.
class AbstractDocument : public QWidget
{
    Q_OBJECT

public:
    explicit AbstractDocument(QWidget* parent = nullptr);
    ~AbstractDocument() override;

    /// The base name of an untitled document; "Untitled" here.
    virtual QString typeName() const;
    /// Save As choices (without dot; the first is the default) and their descriptions.
    virtual QStringList fileExtensions() const;
    virtual QStringList fileDescriptions() const;
    /// Export choices and their descriptions.
    virtual QStringList exportExtensions() const;
    virtual QStringList exportDescriptions() const;

public slots:
    /// Called by the main window whenever the document's sub-window becomes active.
    virtual void onActivated();

public:
    /// Whether newDocument numbers the name (true here).
    virtual bool hasNumberedName() const;
    /// Hook at the end of newDocument.
    virtual void onNewDocument();
    /// Reads path; true when the document now shows that file. False here.
    virtual bool load(const QString& path);
    /// Writes path; true when written. False here.
    virtual bool save(const QString& path);
    /// Whether there are unsaved changes. False here.
    virtual bool isModified() const;
    /// Prints (the subclass shows its own print dialog). Nothing here.
    virtual void print();
    /// Writes the export file; true exactly when a file was written. False here.
    virtual bool exportFile(const QString& path);
    /// True while a close of the document is under way: its save question
    /// is open, or (a subclass's) it has accepted a close but still ends
    /// what it runs (a session with a device, say) and closes itself
    /// afterwards. A window that closes it meanwhile never counts it as
    /// closed: it waits for it.
    virtual bool isClosing() const;
    /// Whether a close now would ask the person (the save question): the
    /// program's end lets such a close wait for the person's return. Here
    /// isModified(); a subclass whose question was answered already (a close
    /// it accepted and carries out later) says false.
    virtual bool asksOnClose() const;
    /// True while the program ends: the main window the document is shown
    /// in (MdiMainWindow) closes its documents in turn, from the close
    /// asked until that end is given up (or for good). While the program
    /// ends, a document that has accepted a close and ends what it runs
    /// first does not close itself afterwards: it emits closeReady and waits
    /// for its turn, so that the questions come one at a time and in order.
    /// False for a document outside such a window.
    bool isProgramEnding() const;
    /// The program stays after all (its end was given up): what the
    /// document held back for a person who was leaving goes on now (a close
    /// of its own, a loss to tell). The main window calls it once no box
    /// is open, one document at a time. Nothing here.
    virtual void onProgramStays();
    /// Makes the document the one shown (its sub-window the active one), so
    /// that a person sees what a question about it is about.
    void bringToFront();
    /// Whether exportFile writes a file (true here). A document that writes
    /// none returns false: the main window then disables Export, and exportAs
    /// says so instead of asking for a file.
    virtual bool canExport() const;

    /// Makes the document a new untitled one: typeName (plus the next number
    /// of the process-wide counter when numbered), title with "[*]", onNewDocument.
    void newDocument();
    /// Adopts path: the absolute path, with the folders resolved but the file's
    /// own name kept (also when it is a symbolic link), becomes the name;
    /// untitled is cleared; the title shows the file-name part.
    void setFileName(const QString& path);
    QString fileName() const;
    bool isUntitled() const;
    bool hasUnsavedChanges() const;
    void setPrintable(bool printable);
    bool isPrintable() const;

    /// load(path) behind the wait cursor; adopts path when it loaded. True
    /// exactly when load returned true; an exception is logged, shown in the
    /// "Exception" box and gives false.
    bool loadFile(const QString& path);
    /// save(path) likewise; true exactly when it was written.
    bool saveFile(const QString& path);
    /// saveAs() while untitled, else saveFile(fileName()).
    bool saveDocument();
    /// The Save As dialog, then saveFile. A chosen name without extension
    /// gets the first of fileExtensions(). False when cancelled or failed.
    bool saveAs();
    /// The Export dialog, then exportTo; for a document that cannot export
    /// a message box saying so, and false.
    bool exportAs();
    /// exportFile(path) guarded; true exactly when it returned true.
    bool exportTo(const QString& path);
    /// print() guarded; true unless it threw.
    bool printDocument();

signals:
    void modified(bool modified);
    void statusEvent(const QString& message, int timeout = 0);
    /// A close under way (isClosing) did not happen after all (the save
    /// question was cancelled, or the save failed): the document stays open,
    /// and a window that waited for it no longer does.
    void closeAbandoned();
    /// While the program ends: a close the document had accepted
    /// (isClosing) waits no more for what it ran; the main window closes it
    /// when its turn comes.
    void closeReady();

protected:
    /// Accepts when unmodified; otherwise askToSave decides, and a close it
    /// refuses is given up (closeAbandoned). isClosing meanwhile.
    void closeEvent(QCloseEvent* event) override;
    /// The save prompt of a close (Save, Discard, Cancel), the document
    /// brought to the front first; Save writes it (Save As while untitled).
    /// True when the close may go on: Discard, or Save that wrote the file.
    /// For a subclass that keeps its close's state itself: it says
    /// isClosing, and closeAbandoned after a refusal, on its own.
    bool askToSave();

private:
    bool guarded(const std::function<bool()>& step);
    /// step(path) guarded (virtual dispatch); adopts path when it returned true.
    bool adoptIf(const QString& path, bool (AbstractDocument::*step)(const QString&));
    QString askFileName(const QString& caption, const QStringList& extensions,
        const QStringList& descriptions);

    QString _fileName;
    bool _untitled = true;
    bool _printable = false;
    bool _asking = false;  // the save question of closeEvent is open
};

} // namespace mek

#endif
