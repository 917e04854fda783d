/*
 * Pins down what DeviceModel stores, which signal each change raises and what its two copy
 * operations carry over. Most tests connect a ModelSignals to a model, call mutators and compare
 * the counts, so a signal too many fails as surely as a missing one. filledModel supplies a source
 * for assign, which takes over nearly the whole content, and for adoptChannelLayout, which takes
 * the layout but keeps the target's own links. The last test runs assign against a reader on a
 * second thread that holds the model's lock.
 */
#include "gateway/DeviceModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

// Counts the three model signals.
struct ModelSignals
{
    // The slots capture this, so the object has to stay where it was built. Members are
    // initialized in the order of their declaration, which puts the counters at zero before the
    // first connection exists.
    explicit ModelSignals(DeviceModel& model) :
        changedConnection(model.changed.connect([this] { ++changed; })),
        channelsConnection(model.channelsChanged.connect([this] { ++channelsChanged; })),
        nameConnection(model.nameChanged.connect([this](std::string& name) {
            ++nameChanged;
            lastName = name;
        }))
    {
    }

    int changed = 0;
    int channelsChanged = 0;
    int nameChanged = 0;
    std::string lastName;
    // Declared after the counters and lastName, the connections are destroyed before them, so no
    // slot can run on a member that is already gone.
    boost::signals2::scoped_connection changedConnection;
    boost::signals2::scoped_connection channelsConnection;
    boost::signals2::scoped_connection nameConnection;
};

// Four 0xFF bytes are the value of a free slot. That is not the same as an empty Link, which a
// slot holds when it was added without a value.
const Channel::Link FREE = {0xFF, 0xFF, 0xFF, 0xFF};
const Channel::Link A = {0x01, 0x82, 0x3A, 0x10};

TEST(DeviceModelTest, newModelIsEmpty)
{
    DeviceModel model;
    EXPECT_EQ(0xFFFFu, model.individualAddress());
    EXPECT_EQ(255, model.remainingCycles());
    EXPECT_EQ(0, model.version());
    EXPECT_EQ(0u, model.channelCount());
    EXPECT_EQ(0u, model.secureDeviceCount());
    EXPECT_TRUE(model.serialNumber().empty());
    EXPECT_TRUE(model.idBase().empty());
    EXPECT_TRUE(model.deviceName().empty());
    EXPECT_FALSE(model.channel(0));
    EXPECT_FALSE(model.secureDevice(0));
}

TEST(DeviceModelTest, resizeChannelsSignalsOncePerChange)
{
    DeviceModel model;
    ModelSignals seen(model);
    model.resizeChannels(2);
    // The same size again is no change and raises nothing.
    model.resizeChannels(2);
    EXPECT_EQ(1, seen.channelsChanged);
    model.resizeChannels(5);
    EXPECT_EQ(2, seen.channelsChanged);
    EXPECT_TRUE(model.channel(4)->isUnread());
    // Shrinking to nothing counts like growing. The general changed signal stays silent through
    // all the resizes.
    model.resizeChannels(0);
    EXPECT_EQ(3, seen.channelsChanged);
    EXPECT_EQ(0, seen.changed);
}

TEST(DeviceModelTest, changeSignalsOfTheMutators)
{
    DeviceModel model;
    ModelSignals seen(model);
    model.setIndividualAddress(0x1105);
    model.setIndividualAddress(0x1105);
    model.setDownloadCounter(3);
    model.setDownloadCounter(3);
    EXPECT_EQ(2, seen.changed);
    // The setters from here to setIdBase raise no signal, so the count is still 2 after them.
    model.setSerialNumber({1, 2, 3, 4, 5, 6});
    model.setManufacturer(0x1B4);
    model.setVersion(0x0803);
    model.setAppId(0x5A13);
    model.setAppVersion(0x21);
    model.setRemainingCycles(9);
    model.setIdBase({0xFF, 0x80, 0, 0});
    EXPECT_EQ(2, seen.changed);
    model.setDeviceName("R76");
    // Unlike the address and the download counter, the name is announced even when it is the same.
    model.setDeviceName("R76");
    EXPECT_EQ(2, seen.nameChanged);
    EXPECT_EQ("R76", seen.lastName);
    model.resizeSecureDevices(2);
    // The first resize takes the count from 2 to 3; this one keeps the size and adds nothing.
    model.resizeSecureDevices(2);
    EXPECT_EQ(3, seen.changed);
    model.setSecureDevice(1, std::make_shared<SecureDeviceData>());
    // Handing the model its own list back still signals: setSecureDevice makes 4 and this call
    // makes 5, as neither compares contents first.
    model.setSecureDevices(model.secureDevices());
    EXPECT_EQ(5, seen.changed);
}

