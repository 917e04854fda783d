/*
 * Exercises the text format that writeLinkFile and readLinkFile use to carry a DeviceModel to and
 * from disk. Models built in code are saved and compared with stored golden files or read back,
 * while hand-written texts are loaded to pin down defaults, number parsing and the reason given
 * for a refusal. The file tests share a fixture that gives each of them its own temporary
 * directory and one target path, so a later write in a test replaces what an earlier one put
 * there. Parameterized suites feed tables of texts or names through one test body, and the last
 * suite cuts the golden files after each byte to show that no partial file opens unnoticed.
 */
#include "gateway/LinkFile.h"

#include "support/LogCapture.h"
#include "support/TextFile.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/TemporaryFile.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using Bytes = std::vector<uint8_t>;

// The three links differ only in their last byte, so a slot that is swapped, shifted or copied
// twice shows up in a comparison.
const Bytes LINK_A = {0x01, 0x82, 0x3A, 0x10};
const Bytes LINK_B = {0x01, 0x82, 0x3A, 0x11};
const Bytes LINK_C = {0x01, 0x82, 0x3A, 0x12};

using lumora::test::readText;
using lumora::test::writeText;

// eep must hold at least three bytes, since it is indexed without a check; channels with no
// profile pass {0, 0, 0}.
Channel::Ptr makeChannel(uint8_t mode, const std::string& title, Bytes eep, uint8_t icon, uint8_t flags,
    const std::vector<Bytes>& links)
{
    auto channel = std::make_shared<Channel>();
    channel->mode = mode;
    channel->title = title;
    channel->rorg = eep[0];
    channel->func = eep[1];
    channel->type = eep[2];
    channel->icon = icon;
    channel->setFlags(flags);
    channel->setLinks(links);
    return channel;
}

// A security-capable gateway with a sensor (one slot never read), a secure
// actuator with links, an unused channel and one secure device.
DeviceModel::Ptr fixtureModel()
{
    auto model = std::make_shared<DeviceModel>();
    model->setIndividualAddress(0x1101);
    model->setManufacturer(0x01B4);
    model->setSerialNumber({0x00, 0xC5, 0x01, 0x02, 0x03, 0x04});
    // Two values switch the security parts on separately: the version decides about
    // [SecurityDevices], the application id below about the download counter, channel flags and
    // channel keys. This model turns on both; olderModel() turns on neither.
    model->setVersion(0x0803);
    model->setAppId(0x5A13);
    model->setAppVersion(0x11);
    model->setDeviceName("Hall gateway");
    model->setDownloadCounter(7);
    model->resizeChannels(3);
    // The four slots cover the kinds that a link list can hold: used, free, never read (an empty
    // byte vector) and used again after the gap, so positions must survive and not just contents.
    model->setChannel(0, makeChannel(Channel::MODE_SENSOR, "Temp", {0xA5, 0x02, 0x05}, 3, 0,
        {LINK_A, Channel::freeLink(), {}, LINK_B}));
    // With flags 0x03 the actuator's link is written and comes back;
    // controlChannelAndActuatorWithoutLinkFlagsGetNoLinkLines uses 0x02, where no link line may
    // appear. Changing this value therefore changes the golden file as well.
    auto actuator = makeChannel(Channel::MODE_ACTUATOR, "Lamp", {0xD2, 0x01, 0x12}, 1, 0x03, {LINK_C});
    actuator->setSecurity({{0x00, 0x00, 0x00, 0x10},
        {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}});
    model->setChannel(1, actuator);
    model->setChannel(2, makeChannel(Channel::MODE_UNUSED, "", {0, 0, 0}, 0, 0, {}));
    auto device = std::make_shared<SecureDeviceData>();
    device->enoId = {0x05, 0x01, 0xA2, 0xB3};
    device->slf = 0xF3;
    device->rlc = {0x00, 0x00, 0x00, 0x20};
    device->key = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
    model->setSecureDevices({device});
    return model;
}

// A gateway before security: no flags, no channel security, no secure
// devices; its last channel is a sensor, whose link lines end the file.
DeviceModel::Ptr olderModel()
{
    auto model = std::make_shared<DeviceModel>();
    model->setIndividualAddress(0x11F0);
    model->setManufacturer(0x01B4);
    model->setSerialNumber({0x00, 0xC5, 0x01, 0x02, 0x03, 0x05});
    model->setVersion(0x0802);
    model->setAppId(0x5A11);
    model->setAppVersion(0x10);
    model->setDeviceName("Stair gateway");
    model->resizeChannels(2);
    model->setChannel(0, makeChannel(Channel::MODE_CONTROL, "Scene", {0, 0, 0}, 2, 0, {}));
    model->setChannel(1, makeChannel(Channel::MODE_SENSOR, "Door", {0xD5, 0x00, 0x01}, 4, 0, {LINK_A, LINK_B}));
    return model;
}

