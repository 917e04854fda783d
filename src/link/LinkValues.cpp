/*
 * Converts link bytes between vectors, hex text, variants and id numbers, and registers the
 * program's resources once.
 */
#include "link/LinkValues.h"

#include "utility/ValueText.h"

// Q_INIT_RESOURCE must be used outside any namespace, hence a static function.
static void initProgramResources() { Q_INIT_RESOURCE(SolvaneTool); }

void ensureLinkResources()
{
    static const bool done = (initProgramResources(), true);
    (void)done;
}

QString linkHexText(const std::vector<uint8_t>& bytes)
{
    return QString::fromStdString(lumora::utility::toHexString(bytes));
}

QVariant linkBytesVariant(const std::vector<uint8_t>& bytes)
{
    QVariantList list;
    for (uint8_t byte : bytes)
        list.append(static_cast<int>(byte));
    return list;
}

std::vector<uint8_t> linkBytesFromVariant(const QVariant& value)
{
    std::vector<uint8_t> bytes;
    for (const QVariant& element : value.toList())
        bytes.push_back(static_cast<uint8_t>(element.toUInt() & 0xFFu));
    return bytes;
}

// Big-endian: FF 80 00 00 gives -8388608. Under four bytes, id stays untouched; bytes after the
// fourth are ignored.
bool linkIdNumber(const std::vector<uint8_t>& bytes, int32_t& id)
{
    if (bytes.size() < 4)
        return false;
    const uint32_t value = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    id = static_cast<int32_t>(value);
    return true;
}
