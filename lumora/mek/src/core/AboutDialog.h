#ifndef Mek_Core_AboutDialog_INCLUDED
#define Mek_Core_AboutDialog_INCLUDED

#include <QDialog>

class QLabel;
class QPushButton;

namespace mek {

/// The modal about box: program icon, name, description, organisation and
/// its domain as a link, version and build date. Variable texts come from
/// the application object. GUI thread only.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    /// Shows the image scaled to fit 80 x 80 (aspect kept).
    void setIcon(const QString& imagePath);
    /// Fills the program information with the description.
    void setDescription(const QString& description);

    /// "Version: <application version> (<build date>)".
    static QString versionText();

private:
    QLabel* _labelIcon;         // owned by the dialog
    QLabel* _labelProgramInfo;  // owned by the dialog
    QLabel* _labelVersion;      // owned by the dialog
    QPushButton* _buttonOK;     // owned by the dialog
};

/// The splash image with "Version <application version>" painted on it in
/// Arial 14 bold, base line starting at (190, height - 180). An empty
/// pixmap for a missing image.
QPixmap splashPixmap(const QString& imagePath);

} // namespace mek

#endif
