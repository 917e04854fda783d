#ifndef Lumora_Access_Usb_UsbReportAssembler_INCLUDED
#define Lumora_Access_Usb_UsbReportAssembler_INCLUDED

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumora {
namespace access {

/// Joins received KNX USB reports into transfers. Used only on the USB
/// transport's receive worker; no lock.
///
/// States (packet type of the arriving report -> action):
///   idle:       3 single -> add, complete     5 first -> add, collecting
///               other    -> ignored
///   collecting: 4 middle -> add (refused: idle)
///               6 last   -> add, complete when accepted; idle either way
///               3 or 5   -> idle, then handled as in idle (a new transfer)
///               other    -> idle
/// A report is added when its sequence number is 1..5 and one past the
/// pending ones, and its data length fits its report (start: 9..61, the
/// transfer header and at least one body byte; partial: at most 61). A report
/// whose data length runs past its report refuses the transfer.
class UsbReportAssembler
{
public:
    using Bytes = std::vector<uint8_t>;

    /// A completed transfer.
    struct Transfer
    {
        /// The 64-byte reports in sequence order.
        std::vector<Bytes> reports;
        uint8_t protocolId = 0;
        uint8_t emiId = 0;
        /// The joined body.
        Bytes body;
    };

    /// Takes one report of count bytes. True when it completed a transfer,
    /// which is then in transfer. Reports of another size or report id are
    /// ignored.
    bool addReport(const uint8_t* data, std::size_t count, Transfer& transfer);

private:
    bool accept(const Bytes& report);
    void complete(Transfer& transfer) const;

    std::vector<Bytes> _pending;
    bool _collecting{false};
};

} // namespace access
} // namespace lumora

#endif
