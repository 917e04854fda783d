/*
 * Switches the interface language by loading translation files, swapping the installed translators
 * and remembering the accepted code in the settings. Creation already applies the stored code, so
 * the first instance() call can change the texts on screen. Every switch runs through setLanguage,
 * which loads first and swaps only once the code is accepted. The instance mutex guards only the
 * creation and removal of the shared manager, not its later use.
 */
#include "LanguageManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSettings>

#include <mutex>

namespace {

// Loading and listing share this prefix, so a file that availableLanguages finds is named the way
// setLanguage asks for it.
const char* const ProgramBaseName = "SolvaneTool_R7x";

/// A translator holding the file from the translations folder, or null.
std::unique_ptr<QTranslator> loadTranslator(const QString& fileName)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(fileName, LanguageManager::translationsFolder()))
        return nullptr;
    return translator;
}

/// The code cut before its last "_"; empty when it has none.
QString languagePart(const QString& code)
{
    const int underscore = code.lastIndexOf('_');
    return underscore < 0 ? QString() : code.left(underscore);
}

// A null next just removes the old translator, and those texts fall back to their source language.
void replaceInstalled(std::unique_ptr<QTranslator>& installed, std::unique_ptr<QTranslator> next)
{
    if (installed)
        QCoreApplication::removeTranslator(installed.get());
    installed = std::move(next);
    if (installed)
        QCoreApplication::installTranslator(installed.get());
}

std::mutex& instanceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<LanguageManager>& instanceHolder()
{
    static std::unique_ptr<LanguageManager> manager;
    return manager;
}

/// Ends the process-wide manager while the application still exists: at
/// static destruction its translators and settings would outlive Qt.
void endInstance()
{
    // Declared outside the locked block, so the manager is destroyed after the mutex is released.
    std::unique_ptr<LanguageManager> manager;
    {
        std::lock_guard<std::mutex> lock(instanceMutex());
        manager = std::move(instanceHolder());
    }
}

} // namespace

LanguageManager* LanguageManager::instance()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    std::unique_ptr<LanguageManager>& manager = instanceHolder();
    if (!manager)
    {
        manager = std::make_unique<LanguageManager>();
        // Both hooks are set only at creation, so the application object must exist before the
        // first call.
        if (auto* application = QCoreApplication::instance())
        {
            LanguageManager* created = manager.get();
            QObject::connect(application, &QCoreApplication::aboutToQuit, created,
                [created] { created->storeLanguage(); });
            qAddPostRoutine(endInstance);
        }
    }
    return manager.get();
}

LanguageManager::LanguageManager()
{
    // Under instance() this runs with the mutex held. It is not recursive, so nothing reached from
    // here may call instance().
    setLanguage(storedLanguage());
}

LanguageManager::~LanguageManager() = default;

void LanguageManager::storeLanguage() const
{
    if (_currentLanguage.isEmpty() || !QCoreApplication::instance())
        return;
    QSettings settings;
    settings.setValue("Preferences/lang", _currentLanguage);
}

QString LanguageManager::storedLanguage()
{
    QSettings settings;
    // Without a stored value, a system locale de_DE gives "de".
    return settings.value("Preferences/lang", languagePart(QLocale::system().name())).toString();
}

QString LanguageManager::languageFromSettings()
{
    const QString code = storedLanguage();
    setLanguage(code);
    return code;
}

void LanguageManager::setLanguage(const QString& code)
{
    if (code == _currentLanguage)
        return;
    auto qtTranslator = loadTranslator(QString("qt_%1.qm").arg(code));
    auto appTranslator = loadTranslator(QString("%1_%2.qm").arg(ProgramBaseName, code));
    // "en_GB" passes without a file, while plain "en" has no underscore and needs one, as "fr"
    // does. A missing Qt file never causes a rejection.
    const bool accepted = appTranslator || languagePart(code) == "en";
    // Only an accepted language replaces the translators, so that the texts
    // on screen always match the language the manager reports.
    if (!accepted)
        return;
    replaceInstalled(_qtTranslator, std::move(qtTranslator));
    // Qt searches the translator installed last first, so the program's texts take precedence over
    // Qt's.
    replaceInstalled(_appTranslator, std::move(appTranslator));
    QLocale::setDefault(QLocale(code));
    _currentLanguage = code;
    storeLanguage();
}

QString LanguageManager::translationsFolder()
{
    return QCoreApplication::applicationDirPath() + "/translations";
}

std::map<QString, QString> LanguageManager::availableLanguages()
{
    std::map<QString, QString> languages;
    languages[QLocale(QLocale::English, QLocale::AnyCountry).name()] =
        QLocale::languageToString(QLocale::English);
    const QStringList files = QDir(translationsFolder())
        .entryList(QStringList() << QString("%1_*.qm").arg(ProgramBaseName), QDir::NoFilter, QDir::Unsorted);
    for (QString code : files)
    {
        code = code.left(code.lastIndexOf('.'));
        // "SolvaneTool_R7x_de.qm" has become "SolvaneTool_R7x_de" and now yields "de".
        code = code.mid(code.lastIndexOf('_') + 1);
        languages[code] = QLocale(code).nativeLanguageName();
    }
    return languages;
}
