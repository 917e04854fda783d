#ifndef Lumora_Knx_Cemi_M_Prop_INCLUDED
#define Lumora_Knx_Cemi_M_Prop_INCLUDED

#include "frame/knx/MessageCode.h"
#include "knx/BaseTelegramFormatter.h"
#include "knx/GenericTelegram.h"
#include "knx/TupleFormatter.h"

#include <memory>
#include <string>

namespace lumora {
namespace knx {
namespace cemi {

/// Interface object type (16), object instance (8), property id (8), number
/// of elements (4), start index (12): 6 bytes.
using PropertyFormatter = TupleFormatter<16, 8, 8, 4, 12>;

/// cEMI property management telegram: message code, the property fields;
/// instances with the raw payload carry the property data after them.
class M_Prop : public BaseTelegramFormatter
{
public:
    M_Prop();
    ~M_Prop() override;

    uint16_t getInterfaceObjectType() const;
    void setInterfaceObjectType(uint16_t type);
    uint8_t getObjectInstance() const;
    void setObjectInstance(uint8_t instance);
    uint8_t getPropertyId() const;
    void setPropertyId(uint8_t propertyId);
    uint8_t getNumberOfElements() const;
    void setNumberOfElements(uint8_t count);
    uint16_t getStartIndex() const;
    void setStartIndex(uint16_t index);
    /// Number of elements 0.
    bool isNegativeResponse() const;
    /// The text of the error code (the first data byte) of a negative
    /// response. Poco::Exception "Frame is not a negative response" when
    /// elements follow, "Invalid Data Buffer" without a data byte.
    std::string getErrorText() const;

private:
    enum Field
    {
        OBJECT_TYPE,
        OBJECT_INSTANCE,
        PROPERTY_ID,
        ELEMENT_COUNT,
        START_INDEX
    };

    std::unique_ptr<PropertyFormatter> _property; // owned, a child
};

/// Property telegrams by message code (cEMI services).
using M_PropRead_Req = GenericTelegram<M_Prop, frame::knx::mc::M_PROP_READ_REQ, 0, 1>;
using M_PropRead_Con = GenericTelegram<M_Prop, frame::knx::mc::M_PROP_READ_CON, 1, 1>;
using M_PropWrite_Req = GenericTelegram<M_Prop, frame::knx::mc::M_PROP_WRITE_REQ, 1, 1>;
using M_PropWrite_Con = GenericTelegram<M_Prop, frame::knx::mc::M_PROP_WRITE_CON, 0, 1>;

} // namespace cemi
} // namespace knx
} // namespace lumora

#endif
