#include "core/ExceptionMessage.h"

#include <QCoreApplication>

namespace mek {

namespace {

QString withPrefix(const std::string& text, const QString& prefix)
{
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

} // namespace mek
