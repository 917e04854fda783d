// The formatter telegrams the stack and the services read from a port: a cEMI
// L_Data telegram with its getters, the property service confirmations, and
// the additional information block.

#include "FuzzSupport.h"

#include "knx/cemi/AdditionalInfo.h"
#include "knx/cemi/Frame.h"
#include "knx/cemi/M_Prop.h"

LUMORA_FUZZ_QUIET_LOGGING

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using lumora::fuzz::tolerate;
    namespace cemi = lumora::knx::cemi;
    lumora::fuzz::Bytes bytes(data, data + size);
    tolerate([&] {
        cemi::L_Data telegram;
        telegram.read(bytes);
        if (!telegram.isValid())
            return;
        telegram.getKind();
        telegram.isDataTelegram();
        telegram.getTpci();
        telegram.getSource();
        telegram.getDestination();
        telegram.isGroupAddressed();
        telegram.getAdditionalInfo();
    });
    tolerate([&] {
        cemi::M_PropRead_Con confirmation;
        confirmation.read(bytes);
        if (confirmation.isValid() && confirmation.isNegativeResponse())
            confirmation.getErrorText();
        confirmation.getData();
    });
    tolerate([&] {
        cemi::AdditionalInfo info;
        info.read(lumora::knx::Buffer(bytes));
    });
    return 0;
}
