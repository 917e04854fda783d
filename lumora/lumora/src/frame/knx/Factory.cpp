/*
 * Maps the bytes of a KNX APDU to an object of the class that describes their service. A service
 * code is worked out first, in 4-bit or 10-bit form, and one of two switches turns it into a
 * class. Where several classes share a code, the APDU length picks between them, and for longer
 * restarts a response bit does. Every class is built through one template, so the choice between
 * viewing and copying passes unchanged from the caller to the constructor. A code with no class,
 * or bytes too short for the chosen class, ends in a plain Buffer rather than an error.
 */
#include "frame/knx/Factory.h"

#include "frame/knx/APCILong.h"
#include "frame/knx/APCIShort.h"
#include "frame/knx/AdcFrames.h"
#include "frame/knx/ApciCode.h"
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

// Poco's lookup by name takes a lock, so the reference is fetched once, on first use, and kept;
// C++ makes that first initialisation thread-safe.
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
    // With attach true the new object refers to the bytes behind apdu, so those bytes, not the
    // apdu object, must stay alive. An exception from the constructor leaves no object behind and
    // travels up to create.
    return std::make_shared<Frame>(apdu.getData(), apdu.size(), attach);
}

/// Two classes by APDU size: Small below limit, Large from limit on.
template <class Small, class Large>
FramePtr bySize(const Buffer& apdu, bool attach, uint32_t limit)
{
    // The limit itself belongs to Large: with limit 3, a 2-byte APDU becomes Small and a 3-byte
    // one Large. A size below Small's own minimum still goes to Small, whose constructor then
    // throws.
    return apdu.size() < limit ? make<Small>(apdu, attach) : make<Large>(apdu, attach);
}

// Code 14 covers three classes. Length separates the short form first, since the response bit is
// consulted only from 4 bytes on.
FramePtr restart(const Buffer& apdu, bool attach)
{
    if (apdu.size() < 4)
        return make<RestartType0>(apdu, attach);
    // the response bit (byte 1 bit 5) picks the response; the restart type is not consulted
    const RestartType1 view(apdu.getData(), apdu.size(), true);
    // The view serves only to read the bit; the result is built afresh from apdu, so it honours
    // the caller's attach choice.
    return view.isResponse() ? make<RestartType1Response>(apdu, attach) : make<RestartType1>(apdu, attach);
}

// Splits by length into PL below 14 bytes, RF from 14 to 28 and IP from 29. Both limits are the
// minimum sizes of the RF and IP classes.
FramePtr domainAddressSerialNumberResponse(const Buffer& apdu, bool attach)
{
    // PL needs 10 bytes, so with 9 its constructor throws and create falls back to a plain Buffer;
    // with 13 the last three bytes are left over.
    if (apdu.size() < 14)
        return make<DomainAddressSerialNumberResponsePl>(apdu, attach);
    return bySize<DomainAddressSerialNumberResponseRf, DomainAddressSerialNumberResponseIp>(apdu, attach, 29);
}

// The order of the forms differs from the response: the IP write carries no key, which makes it
// shorter than the RF write.
FramePtr domainAddressSerialNumberWrite(const Buffer& apdu, bool attach)
{
    if (apdu.size() < 12)
        return make<DomainAddressSerialNumberWritePl>(apdu, attach);
    // 12 and 13 bytes give the IP form, 14 and more the RF form. Swapping the two template
    // arguments would compile and misread both.
    return bySize<DomainAddressSerialNumberWriteIp, DomainAddressSerialNumberWriteRf>(apdu, attach, 14);
}

