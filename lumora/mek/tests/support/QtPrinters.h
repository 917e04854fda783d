#ifndef Mek_Tests_Support_QtPrinters_INCLUDED
#define Mek_Tests_Support_QtPrinters_INCLUDED

// Readable GoogleTest output for Qt values (found by argument-dependent lookup).

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(", ").toStdString() << ']';
}

#endif
