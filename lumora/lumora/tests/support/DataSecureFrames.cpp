/*
 * Recognises KNX Data Secure sync requests and builds the encrypted response to one.
 * syncResponse() decrypts the request to get its challenge, assembles a plain telegram back to the
 * sender, encrypts it and then masks the sequence field with the challenge.
 */
#include "support/DataSecureFrames.h"

#include "knxsecurity/DataSecurity.h"

namespace lumora {
namespace test {

namespace {

// From the TPCI octet: APCI 0x3F1 (bits 1-0 of the TPCI octet, then 0xF1),
// SCF, six bytes sequence number, payload, four bytes MAC.
const std::size_t SCF = 2;
const std::size_t SEQUENCE = 3;
const std::size_t PAYLOAD = 9;
const std::size_t FIELD = 6;
const uint8_t SCF_TOOL_ACCESS_SYNC_RESPONSE = 0x83;
const uint8_t EXTENDED_FRAME_MASK = 0x7F;

std::size_t tpciOffset(const Bytes& frame)
{
    return frame.at(1) + cemi::TPCI_OFFSET;
}

} // namespace

bool isSyncRequest(const Bytes& frame)
{
    // 0 marks a frame without a length byte; a real offset is at least 9.
    const std::size_t tpci = frame.size() > 1 ? tpciOffset(frame) : 0;
    return tpci != 0 && frame.size() > tpci + PAYLOAD && (frame[tpci] & 0x03) == 0x03 && frame[tpci + 1] == 0xF1 &&
        (frame[tpci + SCF] & 0x07) == 0x02;
}

Bytes syncResponse(const Bytes& syncRequest, const Bytes& key, const Bytes& remoteSequence, const Bytes& ownNext,
    const Bytes& additionalInfo)
{
    const Bytes plainRequest = knxsecurity::DataSecurity::decryptFrame(syncRequest, key);
    // The challenge is the second six-byte field of the payload, 15 bytes after the TPCI octet.
    const std::size_t challengeAt = tpciOffset(plainRequest) + PAYLOAD + FIELD;
    const Bytes challenge(plainRequest.begin() + static_cast<std::ptrdiff_t>(challengeAt),
        plainRequest.begin() + static_cast<std::ptrdiff_t>(challengeAt + FIELD));

    Bytes tpdu = {0x03, 0xF1, SCF_TOOL_ACCESS_SYNC_RESPONSE};
    tpdu.insert(tpdu.end(), remoteSequence.begin(), remoteSequence.end());
    tpdu.insert(tpdu.end(), remoteSequence.begin(), remoteSequence.end());
    tpdu.insert(tpdu.end(), ownNext.begin(), ownNext.end());
    // Reserves the MAC's four bytes, which makes 3 + 18 + 4 = 25 bytes and so the NPDU length 24.
    tpdu.insert(tpdu.end(), 4, 0x00);
    Bytes response = cemi::lData(cemi::L_DATA_IND, cemi::destination(syncRequest), cemi::source(syncRequest), false, tpdu);
    response[2] &= EXTENDED_FRAME_MASK; // NPDU length 24 needs an extended frame
    response = knxsecurity::DataSecurity::encryptFrame(response, key, remoteSequence);
    const std::size_t sequenceAt = tpciOffset(response) + SEQUENCE;
    // Must follow encryption, which works with the unmasked remoteSequence; a second XOR with the
    // challenge restores it.
    for (std::size_t i = 0; i < FIELD; ++i)
        response[sequenceAt + i] ^= challenge[i];
    // Inserted last, since it moves the control field addressed as response[2] above. Its size
    // must fit in one byte.
    if (!additionalInfo.empty())
    {
        response[1] = static_cast<uint8_t>(additionalInfo.size());
        response.insert(response.begin() + 2, additionalInfo.begin(), additionalInfo.end());
    }
    return response;
}

// Returns the field as sent, so for a syncResponse() frame it is still masked with the challenge.
Bytes secureSequenceNumber(const Bytes& frame)
{
    const std::size_t at = tpciOffset(frame) + SEQUENCE;
    return Bytes(frame.begin() + static_cast<std::ptrdiff_t>(at), frame.begin() + static_cast<std::ptrdiff_t>(at + FIELD));
}

} // namespace test
} // namespace lumora
