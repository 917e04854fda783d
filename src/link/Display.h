#ifndef Solvane_Link_Display_INCLUDED
#define Solvane_Link_Display_INCLUDED

#include "gateway/Channel.h"
#include "link/DialogSteps.h"

#include <QDialog>

#include <functional>
#include <memory>

class DisplayPage;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class RemoteControl;
class SlidingStackedWidget;
class VyxMouseGestureFilter;

/// The modal learn-mode display of a running session: one page per gateway
/// channel in a sliding page widget (combo box, previous/next buttons,
/// horizontal swipes); the current page's channel is selected on the
/// gateway, whose learn modes (add, delete), deletion of all links and
/// sending of an actuator's telegram the buttons drive. While a learn mode
/// runs the page can't change; the gateway's end of it reads the channel's
/// links again.
///
/// GUI thread. Every command and read of the gateway runs as a step of the
/// session's step runner: the slot starts it and returns, the dialog stays
/// busy (its input refused, a busy dialog after a moment) until the step
/// has ended, and the step's end goes on with the outcome. A step begun
/// while another runs (a page that slides in during a learn command) waits
/// its turn. Close and the window system's close end the display once its
/// own steps have ended (Escape, as any input, is refused while one runs;
/// between steps it closes the display too), leaving a learn mode first (a
/// learn mode a step entered while the close waited too); with the session
/// lost, it closes without telling the gateway. Whether the session was
/// lost is its opener's word (the link document's loss, asked through the
/// function it gives: a failed keep-alive, or the interface gone); the
/// session's signals arrive queued, and the display looks again at each
/// (onTerminated). Once the session is lost or has left remote mode,
/// everything but Close is off, whatever the order of the two, and no
/// learn mode shows as running (no status, no spinner). The display
/// runs inside the operation that opened it (its opener's step end), so
/// nothing ends the session while it is open.
class Display : public QDialog
{
    Q_OBJECT

public:
    /// Builds a page per channel of the working model; errors propagate.
    /// isLost says whether the session was lost (never, when not given).
    Display(QWidget* parent, std::shared_ptr<RemoteControl> session, std::function<bool()> isLost = {});
    ~Display() override;

    int learnMode() const { return _learnMode; }
    /// True while a step the display started runs or waits.
    bool isStepRunning() const { return _ownSteps.isRunning(); }
    DisplayPage* currentPage() const;

    static void fillLinkButtons(const Channel::Ptr& channel, DisplayPage* page);
    static void fillActionButtons(const Channel::Ptr& channel, DisplayPage* page);

public slots:
    void updatePageDetails(int index);
    void on_buttonSendAddLink_clicked();
    void on_buttonAdd_clicked();
    void on_buttonDelete_clicked();
    void on_buttonDeleteAllLinks_clicked();
    void onTerminated();
    void onLearnEvent();
    void onGesturedPrev();
    void onGesturedNext();
    void updateGui();

    /// Lets the display's running steps end, leaves a learn mode on the
    /// gateway, then ends the dialog with result (the last one asked for).
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setTexts();
    void buildPages();
    /// Fixes the dialog's size (at least the form's) with room for every
    /// state of its pages and for the session's end notice.
    void fixGeometry();
    void disconnectPages();
    void toggleLearnMode(int mode);
    /// Runs command as a step of the session; then(succeeded) on the GUI
    /// thread once it has ended, after its error, if any, was reported.
    void runStep(std::function<void()> command, std::function<void(bool succeeded)> then);
    /// The end of a close once no step of the display runs.
    void finishClose();
    bool currentChannelCarriesLinks() const;
    /// In remote mode and not lost.
    bool isSessionUsable() const;

    std::shared_ptr<RemoteControl> _session;
    VyxMouseGestureFilter* _gestureFilter;
    int _learnMode = 0;
    bool _channelUsable = false;
    std::function<bool()> _isLost;
    DialogSteps _ownSteps;  // the display's own steps; a close waits for them

    QLabel* _pageLabel;
    QComboBox* _pageCombo;
    SlidingStackedWidget* _stackedWidget;
    QLabel* _terminatedLabel;
    QToolButton* _buttonAdd;
    QToolButton* _buttonDelete;
    QToolButton* _buttonDeleteAllLinks;
    QToolButton* _buttonSendAddLink;
    QToolButton* _buttonPrevious;
    QToolButton* _buttonNext;
    QPushButton* _pushClose;
};

#endif
