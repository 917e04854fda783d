#include "core/MetaTypes.h"

#include <QtGlobal>

#include <mutex>

// Outside any namespace, as the resource system expects.
static void initMekResources()
{
    Q_INIT_RESOURCE(mek);
}

namespace mek {

namespace {

void registerOnce()
{
    qRegisterMetaType<lumora::connector::PacketPtr>("lumora::connector::PacketPtr");
    qRegisterMetaType<lumora::connector::PacketPtr>("PacketPtr");
    qRegisterMetaType<lumora::connector::ConnectorPtr>("lumora::connector::Connector::Ptr");
    qRegisterMetaType<lumora::connector::ConnectorPtr>("ConnectorPtr");
    qRegisterMetaType<std::string>("std::string");
    qRegisterMetaType<std::vector<unsigned char>>("std::vector<unsigned char>");
    qRegisterMetaTypeStreamOperators<std::vector<unsigned char>>("std::vector<unsigned char>");
    qRegisterMetaType<lumora::utility::PropertyCollection>("lumora::utility::PropertyCollection");
    // The library's images (port types, tool bar and window actions) live in
    // a static library, so they are registered explicitly.
    initMekResources();
}

// Before main, so that queued connections made anywhere find the types.
struct RegisterBeforeMain
{
    RegisterBeforeMain() { registerMetaTypes(); }
} registerBeforeMain;

} // namespace

void registerMetaTypes()
{
    static std::once_flag once;
    std::call_once(once, registerOnce);
}

} // namespace mek

QDataStream& operator<<(QDataStream& stream, const std::vector<unsigned char>& bytes)
{
    stream << static_cast<qint32>(bytes.size());
    for (unsigned char byte : bytes)
        stream << static_cast<quint8>(byte);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, std::vector<unsigned char>& bytes)
{
    qint32 count = 0;
    stream >> count;
    if (count < 0)
    {
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    for (qint32 i = 0; i < count; ++i)
    {
        quint8 byte = 0;
        stream >> byte;
        if (stream.status() != QDataStream::Ok)
            break;
        bytes.push_back(byte);
    }
    return stream;
}
