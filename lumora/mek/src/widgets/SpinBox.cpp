/*
 * Switches an integer spin box between two number bases: setMode() picks the pattern for typed
 * text, and the mode it stores decides how validate(), valueFromText() and textFromValue() read
 * and write the digits.
 */
#include "widgets/SpinBox.h"

#include <QLineEdit>

namespace mek {

namespace {

const char* const DECIMAL_PATTERN = "[0-9]{1,}";
const char* const HEX_PATTERN = "[0-9A-Fa-f]{1,}";

} // namespace

SpinBox::SpinBox(QWidget* parent) : QSpinBox(parent), _validator(new QRegExpValidator(nullptr))
{
    // The mode member starts at 1, so this call gets past the early return in setMode() and
    // installs the decimal pattern.
    setMode(0);
}

SpinBox::~SpinBox() = default;

void SpinBox::setMode(int mode)
{
    if (mode == _mode)
        return;
    const int current = value();
    _mode = mode;
    _validator->setRegExp(QRegExp(_mode == 1 ? HEX_PATTERN : DECIMAL_PATTERN));
    setValue(current);
    // setValue does not redraw an unchanged value; the text must follow the base.
    lineEdit()->setText(textFromValue(current));
}

QValidator::State SpinBox::validate(QString& text, int& pos) const
{
    const QValidator::State state = _validator->validate(text, pos);
    if (state != QValidator::Acceptable)
        return state;
    bool ok = false;
    int number = 0;
    if (_mode == 1)
    {
        text = text.toUpper();
        number = text.toInt(&ok, 16);
    }
    else
        number = text.toInt(&ok, 10);
    // toInt() clears ok on overflow too. A number that is too small may still grow: with a minimum
    // of 10, "1" can become "12".
    if (!ok || number > maximum())
        return QValidator::Invalid;
    if (number < minimum())
        return QValidator::Intermediate;
    return QValidator::Acceptable;
}

int SpinBox::valueFromText(const QString& text) const
{
    return text.toInt(nullptr, _mode == 1 ? 16 : 10);
}

QString SpinBox::textFromValue(int value) const
{
    return QString::number(value, _mode == 1 ? 16 : 10);
}

HexSpinBox::HexSpinBox(QWidget* parent) : SpinBox(parent)
{
    setMode(1);
}

} // namespace mek
