#ifndef Solvane_LanguageDialog_INCLUDED
#define Solvane_LanguageDialog_INCLUDED

#include <QDialog>

class QComboBox;
class QGroupBox;
class QPushButton;

/// The modal dialog in which the user picks the interface language from the
/// translations next to the program (code order; item data = code). It is
/// at least as wide as a window manager needs to show its whole title.
class LanguageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LanguageDialog(QWidget* parent = nullptr);
    ~LanguageDialog() override;

    /// Makes the entry with exactly this code current. A code without an
    /// entry under which the interface shows its English source texts (none
    /// at all, or an English variant such as en_GB) makes English current;
    /// any other keeps the current entry.
    void setLanguage(const QString& code);
    /// The code of the current entry.
    QString language() const;

    QComboBox* comboBox() const { return _comboBox; }

public slots:
    void on_pushButtonOK_clicked();
    void on_pushButtonCancel_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void setTexts();

    QGroupBox* _groupBox;             // owned by the dialog
    QComboBox* _comboBox;             // owned by the dialog
    QPushButton* _pushButtonOK;       // owned by the dialog
    QPushButton* _pushButtonCancel;   // owned by the dialog
};

#endif
