/*
 * Moves whole configurations between a simulated gateway and the two models of a RemoteControl.
 * Reads fill the image, model 0; the fixture copies it into a reference, model 1; tests then
 * change the reference or the gateway, write the differences, and compare request log, gateway
 * state and image. The helpers keep the order in which the link document calls the session, with
 * the restart at the end, because the restart reads back from the gateway. Tables of cases cover
 * secure-device lists, failures around a restart and the source of the device name.
 */
#include "gateway/LinkFile.h"
#include "gateway/RemoteControl.h"

#include "support/RemoteSessionBench.h"

#include "services/ServicesException.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>

namespace {

using ravo2::test::Bytes;
using ravo2::test::GatewayFault;
using ravo2::test::GatewayState;
using solvane::test::describeRequests;
using solvane::test::errorOf;
using solvane::test::RemoteSessionBench;
using Texts = std::vector<std::string>;

const Bytes NEW_LINK = {0x01, 0x82, 0x3A, 0x77};
// The value of a free link slot.
const Bytes FREE = Bytes(4, 0xFF);

// Gives rising bytes, for example 0x50, 0x51, 0x52, 0x53 for range(0x50, 4), so a field taken from
// the wrong offset shows in its first byte.
Bytes range(uint8_t first, std::size_t count)
{
    Bytes bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// A session on the simulated gateway, read as the link document reads it
// when it starts a session.
class RemoteControlTransferTest : public ::testing::Test
{
protected:
    // The remaining cycles are read each time, whatever force says, while the ID base is read only
    // if it is unknown.
    void readLikeTheLinkDocument(bool force)
    {
        remote().readDeviceName(force);
        remote().readRemainingCycles(true);
        remote().readIdBase(false);
        remote().readChannelConfiguration(force);
        remote().readValues(force);
    }

    // Starts the session, reads everything and takes the image over as the
    // reference model; the request log is then empty.
    void startWithReference()
    {
        remote().startSession();
        readLikeTheLinkDocument(true);
        auto reference = std::make_shared<DeviceModel>();
        // A copy and not the image itself: with one object in both places no difference could ever
        // be found. assign leaves the ID base out, so the reference starts without one.
        reference->assign(remote().model(0));
        remote().setModel(reference, 1);
        gateway().clearRequests();
    }

    // The restart comes last, since it makes the session read the secure devices again and that
    // has to return the written ones.
    void writeLikeTheLinkDocument()
    {
        remote().writeSecureDevices();
        remote().writeChannelLinks();
        remote().writeChannelSecurity();
        remote().restartDevice();
    }

    // In the texts, R and W stand for a read and a write of object/property with count@first
    // element. C and S are followed by a property and its data bytes; S appears where the secure
    // devices are read.
    Texts log() { return describeRequests(gateway().requests()); }

    RemoteControl& remote() { return bench.remote(); }
    ravo2::test::GatewaySimulator& gateway() { return bench.gateway(); }
    DeviceModel::Ptr image() { return remote().model(0); }
    DeviceModel::Ptr reference() { return remote().model(1); }

    RemoteSessionBench bench;
};

TEST_F(RemoteControlTransferTest, readingTheConfigurationFillsTheRemoteImageWithProgress)
{
    std::vector<unsigned> progress;
    // Raised for each channel that was read, also for the unused one, so a progress display
    // reaches the last channel.
    remote().channelConfigurationRead.connect([&progress](unsigned channel) { progress.push_back(channel); });
    remote().startSession();
    readLikeTheLinkDocument(true);

    EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 3}), progress);
    const GatewayState state = gateway().state();
    EXPECT_EQ(state.name, image()->deviceName());
    EXPECT_EQ(10, image()->remainingCycles());
    EXPECT_EQ(state.idBase, image()->idBase());
    ASSERT_EQ(4u, image()->channelCount());
    for (std::size_t i = 0; i < 4; ++i)
    {
        const auto channel = image()->channel(i);
        const auto& simulated = state.channels[i];
        EXPECT_EQ(simulated.mode, channel->mode) << i;
        // For an unused channel only the mode is compared; the other fields are not taken from the
        // gateway.
        if (channel->isUnused())
            continue;
        EXPECT_EQ(simulated.title, channel->title) << i;
        EXPECT_EQ((Bytes{simulated.rorg, simulated.func, simulated.type}), (Bytes{channel->rorg, channel->func, channel->type}));
        EXPECT_EQ(simulated.icon, channel->icon) << i;
        EXPECT_EQ(simulated.flags, channel->flags()) << i;
        EXPECT_EQ(simulated.links, channel->links()) << i;
    }
    // The gateway keeps a channel's key before its rolling code: sixteen bytes from 0x40 end at
    // 0x4F, and the code starts at 0x50.
    EXPECT_EQ(range(0x40, 16), image()->channel(3)->security().key);
    EXPECT_EQ(range(0x50, 4), image()->channel(3)->security().rlc);
    EXPECT_TRUE(image()->channel(0)->security().key.empty()) << "only secure channels carry security data";
    ASSERT_EQ(2u, image()->secureDeviceCount());
    const SecureDeviceData second = image()->secureDevice(1)->snapshot();
    // A device record of 25 bytes is split at offsets 0, 4, 5 and 9. With the record starting at
    // 0x20, the ID is 0x20 to 0x23, slf is 0x24, the rolling code starts at 0x25 and the key at
    // 0x29.
    EXPECT_EQ(range(0x20, 4), second.enoId);
    EXPECT_EQ(0x24, second.slf);
    EXPECT_EQ(range(0x25, 4), second.rlc);
    EXPECT_EQ(range(0x29, 16), second.key);

    // The second round is not forced, so a value already in the image must not cause a request.
    gateway().clearRequests();
    remote().readDeviceName(false);
    remote().readIdBase(false);
    remote().readChannelConfiguration(false);
    remote().readValues(false);
    remote().readDeviceInfo(false);
    EXPECT_EQ((Texts{"R 0/11 1@1", "R 0/30 1@1"}), log()) << "only serial number and download counter were unknown";
}

