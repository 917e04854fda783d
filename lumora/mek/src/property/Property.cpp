/*
 * Keeps a typed value and turns it into the text shown for it. setValue, setRange and setChoices
 * fill the state; displayText answers for missing values and failed conversions, and leaves the
 * format to displayTextOfType, which picks it by the property's type. registerPropertyMetaTypes
 * makes the types involved known to Qt.
 */
#include "property/Property.h"

#include "core/ExceptionMessage.h"
#include "core/HexString.h"
#include "core/VariantBridge.h"

#include "utility/ValueText.h"

#include <mutex>

namespace mek {

void registerPropertyMetaTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerMetaTypes();
        qRegisterMetaType<ValueRange<QVariant>>("mek::ValueRange<QVariant>");
        qRegisterMetaType<PropertyChoices>("QVector<QPair<QString,QVariant> >");
        qRegisterMetaType<QLineEdit::EchoMode>("QLineEdit::EchoMode");
    });
}

void Property::setValue(const Poco::Dynamic::Var& value, bool notify)
{
    // Not compared with the old value, so storing an equal one notifies again. Stored first, so
    // that code run by valueChanged reads the new value.
    _value = value;
    if (notify)
        valueChanged(_value);
}

void Property::setRange(int minimum, int maximum)
{
    _range.lower = QVariant(minimum);
    _range.upper = QVariant(maximum);
}

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
void Property::setChoices(const PropertyChoices& choices)
{
    _choices = choices;
    _choiceTexts.clear();
    for (const auto& choice : _choices)
        _choiceTexts.insert(choice.second, choice.first);
}
QT_WARNING_POP

QVariant Property::valueAsQVariant() const
{
    return varToQVariant(_value);
}

std::string Property::valueTypeName() const
{
    return _value.isEmpty() ? typeid(void).name() : _value.type().name();
}

QString Property::displayText() const
{
    if (!_valid || _value.isEmpty())
        return QString();
    try
    {
        return displayTextOfType();
    }
    catch (...)
    {
        // A value that does not convert, such as "abc" in a Hex property, shows as empty text; the
        // exception ends here.
        mek::logCaught("mek.property.Property", "Showing a property value", Poco::Message::PRIO_DEBUG);
        return QString();
    }
}

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
QString Property::displayTextOfType() const
{
    switch (_type)
    {
    case Enum:
    {
        auto found = _choiceTexts.find(varToQVariant(_value));
        return found == _choiceTexts.end() ? QString("???") : found.value();
    }
    case Hex:
        // toUpper applies to the digits alone, so 255 gives "0xFF" with a small x.
        return "0x" + QString::number(_value.convert<Poco::UInt32>(), 16).toUpper();
    case ByteArray:
        // extract does not convert: it throws unless the value holds exactly this vector type.
        return toHexString(_value.extract<std::vector<unsigned char>>(), QString(" "));
    case Auto:
        return QString::fromStdString(lumora::utility::formatValue(_value, true, true));
    case IndividualAddress:
    {
        const Poco::UInt32 address = _value.convert<Poco::UInt32>();
        return QString::fromStdString(lumora::utility::formatIndividualAddress(address)) + " = 0x"
            + QString::number(address, 16).toUpper();
    }
    case Text:
        if (_echoMode >= QLineEdit::Password)
            return QString(static_cast<int>(_value.convert<std::string>().size()), QChar(0x25CF));
        return QString::fromStdString(_value.convert<std::string>());
    default:
        return QString::fromStdString(_value.convert<std::string>());
    }
}
QT_WARNING_POP

} // namespace mek
