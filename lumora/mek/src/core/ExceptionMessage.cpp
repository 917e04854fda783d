/*
 * Turns caught exceptions into translated box texts or log entries. runShowingException runs a
 * step, lets currentExceptionMessage sort out what was thrown, and passes the text to a box
 * through BoxQueue.
 */
#include "core/ExceptionMessage.h"

#include "core/BoxQueue.h"
#include "utility/ExceptionText.h"

#include <Poco/Logger.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

namespace mek {

namespace {

QString withPrefix(const std::string& text, const QString& prefix)
{
    // The exception's text is itself the translation key; without a translation it comes back
    // unchanged.
    const QString translated = QCoreApplication::translate("LanguageTranslation", text.c_str());
    if (prefix.isEmpty())
        return translated;
    return QString("%1:\n%2").arg(prefix, translated);
}

} // namespace

QString exceptionMessage(const Poco::Exception& exception, const QString& prefix)
{
    return withPrefix(exception.displayText(), prefix);
}

QString exceptionMessage(const std::exception& exception, const QString& prefix)
{
    return withPrefix(exception.what(), prefix);
}

QString currentExceptionMessage()
{
    try
    {
        // Throws the current exception again to learn its type; with none being handled, this
        // would end the program. Poco::Exception derives from std::exception, so its handler must
        // come first, or displayText would never be used.
        throw;
    }
    catch (const Poco::Exception& exception)
    {
        return exceptionMessage(exception, QString());
    }
    catch (const std::exception& exception)
    {
        return exceptionMessage(exception, QString());
    }
    catch (...)
    {
        return QCoreApplication::translate("LanguageTranslation", "Unknown Exception");
    }
}

void logCaught(const std::string& loggerName, const std::string& operation, Poco::Message::Priority priority) noexcept
{
    try
    {
        lumora::utility::logCaught(Poco::Logger::get(loggerName), operation, priority);
    }
    catch (...)
    {
        // No logger to be had: nothing is left to tell.
    }
}

bool runShowingException(QWidget* parent, const std::function<void()>& step)
{
    QString error;
    try
    {
        step();
        return true;
    }
    catch (...)
    {
        error = currentExceptionMessage();
    }
    // Shown after the catch block has ended: the box runs an event loop, and by then only the text
    // is needed.
    BoxQueue::now(parent,
        [&] { QMessageBox::warning(parent, QCoreApplication::translate("LanguageTranslation", "Exception"), error); });
    return false;
}

} // namespace mek