// Gives each test a fresh directory, so files from one test cannot influence another, nor the
// entry count that some tests rely on.
class LinkFileTest : public ::testing::Test
{
protected:
    // Poco picks only a unique name here. The destructor removes whatever exists under it, with
    // its contents, so tests need no cleanup of their own.
    Poco::TemporaryFile directory;
    std::string path;

    void SetUp() override
    {
        // Has to come before any write to path, because the directory does not exist until now.
        directory.createDirectories();
        path = directory.path() + "/links.dvsolvane2";
    }

    // Overwrites path with the text and loads it into a new model. The result is checked with
    // EXPECT because ASSERT works only in functions that return void; an exception from the reader
    // passes on to the calling test.
    DeviceModel::Ptr readBack(const std::string& text)
    {
        writeText(path, text);
        auto model = std::make_shared<DeviceModel>();
        EXPECT_TRUE(readLinkFile(model, path));
        return model;
    }

    // Counts directories as well as files, without looking inside them. After a save the expected
    // count is 1, the target itself; 2 would mean that something was left beside it.
    std::size_t filesInDirectory()
    {
        std::vector<std::string> names;
        Poco::File(directory.path()).list(names);
        return names.size();
    }
};

TEST_F(LinkFileTest, fixtureModelWritesTheGoldenFile)
{
    ASSERT_TRUE(writeLinkFile(fixtureModel(), path));
    // The whole text is compared, so any change to key order, number format or comment lines needs
    // a new golden file too.
    EXPECT_EQ(readText(TEST_DATA_DIR "/link/fixture.dvsolvane2"), readText(path));
    EXPECT_EQ(1u, filesInDirectory()) << "no temporary file is left behind";
}

TEST_F(LinkFileTest, olderModelWritesTheSecondGoldenFile)
{
    ASSERT_TRUE(writeLinkFile(olderModel(), path));
    // Covers the layout without security lines, ending with the link lines of a sensor rather than
    // with secure devices.
    EXPECT_EQ(readText(TEST_DATA_DIR "/link/older.dvsolvane2"), readText(path));
}

TEST_F(LinkFileTest, roundTripKeepsEverything)
{
    const auto original = fixtureModel();
    ASSERT_TRUE(writeLinkFile(original, path));
    auto copy = std::make_shared<DeviceModel>();
    ASSERT_TRUE(readLinkFile(copy, path));

    EXPECT_EQ(original->individualAddress(), copy->individualAddress());
    EXPECT_EQ(original->manufacturer(), copy->manufacturer());
    EXPECT_EQ(original->serialNumber(), copy->serialNumber());
    EXPECT_EQ(original->version(), copy->version());
    EXPECT_EQ(original->appId(), copy->appId());
    EXPECT_EQ(original->appVersion(), copy->appVersion());
    EXPECT_EQ(original->deviceName(), copy->deviceName());
    EXPECT_EQ(original->downloadCounter(), copy->downloadCounter());
    // Must stop the test on a mismatch, because the loop below indexes the copy with the count of
    // the original.
    ASSERT_EQ(original->channelCount(), copy->channelCount());
    for (std::size_t i = 0; i < original->channelCount(); ++i)
    {
        SCOPED_TRACE(i);
        const auto a = original->channel(i);
        const auto b = copy->channel(i);
        EXPECT_TRUE(a->sameConfiguration(*b));
        // The type and the security data are compared on their own, so the test does not depend on
        // sameConfiguration() covering them.
        EXPECT_EQ(a->type, b->type);
        EXPECT_EQ(a->security(), b->security());
    }
    // A slot never read is written as free and reads back free.
    EXPECT_EQ((std::vector<Bytes>{LINK_A, Channel::freeLink(), Channel::freeLink(), LINK_B}),
        copy->channel(0)->links());
    // The single link of the actuator comes back only if its link lines were written, which its
    // flags decide.
    EXPECT_EQ(std::vector<Bytes>{LINK_C}, copy->channel(1)->links());
    ASSERT_EQ(1u, copy->secureDeviceCount());
    // Both sides are dereferenced to compare the contents; the two models hold different objects,
    // so comparing the pointers would fail.
    EXPECT_EQ(*original->secureDevice(0), *copy->secureDevice(0));
}

TEST_F(LinkFileTest, modelWithoutChannelsBelowSecureVersionIsJustTheGeneralSection)
{
    auto model = std::make_shared<DeviceModel>();
    model->setVersion(0x0802);
    model->setAppId(0x5A10);
    // Two secure devices are present on purpose: at version 0x0802 they must still produce no
    // [SecurityDevices] section. The expected text also fixes what unset values look like, such as
    // address 0xFFFF and an empty serial number.
    model->resizeSecureDevices(2);
    ASSERT_TRUE(writeLinkFile(model, path));
    EXPECT_EQ("[General]\nIndAddr=0xFFFF\nManufacturer=0\nSerialNumber=\nVersion=0x0802\nMaxChannels=0\n"
              "OriginalAppId=0x5A10\nOriginalAppVersion=0x00\nDeviceName=\n",
        readText(path));
}

