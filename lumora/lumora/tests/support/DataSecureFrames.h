#ifndef Lumora_Tests_Support_DataSecureFrames_INCLUDED
#define Lumora_Tests_Support_DataSecureFrames_INCLUDED

// KNX Data Secure frames that a scripted remote device sends, built with the
// real DataSecurity functions.

#include "support/CemiTelegrams.h"

namespace lumora {
namespace test {

/// True for an S-A_Sync_Req (secure APDU, SCF service 2).
bool isSyncRequest(const Bytes& frame);

/// The S-A_Sync_Res that the destination of syncRequest (an encrypted
/// S-A_Sync_Req) sends back to its source: payload remoteSequence (the
/// responder's sequence number) and ownNext (the number the requester uses
/// next), encrypted with key, the sequence-number field XORed with the
/// request's challenge; additionalInfo (whole blocks) is put in front.
Bytes syncResponse(const Bytes& syncRequest, const Bytes& key, const Bytes& remoteSequence, const Bytes& ownNext,
    const Bytes& additionalInfo = {});

/// The sequence-number field of a secured frame (6 bytes).
Bytes secureSequenceNumber(const Bytes& frame);

} // namespace test
} // namespace lumora

#endif
