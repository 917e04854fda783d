/*
 * Judges a dotted address while it is typed, completes it when editing ends and colours the field
 * by the result. QLineEdit asks validate about each edit and refuses Invalid text; for text still
 * Intermediate at Return or focus loss it calls fixup.
 */
#include "widgets/IPv4Edit.h"

namespace mek {

// Letters and empty parts must not pass as 0: an address the user cannot
// see would otherwise be stored and connected to.
QValidator::State IPv4Validator::validate(QString& text, int&) const
{
    const QStringList parts = text.split('.', Qt::KeepEmptyParts);
    if (parts.size() > 4)
        return Invalid;
    bool intermediate = parts.size() < 4;
    for (const QString& part : parts)
    {
        if (part.isEmpty())
        {
            intermediate = true;
            continue;
        }
        for (const QChar c : part)
            if (c < '0' || c > '9')
                return Invalid;
        bool ok = false;
        // Digits too many for a qlonglong convert to 0 with ok false, so the second test is what
        // refuses them.
        if (part.toLongLong(&ok) > 255 || !ok)
            return Invalid;
        // "0" alone passes, while "00" and "01" wait for fixup.
        if (part.size() >= 2 && part.startsWith('0'))
            intermediate = true;
    }
    return intermediate ? Intermediate : Acceptable;
}

void IPv4Validator::fixup(QString& text) const
{
    QStringList parts = text.split('.', Qt::KeepEmptyParts);
    while (parts.size() < 4)
        parts << "0";
    QStringList numbers;
    for (int i = 0; i < 4; ++i)
        numbers << QString::number(parts.at(i).toInt());
    text = QString("%1.%2.%3.%4").arg(numbers[0], numbers[1], numbers[2], numbers[3]);
}

IPv4Edit::IPv4Edit(QWidget* parent) : QLineEdit(parent)
{
    setText("0.0.0.0");
    selectAll();
    setValidator(new IPv4Validator(this));
    connect(this, &QLineEdit::textChanged, this, &IPv4Edit::adjustTextColor);
}

void IPv4Edit::adjustTextColor()
{
    setStyleSheet(hasAcceptableInput() ? "QLineEdit { color: black;}" : "QLineEdit { color: red;}");
}

} // namespace mek