TEST_F(LinkFileTest, controlChannelAndActuatorWithoutLinkFlagsGetNoLinkLines)
{
    auto model = std::make_shared<DeviceModel>();
    model->resizeChannels(2);
    // A control channel is given two links to show that the count still appears as MaxLinks=2
    // while the links themselves get no lines.
    model->setChannel(0, makeChannel(Channel::MODE_CONTROL, "Ctl", {1, 2, 3}, 0, 0, {LINK_A, LINK_B}));
    model->setChannel(1, makeChannel(Channel::MODE_ACTUATOR, "Act", {1, 2, 3}, 0, 0x02, {LINK_A}));
    ASSERT_TRUE(writeLinkFile(model, path));
    const std::string text = readText(path);
    // Searches the complete file, so the one check covers both channels.
    EXPECT_EQ(std::string::npos, text.find("Link1="));
    EXPECT_NE(std::string::npos, text.find("MaxLinks=2\n"));
    EXPECT_NE(std::string::npos, text.find("; Control [Ctl]\n"));
    EXPECT_EQ(std::string::npos, text.find("Flags=")) << "no flags for an application without security";
}

TEST_F(LinkFileTest, longTitleStaysOnOneLineAndReadsBack)
{
    auto model = std::make_shared<DeviceModel>();
    model->resizeChannels(1);
    // Sixty title bytes alone become 80 Base64 characters, more than the 72 after which Poco's
    // encoder starts a new line by default. Such a break would split the value over two lines of
    // the file.
    const std::string title(60, 'T');
    model->setChannel(0, makeChannel(Channel::MODE_CONTROL, title, {1, 2, 3}, 0, 0, {}));
    ASSERT_TRUE(writeLinkFile(model, path));
    auto copy = std::make_shared<DeviceModel>();
    ASSERT_TRUE(readLinkFile(copy, path));
    EXPECT_EQ(title, copy->channel(0)->title);
}

TEST_F(LinkFileTest, lineBreaksInNamesCannotInjectSections)
{
    auto model = std::make_shared<DeviceModel>();
    // Each line break has to turn into a blank. Otherwise the rest of the name would stand on
    // lines of its own and be read as a real section with a real key.
    model->setDeviceName("Gw\n[Channel01]\nConfiguration=AwAAAAAA");
    model->resizeChannels(1);
    model->setChannel(0, makeChannel(Channel::MODE_CONTROL, "a\r\n[SecurityDevices]", {1, 2, 3}, 0, 0, {}));
    ASSERT_TRUE(writeLinkFile(model, path));
    const std::string text = readText(path);
    EXPECT_NE(std::string::npos, text.find("DeviceName=Gw [Channel01] Configuration=AwAAAAAA\n"));
    // The title is also shown in the readable comment line above the channel's values, so its line
    // break could start a section from there even though the Base64 copy is unaffected.
    EXPECT_EQ(std::string::npos, text.find("\n[SecurityDevices]"));
    auto copy = std::make_shared<DeviceModel>();
    ASSERT_TRUE(readLinkFile(copy, path));
    EXPECT_EQ("a\r\n[SecurityDevices]", copy->channel(0)->title) << "the title itself travels in Base64";
    EXPECT_EQ(Channel::MODE_CONTROL, copy->channel(0)->mode);
}

TEST_F(LinkFileTest, savingOverAnExistingFileReplacesIt)
{
    writeText(path, "old contents that are longer than the new ones ............................"
                    "..................................................................\n");
    auto model = std::make_shared<DeviceModel>();
    ASSERT_TRUE(writeLinkFile(model, path));
    // Position 0 is required, not mere presence: the new text must start the file, with nothing of
    // the old one before it.
    EXPECT_EQ(0u, readText(path).find("[General]\n"));
    EXPECT_EQ(std::string::npos, readText(path).find("old contents"));
}

// A save that fails must tell why (the document shows the text), log it,
// and leave neither a temporary file nor a damaged target behind.
TEST_F(LinkFileTest, failedReplaceThrowsWithTheCauseLogsItAndLeavesNoTemporaryFile)
{
    // The target is a directory that holds a file: the rename cannot replace it.
    Poco::File(path).createDirectory();
    writeText(path + "/keep", "x");
    // Has to exist before the save, so that the message logged during the save is captured.
    lumora::test::LogCapture log("solvane.gateway.LinkFile");
    try
    {
        writeLinkFile(fixtureModel(), path);
        FAIL() << "no exception";
    }
    catch (const Poco::FileException& e)
    {
        EXPECT_NE(std::string::npos, e.displayText().find(path)) << e.displayText();
        // Exactly one message may contain the text of the exception, so a failure that is logged
        // again at a second level would fail here.
        EXPECT_EQ(1u, log.count(e.displayText())) << "the log names the cause";
    }
    EXPECT_TRUE(Poco::File(path + "/keep").exists());
    // The one entry is the directory that stands at path; the file inside it is not counted.
    EXPECT_EQ(1u, filesInDirectory());
}

