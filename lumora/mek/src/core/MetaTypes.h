#ifndef Mek_Core_MetaTypes_INCLUDED
#define Mek_Core_MetaTypes_INCLUDED

// The SDK types that cross threads in queued Qt signals or travel in a
// QVariant, declared to Qt's meta-type system in this one place. Include this
// header (directly or through a mek header) in every translation unit that
// puts one of these types into a signal or a QVariant, so that all of them
// see the same declarations.
//
// Registered names: "PacketPtr" (also "lumora::connector::PacketPtr"),
// "lumora::connector::Connector::Ptr" (also "ConnectorPtr"), "std::string",
// "std::vector<unsigned char>" (with QDataStream operators, so that the
// settings store can keep byte vectors) and
// "lumora::utility::PropertyCollection". The registration runs before main
// (static initialiser of MetaTypes.cpp) and again, harmlessly, whenever
// registerMetaTypes is called.

#include "connector/Connector.h"
#include "connector/Packet.h"
#include "utility/PropertyCollection.h"

#include <QDataStream>
#include <QMetaType>

#include <string>
#include <vector>

namespace mek {

using PacketPtr = lumora::connector::PacketPtr;
using ConnectorPtr = lumora::connector::ConnectorPtr;
using ByteVector = std::vector<unsigned char>;

/// Registers every type above and the library's images (thread-safe, once
/// per process; later calls only return). Called before main and by the
/// classes that rely on it.
void registerMetaTypes();

} // namespace mek

Q_DECLARE_METATYPE(lumora::connector::PacketPtr)
Q_DECLARE_METATYPE(lumora::connector::ConnectorPtr)
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::vector<unsigned char>)
Q_DECLARE_METATYPE(lumora::utility::PropertyCollection)

/// A byte vector as a 32-bit signed count followed by the bytes.
QDataStream& operator<<(QDataStream& stream, const std::vector<unsigned char>& bytes);
/// Reads a count and that many bytes, appending them to bytes. A negative
/// count or a short stream marks the stream as failed and appends nothing more.
QDataStream& operator>>(QDataStream& stream, std::vector<unsigned char>& bytes);

#endif
