#include "frame/knx/Factory.h"

#include "frame/knx/APCILong.h"
#include "frame/knx/APCIShort.h"
#include "frame/knx/AdcFrames.h"
#include "frame/knx/AuthorizeDeviceDescriptorFrames.h"
#include "frame/knx/DomainAddressFrames.h"
#include "frame/knx/FileStreamInfoReport.h"
#include "frame/knx/FunctionPropertyExtFrames.h"
#include "frame/knx/FunctionPropertyFrames.h"
#include "frame/knx/GroupPropValueFrames.h"
#include "frame/knx/GroupValueFrames.h"
#include "frame/knx/IndividualAddressFrames.h"
#include "frame/knx/KeyFrames.h"
#include "frame/knx/LPDU.h"
#include "frame/knx/MemoryExtFrames.h"
#include "frame/knx/MemoryFrames.h"
#include "frame/knx/NetworkParameterFrames.h"
#include "frame/knx/PropertyDescriptionFrames.h"
#include "frame/knx/PropertyExtDescriptionFrames.h"
#include "frame/knx/PropertyExtValueFrames.h"
#include "frame/knx/PropertyValueFrames.h"
#include "frame/knx/RestartFrames.h"
#include "frame/knx/RouterFrames.h"
#include "frame/knx/RoutingTableFrames.h"
#include "frame/knx/SecureApdu.h"
#include "frame/knx/SystemNetworkParameterFrames.h"
#include "frame/knx/UserMemoryFrames.h"
#include "frame/knx/UserMessageManufacturerFrames.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

