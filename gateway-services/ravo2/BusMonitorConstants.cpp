/*
 * Turns the record type and RSSI byte of a report into the text and level stored under its decoded
 * keys.
 */
#include "ravo2/BusMonitorConstants.h"

#include <array>

namespace ravo2 {
namespace BusMonitorConstants {

std::string telegramTypeText(int type)
{
    // The index is the record type, so the order must follow TelegramTypes.
    static const std::array<const char*, 7> texts = {
        "ENO UP", "ENO DOWN", "KNX UP", "KNX DOWN", "KNX MARKER", "ENO TEACH IN", "ENO SECURITY TEACH IN"};
    if (type < 0 || static_cast<std::size_t>(type) >= texts.size())
        return "Unknown";
    return texts[static_cast<std::size_t>(type)];
}

int signalLevel(uint8_t rssi)
{
    if (rssi < 36)
        return 4;
    if (rssi < 71)
        return 3;
    if (rssi < 86)
        return 2;
    return 1;
}

} // namespace BusMonitorConstants
} // namespace ravo2
