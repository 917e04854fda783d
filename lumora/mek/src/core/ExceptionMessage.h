#ifndef Mek_Core_ExceptionMessage_INCLUDED
#define Mek_Core_ExceptionMessage_INCLUDED

#include <Poco/Exception.h>
#include <Poco/Message.h>

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace mek {

/// The text of a GUI error box for a caught SDK exception: its display text
/// translated in the context "LanguageTranslation"; with a prefix,
/// "<prefix>:\n<text>". The prefix is used as given.
QString exceptionMessage(const Poco::Exception& exception, const QString& prefix);
/// The same with what() in place of the display text.
QString exceptionMessage(const std::exception& exception, const QString& prefix);

/// The text of the exception being handled, as above, or "Unknown Exception"
/// (context "LanguageTranslation") for any other kind. Only inside a catch block.
QString currentExceptionMessage();
/// For a catch block that goes on without the exception being handled:
/// logs "<operation> failed: <text>" to the logger of that name at priority
/// (the text untranslated; "unknown exception" for other kinds). Any thread;
/// only inside a catch block; never throws.
void logCaught(const std::string& loggerName, const std::string& operation,
    Poco::Message::Priority priority = Poco::Message::PRIO_WARNING) noexcept;
/// Runs step on the GUI thread; an exception is shown in a warning box titled
/// "Exception" with exceptionMessage (or "Unknown Exception"), as the answer to
/// the person's own action (BoxQueue::now: not while another box stands in
/// front of parent). True when step returned normally. The override cursor is left alone: a step that sets one
/// restores it itself, also when it throws, and a cursor that someone else
/// set (a running scan's) stays theirs.
bool runShowingException(QWidget* parent, const std::function<void()>& step);

} // namespace mek

#endif
