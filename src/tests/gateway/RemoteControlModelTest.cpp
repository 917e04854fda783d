/*
 * Checks the comparing and copying side of RemoteControl without any port. The fixture installs
 * two separately built but equal models, the image at index 0 and the reference at index 1. Tests
 * then change one of them, ask the modified queries what differs, or let the copy methods bring
 * the reference back in line with the image. The parameterized part applies one change at a time
 * and expects both the query for that item and the overall isModified to notice it.
 */
#include "gateway/RemoteControl.h"

#include <Poco/Exception.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes LINK_A = {0x01, 0x82, 0x3A, 0x10};
const Bytes LINK_B = {0x01, 0x82, 0x3A, 0x11};

// The last argument ends the ID and the rolling code and fills the key, so devices with different
// numbers differ in all three. slf is separate, which lets a case change it alone.
SecureDeviceData::Ptr secureDevice(uint8_t last, uint8_t slf)
{
    auto device = std::make_shared<SecureDeviceData>();
    device->enoId = {0x05, 0x01, 0x02, last};
    device->slf = slf;
    device->rlc = {0, 0, 0, last};
    device->key = Bytes(16, last);
    return device;
}

// A remote image and a reference model with equal content: two channels,
// the first with two slots and security data, two secure devices.
DeviceModel::Ptr makeModel()
{
    // Each call builds new objects. The image and the reference therefore share nothing, and a
    // change to one is a difference to the other.
    auto model = std::make_shared<DeviceModel>();
    model->resizeChannels(2);
    model->channel(0)->setLinks({LINK_A, Channel::freeLink()});
    model->channel(0)->setSecurity({{0, 0, 0, 1}, Bytes(16, 0x11)});
    model->setSecureDevices({secureDevice(1, 0xF3), secureDevice(2, 0xF3)});
    return model;
}

class RemoteControlModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        remote.setModel(makeModel(), 0);
        remote.setModel(makeModel(), 1);
    }

    DeviceModel::Ptr image() { return remote.model(0); }
    DeviceModel::Ptr reference() { return remote.model(1); }

    RemoteControl remote;
};

TEST_F(RemoteControlModelTest, modelsAreInstalledByIndex)
{
    int changes = 0;
    remote.referenceModelChanged.connect([&changes] { ++changes; });
    EXPECT_EQ(nullptr, remote.model(2));
    remote.setModel(makeModel(), 2);
    remote.setModel(reference(), 1);
    EXPECT_EQ(0, changes) << "the same reference model again";
    // Equal content in another object is still another reference: pointers are compared, not
    // contents. The image installed next at index 0 does not count.
    remote.setModel(makeModel(), 1);
    remote.setModel(makeModel(), 0);
    EXPECT_EQ(1, changes);
}

TEST_F(RemoteControlModelTest, equalModelsAreNotModified)
{
    EXPECT_FALSE(remote.isModified());
    EXPECT_FALSE(remote.isLinkModified(0, 1));
    EXPECT_FALSE(remote.isLinkModified(1, 0)) << "two channels without slots";
    EXPECT_FALSE(remote.secureDevicesDiffer());
    // Slot 2 lies beyond the two slots of both models. Such an index throws, whereas a slot
    // missing on one side only is reported as modified.
    EXPECT_THROW(remote.isLinkModified(0, 2), Poco::Exception);
}

TEST_F(RemoteControlModelTest, withoutReferenceOnlyTheWholeTestsAreFalse)
{
    remote.setModel(nullptr, 1);
    EXPECT_FALSE(remote.isModified());
    EXPECT_FALSE(remote.secureDevicesDiffer());
    // With nothing to compare against, a single item counts as modified, although the two tests
    // over the whole model above say no.
    EXPECT_TRUE(remote.isLinkModified(0, 0));
    EXPECT_TRUE(remote.isChannelKeyModified(0));
    EXPECT_TRUE(remote.isSecureDeviceModified(0));
    remote.setIndividualAddress(0x1105);
    EXPECT_EQ(0x1105, remote.individualAddress());
}