TEST_F(RemoteControlTransferTest, conflictsAreFoundByLinkChannelAndSecureDevice)
{
    startWithReference();
    EXPECT_FALSE(remote().isModified());

    // Here the gateway changes and the reference stays, the opposite of the write tests. Flipping
    // the bits with 0xFF makes sure that each byte really differs.
    gateway().configure([](GatewayState& s) {
        s.channels[0].links[1] = NEW_LINK;
        s.channels[3].security[0] ^= 0xFF;  // first key byte
        s.secureDevices[1][5] ^= 0xFF;      // first rolling-code byte
    });
    // Has to be forced: the image already holds values, and an unforced read would keep them and
    // hide the change.
    remote().readValues(true);

    EXPECT_TRUE(remote().isModified());
    EXPECT_FALSE(remote().isLinkModified(0, 0));
    EXPECT_TRUE(remote().isLinkModified(0, 1));
    EXPECT_TRUE(remote().isChannelKeyModified(3));
    EXPECT_FALSE(remote().isChannelRlcModified(3));
    EXPECT_FALSE(remote().isChannelKeyModified(0));
    EXPECT_FALSE(remote().isSecureDeviceModified(0));
    EXPECT_TRUE(remote().isSecureDeviceRlcModified(1));
    EXPECT_FALSE(remote().isSecureDeviceKeyModified(1));
    EXPECT_TRUE(remote().secureDevicesDiffer());
}

