#ifndef Solvane_Tests_Support_LinkFixture_INCLUDED
#define Solvane_Tests_Support_LinkFixture_INCLUDED

// Gateway models of the link documents' tests: channels built field by
// field and a reference model with one channel of every kind the link
// table tells apart, with a working model that starts as its copy.

#include "gateway/DeviceModel.h"
#include "gateway/RemoteControl.h"
#include "link/LinkModel.h"

#include <QAbstractItemModelTester>

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace solvane {
namespace test {

using Bytes = std::vector<uint8_t>;

const Bytes FREE = {0xFF, 0xFF, 0xFF, 0xFF};

struct ChannelSpec
{
    uint8_t mode = Channel::MODE_UNUSED;
    uint8_t rorg = 0;
    uint8_t func = 0;
    uint8_t type = 0;
    uint8_t flags = 0;
    std::string title;
    uint8_t icon = 0;
    std::vector<Bytes> links;
    Bytes rlc;
    Bytes key;
};

Channel::Ptr makeChannel(const ChannelSpec& spec);
SecureDeviceData::Ptr makeSecureDevice(const Bytes& id, uint8_t slf, const Bytes& rlc, const Bytes& key);
/// A model of the given version holding the channels and secure devices.
DeviceModel::Ptr makeModel(const std::vector<ChannelSpec>& channels, uint16_t version = 0x0803,
    const std::vector<SecureDeviceData::Ptr>& secureDevices = {});
/// A deep copy (channels and secure devices are new objects).
DeviceModel::Ptr copyModel(const DeviceModel::Ptr& model);

/// Bytes 00 .. n-1 plus offset.
Bytes counting(std::size_t n, uint8_t offset);

/// The table's channel kinds, by channel index:
///   0 secure sensor F6-02-01 "  Hall ", icon 3, links A, B, free, free;
///     secure devices for A (SLF 3) and B (SLF 0x8B)
///   1 actuator with links (flags 0x01) A5-38-08 "Light", icon 1, 4 slots
///   2 secure actuator without links (flags 0x02) D2-01-12 "Blind", 2 slots
///   3 unused channel with flag bit 1 set, title "Old", 4 slots
///   4 secure control channel F6-02-01 "Secure switch", 1 slot
///   5 sensor A5-02-05 "Temp" with 2 slots
std::vector<ChannelSpec> tableChannels();
const Bytes LINK_A = {0x01, 0x82, 0x3A, 0x10};
const Bytes LINK_B = {0x01, 0x82, 0x3A, 0x11};
std::vector<SecureDeviceData::Ptr> tableSecureDevices();

/// A session without port whose working model is `working` and whose
/// reference model is a deep copy of it (or `reference` when given).
std::shared_ptr<RemoteControl> makeSession(const DeviceModel::Ptr& working, DeviceModel::Ptr reference = nullptr);

/// The table of channel kinds (tableChannels, tableSecureDevices) on a
/// session whose working model equals the reference model, checked by the
/// model tester throughout.
struct LinkTableFixture
{
    LinkTableFixture();

    /// The cell of a channel row, or of a security row under parentRow.
    QModelIndex cell(int row, int column, int parentRow = -1) const;

    std::shared_ptr<RemoteControl> session;
    std::unique_ptr<LinkModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

/// The path of a screenshot named file in the build folder's "screenshots"
/// (made when missing), where the program's own screenshots go.
QString screenshotPath(const QString& file);

} // namespace test
} // namespace solvane

#endif
