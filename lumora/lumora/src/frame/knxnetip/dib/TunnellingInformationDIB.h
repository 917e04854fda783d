#ifndef Lumora_Frame_KnxNetIp_TunnellingInformationDIB_INCLUDED
#define Lumora_Frame_KnxNetIp_TunnellingInformationDIB_INCLUDED

#include "frame/knxnetip/dib/DIB.h"
#include "frame/knxnetip/dib/TunnellingSlot.h"

#include <vector>

namespace lumora {
namespace frame {
namespace knxnetip {

/// Tunnelling information DIB (type 7): maximal APDU length (bytes 2-3), then
/// 4-byte tunnelling slots up to the structure length. Describes itself as "DIB".
class TunnellingInformationDIB : public DIB
{
public:
    enum { MINIMUM_SIZE = 4 };

    /// As DIB; BufferTooSmallException (0x7002) below 4 bytes. Empty slot list.
    TunnellingInformationDIB(const uint8_t* data, uint32_t size, bool attach);
    /// Copies the bytes (as Buffer does) but not the list, whose entries
    /// view the source's bytes.
    TunnellingInformationDIB(const TunnellingInformationDIB& other);
    TunnellingInformationDIB& operator=(const TunnellingInformationDIB& other);
    ~TunnellingInformationDIB() override;

    uint16_t getMaximalApduLength() const;
    /// The list rebuilt from the bytes on each call; its entries view this
    /// DIB's bytes. Trailing bytes short of a slot are ignored.
    /// OutOfBoundsException (0x7001) when the structure length passes the
    /// size, BufferTooSmallException (0x7002) when it is below 4; the list is then empty.
    const std::vector<TunnellingSlot>& getTunnellingSlots();

    /// Structure length 4, type code 7; other bytes unchanged.
    void initialize() override;

private:
    std::vector<TunnellingSlot> _slots;
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
