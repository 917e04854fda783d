#ifndef Solvane_LanguageManager_INCLUDED
#define Solvane_LanguageManager_INCLUDED

#include <QObject>
#include <QString>
#include <QTranslator>

#include <map>
#include <memory>

/// Chooses and installs the interface language: one translator for the
/// program's texts ("SolvaneTool_R7x_<code>.qm"), one for Qt's ("qt_<code>.qm"),
/// both from the folder "translations" next to the program. The language
/// lives in the settings under "Preferences"/"lang"; it is read at creation
/// and written whenever a language is accepted and when the application is
/// about to quit, while the application and its settings exist. The
/// process-wide manager ends when the application object is destroyed, not
/// at static destruction. Installing or removing a translator sends
/// QEvent::LanguageChange to every widget, so a switch takes effect at once.
/// GUI thread only (creation of the singleton is locked).
class LanguageManager : public QObject
{
public:
    /// The process-wide manager, created on the first call; with an
    /// application object it stores the language at aboutToQuit and is
    /// deleted while the application object is destroyed.
    static LanguageManager* instance();

    /// Reads the stored language (default: the system locale's language),
    /// applies it and installs it.
    LanguageManager();
    ~LanguageManager() override;

    /// Stores the current language under "Preferences"/"lang" (nothing
    /// before a language was accepted or without an application object).
    void storeLanguage() const;

    /// Reads the stored language, applies it and returns the code read.
    QString languageFromSettings();
    /// The code of the installed language; empty until one was accepted.
    QString language() const { return _currentLanguage; }
    /// Installs the translation of the code. A code is accepted when the
    /// program's translation loads, or when it is an English locale (en_XX)
    /// whose texts are the source texts. A code that is not accepted changes
    /// nothing: the installed translators and the language stay.
    void setLanguage(const QString& code);

    /// applicationDirPath() + "/translations".
    static QString translationsFolder();
    /// code -> display name of every language offered: en_US (English) and
    /// one entry per program translation in the folder, in code order.
    static std::map<QString, QString> availableLanguages();

private:
    static QString storedLanguage();

    std::unique_ptr<QTranslator> _appTranslator;  // installed while it holds a translation
    std::unique_ptr<QTranslator> _qtTranslator;   // installed while it holds a translation
    QString _currentLanguage;
};

#endif
