// The link configuration file, which a user opens from anywhere. The input is
// the file. Reading it may fail only with a POCO exception; when it loads,
// the model is written and the written file read again, which must succeed
// and give a model that writes the same file: the file carries everything it
// writes. The one thing the format does not carry is a device name's control
// characters and blanks at either end (one line, trimmed); the name is
// compared in that form.

#include "FuzzSupport.h"

#include "gateway/LinkFile.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Process.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

LUMORA_FUZZ_QUIET_LOGGING

namespace {

std::string directory()
{
    static const std::string path = [] {
        std::ifstream shm("/dev/shm");
        return std::string(shm ? "/dev/shm" : "/tmp") + "/linkfile-fuzz-" + std::to_string(Poco::Process::id());
    }();
    return path;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The device name as the file carries it: control characters as blanks,
// blanks at either end dropped.
std::string carriedName(std::string name)
{
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

[[noreturn]] void fail(const std::string& what, const std::string& input, const std::string& written)
{
    std::fprintf(stderr, "link file round trip broken: %s\n--- input\n%s\n--- written\n%s\n", what.c_str(),
        input.c_str(), written.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const bool made = [] {
        Poco::File(directory()).createDirectories();
        std::atexit([] { Poco::File(directory()).remove(true); });
        return true;
    }();
    (void)made;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string opened = directory() + "/opened.dvsolvane2";
    const std::string saved = directory() + "/saved.dvsolvane2";
    const std::string again = directory() + "/again.dvsolvane2";
    writeText(opened, input);

    auto model = std::make_shared<DeviceModel>();
    try
    {
        readLinkFile(model, opened);
    }
    catch (const Poco::Exception&)
    {
        return 0;
    }

    if (!writeLinkFile(model, saved))
        fail("writing the model failed", input, std::string());
    const std::string written = readText(saved);
    auto copy = std::make_shared<DeviceModel>();
    try
    {
        readLinkFile(copy, saved);
    }
    catch (const Poco::Exception& e)
    {
        fail("the written file does not load: " + e.displayText(), input, written);
    }
    if (copy->deviceName() != carriedName(model->deviceName()))
        fail("device name [" + model->deviceName() + "] read back as [" + copy->deviceName() + "]", input, written);
    model->setDeviceName(copy->deviceName());
    if (!writeLinkFile(model, saved) || !writeLinkFile(copy, again))
        fail("writing the model failed", input, written);
    const std::string first = readText(saved);
    const std::string second = readText(again);
    if (first != second)
        fail("the model read back writes another file:\n" + second, input, first);
    return 0;
}
