#ifndef Lumora_Knx_MemoryFormatters_INCLUDED
#define Lumora_Knx_MemoryFormatters_INCLUDED

#include "knx/Formatter.h"
#include "knx/GreedyFormatter.h"
#include "knx/WordFormatter.h"

#include <vector>

namespace lumora {
namespace knx {

/// A_Memory_Read data: the address (the byte count travels in the APCI's
/// six data bits).
class Memory_Read_Formatter : public Formatter
{
public:
    Memory_Read_Formatter();

    uint16_t getAddress() const { return _address.value; }
    void setAddress(uint16_t address) { _address.value = address; }

private:
    WordFormatter _address;
};

/// A_Memory_Response/_Write data: address, data.
class Memory_Data_Formatter : public Memory_Read_Formatter
{
public:
    Memory_Data_Formatter();

    const std::vector<uint8_t>& getData() const { return _data.data; }
    void setData(const std::vector<uint8_t>& data) { _data.data = data; }

private:
    GreedyFormatter _data;
};

} // namespace knx
} // namespace lumora

#endif
