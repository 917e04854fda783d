#ifndef Ravo2_BusMonitorConstants_INCLUDED
#define Ravo2_BusMonitorConstants_INCLUDED

#include "frame/knx/ApciCode.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ravo2 {

/// The gateway's bus-monitor report: a manufacturer-specific user message
/// (APCI 0x2F8) with 14 data bytes:
///   [0-1]  the maker's manufacturer code (big-endian)
///   [2]    message type: 0 negative response, 1 positive response, 0xA0 record
///   [3]    record type (TelegramTypes)
///   [4-13] record fields by kind:
///          EnOcean  [4-7] data, [8] RORG, [9] RSSI, [10-13] sender id
///          KNX      [4-7] data, [8-9] group object, [10] size, [11-12] group address
///          teach-in [4] RORG, [5] FUNC, [6] TYPE, [9] RSSI, [10-13] device id
namespace BusMonitorConstants {

constexpr uint16_t APCI_USER_MESSAGE = lumora::frame::knx::apci::A_USER_MESSAGE_MANUFACTURER_0;
constexpr std::size_t REPORT_SIZE = 14;

constexpr uint8_t MESSAGE_NEGATIVE_RESPONSE = 0x00;
constexpr uint8_t MESSAGE_POSITIVE_RESPONSE = 0x01;
constexpr uint8_t MESSAGE_RECORD = 0xA0;

/// Record types and their texts.
enum TelegramTypes : uint8_t
{
    ENO_UP = 0,
    ENO_DOWN = 1,
    KNX_UP = 2,
    KNX_DOWN = 3,
    KNX_MARKER = 4,
    ENO_TEACH_IN = 5,
    ENO_SECURITY_TEACH_IN = 6
};

/// "ENO UP" ... "ENO SECURITY TEACH IN"; "Unknown" for any other value.
std::string telegramTypeText(int type);

/// The signal level 1 (weak) to 4 (strong) of an RSSI byte: 4 below 36,
/// 3 below 71, 2 below 86, else 1.
int signalLevel(uint8_t rssi);

} // namespace BusMonitorConstants
} // namespace ravo2

#endif
