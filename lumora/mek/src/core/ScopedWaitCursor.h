#ifndef Mek_Core_ScopedWaitCursor_INCLUDED
#define Mek_Core_ScopedWaitCursor_INCLUDED

#include <QApplication>

namespace mek {

/// The wait cursor of one operation: restored exactly once when the
/// operation ends, also by an exception, and before its error is shown.
/// An operation that goes on in a later callback holds it by shared pointer
/// in that callback. GUI thread only.
class ScopedWaitCursor
{
public:
    ScopedWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ScopedWaitCursor() { QApplication::restoreOverrideCursor(); }
    ScopedWaitCursor(const ScopedWaitCursor&) = delete;
    ScopedWaitCursor& operator=(const ScopedWaitCursor&) = delete;
};

} // namespace mek

#endif
