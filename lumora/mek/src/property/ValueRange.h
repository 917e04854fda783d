#ifndef Mek_Property_ValueRange_INCLUDED
#define Mek_Property_ValueRange_INCLUDED

#include <QMetaType>
#include <QVariant>

namespace mek {

/// The limits of a number editor: upper bound, then lower bound.
template <typename T>
struct ValueRange
{
    T upper;
    T lower;
};

} // namespace mek

Q_DECLARE_METATYPE(mek::ValueRange<QVariant>)

#endif
