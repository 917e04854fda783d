/*
 * Describes the payloads of the function property services as typed fields over a list of child
 * formatters. The constructors register the fields, the inherited read and write move them from
 * and to bytes, and the accessors touch only the stored values. Setters therefore have no effect
 * on a buffer until write runs.
 */
#ifndef Lumora_Knx_FunctionPropertyFormatters_INCLUDED
#define Lumora_Knx_FunctionPropertyFormatters_INCLUDED

#include "knx/ByteFormatter.h"
#include "knx/Formatter.h"
#include "knx/GreedyFormatter.h"

#include <vector>

namespace lumora {
namespace knx {

/// A_FunctionPropertyCommand and _State_Read data: object index, property
/// id, data.
class FunctionPropertyCommand_Formatter : public Formatter
{
public:
    FunctionPropertyCommand_Formatter();

    uint8_t getObjectIndex() const { return _objectIndex.value; }
    void setObjectIndex(uint8_t index) { _objectIndex.value = index; }
    uint8_t getPropertyId() const { return _propertyId.value; }
    void setPropertyId(uint8_t propertyId) { _propertyId.value = propertyId; }
    const std::vector<uint8_t>& getData() const { return _data.data; }
    void setData(const std::vector<uint8_t>& data) { _data.data = data; }

private:
    ByteFormatter _objectIndex;
    ByteFormatter _propertyId;
    GreedyFormatter _data;
};

/// A_FunctionPropertyState_Response data: object index, property id, an
/// optional return code (zero or one byte), data.
class FunctionPropertyState_Response_Formatter : public Formatter
{
public:
    FunctionPropertyState_Response_Formatter();

    uint8_t getObjectIndex() const { return _objectIndex.value; }
    void setObjectIndex(uint8_t index) { _objectIndex.value = index; }
    uint8_t getPropertyId() const { return _propertyId.value; }
    void setPropertyId(uint8_t propertyId) { _propertyId.value = propertyId; }
    // Presence is the length of the one-byte field, so a received code of 0 can be told from a
    // missing one only here, not through getReturnCode.
    bool hasReturnCode() const { return _returnCode.data.size() == 1; }
    /// 0 when absent.
    uint8_t getReturnCode() const { return hasReturnCode() ? _returnCode.data[0] : 0; }
    void setReturnCode(uint8_t code) { _returnCode.data.assign(1, code); }
    const std::vector<uint8_t>& getData() const { return _data.data; }
    void setData(const std::vector<uint8_t>& data) { _data.data = data; }

private:
    ByteFormatter _objectIndex;
    ByteFormatter _propertyId;
    // Takes one byte if any is left after the property id, otherwise stays empty. It must precede
    // _data, which has no limit: remaining bytes 00 AA BB give code 0x00 and data AA BB.
    DelimitedGreedyFormatter<1> _returnCode;
    GreedyFormatter _data;
};

} // namespace knx
} // namespace lumora

#endif
