#ifndef Mek_Core_VariantBridge_INCLUDED
#define Mek_Core_VariantBridge_INCLUDED

// The bridge between the SDK's dynamic values (Poco::Dynamic::Var, held by
// every property collection) and Qt's QVariant (item models, editors, the
// settings store). bool, the unsigned 8-, 16- and 32-bit integers, float,
// double, byte vectors, texts and colours keep their type there and back;
// other integers come back as a signed 32-bit integer. No state except the
// byte-vector meta-type id; any thread.

#include "core/MetaTypes.h"
#include "core/RGBType.h"

#include <Poco/Dynamic/Var.h>

#include <QVariant>

#include <string>

namespace mek {

/// The value as a QVariant (an invalid one for an empty value). Lets the
/// dynamic value's conversion errors pass: Poco::RangeException for an
/// integer beyond 32 signed bits, Poco::BadCastException for a type without
/// a text form.
QVariant varToQVariant(const Poco::Dynamic::Var& value);

/// The QVariant as a dynamic value (an empty one for an invalid QVariant).
/// Raises nothing for the types of the bridge.
Poco::Dynamic::Var qVariantToVar(const QVariant& value);

/// The value's text as a stored number is read: the digits of an integer of
/// any width (Qt's own text of a char-sized one is the character), the
/// value's text for anything else. Inline: the stored telegram list's reader
/// uses it without the rest of the bridge.
inline std::string numberText(const QVariant& value)
{
    switch (value.userType())
    {
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return std::to_string(value.toLongLong());
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return std::to_string(value.toULongLong());
    default:
        return value.toString().toStdString();
    }
}

/// The meta-type id of "std::vector<unsigned char>" (registered on the
/// first call when that has not happened before main).
int registerByteVectorMetaType();

} // namespace mek

#endif
