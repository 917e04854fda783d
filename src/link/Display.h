#ifndef Solvane_Link_Display_INCLUDED
#define Solvane_Link_Display_INCLUDED

#include "gateway/Channel.h"

#include <QDialog>

#include <memory>

class DisplayPage;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class RemoteControl;
class SessionStepRunner;
class SlidingStackedWidget;
class VyxMouseGestureFilter;

/// The modal learn-mode display of a running session: one page per gateway
/// channel in a sliding page widget (combo box, previous/next buttons,
/// horizontal swipes); the current page's channel is selected on the
/// gateway, whose learn modes (add, delete), deletion of all links and
/// sending of an actuator's telegram the buttons drive. While a learn mode
/// runs the page can't change; the gateway's end of it reads the channel's
/// links again. GUI thread; every command and read of the gateway runs as a
/// step of the session's step runner, which the dialog waits for while it
/// goes on painting. The session's signals arrive queued.
class Display : public QDialog
{
    Q_OBJECT

public:
    /// Builds a page per channel of the working model; errors propagate.
    Display(QWidget* parent, std::shared_ptr<RemoteControl> session);
    ~Display() override;

    int learnMode() const { return _learnMode; }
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

    /// Leaves a running learn mode on the gateway, then ends the dialog.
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
    /// Every way the display closes leaves the gateway's learn mode.
    void leaveLearnModeOnClose();
    bool currentChannelCarriesLinks() const;

    std::shared_ptr<RemoteControl> _session;
    SessionStepRunner* _steps;  // not owned: the session's
    VyxMouseGestureFilter* _gestureFilter;
    int _learnMode = 0;
    bool _channelUsable = false;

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
