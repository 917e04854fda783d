#include "access/core/AccessPacket.h"

#include "connector/SdkKeys.h"
#include "frame/FrameDescriber.h"
#include "utility/ExceptionText.h"
#include "utility/OncePerKindLog.h"

#include <Poco/Logger.h>

namespace lumora {
namespace access {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("lumora.access.AccessPacket");
    return instance;
}

// Every captured packet is described: a failure is told once per kind (its
// place and exception type), not once per packet.
utility::OncePerKindLog& describeFailures()
{
    static utility::OncePerKindLog instance("lumora.access.AccessPacket");
    return instance;
}

} // namespace

AccessPacket::AccessPacket() = default;

AccessPacket::AccessPacket(std::size_t count) :
    connector::Packet(count)
{
}

AccessPacket::AccessPacket(const Bytes& bytes) :
    connector::Packet(bytes)
{
}

AccessPacket::~AccessPacket() = default;

void AccessPacket::toProperties(utility::PropertyCollection& properties)
{
    connector::Packet::toProperties(properties);
    const Bytes& bytes = getBuffer();
    if (bytes.empty())
        return;
    // A packet made while packet properties were off carries no protocol
    // name: it is described by its data and size alone.
    if (!getProperties().hasProperty(keys::FRAME_PROTOCOL))
        return;
    // Monitoring path: a protocol name that is no text, bytes that no frame
    // class accepts or a field reader that fails leave the keys written so
    // far; the log says why.
    std::string protocol;
    try
    {
        protocol = getProtocol();
        frame::describeFrame(properties, bytes.data(), bytes.size(), protocol);
    }
    catch (...)
    {
        const std::string place = "Describing a " + (protocol.empty() ? std::string() : protocol + " ") + "packet";
        if (describeFailures().isNewKind(place))
            logger().warning(place + " stopped: " + utility::currentExceptionText());
    }
}

void AccessPacket::forgetDescriptionFailures()
{
    describeFailures().forget();
}

} // namespace access
} // namespace lumora
