#ifndef Lumora_Knx_Emi2_GenericTControlFrame_INCLUDED
#define Lumora_Knx_Emi2_GenericTControlFrame_INCLUDED

#include "knx/BaseTelegramFormatter.h"
#include "knx/ByteFormatter.h"
#include "knx/GenericTelegram.h"
#include "knx/WordFormatter.h"

namespace lumora {
namespace knx {
namespace emi2 {

/// EMI2 transport control telegram: message code, control byte, source,
/// destination.
class GenericTControlFrame : public BaseTelegramFormatter
{
public:
    GenericTControlFrame();

    uint8_t getControl() const { return _control.value; }
    void setControl(uint8_t control) { _control.value = control; }
    uint16_t getSource() const { return _source.value; }
    void setSource(uint16_t address) { _source.value = address; }
    uint16_t getDestination() const { return _destination.value; }
    void setDestination(uint16_t address) { _destination.value = address; }

private:
    ByteFormatter _control;
    WordFormatter _source;
    WordFormatter _destination;
};

using T_Connect_Req = GenericTelegram<GenericTControlFrame, 0x43, 0, 1>;
using T_Disconnect_Req = GenericTelegram<GenericTControlFrame, 0x44, 0, 1>;
using T_Connect_Con = GenericTelegram<GenericTControlFrame, 0x86, 0, 1>;
using T_Disconnect_Con = GenericTelegram<GenericTControlFrame, 0x88, 0, 1>;

/// Returns for the 64 EMI2 message codes; otherwise
/// Poco::InvalidArgumentException "Invalid EMI2 code".
void checkMessageCode(uint8_t code);

} // namespace emi2
} // namespace knx
} // namespace lumora

#endif
