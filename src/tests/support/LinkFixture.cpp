/*
 * Builds gateway models in memory from plain values, so that the link table can be tested without
 * a port. Channel specs and secure devices pass through makeModel into a DeviceModel; makeSession
 * puts it into slot 0 of a RemoteControl and a separate reference into slot 1. LinkTableFixture
 * then lays a LinkModel and Qt's model tester over such a session.
 */
#include "support/LinkFixture.h"

#include <QCoreApplication>
#include <QDir>

namespace solvane {
namespace test {

Channel::Ptr makeChannel(const ChannelSpec& spec)
{
    auto channel = std::make_shared<Channel>();
    channel->mode = spec.mode;
    channel->rorg = spec.rorg;
    channel->func = spec.func;
    channel->type = spec.type;
    channel->title = spec.title;
    channel->icon = spec.icon;
    channel->setFlags(spec.flags);
    channel->setLinks(spec.links);
    channel->setSecurity({spec.rlc, spec.key});
    return channel;
}

SecureDeviceData::Ptr makeSecureDevice(const Bytes& id, uint8_t slf, const Bytes& rlc, const Bytes& key)
{
    auto device = std::make_shared<SecureDeviceData>();
    device->enoId = id;
    device->slf = slf;
    device->rlc = rlc;
    device->key = key;
    return device;
}

DeviceModel::Ptr makeModel(const std::vector<ChannelSpec>& channels, uint16_t version,
    const std::vector<SecureDeviceData::Ptr>& secureDevices)
{
    auto model = std::make_shared<DeviceModel>();
    model->setVersion(version);
    model->resizeChannels(channels.size());
    for (std::size_t i = 0; i < channels.size(); ++i)
        model->setChannel(i, makeChannel(channels[i]));
    // Each device is rebuilt from its snapshot, so the new model shares no device object with the
    // caller's list.
    std::vector<SecureDeviceData::Ptr> devices;
    for (const auto& device : secureDevices)
        devices.push_back(std::make_shared<SecureDeviceData>(device->snapshot()));
    model->setSecureDevices(devices);
    return model;
}

DeviceModel::Ptr copyModel(const DeviceModel::Ptr& model)
{
    auto copy = std::make_shared<DeviceModel>();
    copy->assign(model);
    return copy;
}

Bytes counting(std::size_t n, uint8_t offset)
{
    // The sum is cut to eight bits and wraps: counting(4, 0xFE) gives FE FF 00 01. The table's
    // calls use ranges that do not overlap, so a mixed-up field shows in a comparison.
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(offset + i);
    return bytes;
}

std::vector<ChannelSpec> tableChannels()
{
    // Its own rlc and key stay empty: those of a secure sensor sit in the secure devices for
    // LINK_A and LINK_B (tableSecureDevices).
    ChannelSpec secureSensor{Channel::MODE_SENSOR, 0xF6, 0x02, 0x01, 0x02, "  Hall ", 3, {LINK_A, LINK_B, FREE, FREE}, {}, {}};
    ChannelSpec actuator{Channel::MODE_ACTUATOR, 0xA5, 0x38, 0x08, 0x01, "Light", 1,
        {{0x05, 0x06, 0x07, 0x08}, FREE, FREE, FREE}, {}, {}};
    // Unlike the secure sensor, this channel carries its own rlc (20 to 23) and key (30 to 3F).
    ChannelSpec secureActuator{Channel::MODE_ACTUATOR, 0xD2, 0x01, 0x12, 0x02, "Blind", 2, {FREE, FREE},
        counting(4, 0x20), counting(16, 0x30)};
    ChannelSpec unused{Channel::MODE_UNUSED, 0xA5, 0x02, 0x05, 0x02, "Old", 0, {FREE, FREE, FREE, FREE}, {}, {}};
    ChannelSpec secureControl{Channel::MODE_CONTROL, 0xF6, 0x02, 0x01, 0x02, "Secure switch", 4, {FREE}, {}, {}};
    ChannelSpec shortSensor{Channel::MODE_SENSOR, 0xA5, 0x02, 0x05, 0x00, "Temp", 5, {{0x0A, 0x0B, 0x0C, 0x0D}, FREE},
        {}, {}};
    // The position here becomes the channel index in makeModel, so new kinds belong at the end.
    return {secureSensor, actuator, secureActuator, unused, secureControl, shortSensor};
}

std::vector<SecureDeviceData::Ptr> tableSecureDevices()
{
    return {makeSecureDevice(LINK_A, 3, counting(4, 0x50), counting(16, 0x60)),
        makeSecureDevice(LINK_B, 0x8B, counting(4, 0x70), counting(16, 0x80))};
}

std::shared_ptr<RemoteControl> makeSession(const DeviceModel::Ptr& working, DeviceModel::Ptr reference)
{
    auto session = std::make_shared<RemoteControl>(nullptr, 60000);
    session->setModel(working, 0);
    // Without the copy both slots would hold one object, and an edit of the working model would
    // change the reference too.
    session->setModel(reference ? reference : copyModel(working), 1);
    return session;
}

LinkTableFixture::LinkTableFixture()
    : session(makeSession(makeModel(tableChannels(), 0x0803, tableSecureDevices()))),
      model(std::make_unique<LinkModel>(nullptr, session)),
      tester(std::make_unique<QAbstractItemModelTester>(model.get(),
          QAbstractItemModelTester::FailureReportingMode::Fatal))
{
    // Rebuilt only once the tester is attached, so that the rebuild is checked as well; in Fatal
    // mode a broken model rule ends the test program.
    model->rebuildTree();
}

QModelIndex LinkTableFixture::cell(int row, int column, int parentRow) const
{
    // Security rows hang below column 0 of their channel row: cell(1, 2, 0) is row 1, column 2
    // under channel 0.
    const QModelIndex parent = parentRow < 0 ? QModelIndex() : model->index(parentRow, 0);
    return model->index(row, column, parent);
}

QString screenshotPath(const QString& file)
{
    // The test executables live one folder below the build folder.
    const QString dir = QCoreApplication::applicationDirPath() + "/../screenshots";
    QDir().mkpath(dir);
    return dir + "/" + file;
}

} // namespace test
} // namespace solvane
