#ifndef Mek_Busmonitor_Row_INCLUDED
#define Mek_Busmonitor_Row_INCLUDED

#include "connector/Packet.h"
#include "utility/PropertyCollection.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mek {

/// One telegram of a telegram list, as the model, the row store and the
/// views share it, always by std::shared_ptr. The fields from number to
/// isFiltered are the stored columns of a telegram; packet, bytes,
/// textsComplete and the two security texts are not stored, properties are
/// stored one record per key.
///
/// A row is filled by one thread (the capture thread, or the reader) before it
/// is handed on and is only read afterwards, except that the GUI thread
/// completes the texts of rows read back from the storage.
struct Row
{
    std::shared_ptr<lumora::connector::Packet> packet;  ///< empty for rows read back
    std::vector<uint8_t> bytes;
    int number = 0;
    QString protocol;
    QString messageCode;
    QString captureInterface;
    QString service;
    QString sourceAddress;
    QString destinationAddress;
    QString control;
    QString priority;
    QString hopCount;
    QString tpci;
    QString sequenceNumber;
    QString apci;
    QString alData;
    QString additionalInfo;
    QString llAck;
    QString direction;
    QString startItem;
    QString numberOfItems;
    QString telegram;
    int64_t timestamp = 0;  ///< 100 ns units since 1582-10-15 00:00 UTC
    QString color;
    bool isBold = false;
    bool isItalic = false;
    bool isVisible = true;
    bool isFiltered = false;
    bool textsComplete = false;
    /// The model added decrypted keys to properties, so they are more than the
    /// packet's own description (which is what the list stores).
    bool hasDecryptedProperties = false;
    QString securityService;
    QString securitySequenceNumber;
    lumora::utility::PropertyCollection properties;
    /// The stored form of the packet's description (key and value text), made
    /// on the capture thread so that the writer only binds; empty: the writer
    /// makes it.
    std::vector<std::pair<std::string, std::string>> propertyTexts;
};

using RowPtr = std::shared_ptr<Row>;

} // namespace mek

#endif