// One change to the reference together with the query that has to find it. Several queries also
// check that a neighbouring item stays unmodified.
struct DifferenceCase
{
    std::string name;
    std::function<void(DeviceModel&)> change;
    std::function<bool(const RemoteControl&)> itemTest;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const DifferenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class RemoteControlDifferenceTest : public RemoteControlModelTest,
                                    public ::testing::WithParamInterface<DifferenceCase>
{
};

TEST_P(RemoteControlDifferenceTest, oneChangeInTheReferenceIsFound)
{
    GetParam().change(*reference());
    EXPECT_TRUE(GetParam().itemTest(remote));
    EXPECT_TRUE(remote.isModified());
}

// SlotCount grows two slots to three, which marks the links of the channel as modified even where
// the values are equal. ChannelCount has no query of its own, so its item test is always true and
// isModified alone decides. SecureDeviceKey edits the entry in place, past any setter, so the
// comparison must look at contents and cannot rely on signals.
const DifferenceCase DIFFERENCE_CASES[] = {
    {"LinkValue", [](DeviceModel& m) { m.channel(0)->setLink(1, LINK_B); },
        [](const RemoteControl& r) { return r.isLinkModified(0, 1) && !r.isLinkModified(0, 0); }},
    {"SlotCount", [](DeviceModel& m) { m.channel(0)->resizeLinks(3); },
        [](const RemoteControl& r) { return r.isLinkModified(0, 0) && r.isLinkModified(0, 1); }},
    {"ChannelKey", [](DeviceModel& m) { m.channel(0)->setSecurity({{0, 0, 0, 1}, Bytes(16, 0x22)}); },
        [](const RemoteControl& r) { return r.isChannelKeyModified(0) && !r.isChannelRlcModified(0); }},
    {"ChannelRlc", [](DeviceModel& m) { m.channel(0)->setSecurity({{0, 0, 0, 9}, Bytes(16, 0x11)}); },
        [](const RemoteControl& r) { return r.isChannelRlcModified(0) && !r.isChannelKeyModified(0); }},
    {"ChannelCount", [](DeviceModel& m) { m.resizeChannels(3); }, [](const RemoteControl&) { return true; }},
    {"SecureDeviceSlf", [](DeviceModel& m) { m.setSecureDevice(1, secureDevice(2, 0x13)); },
        [](const RemoteControl& r) {
            return r.isSecureDeviceSlfModified(1) && !r.isSecureDeviceKeyModified(1) && r.secureDevicesDiffer();
        }},
    {"SecureDeviceKey", [](DeviceModel& m) { m.secureDevice(0)->key[0] = 0x99; },
        [](const RemoteControl& r) { return r.isSecureDeviceKeyModified(0) && !r.isSecureDeviceRlcModified(0); }},
    {"SecureDeviceCount", [](DeviceModel& m) { m.resizeSecureDevices(1); },
        [](const RemoteControl& r) { return r.secureDevicesDiffer() && r.isSecureDeviceModified(1); }},
};

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Changes, RemoteControlDifferenceTest, ::testing::ValuesIn(DIFFERENCE_CASES),
    [](const ::testing::TestParamInfo<DifferenceCase>& info) { return info.param.name; });

TEST_F(RemoteControlModelTest, copiesMakeTheReferenceEqual)
{
    // Sets up one difference of each kind: both links of channel 0, the security data of channel 1
    // and the secure device at index 1. The reference also gets two devices more than the image.
    image()->channel(0)->setLinks({LINK_B, LINK_A});
    image()->channel(1)->setSecurity({{0, 0, 0, 7}, Bytes(16, 0x77)});
    image()->setSecureDevices({secureDevice(1, 0xF3), secureDevice(3, 0xF3)});
    reference()->setSecureDevices(
        {secureDevice(1, 0xF3), secureDevice(2, 0xF3), secureDevice(4, 0xF3), secureDevice(5, 0xF3)});
    QSignalSpy links(&remote, &RemoteControl::linksChanged);
    std::vector<unsigned> securityCopied;
    std::vector<unsigned> devicesCopied;
    remote.channelSecurityCopied.connect([&](unsigned i) { securityCopied.push_back(i); });
    remote.secureDeviceCopied.connect([&](unsigned k) { devicesCopied.push_back(k); });
    ASSERT_TRUE(remote.isModified());

    remote.copyLinksToReference();
    remote.copyChannelSecurityToReference();
    remote.copySecureDevicesToReference();

    EXPECT_EQ(2, links.count());
    // Channel 0 has equal security data on both sides, so only channel 1 is copied and announced.
    EXPECT_EQ(std::vector<unsigned>{1}, securityCopied);
    // Entry 0 is equal and entry 1 is copied. Entries 2 and 3 are cut off without an announcement,
    // which leaves two devices.
    EXPECT_EQ(std::vector<unsigned>{1}, devicesCopied);
    EXPECT_EQ(2u, reference()->secureDeviceCount());
    EXPECT_FALSE(remote.isModified());
    image()->secureDevice(1)->key[0] = 0x42;
    EXPECT_TRUE(remote.isModified()) << "the reference holds copies, not the remote entries";
}

TEST_F(RemoteControlModelTest, indexOfSecureDeviceMatchesWholeIds)
{
    EXPECT_EQ(1, remote.indexOfSecureDevice({0x05, 0x01, 0x02, 0x02}));
    // The first three bytes of a known ID are no match. 0xFF is the answer for an ID that is not
    // found.
    EXPECT_EQ(0xFF, remote.indexOfSecureDevice({0x05, 0x01, 0x02}));
}

TEST_F(RemoteControlModelTest, deviceConfigurationCopyAnnouncesTheName)
{
    image()->setDeviceName("Hall");
    image()->setAppId(0x5A13);
    // The reference has two channels and follows the image to five, so the copy covers the channel
    // count along with the name and the application.
    image()->resizeChannels(5);
    QSignalSpy name(&remote, &RemoteControl::deviceNameChanged);
    remote.copyDeviceConfigurationToReference();
    EXPECT_EQ(1, name.count());
    EXPECT_EQ("Hall", reference()->deviceName());
    EXPECT_EQ(5u, reference()->channelCount());
    EXPECT_EQ(0x5A13u, reference()->appId());
}

} // namespace