TEST(DeviceModelTest, indexesOutOfRange)
{
    DeviceModel model;
    model.resizeChannels(2);
    model.resizeSecureDevices(1);
    // Connected after the resizes, so both counts start at 0 and show that the failed calls below
    // raise nothing.
    ModelSignals seen(model);
    // With two channels the valid indexes are 0 and 1. A getter answers an index beyond them with
    // null, a setter throws.
    EXPECT_FALSE(model.channel(2));
    EXPECT_THROW(model.setChannel(2, std::make_shared<Channel>()), std::out_of_range);
    EXPECT_FALSE(model.secureDevice(1));
    EXPECT_THROW(model.setSecureDevice(1, std::make_shared<SecureDeviceData>()), std::out_of_range);
    EXPECT_EQ(0, seen.channelsChanged);
    EXPECT_EQ(0, seen.changed);
}

TEST(DeviceModelTest, installedChannelsForwardTheirChanges)
{
    DeviceModel model;
    model.resizeChannels(2);
    ModelSignals seen(model);
    auto installed = std::make_shared<Channel>();
    // Installing a channel raises channelsChanged and also connects the model to the channel, so
    // the setFlags below arrives as changed.
    model.setChannel(0, installed);
    EXPECT_EQ(1, seen.channelsChanged);
    installed->setFlags(0x02);
    EXPECT_EQ(1, seen.changed);
    model.channel(1)->setFlags(0x02);  // created by resizeChannels: not forwarded
    EXPECT_EQ(1, seen.changed);
}

TEST(DeviceModelTest, channelOutlivingItsModelStopsForwarding)
{
    // This pointer keeps the channel alive beyond the inner block, while the model that forwards
    // its changes is destroyed there.
    auto installed = std::make_shared<Channel>();
    {
        DeviceModel model;
        model.resizeChannels(1);
        model.setChannel(0, installed);
    }
    installed->setFlags(0x02);  // must not reach the destroyed model
    EXPECT_EQ(0x02, installed->flags());
}

// Gives the fields values other than those of a new model, so that a field assign forgets would
// show. The thread test relies on three of them: address 0x1105, download counter 7 and two
// channels.
std::shared_ptr<DeviceModel> filledModel()
{
    auto model = std::make_shared<DeviceModel>();
    model->setIndividualAddress(0x1105);
    model->setSerialNumber({1, 2, 3, 4, 5, 6});
    model->setManufacturer(0x1B4);
    model->setDownloadCounter(7);
    model->setVersion(0x0803);
    model->setAppId(0x5A13);
    model->setAppVersion(0x21);
    model->setRemainingCycles(9);
    model->setIdBase({0xFF, 0x80, 0x12, 0});
    model->setDeviceName("R76");
    model->resizeChannels(2);
    auto channel = model->channel(0);
    channel->mode = 1;
    channel->title = "Hall";
    channel->rorg = 0xD5;
    channel->setLinks({A, FREE});
    channel->setSecurity({{1, 2, 3, 4}, Channel::Link(16, 5)});
    model->resizeSecureDevices(1);
    model->secureDevice(0)->enoId = {9, 8, 7, 6};
    model->secureDevice(0)->slf = 0x8B;
    return model;
}

TEST(DeviceModelTest, assignCopiesAllButTheIdBase)
{
    auto source = filledModel();
    auto target = std::make_shared<DeviceModel>();
    // Differs from the source in the third byte, 0x00 against 0x12, so an overwritten ID base
    // would be noticed.
    target->setIdBase({0xFF, 0x80, 0x00, 0x00});
    ModelSignals seen(*target);
    target->assign(source);

    EXPECT_EQ(0x1105u, target->individualAddress());
    EXPECT_EQ(source->serialNumber(), target->serialNumber());
    EXPECT_EQ(0x1B4u, target->manufacturer());
    EXPECT_EQ(7u, target->downloadCounter());
    EXPECT_EQ(0x0803, target->version());
    EXPECT_EQ(0x5A13u, target->appId());
    EXPECT_EQ(0x21u, target->appVersion());
    EXPECT_EQ(9, target->remainingCycles());
    EXPECT_EQ("R76", target->deviceName());
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0x80, 0x00, 0x00}), target->idBase());
    ASSERT_EQ(2u, target->channelCount());
    EXPECT_EQ("Hall", target->channel(0)->title);
    EXPECT_EQ(source->channel(0)->links(), target->channel(0)->links());
    EXPECT_EQ(source->channel(0)->security(), target->channel(0)->security());
    ASSERT_EQ(1u, target->secureDeviceCount());
    EXPECT_TRUE(*source->secureDevice(0) == *target->secureDevice(0));
    EXPECT_NE(source->secureDevice(0), target->secureDevice(0));  // contents copied, not shared

    // Two channels are copied, but the channel list is announced once, after one assign.
    EXPECT_EQ(1, seen.channelsChanged);
    EXPECT_EQ(1, seen.nameChanged);
    EXPECT_EQ(3, seen.changed);  // address, download counter, secure-device count
}

