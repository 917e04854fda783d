/*
 * Checks that a language switch reaches link windows that are already open, in both directions
 * between German and English. One session over a two-channel model feeds the tree model, the base
 * ID window and the conflict editor, while the display page stands alone with a title of its own.
 * Each switch is followed by a run of the event loop, because the windows retranslate on events
 * and not inside setLanguage.
 */
#include "LanguageManager.h"
#include "link/ConfigureBaseID.h"
#include "link/ConflictEditorDialog.h"
#include "link/Display.h"
#include "link/DisplayPage.h"
#include "link/LinkModel.h"

#include "support/LinkFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace solvane::test;

// Switching the language retranslates the open link windows at once, and
// keeps what they show of the gateway.
TEST(LinkTranslationTest, germanReachesTheOpenLinkWindows)
{
    QSettings().setValue("Preferences/lang", QString());
    auto model = makeModel({ChannelSpec{Channel::MODE_UNUSED, 0, 0, 0, 0, "", 0, {}, {}, {}},
        ChannelSpec{Channel::MODE_SENSOR, 0xA5, 2, 5, 0, "Temp", 1, {FREE}, {}, {}}});
    model->setIdBase({0xFF, 0x80, 0, 0});
    // The base ID window shows this number in its counter label; a retranslation that put back the
    // label's initial text would lose it.
    model->setRemainingCycles(6);
    auto session = makeSession(model);
    LinkModel links(nullptr, session);
    links.rebuildTree();
    ConfigureBaseID baseId(nullptr, session);
    ConflictEditorDialog conflicts(session);
    DisplayPage page;
    page.setTitle("1 Temp");

    LanguageManager manager;
    manager.setLanguage("de");
    QCoreApplication::processEvents();  // the windows' language-change events
    EXPECT_EQ("Kanalnummer", links.headerData(0, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ("Unbenutzt", links.data(links.index(0, 3)).toString().toStdString());
    EXPECT_EQ("ID setzen", baseId.findChild<QPushButton*>("setID")->text().toStdString());
    EXPECT_EQ("6", baseId.findChild<QLabel*>("counter")->text().toStdString()) << "the count stays";
    EXPECT_EQ("Konflikte auflösen", conflicts.windowTitle().toStdString());
    EXPECT_EQ("Abbrechen", conflicts.findChild<QPushButton*>("buttonAbort")->text().toStdString());
    EXPECT_EQ("1 Temp", page.findChild<QLabel*>("labelTitle")->text().toStdString()) << "the channel's title stays";
    EXPECT_EQ("Sende ENO-Telegramm...", page.findChild<QLabel*>("label")->text().toStdString());

    // Switching back shows that the texts are looked up anew each time, not just replaced once.
    manager.setLanguage("en_US");
    QCoreApplication::processEvents();
    EXPECT_EQ("Set ID", baseId.findChild<QPushButton*>("setID")->text().toStdString());
    EXPECT_EQ("Channel number", links.headerData(0, Qt::Horizontal).toString().toStdString());
}

} // namespace