TEST_F(RemoteControlTransferTest, writeSendsOnlyTheDifferencesRestartsAndReadsAgain)
{
    startWithReference();
    QSignalSpy progress(&remote(), &RemoteControl::changeProgress);
    QSignalSpy links(&remote(), &RemoteControl::linksChanged);
    QSignalSpy refreshed(&remote(), &RemoteControl::refreshModel);
    reference()->channel(0)->setLink(2, NEW_LINK);
    reference()->channel(3)->setSecurity({range(0x60, 4), range(0x70, 16)});
    // The key is changed in a copy, which then replaces the entry, so the entry itself is never
    // seen half changed.
    auto device = std::make_shared<SecureDeviceData>(reference()->secureDevice(1)->snapshot());
    device->key = range(0x80, 16);
    reference()->setSecureDevice(1, device);

    writeLikeTheLinkDocument();

    // Numbers on the wire count from 1, so device index 1 is 2 and channel index 3 is 4. A single
    // changed link makes the session write the channel's four slots. After the restart the secure
    // devices are read again, a first request and then three parts for each of the two, but links
    // and channel security are not.
    EXPECT_EQ((Texts{"C 156 2,0", "C 156 2,1", "C 156 2,2",                   // secure device 2 in three parts
                  "W 6/101 1@1", "W 6/101 1@2", "W 6/101 1@3", "W 6/101 1@4",  // the sensor's four links
                  "C 157 4,0", "C 157 4,1",                                    // channel 4's security data
                  "Restart", "C 155 0,1", "C 155 225,1",                       // back in remote mode
                  "S 156 0,0", "S 156 1,0", "S 156 1,1", "S 156 1,2", "S 156 2,0", "S 156 2,1", "S 156 2,2"}),
        log());
    const GatewayState state = gateway().state();
    EXPECT_EQ(NEW_LINK, state.channels[0].links[2]);
    EXPECT_EQ(range(0x70, 16), Bytes(state.channels[3].security.begin(), state.channels[3].security.begin() + 16));
    // The key begins at offset 9 of the record, after four ID bytes, slf and four rolling-code
    // bytes.
    EXPECT_EQ(range(0x80, 16), Bytes(state.secureDevices[1].begin() + 9, state.secureDevices[1].end()));
    EXPECT_EQ(1, gateway().status().restarts);
    EXPECT_TRUE(gateway().status().remoteMode);
    EXPECT_TRUE(gateway().status().busMonitor);
    EXPECT_FALSE(remote().isModified()) << "the remote image holds what was written";
    EXPECT_EQ(1, refreshed.count());
    ASSERT_EQ(1, progress.count());
    EXPECT_EQ(2, progress.at(0).at(0).toInt());
    ASSERT_EQ(1, links.count());
    EXPECT_EQ(0, links.at(0).at(0).toInt());
}

TEST_F(RemoteControlTransferTest, fewerReferenceSlotsAreWrittenAsFreeSlots)
{
    startWithReference();
    const Bytes second = range(0x21, 4);
    // The reference has two slots where the gateway has four. The rest must be written as free, or
    // the old links in slots 2 and 3 would stay active.
    reference()->channel(0)->setLinks({NEW_LINK, second});
    remote().writeChannelLinks();
    const std::vector<Channel::Link> written = {NEW_LINK, second, FREE, FREE};
    EXPECT_EQ(written, gateway().state().channels[0].links);
    EXPECT_EQ(written, image()->channel(0)->links()) << "the gateway keeps its four slots";
    EXPECT_EQ((Texts{"W 6/101 1@1", "W 6/101 1@2", "W 6/101 1@3", "W 6/101 1@4"}), log());
}

TEST_F(RemoteControlTransferTest, remoteImageTakesOnlyTheLinksThatWereWritten)
{
    startWithReference();
    // Six slots in the reference where the gateway has four: four are written.
    const std::vector<Channel::Link> six = {NEW_LINK, FREE, FREE, range(1, 4), range(5, 4), range(9, 4)};
    reference()->channel(0)->setLinks(six);
    // Two slots written as four values; the gateway has two.
    reference()->channel(1)->setLinks({NEW_LINK, FREE});
    // A control channel keeps its difference.
    reference()->channel(3)->setLinks({NEW_LINK});

    remote().writeChannelLinks();

    const GatewayState state = gateway().state();
    // Of the six reference slots the gateway can hold the first four. The image must show these
    // four and not six, or it would claim links that the gateway does not have.
    const std::vector<Channel::Link> firstFour(six.begin(), six.begin() + 4);
    EXPECT_EQ(firstFour, state.channels[0].links);
    EXPECT_EQ(firstFour, image()->channel(0)->links());
    EXPECT_EQ((std::vector<Channel::Link>{NEW_LINK, FREE}), state.channels[1].links);
    EXPECT_EQ((std::vector<Channel::Link>{NEW_LINK, FREE}), image()->channel(1)->links());
    // The control channel is left out of the write, so its slot is still free in the gateway and
    // in the image.
    EXPECT_EQ((std::vector<Channel::Link>{FREE}), state.channels[3].links);
    EXPECT_EQ((std::vector<Channel::Link>{FREE}), image()->channel(3)->links());
    EXPECT_TRUE(remote().isLinkModified(0, 0)) << "the two slots beyond four stay a difference";
}

