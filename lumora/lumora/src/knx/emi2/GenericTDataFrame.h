#ifndef Lumora_Knx_Emi2_GenericTDataFrame_INCLUDED
#define Lumora_Knx_Emi2_GenericTDataFrame_INCLUDED

#include "knx/BaseTelegramFormatter.h"
#include "knx/ControlField.h"
#include "knx/GenericTelegram.h"
#include "knx/TpciApci.h"
#include "knx/WordFormatter.h"
#include "knx/emi1/AtNpciLength.h"
#include "knx/emi2/Abstract_A_PDU.h"

#include <memory>

namespace lumora {
namespace knx {
namespace emi2 {

/// EMI2 transport data telegram: message code, control byte, source,
/// destination, address type/NPCI/length, TPCI/APCI, then the PDU's data.
/// The APCI comes from the PDU (getApci, and apciData for short services).
class GenericTDataFrame : public BaseTelegramFormatter
{
public:
    GenericTDataFrame();
    ~GenericTDataFrame() override;

    /// Every child valid, a PDU set and the APCI equal to the PDU's.
    bool isValid() const override;
    /// APCI (and data bits of a short one) from the PDU.
    void reset() override;
    /// A short APCI's received data bits go to the PDU's apciData.
    void afterRead() override;
    /// APCI from the PDU; length := PDU size + 1.
    void beforeWrite() override;

    /// Replaces the PDU, which becomes the last child.
    void setApdu(const std::shared_ptr<Abstract_A_PDU>& apdu);
    const std::shared_ptr<Abstract_A_PDU>& getApdu() const { return _apdu; }

    ControlField& getControlField() { return _controlField; }
    uint16_t getSource() const { return _source.value; }
    void setSource(uint16_t address) { _source.value = address; }
    uint16_t getDestination() const { return _destination.value; }
    void setDestination(uint16_t address) { _destination.value = address; }
    emi1::AtNpciLength& getAtNpciLength() { return _atNpciLength; }
    TpciApci& getTpciApci() { return _tpciApci; }

private:
    ControlField _controlField;
    WordFormatter _source;
    WordFormatter _destination;
    emi1::AtNpciLength _atNpciLength;
    TpciApci _tpciApci;
    std::shared_ptr<Abstract_A_PDU> _apdu;
};

/// T_Data_Connected.req, T_Data_Connected.ind, T_Data_Connected.con (EMI2).
using T_Data_Connected_Req = GenericTelegram<GenericTDataFrame, 0x41, 0, 1>;
using T_Data_Connected_Ind = GenericTelegram<GenericTDataFrame, 0x89, 0, 1>;
using T_Data_Connected_Con = GenericTelegram<GenericTDataFrame, 0x8E, 0, 1>;

} // namespace emi2
} // namespace knx
} // namespace lumora

#endif
