#include "gateway/LinkFile.h"

#include "core/HexString.h"
#include "gateway/GatewayCapabilities.h"
#include "gateway/ChannelText.h"
#include "utility/FileReplacement.h"
#include "utility/NumberText.h"

#include <Poco/AutoPtr.h>
#include <Poco/Exception.h>
#include <Poco/FileStream.h>
#include <Poco/Logger.h>
#include <Poco/NumberFormatter.h>
#include <Poco/String.h>
#include <Poco/Util/IniFileConfiguration.h>

#include <map>
#include <set>
#include <sstream>

namespace {

using Poco::NumberFormatter;
using Config = Poco::Util::AbstractConfiguration;
namespace lu = lumora::utility;

// Far above any gateway; keeps a forged count from exhausting memory.
constexpr unsigned MAX_ENTRIES = 4096;

// The file holds EnOcean keys in clear: only its owner may read it.
constexpr unsigned FILE_MODE = 0600;

Poco::Logger& logger()
{
    return Poco::Logger::get("solvane.gateway.LinkFile");
}

// The file's numbers are digits only (hexadecimal after "0x"): a comma, a
// sign or a blank inside one is damage, never a thousands separator.
int intValue(const Config& config, const std::string& key, int fallback)
{
    if (!config.has(key))
        return fallback;
    const std::string text = config.getString(key);
    return lu::hasHexPrefix(text) ? static_cast<int>(lu::parseHexNumber(text)) : lu::parseInteger(text);
}

int64_t int64Value(const Config& config, const std::string& key, int64_t fallback)
{
    if (!config.has(key))
        return fallback;
    const std::string text = config.getString(key);
    return lu::hasHexPrefix(text) ? static_cast<int64_t>(lu::parseHexNumber64(text)) : lu::parseInteger64(text);
}

/// Poco::NotFoundException when the key is absent.
unsigned unsignedValue(const Config& config, const std::string& key)
{
    const std::string text = config.getString(key);
    return lu::hasHexPrefix(text) ? lu::parseHexNumber(text) : lu::parseUnsignedInteger(text);
}

unsigned unsignedValue(const Config& config, const std::string& key, unsigned fallback)
{
    return config.has(key) ? unsignedValue(config, key) : fallback;
}

std::string hexDigits(const std::vector<uint8_t>& bytes)
{
    return mek::toHexString(std::vector<unsigned char>(bytes.begin(), bytes.end()), std::string());
}

// Text from the gateway (device name, title) goes on one INI line: a line
// break or other control character would start a new key or section.
std::string oneLine(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return text;
}

std::string padded(unsigned number, std::size_t width)
{
    std::string text = std::to_string(number);
    return std::string(text.size() < width ? width - text.size() : 0, '0') + text;
}

void writeGeneral(const DeviceModel& model, std::ostream& out)
{
    out << "[General]\n"
        << "IndAddr=0x" << NumberFormatter::formatHex(model.individualAddress(), 4) << "\n"
        << "Manufacturer=" << model.manufacturer() << "\n"
        << "SerialNumber=" << hexDigits(model.serialNumber()) << "\n"
        << "Version=0x" << NumberFormatter::formatHex(model.version(), 4) << "\n"
        << "MaxChannels=" << model.channelCount() << "\n"
        << "OriginalAppId=0x" << NumberFormatter::formatHex(model.appId(), 4) << "\n"
        << "OriginalAppVersion=0x" << NumberFormatter::formatHex(model.appVersion(), 2) << "\n"
        << "DeviceName=" << oneLine(model.deviceName()) << "\n";
    if (isSecurityCapableApplication(model.appId()))
        out << "DownloadCounter=" << model.downloadCounter() << "\n";
}

void writeChannel(const DeviceModel& model, std::size_t index, std::ostream& out)
{
    const Channel::Ptr channel = model.channel(index);
    const ChannelText text(channel);
    auto lock = channel->lock();
    out << "[Channel" << padded(static_cast<unsigned>(index + 1), 2) << "]\n"
        << "; " << oneLine(text.description().toStdString()) << "\n"
        << "Configuration=" << text.configuration().toStdString() << "\n"
        << "MaxLinks=" << channel->linkCount() << "\n";
    if (channel->isSensor() || channel->isActuatorWithLinks())
    {
        const auto links = channel->links();
        for (std::size_t n = 1; n <= links.size(); ++n)
        {
            std::string value = hexDigits(links[n - 1]);
            if (value.empty())
                value = "FFFFFFFF";
            out << "Link" << n << "=0x" << value << "\n" << "OriginalLink" << n << "=0x" << value << "\n";
        }
    }
    if (isSecurityCapableApplication(model.appId()))
        out << "Flags=" << static_cast<unsigned>(channel->flags()) << "\n";
    if (isSecurityCapableVersion(model.version()) && channel->isSecure())
    {
        const ChannelSecurity security = channel->security();
        out << "SecureRLC=0x" << hexDigits(security.rlc) << "\n" << "SecureKey=0x" << hexDigits(security.key) << "\n";
    }
}

void writeSecurityDevices(const std::vector<SecureDeviceData::Ptr>& devices, std::ostream& out)
{
    out << "[SecurityDevices]\n" << "DeviceCount=" << devices.size() << "\n";
    for (std::size_t n = 1; n <= devices.size(); ++n)
    {
        const SecureDeviceData device = devices[n - 1]->snapshot();
        const std::string number = padded(static_cast<unsigned>(n), 3);
        out << "EnoId" << number << "=0x" << hexDigits(device.enoId) << "\n"
            << "SecureSLF" << number << "=" << static_cast<unsigned>(device.slf) << "\n"
            << "SecureRLC" << number << "=0x" << hexDigits(device.rlc) << "\n"
            << "SecureKey" << number << "=0x" << hexDigits(device.key) << "\n";
    }
}

void writeModel(const DeviceModel& model, std::ostream& out)
{
    auto lock = model.lock();
    writeGeneral(model, out);
    const std::size_t count = model.channelCount();
    if (count > 0)
        out << "\n";
    for (std::size_t i = 0; i < count; ++i)
    {
        writeChannel(model, i, out);
        if (i + 1 < count)
            out << "\n";
    }
    const auto devices = model.secureDevices();
    if (isSecurityCapableVersion(model.version()) && !devices.empty())
    {
        out << "\n";
        writeSecurityDevices(devices, out);
    }
}

std::vector<uint8_t> hexBytes(const std::string& text)
{
    const auto bytes = mek::fromHexString(text, std::string());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A value written as "0x" and hex digits: the first two characters are the
// prefix (dropped whatever they are); empty stays empty.
std::vector<uint8_t> prefixedHexBytes(const std::string& text)
{
    if (text.empty())
        return {};
    if (text.size() < 2)
        throw Poco::SyntaxException("Not a valid hex value", text);
    return hexBytes(text.substr(2));
}

unsigned boundedCount(unsigned count, const std::string& key)
{
    if (count > MAX_ENTRIES)
        throw Poco::RangeException("Too many entries", key);
    return count;
}

// The name in a section header line ("[name]"), as the INI reader takes it;
// false for any other line.
bool sectionHeader(const std::string& line, std::string& name)
{
    const std::string trimmed = Poco::trimLeft(line);
    if (trimmed.empty() || trimmed[0] != '[')
        return false;
    name = Poco::trim(trimmed.substr(1, trimmed.find(']') - 1));
    return true;
}

// What the INI reader does not keep of the file's text.
struct RawText
{
    // The value of General.DeviceName exactly as the file holds it: the INI
    // reader trims every value, which would take the blanks at the ends of a
    // name. The writer puts no blank around "=", so whatever follows it is
    // the name; a CR of a CR/LF line end is not part of it. The last such
    // line wins, as in the INI reader. Empty when the file has none.
    std::string deviceName;
    // The name of the section that the file ends in; empty when it has none.
    std::string lastSection;
};

RawText rawText(const std::string& text)
{
    RawText raw;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (sectionHeader(line, raw.lastSection))
            continue;
        const std::string trimmed = Poco::trimLeft(line);
        if (trimmed.empty() || trimmed[0] == ';' || Poco::icompare(raw.lastSection, "General") != 0)
            continue;
        const std::size_t equals = trimmed.find('=');
        if (equals != std::string::npos && Poco::icompare(Poco::trim(trimmed.substr(0, equals)), "DeviceName") == 0)
            raw.deviceName = trimmed.substr(equals + 1);
    }
    return raw;
}

void readGeneral(const Config& config, DeviceModel& model, const std::string& deviceName)
{
    const int address = intValue(config, "General.IndAddr", 0xFFFF);
    const int manufacturer = intValue(config, "General.Manufacturer", 0);
    const std::string serial = config.getString("General.SerialNumber", "000000000000");
    const int version = intValue(config, "General.Version", 0);
    const unsigned channels = boundedCount(unsignedValue(config, "General.MaxChannels", 0), "MaxChannels");
    const int appId = intValue(config, "General.OriginalAppId", 0);
    const int appVersion = intValue(config, "General.OriginalAppVersion", 0);
    const std::string& name = deviceName;
    const auto serialBytes = hexBytes(serial);

    model.setIndividualAddress(static_cast<uint32_t>(address) & 0xFFFF);
    model.setManufacturer(static_cast<uint32_t>(manufacturer) & 0xFFFF);
    model.setSerialNumber(serialBytes);
    model.setVersion(static_cast<uint16_t>(version & 0xFFFF));
    model.resizeChannels(channels);
    model.setAppId(static_cast<uint32_t>(appId) & 0xFFFF);
    model.setAppVersion(static_cast<uint32_t>(appVersion) & 0xFFFF);
    model.setDeviceName(name);
    // The counter is the gateway's unsigned 32-bit value, written as such; read
    // as 64 bits so that a saved counter above the signed range loads again (an
    // older file's -1 still reads as all ones).
    if (isSecurityCapableApplication(model.appId()))
        model.setDownloadCounter(static_cast<uint32_t>(int64Value(config, "General.DownloadCounter", 0)));
}

// Returns the channel number when the section was read, 0 when it was
// skipped (no such channel, or neither Configuration nor MaxLinks).
std::size_t readChannel(const Config& config, const std::string& section, DeviceModel& model)
{
    const int number = lu::parseInteger(section.substr(std::string("Channel").size()));
    // A section for a channel that the file's MaxChannels does not have.
    if (number < 1 || static_cast<std::size_t>(number) > model.channelCount())
        return 0;
    // Every section the writer makes has these two lines; one without
    // either is the head of a section whose rest was lost.
    if (!config.has(section + ".Configuration") && !config.has(section + ".MaxLinks"))
        return 0;
    const Channel::Ptr channel = model.channel(static_cast<std::size_t>(number - 1));

    const std::string configuration = config.getString(section + ".Configuration", "");
    const unsigned maxLinks = unsignedValue(config, section + ".MaxLinks", 0) & 0xFF;
    decodeChannelConfiguration(channel, QString::fromStdString(configuration));
    channel->resizeLinks(maxLinks);
    for (unsigned n = 1; n <= maxLinks; ++n)
    {
        const std::string value = config.getString(section + ".Link" + std::to_string(n), "");
        if (!value.empty())
            channel->setLink(n - 1, prefixedHexBytes(value));
    }
    const auto found = static_cast<std::size_t>(number);
    if (!isSecurityCapableApplication(model.appId()))
        return found;
    channel->setFlags(static_cast<uint8_t>(intValue(config, section + ".Flags", 0) & 0xFF));
    if (isSecurityCapableVersion(model.version()) && channel->isSecure())
    {
        ChannelSecurity security;
        security.rlc = prefixedHexBytes(config.getString(section + ".SecureRLC", ""));
        security.key = prefixedHexBytes(config.getString(section + ".SecureKey", ""));
        channel->setSecurity(security);
    }
    return found;
}

// What of the announced secure devices the file lacks: the numbers of those
// of which it has no line at all, and the lines missing of the others.
struct MissingSecureDevices
{
    std::vector<std::string> devices;
    std::vector<std::string> lines;
};

MissingSecureDevices readSecurityDevices(const Config& config, DeviceModel& model)
{
    const unsigned count = boundedCount(unsignedValue(config, "SecurityDevices.DeviceCount"), "DeviceCount");
    model.resizeSecureDevices(count);
    MissingSecureDevices missing;
    for (unsigned n = 1; n <= count; ++n)
    {
        const std::string number = padded(n, 3);
        std::vector<std::string> lines;
        for (const char* key : {"EnoId", "SecureSLF", "SecureRLC", "SecureKey"})
            if (!config.has(std::string("SecurityDevices.") + key + number))
                lines.push_back(key + number);
        if (lines.size() == 4)
            missing.devices.push_back(std::to_string(n));
        else
            missing.lines.insert(missing.lines.end(), lines.begin(), lines.end());
        auto device = std::make_shared<SecureDeviceData>();
        device->enoId = prefixedHexBytes(config.getString("SecurityDevices.EnoId" + number, ""));
        device->rlc = prefixedHexBytes(config.getString("SecurityDevices.SecureRLC" + number, ""));
        device->key = prefixedHexBytes(config.getString("SecurityDevices.SecureKey" + number, ""));
        device->slf = static_cast<uint8_t>(unsignedValue(config, "SecurityDevices.SecureSLF" + number, 0) & 0xFF);
        model.setSecureDevice(n - 1, device);
    }
    return missing;
}

std::string listed(const std::vector<std::string>& items)
{
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

// The key of the line that a section as the writer makes it ends with.
std::string lastKey(const std::string& section)
{
    const std::size_t start = section.rfind('\n', section.size() - 2) + 1;
    return section.substr(start, section.find('=', start) - start);
}

bool isFormatSection(const std::string& section)
{
    return section == "General" || section == "SecurityDevices" || section.compare(0, 7, "Channel") == 0;
}

std::string readWholeFile(const std::string& path)
{
    Poco::FileInputStream in(path, std::ios::in | std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::string toHexString(const std::vector<uint8_t>& bytes)
{
    std::string text = mek::toHexString(std::vector<unsigned char>(bytes.begin(), bytes.end()), std::string(" "));
    if (!text.empty())
        text.pop_back();
    return text;
}

bool writeLinkFile(const DeviceModel::Ptr& model, const std::string& path)
{
    std::ostringstream out;
    writeModel(*model, out);
    const std::string text = out.str();
    try
    {
        // The file holds the keys in clear: no one else may read it, not even
        // while it is being written.
        lumora::utility::replaceFile(path, FILE_MODE,
            [&text](int fd) { return lumora::utility::writeAll(fd, text.data(), text.size()); });
    }
    catch (const Poco::WriteFileException& failure)
    {
        logger().error("Saving the link file failed: %s", failure.displayText());
        throw;
    }
    return true;
}

bool readLinkFile(const DeviceModel::Ptr& model, const std::string& path)
{
    const std::string text = readWholeFile(path);
    std::istringstream in(text);
    Poco::AutoPtr<Poco::Util::IniFileConfiguration> config(new Poco::Util::IniFileConfiguration(in));
    Config::Keys sections;
    config->keys(sections);
    bool formatSection = false;
    for (const auto& section : sections)
        formatSection = formatSection || isFormatSection(section);
    if (!formatSection)
        throw Poco::DataFormatException("Not a link configuration file: it has no [General], channel or "
                                        "[SecurityDevices] section", path);
    // The writer ends every line with LF: a file that does not was cut off.
    if (text.back() != '\n')
        throw Poco::DataFormatException("The link file ends inside a line, it was cut off", path);

    const RawText raw = rawText(text);
    readGeneral(*config, *model, raw.deviceName);

    std::set<std::size_t> channels;
    std::map<std::string, std::size_t> channelSections;
    for (const auto& section : sections)
        if (section.compare(0, 7, "Channel") == 0)
        {
            const std::size_t number = readChannel(*config, section, *model);
            channels.insert(number);
            channelSections[section] = number;
        }
    std::vector<std::string> missingChannels;
    for (std::size_t number = 1; number <= model->channelCount(); ++number)
        if (channels.count(number) == 0)
            missingChannels.push_back(std::to_string(number));
    if (!missingChannels.empty())
        throw Poco::DataFormatException("The link file misses channel " + listed(missingChannels) + " of the "
                + std::to_string(model->channelCount()) + " that its MaxChannels announces",
            path);

    if (isSecurityCapableVersion(model->version()))
        for (const auto& section : sections)
            if (section == "SecurityDevices")
            {
                const auto missing = readSecurityDevices(*config, *model);
                if (!missing.devices.empty())
                    throw Poco::DataFormatException("The link file misses secure device " + listed(missing.devices)
                            + " that its DeviceCount announces",
                        path);
                if (!missing.lines.empty())
                    throw Poco::DataFormatException("The link file misses " + listed(missing.lines)
                            + " of the secure devices that its DeviceCount announces",
                        path);
            }

    // Absent keys take their defaults, but a save or a copy that stopped at a
    // line end also leaves a file whose keys are absent: the last ones of its
    // last section. Every section the writer makes ends with the line it
    // writes last for what the section holds, so one that lacks it was cut.
    std::ostringstream expected;
    // The model's lock before a channel's, in the order every save takes them.
    const auto modelLock = model->lock();
    const auto channel = channelSections.find(raw.lastSection);
    if (Poco::icompare(raw.lastSection, "General") == 0)
        writeGeneral(*model, expected);
    else if (channel != channelSections.end() && channel->second > 0)
        writeChannel(*model, channel->second - 1, expected);
    // A header without lines is no section for the INI reader, so a file cut
    // right after "[SecurityDevices]" would read as one without secure devices.
    else if (raw.lastSection == "SecurityDevices" && isSecurityCapableVersion(model->version()))
        writeSecurityDevices(model->secureDevices(), expected);
    const std::string key = expected.str().empty() ? std::string() : lastKey(expected.str());
    if (!key.empty() && !config->has(raw.lastSection + "." + key))
        throw Poco::DataFormatException("The link file lacks the " + key + " line of its last section ["
                + raw.lastSection + "], it was cut off",
            path);
    return true;
}
