// The German translation is complete: the build's lupdate puts every
// translatable text of the program and of the component library into the
// .ts sources, where a text without a finished German translation stays
// marked unfinished, and the compiled translation next to the program
// answers every one of them.

#include "LanguageManager.h"

#include "lumora/access/busmonitor/BusMonitorPage.h"
#include "lumora/access/busmonitor/BusmonitorModel.h"
#include "lumora/access/busmonitor/TelegramView.h"
#include "lumora/access/connection/AccessPortSettingsDialog.h"
#include "support/TelegramRows.h"
#include "support/TestKnxPort.h"

#include <Poco/Timestamp.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Message
{
    QString context;
    QString source;
    QString translation;  // of a text with a count: its first form, when every form is there
    QString type;  // "unfinished", "vanished", "obsolete" or empty
    QStringList forms;  // of a text with a count (%n): one per grammatical number, singular first
};

/// The text of the translation element the reader stands on, or its
/// numerus forms; leaves the reader on the element's end.
void readTranslation(QXmlStreamReader& xml, Message& message)
{
    while (xml.readNext() != QXmlStreamReader::EndDocument && !xml.hasError())
    {
        if (xml.isEndElement() && xml.name() == QLatin1String("translation"))
            break;
        if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
            message.forms << xml.readElementText();
        else if (xml.isCharacters() && !xml.isWhitespace())
            message.translation += xml.text();
    }
    if (!message.forms.isEmpty())
        message.translation = message.forms.contains(QString()) ? QString() : message.forms.first();
}

std::vector<Message> readMessages(const QString& path)
{
    std::vector<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    while (xml.readNext() != QXmlStreamReader::EndDocument && !xml.hasError())
    {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            messages.push_back({context, xml.readElementText(), QString(), QString(), QStringList()});
        else if (xml.name() == QLatin1String("translation") && !messages.empty())
        {
            messages.back().type = xml.attributes().value("type").toString();
            readTranslation(xml, messages.back());
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

std::string describe(const Message& message)
{
    return (message.context + " / \"" + message.source + "\"").toStdString();
}

const QString GermanSource = QString(TRANSLATION_SOURCES_DIR) + "/SolvaneTool_R7x_de.ts";

TEST(TranslationsTest, EveryTextOfTheProgramHasAFinishedGermanTranslation)
{
    const std::vector<Message> messages = readMessages(GermanSource);
    ASSERT_GT(messages.size(), 400u) << "lupdate reads the texts of the program and of the component library";
    int missing = 0;
    for (const Message& message : messages)
    {
        if (message.type.isEmpty() && !message.translation.isEmpty())
            continue;
        ++missing;
        ADD_FAILURE() << "no German translation for " << describe(message)
                      << (message.type.isEmpty() ? "" : " (" + message.type.toStdString() + ")");
    }
    EXPECT_EQ(missing, 0) << "translate the texts in " << GermanSource.toStdString();
}

TEST(TranslationsTest, TheComponentLibrarysTextsArePartOfTheTranslation)
{
    QStringList contexts;
    for (const Message& message : readMessages(GermanSource))
        contexts << message.context;
    for (const char* context : {"MainWindow", "LinkDialog", "LanguageTranslation", "mek::AccessPortToolBar",
             "mek::DocumentMainWindow", "mek::MdiMainWindow", "mek::FilterView", "FilterView", "BusMonitorPage"})
        EXPECT_TRUE(contexts.contains(context)) << context;
}

TEST(TranslationsTest, TheCompiledTranslationAnswersEveryText)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load("SolvaneTool_R7x_de.qm", LanguageManager::translationsFolder()));
    for (const Message& message : readMessages(GermanSource))
    {
        if (message.translation.isEmpty())
            continue;
        const QByteArray context = message.context.toUtf8();
        const QByteArray source = message.source.toUtf8();
        if (message.forms.isEmpty())
        {
            EXPECT_EQ(translator.translate(context.constData(), source.constData()).toStdString(),
                message.translation.toStdString())
                << describe(message);
            continue;
        }
        // German: one form for a count of 1, the other for every other count.
        ASSERT_EQ(2, message.forms.size()) << describe(message);
        for (int count : {1, 2})
            EXPECT_EQ(translator.translate(context.constData(), source.constData(), nullptr, count).toStdString(),
                message.forms[count - 1].toStdString())
                << describe(message) << " for " << count;
    }
}

// The program speaks German in its own words wherever the interface is
// German: the component library's windows as well as the program's.
class GermanWidgetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _manager.setLanguage("de");
        ASSERT_EQ("de", _manager.language().toStdString());
    }
    void TearDown() override { _manager.setLanguage("en_US"); }

