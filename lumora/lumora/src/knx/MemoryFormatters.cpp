/*
 * Builds the memory payloads; the base constructor runs first, so the address precedes the data.
 */
#include "knx/MemoryFormatters.h"

namespace lumora {
namespace knx {

Memory_Read_Formatter::Memory_Read_Formatter()
{
    add(&_address);
}

Memory_Data_Formatter::Memory_Data_Formatter()
{
    add(&_data);
}

} // namespace knx
} // namespace lumora
