// The German translation is complete: the build's lupdate puts every
// translatable text of the program and of the component library into the
// .ts sources, where a text without a finished German translation stays
// marked unfinished, and the compiled translation next to the program
// answers every one of them.

#include "LanguageManager.h"

#include <QDir>
#include <QFile>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Message
{
    QString context;
    QString source;
    QString translation;
    QString type;  // "unfinished", "vanished", "obsolete" or empty
};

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
            messages.push_back({context, xml.readElementText(), QString(), QString()});
        else if (xml.name() == QLatin1String("translation") && !messages.empty())
        {
            messages.back().type = xml.attributes().value("type").toString();
            messages.back().translation = xml.readElementText();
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
        EXPECT_EQ(translator.translate(message.context.toUtf8().constData(), message.source.toUtf8().constData())
                      .toStdString(),
            message.translation.toStdString())
            << describe(message);
    }
}

} // namespace
