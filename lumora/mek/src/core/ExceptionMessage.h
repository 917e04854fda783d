#ifndef Mek_Core_ExceptionMessage_INCLUDED
#define Mek_Core_ExceptionMessage_INCLUDED

#include <Poco/Exception.h>

#include <QString>

#include <exception>

namespace mek {

/// The text of a GUI error box for a caught SDK exception: its display text
/// translated in the context "LanguageTranslation"; with a prefix,
/// "<prefix>:\n<text>". The prefix is used as given.
QString exceptionMessage(const Poco::Exception& exception, const QString& prefix);
/// The same with what() in place of the display text.
QString exceptionMessage(const std::exception& exception, const QString& prefix);

} // namespace mek

#endif
