/*
 * Produces a list of distinct, pseudo-random KNXnet/IP tunnelling datagrams for benchmarks.
 * tunnellingMix() seeds one Generator and keeps calling next() until enough different datagrams
 * are collected. next() either builds an acknowledgement directly or wraps a cEMI frame that
 * groupTelegram() or managementTelegram() chose and lData() laid out. Randomness comes from one
 * engine through draw(), so adding, removing or reordering draws changes every later datagram for
 * a given seed.
 */
#include "TunnellingMix.h"

#include <random>
#include <set>

namespace lumora {
namespace bench {

namespace {

const uint8_t L_DATA_REQ = 0x11;
const uint8_t L_DATA_IND = 0x29;
const uint8_t L_DATA_CON = 0x2E;
const uint8_t CONTROL_FIELD_1_LOW = 0xBC;    // standard frame, broadcast, low priority
const uint8_t CONTROL_FIELD_1_SYSTEM = 0xB0; // standard frame, broadcast, system priority
const uint8_t CONTROL_FIELD_2_GROUP = 0xE0;  // group address, hop count 6
const uint8_t CONTROL_FIELD_2_INDIVIDUAL = 0x60;

// 10-bit APCI codes, split into the TPCI octet's low 2 bits and the APCI octet.
const uint16_t GROUP_VALUE_READ = 0x000;
const uint16_t GROUP_VALUE_RESPONSE = 0x040;
const uint16_t GROUP_VALUE_WRITE = 0x080;
const uint16_t INDIVIDUAL_ADDRESS_READ = 0x100;
const uint16_t INDIVIDUAL_ADDRESS_RESPONSE = 0x140;
const uint16_t MEMORY_READ = 0x200;
const uint16_t MEMORY_RESPONSE = 0x240;
const uint16_t DEVICE_DESCRIPTOR_READ = 0x300;
const uint16_t DEVICE_DESCRIPTOR_RESPONSE = 0x340;
const uint16_t RESTART = 0x380;
const uint16_t PROPERTY_VALUE_READ = 0x3D5;
const uint16_t PROPERTY_VALUE_RESPONSE = 0x3D6;

// TPCI octets (sequence number in bits 5-2).
const uint8_t T_DATA_GROUP = 0x00;
const uint8_t T_DATA_CONNECTED = 0x40;
const uint8_t T_CONNECT = 0x80;
const uint8_t T_DISCONNECT = 0x81;
const uint8_t T_ACK = 0xC2;

// Value sizes of the group telegrams: 0 is a 6-bit value inside the APCI
// octet (DPT 1, 2, 3), the others whole bytes behind it (DPT 5/6, 7/8/9,
// 10/11, 12/13/14, 29-like, 16). Listed as often as they occur.
const unsigned int GROUP_VALUE_SIZES[] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 4, 4, 6, 8, 14};

// Holds no state but the random engine. Channels, counters and addresses are drawn afresh for each
// datagram, so consecutive ones do not form a coherent conversation.
class Generator
{
public:
    explicit Generator(uint32_t seed) :
        _random(seed)
    {
    }

    Datagram next()
    {
        const uint8_t channel = static_cast<uint8_t>(1 + draw(8));
        const uint8_t sequence = static_cast<uint8_t>(draw(256));
        if (draw(10) == 0)
        {
            const uint8_t status = draw(50) == 0 ? 0x29 : 0x00;
            // The length is fixed at 0x000A: six header bytes and the four bytes from 0x04 to the
            // status.
            return {0x06, 0x10, 0x04, 0x21, 0x00, 0x0A, 0x04, channel, sequence, status};
        }
        // Applies only to the nine in ten datagrams that are not acknowledgements, so group
        // telegrams are about 76% of all draws.
        const Datagram cemi = draw(100) < 85 ? groupTelegram() : managementTelegram();
        // The total length counts the six header and four connection header bytes too: an 11-byte
        // group read gives 21, sent as 0x00 0x15.
        const std::size_t total = 10 + cemi.size();
        Datagram datagram{0x06, 0x10, 0x04, 0x20, static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total),
            0x04, channel, sequence, 0x00};
        datagram.insert(datagram.end(), cemi.begin(), cemi.end());
        return datagram;
    }

private:
    // Returns 0 to bound - 1, as the distribution includes both ends. bound must be at least 1,
    // since 0 would wrap around to the largest unsigned value.
    unsigned int draw(unsigned int bound)
    {
        return std::uniform_int_distribution<unsigned int>(0, bound - 1)(_random);
    }

