#ifndef Lumora_Access_KnxPacket_INCLUDED
#define Lumora_Access_KnxPacket_INCLUDED

#include "access/core/AccessPacket.h"

namespace lumora {
namespace knx {
class BaseTelegramFormatter;
}

namespace access {

/// One KNX telegram in cEMI form. Every constructor stores the protocol
/// "knx" (only while packet properties are enabled).
class KnxPacket : public AccessPacket
{
public:
    using Ptr = std::shared_ptr<KnxPacket>;

    /// 128 zero bytes.
    KnxPacket();
    /// count zero bytes.
    explicit KnxPacket(std::size_t count);
    /// A copy of bytes.
    explicit KnxPacket(const Bytes& bytes);
    /// The bytes that the telegram writes (its length fields are brought up
    /// to date by the write, hence the non-const reference).
    explicit KnxPacket(knx::BaseTelegramFormatter& telegram);
    ~KnxPacket() override;

    static constexpr std::size_t DEFAULT_SIZE = 128;
};

} // namespace access
} // namespace lumora

#endif
