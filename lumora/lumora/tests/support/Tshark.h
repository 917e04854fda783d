#ifndef Lumora_Tests_Support_Tshark_INCLUDED
#define Lumora_Tests_Support_Tshark_INCLUDED

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {
namespace test {

/// tshark as an independent decoder for the frame tests.
///
/// The helpers write the given UDP payloads as datagrams 127.0.0.1:3671 ->
/// 127.0.0.1:3671 into a temporary capture file (nothing is sent anywhere) and
/// read it back with tshark, whose KNXnet/IP and cEMI dissectors then decode
/// them. Tests call tsharkAvailable() first and skip when it is false.

using Datagrams = std::vector<std::vector<uint8_t>>;
using FieldRows = std::vector<std::vector<std::string>>;

/// True when a working tshark is on the PATH (checked once).
bool tsharkAvailable();

/// Writes the datagrams into a classic pcap file (raw IPv4 link type).
void writeUdpCapture(const std::string& path, const Datagrams& payloads);

/// Runs `tshark -T fields` over the datagrams: one row per datagram, one
/// column per requested field; several occurrences of a field are joined by ','
/// and an absent field is an empty text. extraOptions are passed as they are
/// (e.g. {"-o", "kip.key_1:00112233..."}). Throws std::runtime_error when
/// tshark fails or rejects a field name.
FieldRows tsharkFields(const Datagrams& payloads, const std::vector<std::string>& fields,
    const std::vector<std::string>& extraOptions = {});

/// The full `tshark -V` text of the datagrams.
std::string tsharkVerbose(const Datagrams& payloads, const std::vector<std::string>& extraOptions = {});

/// A KNXnet/IP TUNNELLING_REQUEST (0x0420) carrying the cEMI bytes.
std::vector<uint8_t> wrapCemiInTunnellingRequest(const std::vector<uint8_t>& cemi,
    uint8_t channel = 1, uint8_t sequence = 0);

/// A cEMI L_Data.ind (message code 0x29, no additional information, standard
/// frame, low priority, hop count 6) from source to destination carrying the
/// APDU (TPCI octet first); groupAddressed sets the address type bit.
std::vector<uint8_t> makeLDataInd(uint16_t source, uint16_t destination, bool groupAddressed,
    const std::vector<uint8_t>& apdu);

/// Runs a program (no shell) and returns its standard output; sets exitCode.
std::string runProgram(const std::string& program, const std::vector<std::string>& args, int& exitCode);

} // namespace test
} // namespace lumora

#endif