    uint8_t byte()
    {
        return static_cast<uint8_t>(draw(256));
    }

    uint16_t individualAddress()
    {
        // area 1-3, line 1-15, device 1-254
        return static_cast<uint16_t>(((1 + draw(3)) << 12) | ((1 + draw(15)) << 8) | (1 + draw(254)));
    }

    uint16_t groupAddress()
    {
        // main 0-15, middle 0-7, sub 0-255
        return static_cast<uint16_t>((draw(16) << 11) | (draw(8) << 8) | draw(256));
    }

    uint8_t messageCode()
    {
        // One in twenty is a request, one a confirmation and the other eighteen are indications.
        const unsigned int kind = draw(20);
        return kind == 0 ? L_DATA_REQ : kind == 1 ? L_DATA_CON : L_DATA_IND;
    }

    // Without an APCI the frame ends after the TPCI octet with length 0, and apci and data are
    // ignored. Otherwise data[0] is merged into the low APCI octet and the rest follows, so
    // callers with whole-byte values must put a 0 first. A write of 0x12 passes {0x00, 0x12} and
    // ends in 02 00 80 12.
    static Datagram lData(uint8_t messageCode, uint8_t control1, uint8_t control2, uint16_t source,
        uint16_t destination, uint8_t tpci, uint16_t apci, bool hasApci, const Datagram& data)
    {
        Datagram cemi{messageCode, 0x00, control1, control2, static_cast<uint8_t>(source >> 8),
            static_cast<uint8_t>(source), static_cast<uint8_t>(destination >> 8), static_cast<uint8_t>(destination)};
        if (!hasApci)
        {
            cemi.push_back(0);
            cemi.push_back(tpci);
            return cemi;
        }
        // The first data byte may carry a 6-bit value inside the APCI octet.
        cemi.push_back(static_cast<uint8_t>(data.empty() ? 1 : data.size()));
        cemi.push_back(static_cast<uint8_t>(tpci | (apci >> 8)));
        const uint8_t low = static_cast<uint8_t>(apci);
        if (data.empty())
        {
            cemi.push_back(low);
            return cemi;
        }
        cemi.push_back(static_cast<uint8_t>(low | data[0]));
        cemi.insert(cemi.end(), data.begin() + 1, data.end());
        return cemi;
    }

    Datagram bytes(std::size_t count)
    {
        Datagram data(count);
        for (uint8_t& b : data)
            b = byte();
        return data;
    }

    Datagram groupTelegram()
    {
        const unsigned int service = draw(100);
        // Gives 20% reads, 25% responses and 55% writes.
        const uint16_t apci = service < 20 ? GROUP_VALUE_READ : service < 45 ? GROUP_VALUE_RESPONSE : GROUP_VALUE_WRITE;
        Datagram data;
        if (apci != GROUP_VALUE_READ)
        {
            const unsigned int size = GROUP_VALUE_SIZES[draw(sizeof(GROUP_VALUE_SIZES) / sizeof(unsigned int))];
            // the APCI octet's own 6 bits, then the value bytes
            data.push_back(size == 0 ? static_cast<uint8_t>(draw(64)) : 0);
            const Datagram value = bytes(size);
            data.insert(data.end(), value.begin(), value.end());
        }
        // One in ten gets 0xB4, which differs from the two named control values only in the
        // priority bits.
        const uint8_t control1 = draw(10) == 0 ? 0xB4 : CONTROL_FIELD_1_LOW;
        return lData(messageCode(), control1, CONTROL_FIELD_2_GROUP, individualAddress(), groupAddress(),
            T_DATA_GROUP, apci, true, data);
    }