private:
    LanguageManager _manager;
};

TEST_F(GermanWidgetsTest, theInterfaceSettingsNameTheirRowsInGerman)
{
    auto port = std::make_shared<lumora::test::TestKnxPort>();
    port->open();
    mek::AccessPortSettingsDialog dialog(false);
    dialog.setPort(port);
    QStringList names;
    QAbstractItemModel* rows = dialog.portSettings()->model();
    for (int row = 0; row < rows->rowCount(); ++row)
        names << rows->index(row, 0).data().toString();
    EXPECT_EQ((QStringList{"Maskenversion", "Seriennummer", "Medientypen", "Physikalische Adresse", "Hersteller"}),
        names);
    EXPECT_EQ("Eigenschaft", rows->headerData(0, Qt::Horizontal).toString().toStdString());
    port->close();
}

struct SelectionCase
{
    std::string name;
    std::vector<int> rows;  // clicked with Control held, from the first on
    std::string status;
};

void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

class GermanSelectionStatusTest : public GermanWidgetsTest, public ::testing::WithParamInterface<SelectionCase>
{
};

// The telegram list tells in its status how many rows the user clicked,
// in the grammatical number of the count.
TEST_P(GermanSelectionStatusTest, theTelegramListCountsTheSelectedRows)
{
    mek::BusMonitorPage page;
    page.newDocument();
    page.resize(1200, 600);
    for (int i = 0; i < 6; ++i)
    {
        const auto packet = mek::test::groupWritePacket(0x1101, 0x0801, uint16_t(i));
        packet->getProperties().setProperty("frame.timestamp", Poco::Timestamp(1767225600000000LL + i * 1000000LL));
        page.model()->addTelegram(packet, 0);
    }
    QCoreApplication::processEvents();
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QSignalSpy status(&page, &mek::AbstractDocument::statusEvent);
    mek::TelegramView* view = page.telegramView();
    Qt::KeyboardModifiers modifiers;
    for (int row : GetParam().rows)
    {
        const QModelIndex cell = view->model()->index(row, view->horizontalHeader()->logicalIndexAt(10));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(cell).center());
        modifiers = Qt::ControlModifier;
    }
    ASSERT_GE(status.count(), 1);
    EXPECT_EQ(GetParam().status, status.last().at(0).toString().toStdString());
}

INSTANTIATE_TEST_SUITE_P(Selections, GermanSelectionStatusTest,
    ::testing::Values(SelectionCase{"OneRow", {4}, "1 Zeile ausgewählt, erste Zeile = 5  letzte Zeile = 5"},
        SelectionCase{"TwoRows", {1, 4}, "2 Zeilen ausgewählt, erste Zeile = 2  letzte Zeile = 5, Zeitspanne = 0h 00min 03s 000ms"}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

TEST_F(GermanWidgetsTest, theTelegramListCountsItsRowsInTheNumberOfTheCount)
{
    for (int count : {1, 3})
    {
        mek::BusMonitorPage page;
        page.newDocument();
        for (int i = 0; i < count; ++i)
            page.model()->addTelegram(mek::test::groupWritePacket(0x1101, 0x0801, uint16_t(i)), 0);
        QCoreApplication::processEvents();
        QSignalSpy status(&page, &mek::AbstractDocument::statusEvent);
        page.onActivated();
        ASSERT_EQ(1, status.count());
        EXPECT_EQ(count == 1 ? "1 Zeile" : "3 Zeilen", status.at(0).at(0).toString().toStdString());
    }
}

} // namespace
