#ifndef Mek_Busmonitor_TelegramInterpreter_INCLUDED
#define Mek_Busmonitor_TelegramInterpreter_INCLUDED

// The column texts of the bus monitor, made from one telegram's description
// (its property collection). Stateless free functions, re-entrant, any thread.
//
// Monitoring path with two exceptions: a field that a frame could not read
// holds "---"; read as text it shows, read as a number it raises the dynamic
// value's Poco::Exception out of the column operation, which the bus-monitor
// model catches. The local-frame tests look up the frame name of a KNXnet/IP
// description, which raises Poco::NotFoundException when the datagram's body
// could not be described. Nothing here changes the collection.

#include "utility/PropertyCollection.h"

#include <Poco/Dynamic/Var.h>

#include <QString>

#include <cstdint>
#include <map>
#include <string>

namespace mek {

using TelegramProperties = lumora::utility::PropertyCollection;
using FieldAttributes = std::map<std::string, Poco::Dynamic::Var>;

// Column operations; direction 1 means sent by the program ("Tx").
QString getProtocolText(const TelegramProperties& properties);
QString getServiceText(const TelegramProperties& properties);
QString getStartItemText(const TelegramProperties& properties);
QString getNumberOfItemsText(const TelegramProperties& properties);
QString getSourceText(const TelegramProperties& properties, int direction);
QString getDestinationText(const TelegramProperties& properties, int direction);
QString getControlText(const TelegramProperties& properties);
QString getPriorityText(const TelegramProperties& properties);
QString getHopCountText(const TelegramProperties& properties);
QString getTpciText(const TelegramProperties& properties);
QString getTlSequenceText(const TelegramProperties& properties);
QString getSecurityServiceText(const TelegramProperties& properties);
QString getSecuritySequenceText(const TelegramProperties& properties);
QString getApciText(const TelegramProperties& properties);
QString getApplicationDataText(const TelegramProperties& properties);
QString getAdditionalInfoText(const TelegramProperties& properties);
/// Always empty.
QString getLlAckText(const TelegramProperties& properties);

// Supporting operations.
/// "ACK", "NACK", "BUSY", "NK+BS" or "ERROR"; empty for an empty value.
std::string getAckText(const Poco::Dynamic::Var& value);
/// " Float=..." for a two- or four-byte "apdu.data"; never throws.
std::string getDptData(const TelegramProperties& properties);
/// "Label=value[suffix]"; empty when showEmpty is false and the value text is empty.
QString formatField(const FieldAttributes& attributes, const std::string& field, const Poco::Dynamic::Var& value,
    bool showEmpty);
/// The field's "suffix" attribute; empty when it has none.
std::string fieldSuffix(const FieldAttributes& attributes, const std::string& field);
/// True when the field's "prefered_display_mode" attribute is "hex".
bool isHexField(const FieldAttributes& attributes, const std::string& field);
/// Short name of a field value of some frame types; empty otherwise. Never throws.
std::string getFieldValueName(const std::string& frameName, const std::string& field, uint32_t value,
    const TelegramProperties& properties, const std::string& prefix);
/// "Ch01Param", "Str001", or the abbreviated property name.
std::string getPropertyShortName(uint16_t objectType, uint16_t pid);
bool isLocalManagementFrame(const TelegramProperties& properties);
bool isLocalTransportFrame(const TelegramProperties& properties);

/// "hop_count" -> "HopCount": each part between underscores with its first
/// letter upper-cased.
std::string formatKeyName(const std::string& key);

} // namespace mek

#endif
