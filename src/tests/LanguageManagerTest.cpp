#include "LanguageDialog.h"
#include "LanguageManager.h"
#include "MainWindow.h"

#include "support/NetworkNamespace.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// The German translation is built next to the test program like next to the
// program itself; its texts show which translator is installed.
QString fileMenuText()
{
    return QCoreApplication::translate("MainWindow", "&File");
}

class LanguageManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().setValue("Preferences/lang", QString());
        ASSERT_TRUE(QFile::exists(LanguageManager::translationsFolder() + "/SolvaneTool_R7x_de.qm"))
            << "the translations are built with the program";
    }
};

TEST_F(LanguageManagerTest, GermanLoadsAndEnglishRemovesTheTranslation)
{
    LanguageManager manager;
    EXPECT_EQ(manager.language(), "");
    manager.setLanguage("de");
    EXPECT_EQ(manager.language(), "de");
    EXPECT_EQ(fileMenuText(), "&Datei");
    manager.setLanguage("en_US");
    EXPECT_EQ(manager.language(), "en_US");
    EXPECT_EQ(fileMenuText(), "&File");
}

// Qt's own translation lies next to the program's, so that standard buttons
// and file dialogs speak the chosen language too.
TEST_F(LanguageManagerTest, GermanAlsoTranslatesQtsButtonsAndFileDialogs)
{
    LanguageManager manager;
    manager.setLanguage("de");
    QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Discard | QDialogButtonBox::Cancel
        | QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), "Speichern");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Discard)->text(), "Verwerfen");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "Abbrechen");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text(), "&Ja");
    EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text(), "&Nein");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Suchen in:");
    manager.setLanguage("en_US");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
}

TEST_F(LanguageManagerTest, AFailedSwitchKeepsTheInstalledLanguage)
{
    LanguageManager manager;
    manager.setLanguage("de");
    for (const QString& code : {"fr", "en", "xx_YY"})
    {
        manager.setLanguage(code);
        EXPECT_EQ(manager.language(), "de") << code.toStdString();
        EXPECT_EQ(fileMenuText(), "&Datei") << code.toStdString();
    }
    manager.setLanguage("en_GB");
    EXPECT_EQ(manager.language(), "en_GB");
}

TEST_F(LanguageManagerTest, TheLanguageIsStoredWhenTheManagerEnds)
{
    {
        LanguageManager manager;
        manager.setLanguage("de");
    }
    EXPECT_EQ(QSettings().value("Preferences/lang").toString(), "de");
    {
        LanguageManager manager;  // starts in the stored language
        EXPECT_EQ(manager.language(), "de");
        EXPECT_EQ(manager.languageFromSettings(), "de");
        manager.setLanguage("en_US");
    }
    EXPECT_EQ(QSettings().value("Preferences/lang").toString(), "en_US");
}

// The program may end without ever destroying the manager in time (its
// settings are gone with the application): a choice is stored at once.
TEST_F(LanguageManagerTest, AnAcceptedChoiceIsStoredAtOnce)
{
    LanguageManager manager;
    manager.setLanguage("de");
    EXPECT_EQ(QSettings().value("Preferences/lang").toString().toStdString(), "de");
    manager.setLanguage("fr");  // not accepted: nothing changes
    EXPECT_EQ(QSettings().value("Preferences/lang").toString().toStdString(), "de");
    manager.setLanguage("en_US");
    EXPECT_EQ(QSettings().value("Preferences/lang").toString().toStdString(), "en_US");
}

TEST_F(LanguageManagerTest, AvailableLanguagesComeInCodeOrder)
{
    const auto languages = LanguageManager::availableLanguages();
    ASSERT_EQ(languages.size(), 2u);
    EXPECT_EQ(languages.begin()->first, "de");
    EXPECT_EQ(languages.begin()->second, "Deutsch");
    EXPECT_EQ(languages.rbegin()->first, "en_US");
    EXPECT_EQ(languages.rbegin()->second, "English");
}

TEST_F(LanguageManagerTest, DialogPreselectsOnlyAnExactCode)
{
    LanguageDialog dialog;
    ASSERT_EQ(dialog.comboBox()->count(), 2);
    EXPECT_EQ(dialog.comboBox()->itemText(0), "Deutsch");
    EXPECT_EQ(dialog.language(), "de");
    dialog.setLanguage("en_US");
    EXPECT_EQ(dialog.language(), "en_US");
    dialog.setLanguage("DE");
    EXPECT_EQ(dialog.language(), "en_US");
    // The form's size, wider where the title needs it.
    EXPECT_EQ(dialog.height(), 155);
    EXPECT_GE(dialog.width(), 268);
}

