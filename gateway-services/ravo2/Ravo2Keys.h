/*
 * Names the properties in which the gateway services keep their inputs and results, so that a
 * service and the _Out class reading it share one spelling. The names carry no type: the code that
 * sets a value and the code that extracts it must agree on one.
 */
#ifndef Ravo2_Ravo2Keys_INCLUDED
#define Ravo2_Ravo2Keys_INCLUDED

#include <string>

namespace ravo2 {

/// The "input." and "output." keys of the gateway services, spelt once.
namespace keys {

// Counts from 0. The record helpers of Ravo2Service add 1 when they build a request, so channel 0
// is sent as 1.
inline const std::string INPUT_CHANNEL_INDEX = "input.ChannelIndex";
inline const std::string INPUT_COUNT = "input.Count";
inline const std::string INPUT_ATTRIBUTES = "input.Attributes";
inline const std::string INPUT_LINK_COUNT = "input.LinkCount";
/// "input.Link1" to "input.Link4": INPUT_LINK + n.
inline const std::string INPUT_LINK = "input.Link";
// One byte that IDBaseWrite puts at index 2 of the ID base: with 5, the bytes 1, 2, 3, 4 become 1,
// 2, 5, 4.
inline const std::string INPUT_SUB_ID = "input.SubID";
inline const std::string INPUT_KEY = "input.Key";
inline const std::string INPUT_RLC = "input.Rlc";
inline const std::string INPUT_DEVICE_INDEX = "input.DeviceIndex";
inline const std::string INPUT_ENO_ID = "input.EnoId";
inline const std::string INPUT_SLF = "input.Slf";

inline const std::string OUTPUT_MAX_CHANNELS = "output.MaxChannels";
inline const std::string OUTPUT_CONFIG_MASK = "output.ConfigMask";
inline const std::string OUTPUT_APP_ID = "output.AppId";
inline const std::string OUTPUT_VERSION = "output.Version";
inline const std::string OUTPUT_CHANNEL_INDEX = "output.ChannelIndex";
inline const std::string OUTPUT_COUNT = "output.Count";
inline const std::string OUTPUT_ATTRIBUTES = "output.Attributes";
inline const std::string OUTPUT_MODES = "output.Modes";
inline const std::string OUTPUT_TITLES = "output.Titles";
inline const std::string OUTPUT_RORGS = "output.Rorgs";
inline const std::string OUTPUT_FUNCTIONS = "output.Functions";
inline const std::string OUTPUT_TYPES = "output.Types";
inline const std::string OUTPUT_MAX_LINKS = "output.MaxLinks";
inline const std::string OUTPUT_ICONS = "output.Icons";
inline const std::string OUTPUT_FLAGS = "output.Flags";
/// "output.Link.1", "output.Link.2", ...: OUTPUT_LINK + "." + n.
inline const std::string OUTPUT_LINK = "output.Link";
inline const std::string OUTPUT_ID = "output.ID";
inline const std::string OUTPUT_REMAINING_CYCLE = "output.RemainingCycle";
inline const std::string OUTPUT_KEY = "output.Key";
// Shared by the channel and the device read. The device read stores exactly 4 bytes here, the
// channel read whatever follows the key.
inline const std::string OUTPUT_RLC = "output.Rlc";
inline const std::string OUTPUT_ENO_ID = "output.EnoId";
inline const std::string OUTPUT_SLF = "output.Slf";

} // namespace keys
} // namespace ravo2

#endif
