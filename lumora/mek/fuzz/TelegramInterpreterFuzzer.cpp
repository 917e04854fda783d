// The bus monitor's column texts of any telegram a port delivers. The first
// byte chooses the packet (a protocol for the frame description, or a
// comment) and the direction, the rest is the telegram. The description is
// made as the bus monitor makes it (the packet's property collection) and
// every column operation runs on it, then on the stored form of the same
// description (every value as the text the telegram list keeps).
//
// The column operations may raise a POCO exception only for a field that the
// frame could not read ("---") and for a KNXnet/IP description without a frame
// name (a datagram whose body could not be read), whose name the local-frame
// tests look up; the model drops such a telegram. Any other exception, or a
// POCO exception on any other description, is a fault.

#include "FuzzSupport.h"

#include "access/core/AccessPacket.h"
#include "connector/TagPacket.h"
#include "lumora/access/busmonitor/TelegramInterpreter.h"
#include "lumora/access/busmonitor/TelegramListDatabase.h"

#include <Poco/Exception.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

LUMORA_FUZZ_QUIET_LOGGING

namespace {

using mek::TelegramProperties;

const char* const PROTOCOLS[] = {"knx", "KNXnet/IP", "usb", "ft12", "zebo", "zebo.tcp", "stack_rpc"};

bool mayRaise(const TelegramProperties& properties)
{
    const Poco::Dynamic::Var protocol = properties.getPropertyOrDefault("frame.protocol", Poco::Dynamic::Var());
    if (protocol.type() == typeid(std::string) && protocol.extract<std::string>() == "KNXnet/IP"
        && !properties.hasProperty("frame.name"))
        return true;
    std::vector<std::string> keys;
    properties.getKeys(keys);
    for (const std::string& key : keys)
    {
        const Poco::Dynamic::Var value = properties.getPropertyOrDefault(key, Poco::Dynamic::Var());
        if (value.type() == typeid(std::string) && value.extract<std::string>() == "---")
            return true;
    }
    return false;
}

// Each operation as the model calls it; strict: only "---" may raise.
template <class Operation>
void column(const TelegramProperties& properties, bool strict, const char* name, Operation operation)
{
    try
    {
        operation();
    }
    catch (const Poco::Exception& e)
    {
        if (strict && !mayRaise(properties))
        {
            std::fprintf(stderr, "%s raised %s on a description that may not raise: %s\n", name,
                e.displayText().c_str(), properties.toString().c_str());
            std::abort();
        }
    }
}

void columns(const TelegramProperties& p, int direction, bool strict)
{
    column(p, strict, "protocol", [&] { mek::getProtocolText(p); });
    column(p, strict, "service", [&] { mek::getServiceText(p); });
    column(p, strict, "source", [&] { mek::getSourceText(p, direction); });
    column(p, strict, "destination", [&] { mek::getDestinationText(p, direction); });
    column(p, strict, "control", [&] { mek::getControlText(p); });
    column(p, strict, "priority", [&] { mek::getPriorityText(p); });
    column(p, strict, "hop count", [&] { mek::getHopCountText(p); });
    column(p, strict, "tpci", [&] { mek::getTpciText(p); });
    column(p, strict, "sequence", [&] { mek::getTlSequenceText(p); });
    column(p, strict, "apci", [&] { mek::getApciText(p); });
    column(p, strict, "application data", [&] { mek::getApplicationDataText(p); });
    column(p, strict, "additional info", [&] { mek::getAdditionalInfoText(p); });
    column(p, strict, "ll ack", [&] { mek::getLlAckText(p); });
    column(p, strict, "start item", [&] { mek::getStartItemText(p); });
    column(p, strict, "number of items", [&] { mek::getNumberOfItemsText(p); });
    column(p, strict, "security service", [&] { mek::getSecurityServiceText(p); });
    column(p, strict, "security sequence", [&] { mek::getSecuritySequenceText(p); });
    column(p, strict, "local management", [&] { mek::isLocalManagementFrame(p); });
    column(p, strict, "local transport", [&] { mek::isLocalTransportFrame(p); });
    mek::getDptData(p);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const int direction = (selector >> 7) & 1;
    const unsigned kind = selector & 0x0F;
    std::shared_ptr<lumora::connector::Packet> packet;
    if (kind < sizeof(PROTOCOLS) / sizeof(PROTOCOLS[0]))
    {
        auto access = std::make_shared<lumora::access::AccessPacket>(lumora::fuzz::Bytes(data + 1, data + size));
        access->setProtocol(PROTOCOLS[kind]);
        packet = access;
    }
    else
        packet = std::make_shared<lumora::connector::TagPacket>(
            std::string(reinterpret_cast<const char*>(data) + 1, size - 1), (selector >> 4) & 7);

    TelegramProperties described;
    try
    {
        described = packet->toPropertyCollection();
    }
    catch (const Poco::Exception&)
    {
        // The model shows the telegram with an empty description.
    }
    columns(described, direction, true);

    TelegramProperties stored;
    for (const auto& entry : mek::TelegramListDatabase::propertyTexts(described))
        stored.setProperty(entry.first, entry.second);
    columns(stored, direction, false);
    return 0;
}
