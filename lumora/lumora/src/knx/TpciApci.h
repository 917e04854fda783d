#ifndef Lumora_Knx_TpciApci_INCLUDED
#define Lumora_Knx_TpciApci_INCLUDED

#include "knx/AbstractFormatter.h"

namespace lumora {
namespace knx {

/// TPCI and APCI octets: 2 bytes, or 1 for a control telegram.
///
///   tpci bit 7     control flag (T_Connect, T_Disconnect, T_ACK, T_NAK)
///   tpci bit 6     numbered flag
///   tpci bits 5-2  sequence number
///   tpci bits 1-0  control code (control telegram) or APCI bits 9-8 (data)
///   apci           APCI bits 7-0; short services keep data in bits 5-0
class TpciApci : public AbstractFormatter
{
public:
    /// 1 for a control telegram, else 2.
    int size() const override;
    bool isValid() const override;
    void reset() override;
    int read(const Buffer& buffer) override;
    int write(Buffer& buffer) override;

    bool isControl() const { return (tpci & 0x80) != 0; }
    /// The 10-bit APCI with the data bits of a short service cleared.
    uint16_t getApci() const;
    /// Bits 9-8 into the TPCI; a short service sets apci bits 7-6 and keeps
    /// its six data bits, a long one sets the whole apci octet.
    void setApci(uint16_t apci);
    uint8_t getApciData() const { return static_cast<uint8_t>(apci & 0x3F); }
    void setApciData(uint8_t data) { apci = static_cast<uint8_t>((apci & 0xC0) | (data & 0x3F)); }

    uint8_t tpci = 0;
    uint8_t apci = 0;
};

} // namespace knx
} // namespace lumora

#endif