// The 4-bit codes and the 10-bit codes below 0x300.
FramePtr createLow(uint16_t code, const Buffer& apdu, bool attach)
{
    // Two kinds of label share this switch without clashing: 4-bit codes end at 14, while the
    // 10-bit codes that getApci returns start at 0x0C0.
    switch (code)
    {
    case 0: return make<GroupValueRead>(apdu, attach);
    // In a 2-byte APDU the value sits in the low six bits of byte 1; from 3 bytes on it has bytes
    // of its own.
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
    case apci::A_INDIVIDUAL_ADDRESS_WRITE: return make<IndividualAddressWrite>(apdu, attach);
    case apci::A_INDIVIDUAL_ADDRESS_READ: return make<IndividualAddressRead>(apdu, attach);
    case apci::A_INDIVIDUAL_ADDRESS_RESPONSE: return make<IndividualAddressResponse>(apdu, attach);
    case apci::A_SYSTEM_NETWORK_PARAMETER_READ: return make<SystemNetworkParameterRead>(apdu, attach);
    case apci::A_SYSTEM_NETWORK_PARAMETER_RESPONSE: return make<SystemNetworkParameterResponse>(apdu, attach);
    case apci::A_SYSTEM_NETWORK_PARAMETER_WRITE: return make<SystemNetworkParameterWrite>(apdu, attach);
    case apci::A_PROPERTY_EXT_VALUE_READ: return make<PropertyExtValueRead>(apdu, attach);
    case apci::A_PROPERTY_EXT_VALUE_RESPONSE: return make<PropertyExtValueResponse>(apdu, attach);
    case apci::A_PROPERTY_EXT_VALUE_WRITE_CON: return make<PropertyExtValueWriteCon>(apdu, attach);
    case apci::A_PROPERTY_EXT_VALUE_WRITE_CON_RES: return make<PropertyExtValueWriteConRes>(apdu, attach);
    case apci::A_PROPERTY_EXT_VALUE_WRITE_UNCON: return make<PropertyExtValueWriteUnCon>(apdu, attach);
    case apci::A_PROPERTY_EXT_VALUE_INFO_REPORT: return make<PropertyExtValueInfoReport>(apdu, attach);
    case apci::A_PROPERTY_EXT_DESCRIPTION_READ: return make<PropertyExtDescriptionRead>(apdu, attach);
    case apci::A_PROPERTY_EXT_DESCRIPTION_RESPONSE: return make<PropertyExtDescriptionResponse>(apdu, attach);
    case apci::A_FUNCTION_PROPERTY_EXT_COMMAND: return make<FunctionPropertyExtCommand>(apdu, attach);
    case apci::A_FUNCTION_PROPERTY_EXT_STATE_READ: return make<FunctionPropertyExtStateRead>(apdu, attach);
    case apci::A_FUNCTION_PROPERTY_EXT_STATE_RESPONSE: return make<FunctionPropertyExtStateResponse>(apdu, attach);
    case apci::A_MEMORY_EXT_WRITE: return make<MemoryExtWrite>(apdu, attach);
    case apci::A_MEMORY_EXT_WRITE_RESPONSE: return make<MemoryExtWriteResponse>(apdu, attach);
    case apci::A_MEMORY_EXT_READ: return make<MemoryExtRead>(apdu, attach);
    case apci::A_MEMORY_EXT_READ_RESPONSE: return make<MemoryExtReadResponse>(apdu, attach);
    case apci::A_USER_MEMORY_READ: return make<UserMemoryRead>(apdu, attach);
    case apci::A_USER_MEMORY_RESPONSE: return make<UserMemoryResponse>(apdu, attach);
    case apci::A_USER_MEMORY_WRITE: return make<UserMemoryWrite>(apdu, attach);
    case apci::A_USER_MEMORY_BIT_WRITE: return make<UserMemoryBitWrite>(apdu, attach);
    case apci::A_FUNCTION_PROPERTY_COMMAND: return make<FunctionPropertyCommand>(apdu, attach);
    case apci::A_FUNCTION_PROPERTY_STATE_READ: return make<FunctionPropertyStateRead>(apdu, attach);
    // Length alone marks the negative answer: up to 4 bytes is taken as negative, 5 or more as a
    // normal response.
    case apci::A_FUNCTION_PROPERTY_STATE_RESPONSE: return bySize<FunctionPropertyStateResponse_Negative, FunctionPropertyStateResponse>(apdu, attach, 5);
    case apci::A_USER_MESSAGE_MANUFACTURER_0: return make<UserMessageManufacturer0>(apdu, attach);
    case apci::A_USER_MESSAGE_MANUFACTURER_1: return make<UserMessageManufacturer1>(apdu, attach);
    case apci::A_USER_MESSAGE_MANUFACTURER_2: return make<UserMessageManufacturer2>(apdu, attach);
    case apci::A_USER_MESSAGE_MANUFACTURER_3: return make<UserMessageManufacturer3>(apdu, attach);
    case apci::A_USER_MESSAGE_MANUFACTURER_4: return make<UserMessageManufacturer4>(apdu, attach);
    case apci::A_USER_MESSAGE_MANUFACTURER_5: return make<UserMessageManufacturer5>(apdu, attach);
    case apci::A_USER_MESSAGE_MANUFACTURER_6: return make<UserMessageManufacturer6>(apdu, attach);
    // An empty pointer means "no class for this code"; create turns it into a warning and a plain
    // Buffer.
    default: return FramePtr();
    }
}

