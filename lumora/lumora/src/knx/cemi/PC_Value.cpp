/*
 * Keeps the count in step with the payload on writing; without payload data, the count set by the
 * caller stands.
 */
#include "knx/cemi/PC_Value.h"

namespace lumora {
namespace knx {
namespace cemi {

PC_Value::PC_Value()
{
    add(&_count);
    add(&_address);
}

void PC_Value::beforeWrite()
{
    BaseTelegramFormatter::beforeWrite();
    if (!_payload.data.empty())
        _count.value = static_cast<uint8_t>(_payload.data.size());
}

} // namespace cemi
} // namespace knx
} // namespace lumora