TEST_F(LanguageManagerTest, OpenWindowsSwitchAtOnce)
{
    LUMORA_REQUIRE_OWN_NETWORK(); // the main window's port tool bar searches
    LanguageManager manager;
    MainWindow window;
    LanguageDialog dialog;
    manager.setLanguage("de");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(window.fileMenu()->title(), "&Datei");
    EXPECT_EQ(window.settingsMenu()->title(), "&Einstellungen");
    EXPECT_EQ(dialog.windowTitle(), "Programmsprache wählen");
    manager.setLanguage("en_US");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(window.fileMenu()->title(), "&File");
}

} // namespace

#include "support/ModalDriver.h"

#include <QDialog>
#include <QFontMetrics>
#include <QPushButton>

namespace {

TEST_F(LanguageManagerTest, CancelInTheDialogChangesNothingAndOkSwitches)
{
    LUMORA_REQUIRE_OWN_NETWORK(); // the main window's port tool bar searches
    MainWindow window;
    LanguageManager* manager = LanguageManager::instance();
    const QString before = manager->language();
    {
        mek::test::ModalDriver driver;
        driver.then([](QWidget* dialog) {
            auto* language = qobject_cast<LanguageDialog*>(dialog);
            ASSERT_NE(language, nullptr);
            language->setLanguage("de");
            language->reject();
        });
        window.openLanguageDialog();
    }
    EXPECT_EQ(manager->language(), before);
    {
        mek::test::ModalDriver driver;
        driver.then([](QWidget* dialog) {
            auto* language = qobject_cast<LanguageDialog*>(dialog);
            ASSERT_NE(language, nullptr);
            language->setLanguage("de");
            language->findChild<QPushButton*>("pushButtonOK")->click();
        });
        window.openLanguageDialog();
    }
    EXPECT_EQ(manager->language(), "de");
    EXPECT_EQ(window.language(), "de");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(window.fileMenu()->title(), "&Datei");
    EXPECT_TRUE(MainWindow::manualPath(window.language()).endsWith("_DE.pdf"));
    manager->setLanguage("en_US");
}

struct OpeningCase
{
    std::string name;
    QString inUse;  // the interface language when the dialog opens
    QString shown;  // the entry the dialog opens on
};

void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.name; }

class LanguageDialogOpeningTest : public LanguageManagerTest, public ::testing::WithParamInterface<OpeningCase>
{
};

// Settings > Language opens the dialog on the language the interface
// speaks, and wide enough for a window manager to show its whole title
// beside the window icon and three title-bar buttons.
TEST_P(LanguageDialogOpeningTest, theDialogOpensOnTheLanguageInUseWithItsWholeTitle)
{
    LUMORA_REQUIRE_OWN_NETWORK(); // the main window's port tool bar searches
    MainWindow window;
    LanguageManager* manager = LanguageManager::instance();
    manager->setLanguage(GetParam().inUse);
    ASSERT_EQ(GetParam().inUse.toStdString(), manager->language().toStdString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QString shown;
    QString title;
    int width = 0;
    int needed = 0;
    {
        mek::test::ModalDriver driver;
        driver.then([&](QWidget* dialog) {
            auto* language = qobject_cast<LanguageDialog*>(dialog);
            ASSERT_NE(language, nullptr);
            shown = language->comboBox()->currentText();
            title = language->windowTitle();
            QFont titleFont = language->font();
            titleFont.setBold(true);
            needed = QFontMetrics(titleFont).horizontalAdvance(title) + 4 * 24;
            width = language->width();
            language->reject();
        });
        window.settingsMenu()->actions().first()->trigger();
    }
    manager->setLanguage("en_US");
    EXPECT_EQ(GetParam().shown.toStdString(), shown.toStdString());
    EXPECT_GE(width, needed) << title.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageDialogOpeningTest,
    ::testing::Values(OpeningCase{"German", "de", "Deutsch"}, OpeningCase{"AmericanEnglish", "en_US", "English"},
        OpeningCase{"BritishEnglish", "en_GB", "English"}),
    [](const ::testing::TestParamInfo<OpeningCase>& info) { return info.param.name; });

// Before any language was chosen no translation is installed and the
// interface shows its English source texts: the dialog opens on English.
TEST_F(LanguageManagerTest, WithoutALanguageTheDialogShowsEnglish)
{
    LanguageDialog dialog;
    dialog.setLanguage(QString());
    EXPECT_EQ(dialog.language(), "en_US");
}

} // namespace