// The escape range 0x3C0 to 0x3FF.
FramePtr createEscape(uint16_t code, const Buffer& apdu, bool attach)
{
    // Values from 0x300 to 0x3BF cannot arrive here, because getApci reports them as the 4-bit
    // codes 12, 13 and 14.
    switch (code)
    {
    case apci::A_ROUTING_TABLE_OPEN: return make<RoutingTableOpen>(apdu, attach);
    case apci::A_ROUTING_TABLE_READ: return make<RoutingTableRead>(apdu, attach);
    case apci::A_ROUTING_TABLE_RESPONSE: return make<RoutingTableResponse>(apdu, attach);
    case apci::A_ROUTING_TABLE_WRITE: return make<RoutingTableWrite>(apdu, attach);
    case apci::A_ROUTER_MEMORY_READ: return make<RouterMemoryRead>(apdu, attach);
    case apci::A_ROUTER_MEMORY_RESPONSE: return make<RouterMemoryResponse>(apdu, attach);
    case apci::A_ROUTER_MEMORY_WRITE: return make<RouterMemoryWrite>(apdu, attach);
    case apci::A_ROUTER_STATUS_READ: return make<RouterStatusRead>(apdu, attach);
    case apci::A_ROUTER_STATUS_RESPONSE: return make<RouterStatusResponse>(apdu, attach);
    case apci::A_ROUTER_STATUS_WRITE: return make<RouterStatusWrite>(apdu, attach);
    case apci::A_MEMORY_BIT_WRITE: return make<MemoryBitWrite>(apdu, attach);
    case apci::A_AUTHORIZE_REQUEST: return make<AuthorizeRequest>(apdu, attach);
    case apci::A_AUTHORIZE_RESPONSE: return make<AuthorizeResponse>(apdu, attach);
    case apci::A_KEY_WRITE: return make<KeyWrite>(apdu, attach);
    case apci::A_KEY_RESPONSE: return make<KeyResponse>(apdu, attach);
    case apci::A_PROPERTY_VALUE_READ: return make<PropertyValueRead>(apdu, attach);
    case apci::A_PROPERTY_VALUE_RESPONSE: return make<PropertyValueResponse>(apdu, attach);
    case apci::A_PROPERTY_VALUE_WRITE: return make<PropertyValueWrite>(apdu, attach);
    case apci::A_PROPERTY_DESCRIPTION_READ: return make<PropertyDescriptionRead>(apdu, attach);
    case apci::A_PROPERTY_DESCRIPTION_RESPONSE: return make<PropertyDescriptionResponse>(apdu, attach);
    case apci::A_NETWORK_PARAMETER_READ: return make<NetworkParameterRead>(apdu, attach);
    case apci::A_NETWORK_PARAMETER_RESPONSE: return make<NetworkParameterResponse>(apdu, attach);
    case apci::A_INDIVIDUAL_ADDRESS_SERIAL_NUMBER_READ: return make<IndividualAddressSerialNumberRead>(apdu, attach);
    case apci::A_INDIVIDUAL_ADDRESS_SERIAL_NUMBER_RESPONSE: return make<IndividualAddressSerialNumberResponse>(apdu, attach);
    case apci::A_INDIVIDUAL_ADDRESS_SERIAL_NUMBER_WRITE: return make<IndividualAddressSerialNumberWrite>(apdu, attach);
    // 8 bytes is the RF minimum, so a 7-byte APDU is described as PL with its last three bytes
    // left over.
    case apci::A_DOMAIN_ADDRESS_WRITE: return bySize<DomainAddressWritePl, DomainAddressWriteRf>(apdu, attach, 8);
    case apci::A_DOMAIN_ADDRESS_READ: return make<DomainAddressRead>(apdu, attach);
    case apci::A_DOMAIN_ADDRESS_RESPONSE: return bySize<DomainAddressResponsePl, DomainAddressResponseRf>(apdu, attach, 8);
    // The "type" byte is not read here: below 16 bytes the type 0 class is used, from 16 on the
    // type 1 class.
    case apci::A_DOMAIN_ADDRESS_SELECTIVE_READ: return bySize<DomainAddressSelectiveType0Read, DomainAddressSelectiveType1Read>(apdu, attach, 16);
    case apci::A_NETWORK_PARAMETER_WRITE: return make<NetworkParameterWrite>(apdu, attach);
    case apci::A_GROUP_PROP_VALUE_READ: return make<GroupPropValueRead>(apdu, attach);
    case apci::A_GROUP_PROP_VALUE_RESPONSE: return make<GroupPropValueResponse>(apdu, attach);
    case apci::A_GROUP_PROP_VALUE_WRITE: return make<GroupPropValueWrite>(apdu, attach);
    case apci::A_GROUP_PROP_VALUE_INFO_REPORT: return make<GroupPropValueInfoReport>(apdu, attach);
    case apci::A_DOMAIN_ADDRESS_SERIAL_NUMBER_READ: return make<DomainAddressSerialNumberRead>(apdu, attach);
    case apci::A_DOMAIN_ADDRESS_SERIAL_NUMBER_RESPONSE: return domainAddressSerialNumberResponse(apdu, attach);
    case apci::A_DOMAIN_ADDRESS_SERIAL_NUMBER_WRITE: return domainAddressSerialNumberWrite(apdu, attach);
    case apci::A_FILE_STREAM_INFO_REPORT: return make<FileStreamInfoReport>(apdu, attach);
    case apci::A_SECURE_SERVICE: return make<SecureApdu>(apdu, attach);
    default: return FramePtr();
    }
}

} // namespace