namespace lumora {
namespace frame {
namespace knx {

namespace {

using FramePtr = std::shared_ptr<Buffer>;

const uint16_t SECURE_APDU = 0x3F1;

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("lumora.frame.knx.Factory");
    return instance;
}

/// The class's byte constructor over the APDU, with its control block in
/// one allocation.
template <class Frame>
FramePtr make(const Buffer& apdu, bool attach)
{
    return std::make_shared<Frame>(apdu.getData(), apdu.size(), attach);
}

/// Two classes by APDU size: Small below limit, Large from limit on.
template <class Small, class Large>
FramePtr bySize(const Buffer& apdu, bool attach, uint32_t limit)
{
    return apdu.size() < limit ? make<Small>(apdu, attach) : make<Large>(apdu, attach);
}

FramePtr restart(const Buffer& apdu, bool attach)
{
    if (apdu.size() < 4)
        return make<RestartType0>(apdu, attach);
    // the response bit (byte 1 bit 5) picks the response; the restart type is not consulted
    const RestartType1 view(apdu.getData(), apdu.size(), true);
    return view.isResponse() ? make<RestartType1Response>(apdu, attach) : make<RestartType1>(apdu, attach);
}

FramePtr domainAddressSerialNumberResponse(const Buffer& apdu, bool attach)
{
    if (apdu.size() < 14)
        return make<DomainAddressSerialNumberResponsePl>(apdu, attach);
    return bySize<DomainAddressSerialNumberResponseRf, DomainAddressSerialNumberResponseIp>(apdu, attach, 29);
}

FramePtr domainAddressSerialNumberWrite(const Buffer& apdu, bool attach)
{
    if (apdu.size() < 12)
        return make<DomainAddressSerialNumberWritePl>(apdu, attach);
    return bySize<DomainAddressSerialNumberWriteIp, DomainAddressSerialNumberWriteRf>(apdu, attach, 14);
}

// The 4-bit codes and the 10-bit codes below 0x300.
FramePtr createLow(uint16_t code, const Buffer& apdu, bool attach)
{
    switch (code)
    {
    case 0: return make<GroupValueRead>(apdu, attach);
    case 1: return bySize<GroupValueResponseShort, GroupValueResponse>(apdu, attach, 3);
    case 2: return bySize<GroupValueWriteShort, GroupValueWrite>(apdu, attach, 3);
    case 6: return make<ADCRead>(apdu, attach);
    case 7: return make<ADCResponse>(apdu, attach);
    case 8: return make<MemoryRead>(apdu, attach);
    case 9: return make<MemoryResponse>(apdu, attach);
    case 10: return make<MemoryWrite>(apdu, attach);
    case 12: return make<DeviceDescriptorRead>(apdu, attach);
    case 13: return make<DeviceDescriptorResponse>(apdu, attach);
    case 14: return restart(apdu, attach);
    case 0x0C0: return make<IndividualAddressWrite>(apdu, attach);
    case 0x100: return make<IndividualAddressRead>(apdu, attach);
    case 0x140: return make<IndividualAddressResponse>(apdu, attach);
    case 0x1C8: return make<SystemNetworkParameterRead>(apdu, attach);
    case 0x1C9: return make<SystemNetworkParameterResponse>(apdu, attach);
    case 0x1CA: return make<SystemNetworkParameterWrite>(apdu, attach);
    case 0x1CC: return make<PropertyExtValueRead>(apdu, attach);
    case 0x1CD: return make<PropertyExtValueResponse>(apdu, attach);
    case 0x1CE: return make<PropertyExtValueWriteCon>(apdu, attach);
    case 0x1CF: return make<PropertyExtValueWriteConRes>(apdu, attach);
    case 0x1D0: return make<PropertyExtValueWriteUnCon>(apdu, attach);
    case 0x1D1: return make<PropertyExtValueInfoReport>(apdu, attach);
    case 0x1D2: return make<PropertyExtDescriptionRead>(apdu, attach);
    case 0x1D3: return make<PropertyExtDescriptionResponse>(apdu, attach);
    case 0x1D4: return make<FunctionPropertyExtCommand>(apdu, attach);
    case 0x1D5: return make<FunctionPropertyExtStateRead>(apdu, attach);
    case 0x1D6: return make<FunctionPropertyExtStateResponse>(apdu, attach);
    case 0x1FB: return make<MemoryExtWrite>(apdu, attach);
    case 0x1FC: return make<MemoryExtWriteResponse>(apdu, attach);
    case 0x1FD: return make<MemoryExtRead>(apdu, attach);
    case 0x1FE: return make<MemoryExtReadResponse>(apdu, attach);
    case 0x2C0: return make<UserMemoryRead>(apdu, attach);
    case 0x2C1: return make<UserMemoryResponse>(apdu, attach);
    case 0x2C2: return make<UserMemoryWrite>(apdu, attach);
    case 0x2C4: return make<UserMemoryBitWrite>(apdu, attach);
    case 0x2C7: return make<FunctionPropertyCommand>(apdu, attach);
    case 0x2C8: return make<FunctionPropertyStateRead>(apdu, attach);
    case 0x2C9: return bySize<FunctionPropertyStateResponse_Negative, FunctionPropertyStateResponse>(apdu, attach, 5);
    case 0x2F8: return make<UserMessageManufacturer0>(apdu, attach);
    case 0x2F9: return make<UserMessageManufacturer1>(apdu, attach);
    case 0x2FA: return make<UserMessageManufacturer2>(apdu, attach);
    case 0x2FB: return make<UserMessageManufacturer3>(apdu, attach);
    case 0x2FC: return make<UserMessageManufacturer4>(apdu, attach);
    case 0x2FD: return make<UserMessageManufacturer5>(apdu, attach);
    case 0x2FE: return make<UserMessageManufacturer6>(apdu, attach);
    default: return FramePtr();
    }
}

// The escape range 0x3C0 to 0x3FF.
FramePtr createEscape(uint16_t code, const Buffer& apdu, bool attach)
{
    switch (code)
    {
    case 0x3C0: return make<RoutingTableOpen>(apdu, attach);
    case 0x3C1: return make<RoutingTableRead>(apdu, attach);
    case 0x3C2: return make<RoutingTableResponse>(apdu, attach);
    case 0x3C3: return make<RoutingTableWrite>(apdu, attach);
    case 0x3C8: return make<RouterMemoryRead>(apdu, attach);
    case 0x3C9: return make<RouterMemoryResponse>(apdu, attach);
    case 0x3CA: return make<RouterMemoryWrite>(apdu, attach);
    case 0x3CD: return make<RouterStatusRead>(apdu, attach);
    case 0x3CE: return make<RouterStatusResponse>(apdu, attach);
    case 0x3CF: return make<RouterStatusWrite>(apdu, attach);
    case 0x3D0: return make<MemoryBitWrite>(apdu, attach);
    case 0x3D1: return make<AuthorizeRequest>(apdu, attach);
    case 0x3D2: return make<AuthorizeResponse>(apdu, attach);
    case 0x3D3: return make<KeyWrite>(apdu, attach);
    case 0x3D4: return make<KeyResponse>(apdu, attach);
    case 0x3D5: return make<PropertyValueRead>(apdu, attach);
    case 0x3D6: return make<PropertyValueResponse>(apdu, attach);
    case 0x3D7: return make<PropertyValueWrite>(apdu, attach);
    case 0x3D8: return make<PropertyDescriptionRead>(apdu, attach);
    case 0x3D9: return make<PropertyDescriptionResponse>(apdu, attach);
    case 0x3DA: return make<NetworkParameterRead>(apdu, attach);
    case 0x3DB: return make<NetworkParameterResponse>(apdu, attach);
    case 0x3DC: return make<IndividualAddressSerialNumberRead>(apdu, attach);
    case 0x3DD: return make<IndividualAddressSerialNumberResponse>(apdu, attach);
    case 0x3DE: return make<IndividualAddressSerialNumberWrite>(apdu, attach);
    case 0x3E0: return bySize<DomainAddressWritePl, DomainAddressWriteRf>(apdu, attach, 8);
    case 0x3E1: return make<DomainAddressRead>(apdu, attach);
    case 0x3E2: return bySize<DomainAddressResponsePl, DomainAddressResponseRf>(apdu, attach, 8);
    case 0x3E3: return bySize<DomainAddressSelectiveType0Read, DomainAddressSelectiveType1Read>(apdu, attach, 16);
    case 0x3E4: return make<NetworkParameterWrite>(apdu, attach);
    case 0x3E8: return make<GroupPropValueRead>(apdu, attach);
    case 0x3E9: return make<GroupPropValueResponse>(apdu, attach);
    case 0x3EA: return make<GroupPropValueWrite>(apdu, attach);
    case 0x3EB: return make<GroupPropValueInfoReport>(apdu, attach);
    case 0x3EC: return make<DomainAddressSerialNumberRead>(apdu, attach);
    case 0x3ED: return domainAddressSerialNumberResponse(apdu, attach);
    case 0x3EE: return domainAddressSerialNumberWrite(apdu, attach);
    case 0x3F0: return make<FileStreamInfoReport>(apdu, attach);
    case SECURE_APDU: return make<SecureApdu>(apdu, attach);
    default: return FramePtr();
    }
}

} // namespace

uint16_t getApci(const Buffer& apdu)
{
    if (apdu.size() < 2)
        throw BufferTooSmallException();
    const APCIShort shortForm(apdu.getData(), apdu.size(), true);
    const uint16_t fourBit = shortForm.getApci();
    switch (fourBit)
    {
    case 0: case 1: case 2: case 8: case 9: case 10: case 12: case 13: case 14:
        return fourBit;
    default:
        break;
    }
    const uint16_t tenBit = APCILong(apdu.getData(), apdu.size(), true).getApci();
    if ((tenBit & 0x3F8) == 0x180 || (tenBit & 0x3F8) == 0x1C0)
        return fourBit; // ADC read and response carry the channel in the low three bits
    return tenBit;
}

uint16_t getApci(const LPDU& lpdu)
{
    return getApci(lpdu.getApdu(false));
}

std::shared_ptr<Buffer> Factory::create(const Buffer& apdu, bool copy)
{
    const uint16_t code = getApci(apdu);
    const bool attach = !copy;
    FramePtr frame;
    try
    {
        frame = code < 0x300 ? createLow(code, apdu, attach) : createEscape(code, apdu, attach);
    }
    catch (const Poco::Exception&)
    {
        // shorter than its class's minimum: described as plain bytes
        return std::make_shared<Buffer>(apdu.getData(), apdu.size(), attach);
    }
    if (!frame)
    {
        poco_warning(logger(), Poco::format("Unsupported APCI %d", static_cast<int>(code)));
        frame = std::make_shared<Buffer>(apdu.getData(), apdu.size(), attach);
    }
    return frame;
}

std::shared_ptr<Buffer> Factory::create(const LPDU& lpdu, bool copy)
{
    if (!lpdu.hasApdu())
        return FramePtr();
    return create(lpdu.getApdu(false), copy);
}

} // namespace knx
} // namespace frame
} // namespace lumora
