/*
 * Converts property values to Qt variants and back by comparing exact types, so that a value which
 * travels through Qt and returns keeps its type where the bridge knows it. Both directions test
 * the known types first, then fall back to a signed 32-bit integer and last to text. The order
 * matters, because the later steps accept many types and would lose the original one.
 */
#include "core/VariantBridge.h"

#include <Poco/Format.h>

#include <QColor>

namespace mek {

std::string rgbText(const RGBType& colour)
{
    return Poco::format("%d , %d, %d", int(colour.red), int(colour.green), int(colour.blue));
}

int registerByteVectorMetaType()
{
    // The initialiser of a local static runs once, even when several threads make the first call
    // together.
    static const int id = [] {
        registerMetaTypes();
        return qMetaTypeId<std::vector<unsigned char>>();
    }();
    return id;
}

QVariant varToQVariant(const Poco::Dynamic::Var& value)
{
    if (value.isEmpty())
        return QVariant();
    const std::type_info& type = value.type();
    if (type == typeid(RGBType))
    {
        const RGBType& colour = value.extract<RGBType>();
        return QColor(colour.red, colour.green, colour.blue, 255);
    }
    if (type == typeid(bool))
        return QVariant(value.extract<bool>());
    if (type == typeid(unsigned char))
        return QVariant::fromValue(value.extract<unsigned char>());
    if (type == typeid(unsigned short))
        return QVariant::fromValue(value.extract<unsigned short>());
    // Must come before the isInteger() test below: 3000000000 fits an unsigned int, but the signed
    // 32-bit conversion there would raise a range error.
    if (type == typeid(unsigned int))
        return QVariant::fromValue(value.extract<unsigned int>());
    if (type == typeid(float))
        return QVariant::fromValue(value.extract<float>());
    if (type == typeid(double))
        return QVariant(value.extract<double>());
    if (type == typeid(std::vector<unsigned char>))
    {
        registerByteVectorMetaType();
        return QVariant::fromValue(value.extract<std::vector<unsigned char>>());
    }
    if (value.isInteger())
        return QVariant(value.convert<Poco::Int32>());
    return QVariant(QString::fromStdString(value.convert<std::string>()));
}

Poco::Dynamic::Var qVariantToVar(const QVariant& value)
{
    if (!value.isValid())
        return Poco::Dynamic::Var();
    const int type = value.userType();
    switch (type)
    {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::UInt:
        return value.toUInt();
    case QMetaType::Double:
        return value.toDouble();
    // Has to be handled before the canConvert<int>() test, because Qt counts a string as
    // convertible to int: "12" would come back as a number and "abc" as 0.
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::UShort:
        return value.value<unsigned short>();
    case QMetaType::UChar:
        return value.value<unsigned char>();
    case QMetaType::Float:
        return value.toFloat();
    case QMetaType::QColor:
    {
        const QColor colour = value.value<QColor>();
        RGBType rgb;
        rgb.red = static_cast<unsigned char>(colour.red());
        rgb.green = static_cast<unsigned char>(colour.green());
        rgb.blue = static_cast<unsigned char>(colour.blue());
        return rgb;
    }
    default:
        break;
    }
    // This id is assigned at run time, so it cannot be a case label in the switch above.
    if (type == registerByteVectorMetaType())
        return value.value<std::vector<unsigned char>>();
    if (value.canConvert<int>())
    {
        bool ok = false;
        const int number = value.toInt(&ok);
        return ok ? number : 0;
    }
    return value.toString().toStdString();
}

} // namespace mek