TEST(DeviceModelTest, aSecureDeviceListIsCarriedOnceSetAndTravelsWithAssign)
{
    auto fresh = std::make_shared<DeviceModel>();
    EXPECT_FALSE(fresh->hasSecureDeviceList());
    auto copy = std::make_shared<DeviceModel>();
    // The copy starts with a list, so the assign has to take it away, not merely leave it unset.
    copy->setSecureDevices({std::make_shared<SecureDeviceData>()});
    copy->assign(fresh);
    EXPECT_FALSE(copy->hasSecureDeviceList()) << "a copy of a model without list carries none";

    auto resized = std::make_shared<DeviceModel>();
    // The count stays at 0, yet the call turns "no list" into "an empty list". The difference
    // matters on writing: an empty list clears the gateway's devices, no list leaves them alone.
    resized->resizeSecureDevices(0);
    EXPECT_TRUE(resized->hasSecureDeviceList()) << "an empty list is a list";
    copy->assign(resized);
    EXPECT_TRUE(copy->hasSecureDeviceList());
}

TEST(DeviceModelTest, adoptChannelLayoutKeepsSlotValues)
{
    auto file = filledModel();
    auto remote = std::make_shared<DeviceModel>();
    // The remote side has one channel with one slot where the file has two of each, so the layout
    // has to grow without losing link A.
    remote->resizeChannels(1);
    remote->channel(0)->resizeLinks(1);
    remote->channel(0)->setLink(0, A);
    remote->setDownloadCounter(3);
    remote->adoptChannelLayout(file);

    ASSERT_EQ(2u, remote->channelCount());
    EXPECT_EQ(1, remote->channel(0)->mode);
    EXPECT_EQ("Hall", remote->channel(0)->title);
    // Slot 0 keeps A. The added slot 1 is empty and does not take the file's free value, since
    // only the layout is adopted.
    EXPECT_EQ((std::vector<Channel::Link>{A, Channel::Link()}), remote->channel(0)->links());
    EXPECT_EQ(0x5A13u, remote->appId());
    EXPECT_EQ("R76", remote->deviceName());
    // The download counter, the security data and the secure devices stay those of the remote
    // model; the file's 7 is not taken over.
    EXPECT_EQ(3u, remote->downloadCounter());
    EXPECT_EQ(ChannelSecurity(), remote->channel(0)->security());
    EXPECT_EQ(0u, remote->secureDeviceCount());
}

// A reader holding the model's lock sees an assign either not at all or whole.
TEST(DeviceModelTest, readersNeverSeeAHalfAssignedModel)
{
    auto one = filledModel();
    auto two = std::make_shared<DeviceModel>();
    // The two sources differ in the three values the reader compares: 0x1105, 7 and two channels
    // against 0x1201, 1 and none.
    two->setIndividualAddress(0x1201);
    two->setDownloadCounter(1);
    auto model = std::make_shared<DeviceModel>();
    model->assign(two);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop)
        {
            // Held across the three getters. Without it an assign could fall between two of them
            // and the reader would count a tear that is none.
            auto lock = model->lock();
            const bool first = model->individualAddress() == 0x1105;
            // Address 0x1105 together with counter 1, for example, would be a mix of both sources
            // and count as torn.
            if (first != (model->downloadCounter() == 7) || first != (model->channelCount() == 2))
                ++torn;
        }
    });
    // Even rounds assign the filled model and odd rounds the other, so each assign changes the
    // values the reader looks at.
    for (int i = 0; i < 500; ++i)
        model->assign(i % 2 ? two : one);
    // Must be set before the join, as the reader loops until it sees it.
    stop = true;
    reader.join();
    EXPECT_EQ(0, torn.load());
}

} // namespace
