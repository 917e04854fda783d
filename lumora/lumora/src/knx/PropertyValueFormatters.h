#ifndef Lumora_Knx_PropertyValueFormatters_INCLUDED
#define Lumora_Knx_PropertyValueFormatters_INCLUDED

#include "knx/ByteFormatter.h"
#include "knx/Formatter.h"
#include "knx/GreedyFormatter.h"
#include "knx/TupleFormatter.h"

#include <memory>
#include <vector>

namespace lumora {
namespace knx {

/// A_PropertyValue_Read data: object index, property id, number of elements
/// (4 bits), start index (12 bits).
class PropertyValue_Read_Formatter : public Formatter
{
public:
    PropertyValue_Read_Formatter();
    ~PropertyValue_Read_Formatter() override;

    uint8_t getObjectIndex() const { return _objectIndex.value; }
    void setObjectIndex(uint8_t index) { _objectIndex.value = index; }
    uint8_t getPropertyId() const { return _propertyId.value; }
    void setPropertyId(uint8_t propertyId) { _propertyId.value = propertyId; }
    uint8_t getNumberOfElements() const;
    void setNumberOfElements(uint8_t count);
    uint16_t getStartIndex() const;
    void setStartIndex(uint16_t index);

private:
    ByteFormatter _objectIndex;
    ByteFormatter _propertyId;
    std::unique_ptr<PropertyValue_Read_Tuple_Formatter> _tuple; // owned, a child
};

/// A_PropertyValue_Response/_Write data: the read fields, then the data.
class PropertyValue_Data_Formatter : public PropertyValue_Read_Formatter
{
public:
    PropertyValue_Data_Formatter();

    const std::vector<uint8_t>& getData() const { return _data.data; }
    void setData(const std::vector<uint8_t>& data) { _data.data = data; }

private:
    GreedyFormatter _data;
};

} // namespace knx
} // namespace lumora

#endif