// The reference function receives a model with the channel layout but no secure-device list, and
// the image to copy entries from. requests is the complete log that the write may leave.
struct SecureListCase
{
    std::string name;
    std::function<void(DeviceModel& reference, const DeviceModel& image)> reference;
    std::size_t gatewayCount;
    Texts requests;
};

void PrintTo(const SecureListCase& c, std::ostream* os)
{
    *os << c.name;
}

class RemoteControlSecureListTest : public RemoteControlTransferTest, public ::testing::WithParamInterface<SecureListCase>
{
};

TEST_P(RemoteControlSecureListTest, writeSecureDevicesFollowsTheReferenceList)
{
    remote().startSession();
    readLikeTheLinkDocument(true);
    auto model = std::make_shared<DeviceModel>();
    // Takes over the layout without the secure devices, so a case that does nothing really has no
    // list.
    model->adoptChannelLayout(image());
    GetParam().reference(*model, *image());
    remote().setModel(model, 1);
    gateway().clearRequests();

    remote().writeSecureDevices();

    EXPECT_EQ(GetParam().requests, log());
    EXPECT_EQ(GetParam().gatewayCount, gateway().state().secureDevices.size());
    // A reference without a list says nothing about the devices, so there is no content the image
    // could be expected to match.
    if (model->hasSecureDeviceList())
        EXPECT_FALSE(remote().secureDevicesDiffer()) << "the image holds what the gateway now holds";
}

// No list and an empty list are opposites: the first sends nothing, the second clears the gateway.
// With a third entry the two equal ones are skipped and only number 3 goes out, in three parts. A
// list shorter than the gateway's is written by clearing it and sending the remaining entry anew.
const SecureListCase SECURE_LIST_CASES[] = {
    {"NoListLeavesTheGatewaysDevices", [](DeviceModel&, const DeviceModel&) {}, 2, {}},
    {"EmptyListClears", [](DeviceModel& m, const DeviceModel&) { m.setSecureDevices({}); }, 0, {"C 156 193,234"}},
    {"ThirdEntryIsAppendedAlone",
        [](DeviceModel& m, const DeviceModel& image) {
            auto devices = image.secureDevices();
            auto third = std::make_shared<SecureDeviceData>(devices[1]->snapshot());
            third->enoId = range(0x90, 4);
            devices.push_back(third);
            m.setSecureDevices(devices);
        },
        3, {"C 156 3,0", "C 156 3,1", "C 156 3,2"}},
    {"OneEntryClearsAndWritesIt",
        [](DeviceModel& m, const DeviceModel&) {
            auto device = std::make_shared<SecureDeviceData>();
            device->enoId = range(1, 4);
            device->slf = 0xF3;
            device->rlc = range(5, 4);
            device->key = range(9, 16);
            m.setSecureDevices({device});
        },
        1, {"C 156 193,234", "C 156 1,0", "C 156 1,1", "C 156 1,2"}},
};

INSTANTIATE_TEST_SUITE_P(References, RemoteControlSecureListTest, ::testing::ValuesIn(SECURE_LIST_CASES),
    [](const ::testing::TestParamInfo<SecureListCase>& info) { return info.param.name; });

TEST_F(RemoteControlTransferTest, linkFileWithoutSecureDevicesLeavesTheGatewaysList)
{
    startWithReference();
    Poco::TemporaryFile file;
    auto saved = std::make_shared<DeviceModel>();
    saved->assign(image());
    saved->setSecureDevices({});  // written without its section
    ASSERT_TRUE(writeLinkFile(saved, file.path()));
    // Loaded into a new model, so that a list could only come from the file. As the file has no
    // such section, the write has to leave the gateway's two devices alone.
    auto loaded = std::make_shared<DeviceModel>();
    ASSERT_TRUE(readLinkFile(loaded, file.path()));
    EXPECT_FALSE(loaded->hasSecureDeviceList());
    remote().setModel(loaded, 1);

    remote().writeSecureDevices();
    EXPECT_TRUE(gateway().requests().empty());
    EXPECT_EQ(2u, gateway().state().secureDevices.size());
}

