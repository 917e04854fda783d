#ifndef Mek_Access_TranslateMessage_INCLUDED
#define Mek_Access_TranslateMessage_INCLUDED

#include <QString>

namespace mek {

/// Translates text in context so that one translation entry serves every
/// message that differs only in its numbers: each run of decimal digits
/// becomes "%1", "%2" ... before the lookup and is put back afterwards.
/// Rewrites text in place.
void translateMessage(QString& text, const char* context);

} // namespace mek

#endif
