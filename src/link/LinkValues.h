#ifndef Solvane_Link_LinkValues_INCLUDED
#define Solvane_Link_LinkValues_INCLUDED

// Byte values of the link table (link ids, keys, rolling codes) as the
// table shows them and as its editors hand them over.

#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

// The table's columns: number, secure, function, mode, EEP, title, the four
// link ids from FIRST_LINK_COLUMN on, and an empty filler.
constexpr int LINK_TABLE_COLUMNS = 11;
constexpr int FIRST_LINK_COLUMN = 6;
constexpr int LINK_COLUMNS = 4;
constexpr int FILLER_COLUMN = 10;

/// The link slot shown in column (0 to 3), -1 for the other columns.
inline int linkOfColumn(int column)
{
    return column >= FIRST_LINK_COLUMN && column < FIRST_LINK_COLUMN + LINK_COLUMNS ? column - FIRST_LINK_COLUMN : -1;
}

/// Registers the program's images (":/images/...") where no main window did.
void ensureLinkResources();

/// "01 A2 FF": two upper-case hex digits per byte, one blank between.
QString linkHexText(const std::vector<uint8_t>& bytes);
/// The bytes as a QVariantList of integers (the edit value of a byte cell).
QVariant linkBytesVariant(const std::vector<uint8_t>& bytes);
/// The value taken as a QVariantList, each element's low 8 bits one byte;
/// a value that is no list gives no bytes.
std::vector<uint8_t> linkBytesFromVariant(const QVariant& value);
/// The first four bytes as a big-endian number; false for fewer than four.
bool linkIdNumber(const std::vector<uint8_t>& bytes, int32_t& id);

#endif
