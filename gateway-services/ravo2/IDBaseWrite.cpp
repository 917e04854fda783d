#include "ravo2/IDBaseWrite.h"

#include "connector/SdkKeys.h"
#include "ravo2/GatewayProperties.h"
#include "ravo2/IDBaseRead.h"
#include "ravo2/Ravo2Keys.h"

namespace ravo2 {

IDBaseWrite::IDBaseWrite(ServicePortPtr servicePort) : Ravo2Service(std::move(servicePort))
{
    setProperty(lumora::keys::SERVICE_TYPE, std::string("ravo2.IDBaseWrite"));
    setProperty(keys::INPUT_SUB_ID, Poco::UInt8(0));
}

IDBaseWrite::~IDBaseWrite() = default;

bool IDBaseWrite::write(uint16_t individualAddress, uint8_t subId)
{
    setIndividualAddress(individualAddress);
    setProperty(keys::INPUT_SUB_ID, subId);
    return execute();
}

bool IDBaseWrite::run()
{
    IDBaseRead current(*this);
    current.read(getIndividualAddress());
    const IDBaseRead_Out out(current);
    // A write with no cycles left would be refused by the gateway at best;
    // say so plainly instead of sending it.
    if (out.getRemainingCycles() == 0)
        deviceError("No write cycles left for the ID base");
    std::vector<uint8_t> id = out.getId();
    id[SUB_ID_INDEX] = getAs<Poco::UInt8>(keys::INPUT_SUB_ID);
    writeProperty(property::ID_BASE, 1, 1, id);
    return true;
}

} // namespace ravo2
