#include "knxsecurity/DataSecurity.h"

#include "frame/FrameException.h"
#include "frame/knx/ApciCode.h"
#include "frame/knx/Busmonitor.h"
#include "frame/knx/Factory.h"
#include "frame/knx/LPDU.h"
#include "frame/knx/MessageCode.h"
#include "frame/knx/SecureApdu.h"
#include "knxsecurity/Keyring.h"
#include "knxsecurity/KnxCrypt.h"
#include "knxsecurity/KnxSecurityException.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <stdexcept>

namespace lumora {
namespace knxsecurity {

namespace {

using Bytes = DataSecurity::Bytes;
using frame::knx::LPDU;
using frame::knx::SecureApdu;

constexpr uint16_t SECURE_APCI = frame::knx::apci::A_SECURE_SERVICE;
constexpr uint32_t SECURE_APDU_MIN_SIZE = 13;      // TPCI, APCI, SCF, sequence number, MAC
// A receiver opens no secured APDU without two payload bytes: NPDU length 14.
constexpr uint8_t MIN_SECURED_NPDU_LENGTH = 14;
constexpr uint32_t SECURE_SCF = 2;                 // position in the secure APDU
constexpr std::size_t SEQUENCE_LENGTH = 6;
constexpr std::size_t KEY_LENGTH = 16;
constexpr uint8_t STANDARD_FRAME_MAX_NPDU = 15;
constexpr uint32_t WRAPPED_FRAME_CAPACITY = 255;

constexpr uint8_t SCF_TOOL_ACCESS = 0x80;
constexpr uint8_t SCF_ALGORITHM_MASK = 0x70;       // 3 bits algorithm
constexpr uint8_t SCF_AUTHENTICATION_ONLY = 0x00;
constexpr uint8_t SCF_AUTHENTICATED_ENCRYPTION = 0x10;
constexpr uint8_t SCF_SYNC_REQUEST = 0x02;

using frame::knx::mc::L_BUSMON_IND;
constexpr uint8_t TPCI_APCI_HIGH_MASK = 0x03;      // APCI bits 9-8 in the TPCI octet
constexpr std::size_t WORK_SCF = 12;               // SCF position in the cipher's work buffer

const char* const ENCRYPT_FAILED = "DataSecurity::encryptFrame failed";
const char* const DECRYPT_FAILED = "DataSecurity::decryptFrame failed";

void checkKey(const Bytes& key)
{
    if (key.size() != KEY_LENGTH)
        throw SecurityArgumentException("KNX Data Secure key must be 16 bytes");
}

/// Whether an APDU of at least 2 bytes has the service code 0x3F1.
bool isSecureApdu(const frame::Buffer& apdu)
{
    return frame::knx::getApci(apdu) == SECURE_APCI;
}

/// A new secure APDU (TPCI bits 7-2 and MAC zero) around payload; the
/// sequence number stays zero when empty.
SecureApdu makeSecureApdu(uint8_t scf, const Bytes& sequenceNumber, const Bytes& payload)
{
    const uint32_t payloadLength = static_cast<uint32_t>(payload.size());
    SecureApdu apdu(SECURE_APDU_MIN_SIZE, SECURE_APDU_MIN_SIZE + payloadLength);
    apdu.setData(frame::Buffer(payload));
    apdu.setByte(SECURE_SCF, scf);
    if (!sequenceNumber.empty())
        apdu.setSeqNr(frame::Buffer(sequenceNumber));
    return apdu;
}

void requireValid(const LPDU& lpdu)
{
    if (!lpdu.isValid())
        throw KnxSecurityException("Invalid LPDU", 0);
}

/// Fills the work buffer with the frame minus its additional information.
/// A frame whose additional information runs past its end, or whose rest does
/// not fit the 254 bytes, is refused with failureText rather than truncated.
KnxCryptBuffer toWorkBuffer(const Bytes& frame, const char* failureText)
{
    const std::size_t infoLength = frame[1];
    if (2 + infoLength > frame.size() || frame.size() - infoLength > KNX_CRYPT_MAX_LENGTH)
        throw KnxSecurityException(failureText, 0);
    KnxCryptBuffer buffer{};
    buffer[0] = static_cast<uint8_t>(frame.size() - infoLength);
    buffer[1] = frame[0];
    buffer[2] = 0;
    std::copy(frame.begin() + 2 + static_cast<std::ptrdiff_t>(infoLength), frame.end(), buffer.begin() + 3);
    return buffer;
}

Bytes fromWorkBuffer(const KnxCryptBuffer& buffer)
{
    return Bytes(buffer.begin() + 1, buffer.begin() + 1 + buffer[0]);
}

/// The L_Data bytes of a received frame, or empty when a bus-monitor frame
/// carries no readable data frame.
Bytes toLDataBytes(const Bytes& frame)
{
    if (frame.empty() || frame[0] != L_BUSMON_IND)
        return frame;
    try
    {
        frame::knx::Busmonitor monitor(frame.data(), static_cast<uint32_t>(frame.size()), true);
        if (!monitor.isDataFrame())
            return Bytes();
        return monitor.toLpdu().getVector();
    }
    catch (const frame::FrameException&)
    {
        return Bytes();
    }
}

Bytes selectKey(const Keyring& keyring, const LPDU& lpdu, uint8_t scf, uint16_t addressOverride)
{
    if ((scf & SCF_TOOL_ACCESS) == 0)
        return keyring.getGroupKey(lpdu.getDestinationAddress());
    Bytes key = keyring.getToolKey(lpdu.getDestinationAddress());
    if (key.empty())
        key = keyring.getToolKey(addressOverride != 0 ? addressOverride : lpdu.getSourceAddress());
    return key;
}

} // namespace

Bytes DataSecurity::wrapFrame(const Bytes& frame)
{
    LPDU lpdu(frame);
    requireValid(lpdu);
    lpdu.reserve(WRAPPED_FRAME_CAPACITY);
    if (!lpdu.hasApdu() || isSecureApdu(lpdu.getApdu(false)))
        return frame;

    Bytes plain = lpdu.getApdu(true).getVector();
    plain[0] &= TPCI_APCI_HIGH_MASK; // the inner APDU carries no TPCI bits
    const uint8_t scf = lpdu.getControlField2().getDestinationAddressType() ? 0 : SCF_TOOL_ACCESS;
    lpdu.setApdu(makeSecureApdu(scf, Bytes(), plain));
    if (lpdu.getNpdu().getLength() > STANDARD_FRAME_MAX_NPDU)
        lpdu.getControlField1().setFrameTypeFlag(false);
    return lpdu.getVector();
}

Bytes DataSecurity::unwrapFrame(const Bytes& frame)
{
    LPDU lpdu(frame);
    requireValid(lpdu);
    if (!lpdu.hasApdu())
        return frame;
    const frame::Buffer apdu = lpdu.getApdu(true);
    if (!isSecureApdu(apdu))
        return frame;
    const SecureApdu secure(apdu.getData(), apdu.size(), true);
    // A payload of one byte is no APDU (LPDU::setApdu refuses it as an
    // argument error): like a short secure APDU, too short for its content.
    const frame::Buffer payload(secure.getData().getVector());
    if (payload.size() == 1)
        throw frame::BufferTooSmallException();
    lpdu.setApdu(payload);
    return lpdu.getVector();
}

Bytes DataSecurity::encryptFrame(const Bytes& frame, const Bytes& key, const Bytes& sequenceNumber)
{
    LPDU lpdu(frame);
    if (!lpdu.hasApdu())
        return frame;
    frame::Buffer apdu = lpdu.getApdu(false);
    SecureApdu secure(apdu.getData(), apdu.size(), true); // a view: edits reach lpdu
    // decryptFrame, here and in every receiver, refuses a shorter secured
    // APDU: securing it would report success for a telegram nobody can read.
    if (lpdu.getNpdu().getLength() < MIN_SECURED_NPDU_LENGTH)
        throw SecurityArgumentException(ENCRYPT_FAILED, 0);
    secure.setByte(SECURE_SCF,
        static_cast<uint8_t>((secure.getByte(SECURE_SCF) & ~SCF_ALGORITHM_MASK) | SCF_AUTHENTICATED_ENCRYPTION));
    if (!sequenceNumber.empty())
        secure.setSeqNr(frame::Buffer(sequenceNumber));
    checkKey(key);

    // The cipher's positions assume no additional information: it is dropped.
    KnxCryptBuffer buffer = toWorkBuffer(lpdu.getVector(), ENCRYPT_FAILED);
    if (!KnxCrypt_Encrypt(buffer, key.data()))
        throw KnxSecurityException(ENCRYPT_FAILED, 0);
    return fromWorkBuffer(buffer);
}

Bytes DataSecurity::encrypt(const Bytes& frame, const Bytes& key, const Bytes& sequenceNumber)
{
    return encryptFrame(wrapFrame(frame), key, sequenceNumber);
}

Bytes DataSecurity::decryptFrame(const Bytes& frame, const Bytes& key)
{
    if (frame.size() < 2)
        throw SecurityArgumentException("decryptFrame: frame shorter than 2 bytes");
    checkKey(key);
    KnxCryptBuffer buffer = toWorkBuffer(frame, DECRYPT_FAILED);
    if (!KnxCrypt_Decrypt(buffer, key.data()))
        throw SecurityCheckException(DECRYPT_FAILED, 0);
    // The cipher accepted a secure APDU, so the SCF is in place: the payload
    // is plain now.
    buffer[WORK_SCF] &= static_cast<uint8_t>(~SCF_ALGORITHM_MASK);
    return fromWorkBuffer(buffer);
}

Bytes DataSecurity::decrypt(const Bytes& frame, const Keyring& keyring, uint16_t addressOverride)
{
    const Bytes bytes = toLDataBytes(frame);
    const LPDU lpdu(bytes);
    if (!lpdu.isValid() || !lpdu.hasApdu())
        return Bytes();
    const frame::Buffer apdu = lpdu.getApdu(false);
    if (apdu.size() < SECURE_APDU_MIN_SIZE || !isSecureApdu(apdu))
        return Bytes();

    // Authentication-only frames are verified too; other algorithms cannot be.
    const uint8_t scf = apdu.getByte(SECURE_SCF);
    const uint8_t algorithm = scf & SCF_ALGORITHM_MASK;
    if (algorithm != SCF_AUTHENTICATED_ENCRYPTION && algorithm != SCF_AUTHENTICATION_ONLY)
        return Bytes();
    const Bytes key = selectKey(keyring, lpdu, scf, addressOverride);
    if (key.empty())
        return Bytes();
    return decryptFrame(bytes, key);
}

Bytes DataSecurity::createSyncRequestFrame(uint16_t source, uint16_t destination, const Bytes& firstField,
    const Bytes& secondField, const Bytes& sequenceNumber, bool numbered, uint8_t tpduSequenceNumber,
    bool toolAccess)
{
    if (firstField.size() < SEQUENCE_LENGTH || secondField.size() < SEQUENCE_LENGTH
        || sequenceNumber.size() < SEQUENCE_LENGTH)
        throw frame::BufferTooSmallException();

    LPDU lpdu(LPDU::L_DATA_REQ);
    lpdu.getControlField1().initialize();
    lpdu.getControlField1().setFrameTypeFlag(false); // extended: NPDU length 24
    lpdu.getControlField2().initialize();
    lpdu.getControlField2().setDestinationAddressType(false);
    lpdu.setSourceAddress(source);
    lpdu.setDestinationAddress(destination);
    lpdu.getTpdu().setNumbered(numbered);
    if (numbered)
        lpdu.getTpdu().setSeqNo(tpduSequenceNumber);

    Bytes payload(2 * SEQUENCE_LENGTH);
    std::copy_n(firstField.begin(), SEQUENCE_LENGTH, payload.begin());
    std::copy_n(secondField.begin(), SEQUENCE_LENGTH, payload.begin() + SEQUENCE_LENGTH);
    const uint8_t scf = static_cast<uint8_t>(SCF_SYNC_REQUEST | (toolAccess ? SCF_TOOL_ACCESS : 0));
    lpdu.setApdu(makeSecureApdu(scf, sequenceNumber, payload));
    return lpdu.getVector();
}

} // namespace knxsecurity
} // namespace lumora
