#ifndef Lumora_KnxSecurity_DataSecurity_INCLUDED
#define Lumora_KnxSecurity_DataSecurity_INCLUDED

#include <cstdint>
#include <vector>

namespace lumora {
namespace knxsecurity {

class Keyring;

/// KNX Data Secure (S-A_Data, S-A_Sync_Req, S-A_Sync_Res) on whole cEMI
/// L_Data frames.
///
/// Secure APDU (APCI 0x3F1) behind the TPCI octet: [0] TPCI | APCI bits 9-8,
/// [1] 0xF1, [2] SCF (bit 7 tool access, bits 6-4 algorithm: 000
/// authentication only, 001 authentication and confidentiality; bit 3 system
/// broadcast; bits 2-0 service: 0 data, 2 sync request, 3 sync response),
/// [3-8] sequence number, [9 .. size-5] payload (the inner APDU), last 4 bytes
/// MAC.
///
/// Callers: the stack's KNX Data Security layer (send: encrypt; sync:
/// createSyncRequestFrame, encrypt, decryptFrame; receive: decrypt,
/// unwrapFrame) and the bus-monitor model (decrypt per keyring).
/// Every operation is static, keeps no state and may run on any thread.
/// Keys are 16 bytes; an empty key, or one of another length, raises
/// SecurityArgumentException. Other errors are Poco::Exception with code 0 unless a
/// frame-layer exception is named.
class DataSecurity
{
public:
    using Bytes = std::vector<uint8_t>;

    /// The frame with its plain APDU packed into a secure APDU, not yet
    /// encrypted: SCF 0x80 (tool access) for an individual destination, 0x00
    /// for a group; control field 1 turns extended when the NPDU length passes
    /// 15. A frame without an APDU or with a secure APDU comes back unchanged.
    /// Poco::Exception "Invalid LPDU" for bytes that are no cEMI L_Data frame;
    /// lumora::frame::OutOfBoundsException when the result exceeds 255 bytes.
    static Bytes wrapFrame(const Bytes& frame);

    /// The frame with its secure APDU replaced by the payload (no SCF or MAC
    /// check); other frames unchanged. Poco::Exception "Invalid LPDU";
    /// lumora::frame::BufferTooSmallException for a secure APDU under 13 bytes
    /// or with a payload of 1 byte (an empty payload leaves the TPCI octet only).
    static Bytes unwrapFrame(const Bytes& frame);

    /// Sets the SCF algorithm to authentication and confidentiality, writes
    /// the sequence number (6 bytes; empty keeps the frame's), and encrypts.
    /// Additional information is dropped. A frame without an APDU comes back
    /// unchanged. lumora::frame::BufferTooSmallException for a secure APDU under
    /// 13 bytes or a sequence number under 6; SecurityArgumentException
    /// "DataSecurity::encryptFrame failed" for an NPDU length under 14 (fewer
    /// than two payload bytes, which no receiver decrypts); KnxSecurityException
    /// "DataSecurity::encryptFrame failed" when the cipher refuses the frame
    /// (bad service, wrong sync length, more than 254 bytes).
    static Bytes encryptFrame(const Bytes& frame, const Bytes& key, const Bytes& sequenceNumber);

    /// wrapFrame, then encryptFrame.
    static Bytes encrypt(const Bytes& frame, const Bytes& key, const Bytes& sequenceNumber);

    /// The decrypted and verified frame, still wrapped, without additional
    /// information and with the SCF algorithm field cleared (the MAC field
    /// holds the plain tag). SecurityArgumentException for a frame under 2 bytes;
    /// Poco::Exception "DataSecurity::decryptFrame failed" when the MAC differs
    /// or the cipher refuses the frame.
    static Bytes decryptFrame(const Bytes& frame, const Bytes& key);

    /// Decrypts a received L_Data frame or L_Busmon.ind with the keyring's key:
    /// for tool access (SCF bit 7) the tool key of the destination, else of
    /// the source (of addressOverride instead when it is not 0); otherwise the
    /// group key of the destination. Returns decryptFrame's result for
    /// algorithms 001 and 000 (whose MAC is verified as well), and an empty
    /// vector for every frame that is not secured (APCI other than 0x3F1 or
    /// under 13 bytes), for other algorithms, for a non-data bus-monitor frame
    /// and when the keyring holds no key. A wrong MAC throws as decryptFrame.
    static Bytes decrypt(const Bytes& frame, const Keyring& keyring, uint16_t addressOverride);

    /// An L_Data.req from source to the individual destination carrying an
    /// S-A_Sync_Req (algorithm 0, not yet encrypted): payload firstField
    /// (6 bytes, sent in plain) and secondField (6 bytes, the challenge),
    /// the sequence number (6 bytes), tool access as flagged; the TPCI is
    /// numbered with tpduSequenceNumber when numbered is set. Encrypt it with
    /// encrypt and an empty sequence number.
    /// lumora::frame::BufferTooSmallException for a field under 6 bytes.
    static Bytes createSyncRequestFrame(uint16_t source, uint16_t destination, const Bytes& firstField,
        const Bytes& secondField, const Bytes& sequenceNumber, bool numbered, uint8_t tpduSequenceNumber,
        bool toolAccess);
};

} // namespace knxsecurity
} // namespace lumora

#endif
