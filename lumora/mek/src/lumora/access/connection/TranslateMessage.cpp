/*
 * Swaps the digit runs of a message for numbered placeholders, looks up the translation and puts
 * the digits back.
 */
#include "lumora/access/connection/TranslateMessage.h"

#include <QCoreApplication>
#include <QRegExp>
#include <QStringList>

namespace mek {

void translateMessage(QString& text, const char* context)
{
    QRegExp digits("(\\d+)", Qt::CaseSensitive);
    QStringList numbers;
    int position = 0;
    while ((position = digits.indexIn(text, position)) != -1)
    {
        numbers << digits.cap(1);
        const QString placeholder = QString("%") + QString::number(numbers.size());
        text.replace(position, digits.matchedLength(), placeholder);
        // Steps past the placeholder, whose own digit would otherwise match again.
        position += placeholder.size();
    }
    text = QCoreApplication::translate(context, text.toUtf8().constData());
    // Highest number first: replacing "%1" early would also hit the start of "%10".
    for (int i = numbers.size(); i >= 1; --i)
        text.replace(QString("%") + QString::number(i), numbers.at(i - 1), Qt::CaseSensitive);
}

} // namespace mek