// One fault around the restart and what it leaves behind: whether the gateway restarted at all,
// and whether the session counts as lost.
struct RestartFailureCase
{
    std::string name;
    std::function<void(RemoteSessionBench&)> fault;
    bool restarted;
    /// The gateway came back without remote mode or without its bus
    /// monitor: the session is over and says so.
    bool terminated;
};

void PrintTo(const RestartFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class RemoteControlRestartFailureTest : public RemoteControlTransferTest,
                                        public ::testing::WithParamInterface<RestartFailureCase>
{
};

TEST_P(RemoteControlRestartFailureTest, aFailedRestartIsReportedWithoutRefresh)
{
    startWithReference();
    QSignalSpy refreshed(&remote(), &RemoteControl::refreshModel);
    QSignalSpy terminated(&remote(), &RemoteControl::terminated);
    // Injected once the session is up and the values are read, so the fault strikes the restart
    // and not the preparation.
    GetParam().fault(bench);
    EXPECT_ANY_THROW(remote().restartDevice());
    // refreshModel promises a fresh image, so it must not be raised when any step of the restart
    // failed.
    EXPECT_EQ(0, refreshed.count());
    EXPECT_EQ(GetParam().restarted ? 1 : 0, gateway().status().restarts);
    // The session itself stays in remote mode until its owner stops it on
    // the terminated signal, as after a lost keep-alive.
    EXPECT_TRUE(remote().isRemoteMode());
    // The signal may have come during restartDevice or may still be on its way, so both are
    // accepted. Waiting alone would miss one that was already raised.
    if (GetParam().terminated)
        EXPECT_TRUE(terminated.count() == 1 || terminated.wait(5000)) << "the lost session is reported";
    else
    {
        // Delivers what is still queued before checking that nothing was raised; a pending signal
        // would otherwise go unnoticed.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(0, terminated.count()) << "the session goes on; its keep-alive tells when it is lost";
    }
}

GatewayFault refusal(uint8_t propertyId)
{
    GatewayFault fault;
    fault.kind = GatewayFault::REFUSE;
    fault.propertyId = propertyId;
    return fault;
}

GatewayFault busMonitorRefusal()
{
    GatewayFault fault = refusal(155);
    // Coming back, the session sends 155 with 0,1 and then with 225,1. Skipping one request lets
    // the first through and refuses the second.
    fault.skip = 1;  // remote mode is entered again, the bus monitor is refused
    return fault;
}

// Without a confirmed telegram the gateway never restarts. Refusing property 155 breaks the return
// to remote mode, so the session is lost. Refusing 156 only spoils the reading of the secure
// devices after remote mode is back, so the call fails but the session goes on.
const RestartFailureCase RESTART_FAILURE_CASES[] = {
    {"RestartTelegramNotConfirmed", [](RemoteSessionBench& b) { b.port()->setNegativeConfirm(true); }, false, false},
    {"ReentryRefused", [](RemoteSessionBench& b) { b.gateway().injectFault(refusal(155)); }, true, true},
    {"BusMonitorNotSwitchedOnAgain", [](RemoteSessionBench& b) { b.gateway().injectFault(busMonitorRefusal()); },
        true, true},
    {"SecureDevicesNotReadAgain", [](RemoteSessionBench& b) { b.gateway().injectFault(refusal(156)); }, true, false},
};

INSTANTIATE_TEST_SUITE_P(Faults, RemoteControlRestartFailureTest, ::testing::ValuesIn(RESTART_FAILURE_CASES),
    [](const ::testing::TestParamInfo<RestartFailureCase>& info) { return info.param.name; });

TEST_F(RemoteControlTransferTest, idBaseWriteChangesOnlyItsSubIdAndRestarts)
{
    startWithReference();
    QSignalSpy refreshed(&remote(), &RemoteControl::refreshModel);
    // The sub-ID is the third byte of the ID base and is 0x00 in the simulator. Skipping an equal
    // value matters because each real write uses up one of the remaining cycles.
    remote().writeIdBase(0x00);
    EXPECT_TRUE(gateway().requests().empty()) << "the same sub-ID is not written";

    remote().writeIdBase(0x42);
    const Bytes expected = {0xFF, 0x80, 0x42, 0x00};
    EXPECT_EQ(expected, gateway().state().idBase);
    // The simulator starts with 10 cycles, so exactly one write has taken place.
    EXPECT_EQ(9, gateway().state().remainingCycles);
    EXPECT_EQ(expected, image()->idBase());
    // The reference had no ID base from assign, so it gets its value from writeIdBase itself.
    EXPECT_EQ(expected, reference()->idBase());
    EXPECT_EQ(1, refreshed.count());
    // The log also holds the requests around the restart, so only the presence of the write is
    // checked.
    EXPECT_THAT(log(), ::testing::Contains("W 6/53 1@1"));
}

TEST_F(RemoteControlTransferTest, unreadIdBaseFailsWithAnSdkExceptionAndSendsNothing)
{
    remote().startSession();
    gateway().clearRequests();
    // Starting a session does not read the ID base, so there are no bytes to put the sub-ID into.
    // The call has to fail before anything is sent.
    EXPECT_THROW(remote().writeIdBase(0x42), Poco::RangeException);
    EXPECT_TRUE(gateway().requests().empty());
}

TEST_F(RemoteControlTransferTest, deleteAllLinksEmptiesTheSelectedChannelInBothModels)
{
    startWithReference();
    QSignalSpy links(&remote(), &RemoteControl::linksChanged);
    // deleteAllLinks takes no channel; it works on the one selected here.
    remote().selectChannel(0);
    remote().deleteAllLinks();
    const std::vector<Channel::Link> free(4, FREE);
    EXPECT_EQ(free, gateway().state().channels[0].links);
    EXPECT_EQ(free, image()->channel(0)->links());
    EXPECT_EQ(free, reference()->channel(0)->links());
    // One signal for the channel, not one for each of its four slots.
    ASSERT_EQ(1, links.count());
    EXPECT_EQ(0, links.at(0).at(0).toInt());
}

TEST_F(RemoteControlTransferTest, deviceChangedComparesSerialNumberAndDownloadCounter)
{
    EXPECT_TRUE(remote().deviceChanged()) << "no reference model";
    startWithReference();
    // The fixture's reads leave out the serial number and the download counter, the two values
    // compared here, so they are read first and then copied into the reference.
    remote().readDeviceInfo(true);
    reference()->assign(image());
    EXPECT_FALSE(remote().deviceChanged());
    reference()->setDownloadCounter(8);
    EXPECT_TRUE(remote().deviceChanged());
}

// simulated is what the gateway's name property holds, expected is what the image must show. They
// differ where the name follows from the application or ends at a zero byte.
struct NameCase
{
    std::string name;
    uint16_t appId;
    std::string simulated;  // the gateway's name property
    std::string expected;
    bool readsNameProperty;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class RemoteControlNameTest : public RemoteControlTransferTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(RemoteControlNameTest, deviceNameComesFromTheApplication)
{
    gateway().configure([](GatewayState& s) {
        s.appId = GetParam().appId;
        s.name = GetParam().simulated;
    });
    QSignalSpy named(&remote(), &RemoteControl::deviceNameChanged);
    // No session is started: the name is read over plain property services, outside remote mode.
    remote().readDeviceName(true);
    EXPECT_EQ(GetParam().expected, image()->deviceName());
    ASSERT_EQ(1, named.count());
    // Thirty characters are fetched in blocks of ten, starting at elements 1, 11 and 21.
    const Texts nameReads = {"R 6/54 10@1", "R 6/54 10@11", "R 6/54 10@21"};
    const Texts requests = log();
    // The first request belongs to the device configuration, which has to be known before the
    // source of the name can be chosen.
    EXPECT_EQ(GetParam().readsNameProperty, Texts(requests.begin() + 1, requests.end()) == nameReads)
        << "after the device configuration read";

    gateway().clearRequests();
    remote().readDeviceName(false);
    remote().readDownloadCounter(true);
    EXPECT_EQ(GetParam().readsNameProperty ? Texts{"R 0/30 1@1"} : Texts{}, log())
        << "the name is known; only security-capable applications have a download counter";
}

// Exactly thirty characters, so the property is full and has no zero byte to end it. The read has
// to stop at the length.
const std::string THIRTY = "Gateway in the basement, row 4";

// For the first three applications the property is never read, so the simulated text must not turn
// up. In the fourth case the length 6 is given because a plain literal would end at its zero byte;
// "xyz" behind it has to be dropped.
const NameCase NAME_CASES[] = {
    {"FirstApplication", 0x5A10, "ignored", "Solvane R70", false},
    {"ThirdApplication", 0x5A12, "ignored", "Solvane R74", false},
    {"ApplicationOutsideTheFamily", 0x1234, "ignored", "Unknown", false},
    {"NameCutAtTheZeroByte", 0x5A13, std::string("AB\0xyz", 6), "AB", true},
    {"ThirtyBytesKeptWhole", 0x5A14, THIRTY, THIRTY, true},
};

INSTANTIATE_TEST_SUITE_P(Applications, RemoteControlNameTest, ::testing::ValuesIn(NAME_CASES),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

TEST_F(RemoteControlTransferTest, unforcedReadsFetchOnlyWhatIsUnknown)
{
    remote().readRemainingCycles(false);
    EXPECT_EQ(Texts{"R 6/52 1@1"}, log()) << "255 means not read";
    gateway().clearRequests();
    remote().readRemainingCycles(false);
    EXPECT_TRUE(log().empty());

    remote().readDeviceConfiguration(false);
    // Channel 2 is unused in the simulator. Reading it gives a channel with its mode set and the
    // other fields empty, not a null pointer.
    const auto unused = remote().readChannel(2);
    EXPECT_EQ(Channel::MODE_UNUSED, unused->mode);
    EXPECT_EQ(0u, unused->linkCount());
    EXPECT_TRUE(unused->title.empty());
    EXPECT_EQ(0, unused->flags());

    remote().readChannelConfiguration(false);
    remote().readValues(false);
    gateway().clearRequests();
    remote().readChannelLinks(0, false);
    // Forced, yet it sends nothing, because a channel without slots has no elements to ask for.
    remote().readChannelLinks(2, true);
    EXPECT_TRUE(log().empty()) << "known slots, and a channel without slots";
}

TEST_F(RemoteControlTransferTest, wrongReplySizesAreTheSessionsErrors)
{
    GatewayFault fault;
    fault.kind = GatewayFault::WRONG_SIZE;
    fault.objectIndex = 0;
    fault.propertyId = 11;
    // Makes the reply one byte too short. The serial number must then stay empty instead of taking
    // the bytes that did arrive.
    fault.sizeDelta = -1;
    gateway().injectFault(fault);
    EXPECT_EQ("Remote Device did not respond (PID_SERIAL_NUMBER)", errorOf([this] { remote().readSerialNumber(true); }));
    EXPECT_TRUE(image()->serialNumber().empty());

    // The same fault moved to the ID base. Here a wrong size shows as a negative response, not as
    // the message above.
    fault.objectIndex = 6;
    fault.propertyId = 53;
    gateway().injectFault(fault);
    EXPECT_THROW(remote().readIdBase(true), lumora::services::NegativeResponseException);
}

TEST_F(RemoteControlTransferTest, withoutPortReadsDoNothingAndWritesFail)
{
    remote().releaseServicePort();
    // Reads return quietly without a port, while the write and the restart below throw, so a
    // caller cannot take a lost write for a finished one.
    remote().readValues(true);
    remote().readConfiguration();
    EXPECT_TRUE(gateway().requests().empty());
    EXPECT_EQ("The Remote Connection is not open", errorOf([this] { remote().writeChannelLinks(); }));
    EXPECT_EQ("The Remote Connection is not open", errorOf([this] { remote().restartDevice(); }));
}

} // namespace