// A full disk and a file-size limit fail the same way: write() refuses the
// rest of the file. The limit is the one of the two a test can set.
TEST_F(LinkFileTest, writeErrorThrowsWithTheCauseAndKeepsTheOldFile)
{
    writeText(path, "[General]\nDeviceName=old\n");
    lumora::test::LogCapture log("solvane.gateway.LinkFile");
    rlimit saved{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored,
    // write() returns an error instead, whose system text is "File too large".
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 64 bytes is less than the fixture's text needs, so the write fails partway. Only the soft
    // limit is lowered; the hard limit stays as it was, which lets the process raise the soft one
    // again afterwards.
    small.rlim_cur = 64;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    // Stays empty if nothing is thrown, so the search for the cause below fails in that case too.
    std::string text;
    try
    {
        writeLinkFile(fixtureModel(), path);
    }
    catch (const Poco::Exception& e)
    {
        text = e.displayText();
    }
    // The limit and the signal handler apply to the whole process. Both are restored before the
    // first check, because later tests and a test report written to a file would run into the 64
    // bytes as well.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_NE(std::string::npos, text.find("File too large")) << text;
    EXPECT_EQ(1u, log.count("File too large"));
    // The old text must be intact, which rules out writing straight into the target: that would
    // have emptied or overwritten it before the limit was hit.
    EXPECT_EQ("[General]\nDeviceName=old\n", readText(path));
    EXPECT_EQ(1u, filesInDirectory());
}

// The file holds EnOcean keys in clear: only its owner may read it, also
// when it replaces a file that everyone could read.
TEST_F(LinkFileTest, fileIsWrittenOwnerOnly)
{
    writeText(path, "old\n");
    // Sets the mode explicitly, so that the old file is readable by everyone whatever umask the
    // test was started with.
    ASSERT_EQ(0, chmod(path.c_str(), 0644));
    // With umask 022 a file created in the usual way gets 0666 & ~022 = 0644, so 0600 can only
    // result if the writer restricts the mode itself. A stricter umask inherited from the shell,
    // such as 077, would hide a missing restriction.
    const mode_t previousMask = umask(022);
    const bool written = writeLinkFile(fixtureModel(), path);
    // Restored before the ASSERT, which may leave the test early and would otherwise pass the
    // changed mask on to later tests.
    umask(previousMask);
    ASSERT_TRUE(written);
    struct stat info{};
    ASSERT_EQ(0, stat(path.c_str(), &info));
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(0600u, info.st_mode & 0777u);
    EXPECT_EQ(readText(TEST_DATA_DIR "/link/fixture.dvsolvane2"), readText(path)) << "the format is kept";
}

TEST_F(LinkFileTest, unwritableDirectoryThrowsAFileException)
{
    // The parent directory "missing" is never created, so the save has nowhere to put a file.
    EXPECT_THROW(writeLinkFile(fixtureModel(), directory.path() + "/missing/links.dvsolvane2"),
        Poco::FileException);
}

TEST_F(LinkFileTest, readingEdgeCases)
{
    // The address is given in decimal: 4353 is 0x1101. Sections 03, 07 and 00 lie outside the two
    // announced channels and must neither add a channel nor cause an error.
    auto model = readBack("[General]\nIndAddr=4353\nMaxChannels=2\n\n[Channel01]\nConfiguration=AwECAwQF\n"
                          "MaxLinks=300\n\n[Channel02]\nConfiguration=AfYCAQQD\nMaxLinks=2\nLink1=FFFFFFFF\n"
                          "\n[channel03]\nMaxLinks=1\n[Channel07]\nMaxLinks=1\n[Channel00]\nMaxLinks=1\n");
    EXPECT_EQ(0x1101u, model->individualAddress());
    // A missing line gives six zero bytes, while a line with nothing after the equals sign gives
    // an empty vector, as missingAddressAndEmptySerialNumber shows. Code that uses the serial
    // number has to cope with both lengths.
    EXPECT_EQ(Bytes(6, 0), model->serialNumber()) << "missing serial number";
    ASSERT_EQ(2u, model->channelCount());
    // 300 - 256 = 44.
    EXPECT_EQ(44u, model->channel(0)->linkCount()) << "MaxLinks keeps its low 8 bits";
    EXPECT_EQ(Channel::MODE_CONTROL, model->channel(0)->mode);
    const auto links = model->channel(1)->links();
    ASSERT_EQ(2u, links.size());
    // The two characters are dropped without checking that they are "0x", so FFFFFFFF leaves six
    // digits and thus three bytes instead of four.
    EXPECT_EQ(Bytes({0xFF, 0xFF, 0xFF}), links[0]) << "the first two characters are the prefix";
    // MaxLinks announces two slots but there is no Link2 line, so the second slot stays empty, the
    // same state as a slot never read.
    EXPECT_TRUE(links[1].empty());
}

TEST_F(LinkFileTest, missingAddressAndEmptySerialNumber)
{
    auto model = readBack("[General]\nSerialNumber=\nDeviceName=  Gate  \n");
    EXPECT_EQ(0xFFFFu, model->individualAddress());
    EXPECT_TRUE(model->serialNumber().empty());
    EXPECT_EQ("  Gate  ", model->deviceName()) << "the name is taken as written";
    EXPECT_EQ(0u, model->channelCount());
}

TEST_F(LinkFileTest, securityLinesAreIgnoredForAnApplicationWithoutSecurity)
{
    // The version allows secure devices but the application id has no security, so the two
    // conditions are tested apart. The text also shows that "0x" with no digits is accepted as an
    // empty byte string.
    auto model = readBack("[General]\nVersion=0x0803\nOriginalAppId=0x5A10\nDownloadCounter=9\nMaxChannels=1\n"
                          "[Channel01]\nConfiguration=AgECAwAA\nFlags=2\nSecureKey=0x0102\n"
                          "[SecurityDevices]\nDeviceCount=1\nEnoId001=0x01020304\nSecureSLF001=0\nSecureRLC001=0x\n"
                          "SecureKey001=0x\n");
    EXPECT_EQ(0u, model->downloadCounter());
    EXPECT_EQ(0u, model->channel(0)->flags());
    EXPECT_TRUE(model->channel(0)->security().key.empty());
    EXPECT_EQ(1u, model->secureDeviceCount()) << "secure devices depend on the version only";
}

// The counter is the gateway's unsigned 32-bit value: a saved file must load
// again whatever its value, also one that an older file wrote as -1.
TEST_F(LinkFileTest, downloadCounterAboveTheSignedRangeReadsBack)
{
    auto model = readBack("[General]\nOriginalAppId=0x5A13\nDownloadCounter=-1\n");
    // -1 wraps to 2^32 - 1 = 4294967295, and the save below writes it in that unsigned form, so
    // the negative spelling disappears with the first save.
    EXPECT_EQ(0xFFFFFFFFu, model->downloadCounter());
    ASSERT_TRUE(writeLinkFile(model, path));
    EXPECT_NE(std::string::npos, readText(path).find("DownloadCounter=4294967295\n"));
    auto copy = std::make_shared<DeviceModel>();
    ASSERT_NO_THROW(readLinkFile(copy, path));
    EXPECT_EQ(0xFFFFFFFFu, copy->downloadCounter());
    // 2147483648 is 2^31, the first value that a signed 32-bit integer cannot hold.
    EXPECT_EQ(0x80000000u, readBack("[General]\nOriginalAppId=0x5A13\nDownloadCounter=2147483648\n")->downloadCounter());
}

TEST_F(LinkFileTest, secureDevicesAreNotReadBelowTheSecureVersion)
{
    // The device has only its id line. That is no error here, since the section is not evaluated
    // at this version.
    auto model = readBack("[General]\nVersion=0x0802\n[SecurityDevices]\nDeviceCount=1\nEnoId001=0x01020304\n");
    EXPECT_EQ(0u, model->secureDeviceCount());
}

// One row for two suites, MalformedLinkFileTest and DamagedLinkFileTest. The name becomes part of
// the test name, and the message is a fragment that the exception text has to contain.
struct MalformedCase
{
    std::string name;
    std::string text;
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it, a failure would print the raw bytes of the struct instead of the case name.
void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.name;
}

class MalformedLinkFileTest : public LinkFileTest, public ::testing::WithParamInterface<MalformedCase>
{
};

// Accepts any Poco exception, since bad numbers, bad hex strings and missing keys are reported
// with different types; the message fragment tells whether the expected check caught the text.
// DamagedLinkFileTest is stricter about the type.
TEST_P(MalformedLinkFileTest, failsWithAPocoException)
{
    writeText(path, GetParam().text);
    auto model = std::make_shared<DeviceModel>();
    try
    {
        readLinkFile(model, path);
        FAIL() << "no exception";
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_NE(std::string::npos, e.displayText().find(GetParam().message)) << e.displayText();
    }
}

// Each text carries one mistake, and the expected fragment names the parser that has to notice it.
// Two rows are about size rather than spelling: 4000000000 still fits an unsigned 32-bit integer,
// so only a limit on the count can refuse it, while 0x100000000 needs 33 bits and already fails as
// a number.
const MalformedCase MALFORMED_CASES[] = {
    {"ChannelSectionWithoutNumber", "[General]\nMaxChannels=1\n[ChannelX]\nMaxLinks=1\n", "Not a valid integer"},
    {"AddressNotANumber", "[General]\nIndAddr=hall\n", "Not a valid integer"},
    {"MaxChannelsNegative", "[General]\nMaxChannels=-1\n", "Not a valid unsigned integer"},
    {"VersionBadHex", "[General]\nVersion=0xZZ\n", "Not a valid hexadecimal integer"},
    {"SerialNumberOddDigits", "[General]\nSerialNumber=ABC\n", "Could not convert hex string to vector"},
    {"LinkNotHex", "[General]\nMaxChannels=1\n[Channel01]\nConfiguration=AQAAAAEA\nMaxLinks=1\nLink1=0xGG\n",
        "Could not convert hex string to vector"},
    {"LinkOfOneCharacter", "[General]\nMaxChannels=1\n[Channel01]\nConfiguration=AQAAAAEA\nMaxLinks=1\nLink1=7\n",
        "Not a valid hex value"},
    {"SecureDevicesWithoutCount", "[General]\nVersion=0x0803\n[SecurityDevices]\nEnoId001=0x01\n", "Not found"},
    {"HugeChannelCount", "[General]\nMaxChannels=4000000000\n", "Too many entries"},
    // A comma, a sign or a blank inside a number is no thousands separator.
    {"ChannelSectionWithAComma", "[General]\nMaxChannels=10\n[Channel1,0]\nMaxLinks=1\n", "Not a valid integer: 1,0"},
    {"ChannelSectionWithAPlus", "[General]\nMaxChannels=1\n[Channel+1]\nMaxLinks=1\n", "Not a valid integer: +1"},
    {"AddressWithAComma", "[General]\nIndAddr=4,353\nDeviceName=Hall\n", "Not a valid integer: 4,353"},
    {"ChannelCountWithAPlus", "[General]\nMaxChannels=+1\nDeviceName=Hall\n", "Not a valid unsigned integer: +1"},
    {"LinkCountWithAComma", "[General]\nMaxChannels=1\n[Channel01]\nConfiguration=AQAAAAEA\nMaxLinks=1,0\n",
        "Not a valid unsigned integer: 1,0"},
    {"CounterWithAComma", "[General]\nOriginalAppId=0x5A13\nDeviceName=Hall\nDownloadCounter=1,000\n",
        "Not a valid integer: 1,000"},
    {"VersionHexWithASign", "[General]\nVersion=0x+803\nDeviceName=Hall\n",
        "Not a valid hexadecimal integer: 0x+803"},
    {"VersionHexTooLong", "[General]\nVersion=0x100000000\nDeviceName=Hall\n",
        "Not a valid hexadecimal integer: 0x100000000"},
    {"SlfWithAComma",
        "[General]\nVersion=0x0803\n[SecurityDevices]\nDeviceCount=1\nEnoId001=0x01\nSecureSLF001=2,43\n"
        "SecureRLC001=0x\nSecureKey001=0x\n",
        "Not a valid unsigned integer: 2,43"},
    {"HugeSecureDeviceCount", "[General]\nVersion=0x0803\n[SecurityDevices]\nDeviceCount=99999999\n",
        "Too many entries"},
};

// GoogleTest requires these names to be unique within the suite and to consist of letters, digits
// or underscores, so new rows must not use blanks or dashes.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedLinkFileTest, ::testing::ValuesIn(MALFORMED_CASES),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

// deviceName is what the model is given, readBack what the loaded copy must return; they differ
// where a control character is replaced.
struct NameCase
{
    std::string name;
    std::string deviceName;
    std::string readBack;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class DeviceNameTest : public LinkFileTest, public ::testing::WithParamInterface<NameCase>
{
};

// A name comes back as the file holds it, and a second save writes the same
// file: no trimming on the way in, no second change on the way out.
TEST_P(DeviceNameTest, nameComesBackAsWrittenAndASecondSaveChangesNothing)
{
    auto model = fixtureModel();
    model->setDeviceName(GetParam().deviceName);
    ASSERT_TRUE(writeLinkFile(model, path));
    // Kept in memory because the second save goes to the same path and replaces the file.
    const std::string first = readText(path);
    auto copy = std::make_shared<DeviceModel>();
    ASSERT_TRUE(readLinkFile(copy, path));
    EXPECT_EQ(GetParam().readBack, copy->deviceName());
    ASSERT_TRUE(writeLinkFile(copy, path));
    EXPECT_EQ(first, readText(path));
}

// Each control character, including tab and delete, becomes one blank, and blanks at the ends are
// kept: "Hall\t" returns as "Hall ". In "\x7FHall" the escape ends before the H only because H is
// no hex digit; a name going on with A to F would need a split literal.
const NameCase NAME_CASES[] = {
    {"BlanksAtBothEnds", "  Hall gateway  ", "  Hall gateway  "},
    {"OnlyBlanks", "   ", "   "},
    {"TrailingTab", "Hall\t", "Hall "},
    {"TrailingControlCharacter", "Hall\x01", "Hall "},
    {"TrailingCarriageReturn", "Hall\r", "Hall "},
    {"LeadingDelete", "\x7FHall", " Hall"},
    {"Plain", "Hall gateway", "Hall gateway"},
};

INSTANTIATE_TEST_SUITE_P(Names, DeviceNameTest, ::testing::ValuesIn(NAME_CASES),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

// A file that is not a link file, or one that lost its end, must not open as
// a configuration that a user could write to a gateway.
class DamagedLinkFileTest : public LinkFileTest, public ::testing::WithParamInterface<MalformedCase>
{
};

// Catches DataFormatException alone, so a refusal of any other type escapes and fails the test.
TEST_P(DamagedLinkFileTest, isRefusedWithTheReason)
{
    writeText(path, GetParam().text);
    auto model = std::make_shared<DeviceModel>();
    try
    {
        readLinkFile(model, path);
        FAIL() << "opened as good";
    }
    catch (const Poco::DataFormatException& e)
    {
        EXPECT_NE(std::string::npos, e.displayText().find(GetParam().message)) << e.displayText();
    }
}

// The rows follow the checks on completeness. Announced channels and secure devices must all be
// there, and a header with only a comment below it does not count as a channel. The last section
// must also reach its final line, which depends on the content: with MaxLinks=2 a sensor needs
// OriginalLink2, while a channel of an application with security needs SecureKey. The final row is
// no cut at all, but a device that lost its id line in the middle.
const MalformedCase DAMAGED_CASES[] = {
    {"Garbage", "\x89PNG\r\n\x1a\nsome bytes=\x01\x02 and more\n", "Not a link configuration file"},
    {"EmptyFile", "", "Not a link configuration file"},
    {"OtherIniFile", "[Settings]\nsize=3\n", "Not a link configuration file"},
    {"CutInsideALine", "[General]\nMaxChannels=0\nDeviceName=Ha", "ends inside a line"},
    {"CutInsideChannelOne",
        "[General]\nMaxChannels=4\n\n[Channel01]\n; Sensor [Temp] [A5-02-05]\nConfiguration=AaUCBQQDVGVtcA==\n",
        "misses channel 2, 3, 4"},
    {"ChannelWithoutValues", "[General]\nMaxChannels=2\n\n[Channel01]\nConfiguration=AAAAAAAA\n\n[Channel02]\n; Unused\n",
        "misses channel 2"},
    {"SecureDeviceMissing",
        "[General]\nVersion=0x0803\n\n[SecurityDevices]\nDeviceCount=2\nEnoId001=0x0501A2B3\nSecureSLF001=243\n",
        "misses secure device 2"},
    {"CutAfterTheLastConfiguration",
        "[General]\nMaxChannels=1\nDeviceName=Hall\n\n[Channel01]\n; Sensor [Temp] [A5-02-05]\n"
        "Configuration=AaUCBQQDVGVtcA==\n",
        "lacks the MaxLinks line of its last section [Channel01]"},
    {"CutBeforeTheLastChannelsKey",
        "[General]\nVersion=0x0803\nMaxChannels=1\nOriginalAppId=0x5A13\nDeviceName=Hall\nDownloadCounter=7\n\n"
        "[Channel01]\nConfiguration=AtIBEgEBTGFtcA==\nMaxLinks=1\nLink1=0x01823A12\nOriginalLink1=0x01823A12\n"
        "Flags=3\nSecureRLC=0x00000010\n",
        "lacks the SecureKey line of its last section [Channel01]"},
    {"CutInsideTheLastSensorsLinks",
        "[General]\nMaxChannels=1\nDeviceName=Hall\n\n[Channel01]\nConfiguration=AaUCBQQDVGVtcA==\nMaxLinks=2\n"
        "Link1=0x01823A10\nOriginalLink1=0x01823A10\nLink2=0x01823A11\n",
        "lacks the OriginalLink2 line of its last section [Channel01]"},
    {"CutInsideTheGeneralSection", "[General]\nIndAddr=0x1101\nManufacturer=436\n",
        "lacks the DeviceName line of its last section [General]"},
    {"CutInsideTheLastSecureDevice",
        "[General]\nVersion=0x0803\n\n[SecurityDevices]\nDeviceCount=1\nEnoId001=0x0501A2B3\nSecureSLF001=243\n",
        "misses SecureRLC001, SecureKey001 of the secure devices"},
    {"CutRightAfterTheSecureDevicesHeader", "[General]\nVersion=0x0803\nDeviceName=Hall\n\n[SecurityDevices]\n",
        "lacks the DeviceCount line of its last section [SecurityDevices]"},
    {"SecureDeviceWithoutItsId",
        "[General]\nVersion=0x0803\n\n[SecurityDevices]\nDeviceCount=2\nSecureSLF001=243\nSecureRLC001=0x01\n"
        "SecureKey001=0x02\nEnoId002=0x03\nSecureSLF002=1\nSecureRLC002=0x04\nSecureKey002=0x05\n",
        "misses EnoId001 of the secure devices"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DamagedLinkFileTest, ::testing::ValuesIn(DAMAGED_CASES),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

// Whatever byte a save or a copy stopped at, the part is refused when it
// ends inside a line. At a line end it is refused with its reason, or it is
// a whole file by itself: what it opens as is written back as exactly the
// text it holds (so the cut lost nothing that the file could tell). Only a
// cut right before [SecurityDevices] is such a whole file: the file of a
// gateway without secure devices.
struct GoldenCase
{
    // Becomes the end of the test name, so it follows the same naming rules as the cases above.
    std::string name;
    // Relative to the link folder of the test data.
    std::string file;
};

void PrintTo(const GoldenCase& c, std::ostream* os)
{
    *os << c.name;
}

class EveryCutOfAGoldenFile : public LinkFileTest, public ::testing::WithParamInterface<GoldenCase>
{
protected:
    /// Empty when the text is refused with its reason, or opens as exactly
    /// the text it holds (trailing empty lines aside); otherwise what went wrong.
    std::string refusedOrWholeByItself(const std::string& text)
    {
        // Replaces whatever the previous cut left at path.
        writeText(path, text);
        auto model = std::make_shared<DeviceModel>();
        try
        {
            readLinkFile(model, path);
        }
        catch (const Poco::DataFormatException&)
        {
            // An empty string means that the cut was handled properly. Outcomes are returned
            // rather than asserted here, so that the caller can add the cut position to the
            // failure.
            return std::string();
        }
        catch (const Poco::NotFoundException&)
        {
            return std::string(); // [SecurityDevices] without its DeviceCount
        }
        catch (const Poco::Exception& e)
        {
            // This handler has to come last: the two types above derive from Poco::Exception and
            // would never be reached behind it.
            return "refused without its reason: " + e.displayText();
        }
        // A cut just after the blank line between two sections ends in two line breaks, while the
        // writer ends a file with one. Surplus breaks are removed down to a single one before
        // comparing, so "...=7\n\n" becomes "...=7\n".
        std::string held = text;
        while (held.size() >= 2 && held.compare(held.size() - 2, 2, "\n\n") == 0)
            held.pop_back();
        // Overwrites the text that was just read, which is why the comparison uses the copy in
        // held.
        writeLinkFile(model, path);
        const std::string written = readText(path);
        return written == held ? std::string() : "opened as good, and written back as\n" + written;
    }
};

TEST_P(EveryCutOfAGoldenFile, isRefusedOrAWholeFileByItself)
{
    const std::string whole = readText(std::string(TEST_DATA_DIR "/link/") + GetParam().file);
    // An empty text would skip the loop, and no cut would be tested.
    ASSERT_FALSE(whole.empty());
    // Starts at 1 because part.back() needs a character, and includes the full length. Each step
    // writes and reads a file, so the running time grows quickly with the size of a golden file.
    for (std::size_t length = 1; length <= whole.size(); ++length)
    {
        const std::string part = whole.substr(0, length);
        if (part.back() == '\n')
        {
            // EXPECT lets the loop go on, so one run reports all the bad cuts rather than just the
            // first.
            EXPECT_EQ("", refusedOrWholeByItself(part)) << "cut after " << length << " bytes:\n" << part;
            continue;
        }
        writeText(path, part);
        EXPECT_THROW(readLinkFile(std::make_shared<DeviceModel>(), path), Poco::DataFormatException)
            << "cut after " << length << " bytes";
    }
    // Needed again because path now holds the last part tested or the text written back from it.
    writeText(path, whole);
    EXPECT_NO_THROW(readLinkFile(std::make_shared<DeviceModel>(), path)) << "the whole file opens";
}

// The two files end differently, one with secure devices and one with a sensor's links, so the
// cuts reach both kinds of last section.
INSTANTIATE_TEST_SUITE_P(Files, EveryCutOfAGoldenFile,
    ::testing::Values(GoldenCase{"SecureGateway", "fixture.dvsolvane2"}, GoldenCase{"OlderGateway", "older.dvsolvane2"}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

TEST_F(LinkFileTest, missingFileThrowsAFileException)
{
    // SetUp() only composes path and creates no file there, so nothing has to be deleted first.
    EXPECT_THROW(readLinkFile(std::make_shared<DeviceModel>(), path), Poco::FileException);
}

// Uses plain TEST, since the conversion needs no directory. The result has upper-case digits, two
// per byte even for 0x01 and 0x00, and no blank at the end.
TEST(LinkFileHexTest, toHexStringSeparatesBytesWithSingleBlanks)
{
    EXPECT_EQ("01 A2 FF 00", toHexString({0x01, 0xA2, 0xFF, 0x00}));
    EXPECT_EQ("", toHexString({}));
}

} // namespace