// Tries the 4-bit code first and reads the 10-bit one only if the first does not settle the
// service. For example, bytes 02 05 give the 4-bit code 8, a memory read, and bytes 03 D5 give 15,
// which is not listed, so the result is 0x3D5.
uint16_t getApci(const Buffer& apdu)
{
    // The code spans the low two bits of byte 0 and the top bits of byte 1, so both bytes must
    // exist before either is viewed.
    if (apdu.size() < 2)
        throw BufferTooSmallException();
    const APCIShort shortForm(apdu.getData(), apdu.size(), true);
    const uint16_t fourBit = shortForm.getApci();
    switch (fourBit)
    {
    // These services use the low six bits for data. Returning ten bits would let that data change
    // the code: the memory read 02 05 would yield 0x205 and match no case.
    case 0: case 1: case 2: case 8: case 9: case 10: case 12: case 13: case 14:
        return fourBit;
    default:
        break;
    }
    const uint16_t tenBit = APCILong(apdu.getData(), apdu.size(), true).getApci();
    // Masking off the low three bits maps 0x180 to 0x187 to code 6 and 0x1C0 to 0x1C7 to code 7.
    // The mask must stay this narrow: 0x1C8 is outside it and keeps its 10-bit value.
    if ((tenBit & 0x3F8) == 0x180 || (tenBit & 0x3F8) == 0x1C0)
        return fourBit; // ADC read and response carry the channel in the low three bits
    return tenBit;
}

uint16_t getApci(const LPDU& lpdu)
{
    return getApci(lpdu.getApdu(false));
}

// Settles the code, builds the matching class and falls back to a plain Buffer, which follows the
// same view or copy choice.
std::shared_ptr<Buffer> Factory::create(const Buffer& apdu, bool copy)
{
    // Stands outside the try block on purpose of control flow: an APDU below 2 bytes has no code,
    // and its exception must reach the caller instead of becoming a plain Buffer.
    const uint16_t code = getApci(apdu);
    const bool attach = !copy;
    FramePtr frame;
    try
    {
        // 0x300 separates the switches cleanly, since no code from 0x300 to 0x3BF is ever
        // returned. Only Poco exceptions are caught below; std::bad_alloc passes through.
        frame = code < 0x300 ? createLow(code, apdu, attach) : createEscape(code, apdu, attach);
    }
    catch (const Poco::Exception&)
    {
        // shorter than its class's minimum: described as plain bytes
        return std::make_shared<Buffer>(apdu.getData(), apdu.size(), attach);
    }
    // Reached with an empty frame only through a default label; an APDU too short for its class
    // has already returned, without a warning.
    if (!frame)
    {
        // The cast supplies the int that Poco's %d expects. The code is logged in decimal, so
        // 0x188 appears as 392.
        poco_warning(logger(), Poco::format("Unsupported APCI %d", static_cast<int>(code)));
        frame = std::make_shared<Buffer>(apdu.getData(), apdu.size(), attach);
    }
    return frame;
}

std::shared_ptr<Buffer> Factory::create(const LPDU& lpdu, bool copy)
{
    // Tested before getApdu, so a telegram without application data gives an empty pointer, which
    // callers must check for; the other overload does not return one.
    if (!lpdu.hasApdu())
        return FramePtr();
    // The caller's copy flag takes effect in the inner create, not in getApdu. An APDU shorter
    // than 2 bytes still throws from there.
    return create(lpdu.getApdu(false), copy);
}

} // namespace knx
} // namespace frame
} // namespace lumora
