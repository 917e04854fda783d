#ifndef Mek_Widgets_OpenedEditorSelection_INCLUDED
#define Mek_Widgets_OpenedEditorSelection_INCLUDED

#include <QObject>
#include <QPoint>

class QLineEdit;
class QEvent;
class QMouseEvent;
class QWidget;

namespace mek {

/// Keeps the whole text of a line edit that an item view has just opened
/// selected, so that what the user types replaces the value instead of
/// merging with its digits. A view opens its editor on one press of a click
/// sequence (the first press where the current cell opens it, the second of
/// a double click); the presses that finish that sequence then land in the
/// editor, where they would place the cursor or select a word. Those presses
/// keep the selection; a press of a sequence of its own (later, or elsewhere,
/// as the window system counts double clicks) or a key ends the watch, and
/// clicks then work as in any line edit. GUI thread only.
class OpenedEditorSelection : public QObject
{
public:
    /// Selects the editor's whole text, unless a key opened the editor (the
    /// view has typed it over the selection already). When the event that
    /// opened the editor is a press (or a double click), also keeps the
    /// selection through the rest of its click sequence; the watch belongs
    /// to the editor.
    static void select(QLineEdit& editor, const QEvent* opening);
    /// For a view's edit(): selects as above when the index's widget after
    /// the edit (now) is a line edit other than the one before it, that is,
    /// when the edit opened a line editor.
    static void selectOpened(QWidget* before, QWidget* now, const QEvent* opening);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OpenedEditorSelection(QLineEdit& editor, const QMouseEvent& press);
    /// A press that the window system counts into the same click sequence:
    /// soon enough after the last one and about where it was.
    bool continues(const QMouseEvent& press) const;
    void remember(const QMouseEvent& press);
    void end();

    QLineEdit& _editor;
    unsigned long _time = 0; // the last press of the sequence
    QPoint _position;        // on the screen
};

} // namespace mek

#endif
