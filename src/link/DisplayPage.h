#ifndef Solvane_Link_DisplayPage_INCLUDED
#define Solvane_Link_DisplayPage_INCLUDED

#include <QDialog>
#include <QList>

#include <cstdint>

class QFrame;
class QLabel;
class QMovie;
class QRadioButton;
class QVBoxLayout;

/// One page of the learn-mode display: a gateway channel's title, type,
/// sender id, icon and secure mark, its links or actions as radio buttons,
/// and the frames that tell which learn mode runs or that a telegram is
/// being sent. GUI thread only.
class DisplayPage : public QDialog
{
    Q_OBJECT

public:
    explicit DisplayPage(QWidget* parent = nullptr);
    ~DisplayPage() override;

    void setTitle(const QString& text);
    void setTypeText(const QString& text);
    void setEnoIdText(const QString& text);
    void setIcon(const QString& resourcePath);
    void setSecure(bool secure);
    /// Shows the frame of learn mode 1 (add) or 2 (delete), neither for 0.
    void setLearnMode(int mode);

    /// A radio button "radioLink_<n>" after the existing ones.
    void addLinkButton(const QString& text);
    void clearLinkButtons();
    void disableLinkButtons();
    /// Enables the buttons and checks the first one.
    void enableLinkButtons();
    /// Position of the first checked button; 0 when none is checked.
    uint8_t checkedLinkButton() const;
    const QList<QRadioButton*>& linkButtons() const { return _linkButtons; }

public slots:
    void setSendActuatorLinkIsStarted();
    void setSendActuatorLinkIsDone();

protected:
    void changeEvent(QEvent* event) override;

private:
    /// The fixed texts (not the channel texts that the display sets).
    void setTexts();

    QLabel* _labelTitle;
    QLabel* _labelType;
    QLabel* _labelChId;
    QLabel* _labelIcon;
    QLabel* _labelSecureIcon;
    QFrame* _linkAddModeFrame;
    QFrame* _linkDeleteModeFrame;
    QFrame* _linkSendFrame;
    QLabel* _inLinkAddModeLabel;
    QLabel* _inLinkDeleteModeLabel;
    QLabel* _sendLabel;
    QVBoxLayout* _layoutLinks;
    QMovie* _spinner;
    QList<QRadioButton*> _linkButtons;
};

#endif
