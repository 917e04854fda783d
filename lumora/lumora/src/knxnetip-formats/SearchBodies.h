#ifndef Lumora_KnxnetipFormats_SearchBodies_INCLUDED
#define Lumora_KnxnetipFormats_SearchBodies_INCLUDED

#include "knx/GreedyFormatter.h"
#include "knxnetip-formats/DescriptionBlocks.h"
#include "knxnetip-formats/KnxNetIpHeader.h"

#include <vector>

namespace lumora {
namespace knx {

/// A body made of one HPAI (8 bytes).
class HpaiBody : public KnxNetIpBody
{
public:
    explicit HpaiBody(uint16_t serviceType);
    ~HpaiBody() override;
    Hpai& getHpai() { return _hpai; }

private:
    Hpai _hpai;
};

/// SEARCH_REQUEST: the discovery endpoint to which devices answer.
class SearchRequestBody : public HpaiBody
{
public:
    SearchRequestBody();
    ~SearchRequestBody() override;
};

/// SEARCH_RESPONSE: control endpoint, DEVICE_INFO, SUPP_SVC_FAMILIES, then
/// every further block as raw bytes.
class SearchResponseBody : public KnxNetIpBody
{
public:
    SearchResponseBody();
    ~SearchResponseBody() override;
    Hpai& getControlEndpoint() { return _controlEndpoint; }
    DeviceInformationDIB& getDeviceInformation() { return _deviceInformation; }
    SupportedServicesDIB& getSupportedServices() { return _supportedServices; }
    const std::vector<uint8_t>& getAdditionalDibs() const { return _additionalDibs.data; }
    void setAdditionalDibs(const std::vector<uint8_t>& bytes) { _additionalDibs.data = bytes; }

private:
    Hpai _controlEndpoint;
    DeviceInformationDIB _deviceInformation;
    SupportedServicesDIB _supportedServices;
    GreedyFormatter _additionalDibs;
};

} // namespace knx
} // namespace lumora

#endif