    Datagram managementTelegram()
    {
        // Both addresses and the message code are drawn before the switch, whether or not the
        // chosen service uses them all. Requests go from client to device, responses the other
        // way.
        const uint16_t device = individualAddress();
        const uint16_t client = individualAddress();
        // The sequence number 0 to 15 lands in bits 5-2: 5 gives 0x40 | 0x14 = 0x54.
        const uint8_t connected = static_cast<uint8_t>(T_DATA_CONNECTED | (draw(16) << 2));
        const uint8_t code = messageCode();
        switch (draw(12))
        {
        case 0:
            return lData(code, CONTROL_FIELD_1_SYSTEM, CONTROL_FIELD_2_INDIVIDUAL, client, device, T_CONNECT, 0,
                false, {});
        case 1:
            return lData(code, CONTROL_FIELD_1_SYSTEM, CONTROL_FIELD_2_INDIVIDUAL, client, device, T_DISCONNECT, 0,
                false, {});
        case 2:
            return lData(code, CONTROL_FIELD_1_SYSTEM, CONTROL_FIELD_2_INDIVIDUAL, device, client,
                static_cast<uint8_t>(T_ACK | (draw(16) << 2)), 0, false, {});
        case 3:
            return lData(code, CONTROL_FIELD_1_SYSTEM, CONTROL_FIELD_2_INDIVIDUAL, client, device, connected,
                DEVICE_DESCRIPTOR_READ, true, {});
        case 4:
            return lData(code, CONTROL_FIELD_1_SYSTEM, CONTROL_FIELD_2_INDIVIDUAL, device, client, connected,
                DEVICE_DESCRIPTOR_RESPONSE, true, {0x00, 0x07, static_cast<uint8_t>(0xA0 + draw(32))});
        case 5:
            // The leading 0x00 keeps the low APCI octet at 0xD5, because lData() ORs the first
            // byte into it.
            return lData(code, CONTROL_FIELD_1_LOW, CONTROL_FIELD_2_INDIVIDUAL, client, device, connected,
                PROPERTY_VALUE_READ, true, {0x00, static_cast<uint8_t>(draw(8)), byte(), 0x10, 0x01});
        case 6:
        {
            Datagram data{0x00, static_cast<uint8_t>(draw(8)), byte(), 0x10, 0x01};
            const Datagram value = bytes(1 + draw(4));
            data.insert(data.end(), value.begin(), value.end());
            return lData(code, CONTROL_FIELD_1_LOW, CONTROL_FIELD_2_INDIVIDUAL, device, client, connected,
                PROPERTY_VALUE_RESPONSE, true, data);
        }
        case 7:
        {
            // The count travels inside the APCI octet, so it must stay small enough not to touch
            // the service bits: MEMORY_RESPONSE with 5 bytes gives 0x45.
            const uint8_t count = static_cast<uint8_t>(1 + draw(12));
            return lData(code, CONTROL_FIELD_1_LOW, CONTROL_FIELD_2_INDIVIDUAL, client, device, connected,
                MEMORY_READ, true, {count, byte(), byte()});
        }
        case 8:
        {
            const uint8_t count = static_cast<uint8_t>(1 + draw(12));
            Datagram data{count, byte(), byte()};
            // Uses the same count as the APCI octet, so the announced and actual number of bytes
            // agree.
            const Datagram value = bytes(count);
            data.insert(data.end(), value.begin(), value.end());
            return lData(code, CONTROL_FIELD_1_LOW, CONTROL_FIELD_2_INDIVIDUAL, device, client, connected,
                MEMORY_RESPONSE, true, data);
        }
        // Individual address services are broadcast: destination 0 with the group address flag,
        // and no connection sequence number.
        case 9:
            return lData(code, CONTROL_FIELD_1_SYSTEM, CONTROL_FIELD_2_GROUP, client, 0x0000, T_DATA_GROUP,
                INDIVIDUAL_ADDRESS_READ, true, {});
        case 10:
            return lData(code, CONTROL_FIELD_1_SYSTEM, CONTROL_FIELD_2_GROUP, device, 0x0000, T_DATA_GROUP,
                INDIVIDUAL_ADDRESS_RESPONSE, true, {});
        // Reached only for 11, so each of the twelve services is equally likely.
        default:
            return lData(code, CONTROL_FIELD_1_SYSTEM, CONTROL_FIELD_2_INDIVIDUAL, client, device, connected,
                RESTART, true, {});
        }
    }

    std::mt19937 _random;
};

} // namespace

std::vector<Datagram> tunnellingMix(std::size_t count, uint32_t seed)
{
    Generator generator(seed);
    std::set<Datagram> seen;
    std::vector<Datagram> datagrams;
    datagrams.reserve(count);
    // Loops on the number kept, not drawn; a count of 0 returns an empty list.
    while (datagrams.size() < count)
    {
        Datagram datagram = generator.next();
        // insert() stores its own copy, so the datagram can still be moved into the list, which
        // keeps the order of drawing. Only 8 * 256 * 2 = 4096 different acknowledgements exist, so
        // their share shrinks in very large mixes.
        if (seen.insert(datagram).second)
            datagrams.push_back(std::move(datagram));
    }
    return datagrams;
}

} // namespace bench
} // namespace lumora
