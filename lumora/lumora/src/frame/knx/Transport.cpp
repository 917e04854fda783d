/*
 * Recognizes and describes cEMI transport-layer messages. The additional information length in
 * byte 1 moves everything behind it, so the description adds that length to fixed offsets to find
 * the NPDU octet and the APDU. Nested parts are decoded from local views in separate guarded steps
 * and merged under their own prefixes. The description does not call isValid first, so it also has
 * to cope with short or foreign frames.
 */
#include "frame/knx/Transport.h"

#include "frame/knx/AdditionalInfo.h"
#include "frame/knx/Factory.h"
#include "frame/knx/FieldGuard.h"
#include "frame/knx/GenericAdditionalInfo.h"
#include "utility/PropertyCollection.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// Reaches up to the TPCI octet at offset 9 when there is no additional information.
const uint32_t MINIMUM_SIZE = 10;
const uint32_t NPDU_LENGTH = 8;
const uint32_t TPCI = 9;

} // namespace

Transport::Transport(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
}

// members before the base, as declared
Transport::~Transport() = default;

bool Transport::isValid() const
{
    // Tested before the message code is read, so an empty frame yields false and not an exception.
    if (size() < MINIMUM_SIZE)
        return false;
    const uint8_t code = getByte(0);
    return code == T_DATA_CONNECTED_REQ || code == T_DATA_INDIVIDUAL_REQ || code == T_DATA_CONNECTED_IND
        || code == T_DATA_INDIVIDUAL_IND;
}

void Transport::toProperties(utility::PropertyCollection& properties) const
{
    // Read outside a guarded step and before any property is set, so an empty frame throws with
    // the collection untouched.
    const uint8_t code = getByte(0);
    properties.setProperty("frame.name", std::string("Transport"));
    properties.setProperty("frame.protocol", std::string("knx"));
    properties.setProperty("message_code", code);
    const uint32_t n = getByte(1);
    properties.setProperty("additional_info_length", static_cast<uint8_t>(n));
    guardedStep([&] {
        const AdditionalInfo info(getPointer(2, n), n, true);
        utility::PropertyCollection nested;
        info.describe(nested, GenericAdditionalInfo::RF_UNKNOWN);
        mergeUnder(properties, "additional_info", nested);
        properties.setAttributes(nested.getAttributes());
    });
    // a transport-layer data message always carries data
    properties.setProperty("tpdu.data_control_flag", 0);
    // Derived from the message code, not from the TPCI octet in the frame.
    const bool connected = code == T_DATA_CONNECTED_REQ || code == T_DATA_CONNECTED_IND;
    properties.setProperty("tpdu.numbered", connected ? 1 : 0);
    // A local view of the NPDU octet: describing must not change the object.
    guardedStep([&] { mergeNested(properties, "npdu", NPDU(getPointer(n + NPDU_LENGTH), 1, true)); });
    guardedStep([&] {
        // The APDU view starts at the TPCI octet, because its low two bits are APCI bits 9-8. With
        // 4 bytes of additional information it starts at byte 13, and fewer than two bytes there
        // cannot hold an APCI, so "apdu" is left out.
        if (getRemaining(n + TPCI) < 2)
            return;
        const Buffer apduBytes(getPointer(n + TPCI), getRemaining(n + TPCI), true);
        mergeNested(properties, "apdu", *Factory::create(apduBytes, false));
    });
    Buffer::toProperties(properties);
}

} // namespace knx
} // namespace frame
} // namespace lumora
