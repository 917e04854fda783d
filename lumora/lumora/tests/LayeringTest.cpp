// Checks the include edges of the SDK and of the Qt libraries above it
// against the layer map in ARCHITECTURE.md: every quoted include that leaves
// its own folder must match one row of the table below. A new edge is a
// design decision: add its row (with the reason) here and to the map.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// One allowed edge. A path names a library ("sdk", "mek",
/// "gateway-services", "app"), a folder below it or one class (a header and
/// source pair, named without extension); it matches itself and everything
/// below it.
struct Edge
{
    const char* from;
    const char* to;
    const char* reason;
};

// Within one SDK top-level folder, and within one Qt library, includes are
// free. Every other edge needs its row.
const std::vector<Edge> ALLOWED{
    // utility: value texts, property collections, byte helpers. Below everything.
    {"sdk/utility/ReceivePacketIf", "sdk/connector/Connector",
        "a wait loop over Connector::receive, kept in utility by its namespace; nothing in connector includes it"},
    // frame: the describing frames.
    {"sdk/frame", "sdk/utility", "buffers and descriptions write into property collections"},
    {"sdk/frame/zebo/ZeboTexts", "sdk/knx/ApciClass",
        "the object server names a tunnelled APDU by the formatter library's APCI class texts"},
    // knx: the formatter telegrams and the KNX text tables.
    {"sdk/knx", "sdk/frame", "telegrams use the frame layer's APCI rules and codes"},
    {"sdk/knx", "sdk/knxnetip-formats", "KNXnet/IP service names"},
    // knxnetip-formats: the KNXnet/IP client's own frames and value types.
    {"sdk/knxnetip-formats", "sdk/knx",
        "the client's KNXnet/IP frames are composite formatters of the formatter library"},
    {"sdk/knx", "sdk/utility", "property collections and value texts"},
    // knxsecurity: Data Secure and IP Secure on bytes.
    {"sdk/knxsecurity", "sdk/frame", "secures and opens LPDU and KNXnet/IP frames"},
    {"sdk/knxsecurity", "sdk/utility", "property collections and byte helpers"},
    // connector: packets, connectors, queues, callback threads.
    {"sdk/connector", "sdk/utility", "a connector is a property collection"},
    // stack: the layered stack on a port.
    {"sdk/stack", "sdk/connector", "layers are connectors"},
    {"sdk/stack", "sdk/frame", "the security layer reads LPDU and secure APDU frames"},
    {"sdk/stack", "sdk/knx", "the local transport layer rewrites formatter telegrams"},
    {"sdk/stack", "sdk/knxsecurity", "the security layer secures and opens telegrams"},
    {"sdk/stack", "sdk/utility", "value texts and the receive wait"},
    {"sdk/stack", "sdk/access/core/KnxPacket",
        "the packet type the port carries; its header reaches only connector, so no cycle"},
    // kernel: protocol stack with link and transport layer on a KNX port.
    {"sdk/kernel", "sdk/connector", "the kernel's layers are connectors"},
    {"sdk/kernel", "sdk/frame", "frames of the telegrams it passes"},
    {"sdk/kernel", "sdk/knx", "the link and transport layers read formatter telegrams"},
    {"sdk/kernel", "sdk/stack", "the kernel runs on the port's layered stack"},
    {"sdk/kernel", "sdk/utility", "value texts and the receive wait"},
    {"sdk/kernel", "sdk/access/core/KnxPacket", "the packet type the port carries"},
    {"sdk/kernel", "sdk/access/core/KnxPort", "the kernel is given its port and reads its confirm mode"},
    {"sdk/kernel", "sdk/access/core/details/RfDomainAddressFilter",
        "the link layer filters RF telegrams with the port's domain address filter"},
    // services: device services over the kernel or the stack.
    {"sdk/services", "sdk/connector", "services are connectors"},
    {"sdk/services", "sdk/frame", "frames of the telegrams they build"},
    {"sdk/services", "sdk/knx", "requests and responses as formatter telegrams"},
    {"sdk/services", "sdk/kernel", "connection-oriented services run on the kernel"},
    {"sdk/services", "sdk/stack", "connectionless services run on the port's stack"},
    {"sdk/services", "sdk/utility", "property collections and value texts"},
    {"sdk/services", "sdk/access/core/KnxPacket", "the packet type the port carries"},
    {"sdk/services", "sdk/access/core/KnxPort", "the service port reads the port's media types"},
    // access: the ports, on top of the SDK.
    {"sdk/access", "sdk/connector", "ports are queue connectors"},
    {"sdk/access", "sdk/frame", "ports decode the frames of their transport"},
    {"sdk/access", "sdk/knx", "ports read and convert formatter telegrams"},
    {"sdk/access", "sdk/knxnetip-formats", "KNXnet/IP service names"},
    {"sdk/access", "sdk/knxsecurity", "secure tunnelling and routing"},
    {"sdk/access", "sdk/stack", "a port owns its layered stack"},
    {"sdk/access", "sdk/kernel", "ports may run kernel services on themselves"},
    {"sdk/access", "sdk/services", "ports may run device services on themselves"},
    {"sdk/access", "sdk/utility", "property collections and value texts"},
    // The Qt libraries; their folder rows follow as they land.
    {"mek", "sdk", "the component library drives the SDK's ports and frames"},
    {"gateway-services", "sdk", "gateway services run on the SDK's ports"},
    {"app", "sdk", "the application uses the SDK"},
    {"app", "mek", "the application is built from the component library"},
    {"app", "gateway-services", "the remote session runs the gateway services"},
};

struct Library
{
    std::string name;
    fs::path root;
};

std::vector<Library> libraries()
{
    const fs::path project(LUMORA_PROJECT_DIR);
    return {{"sdk", project / "lumora/lumora/src"}, {"mek", project / "lumora/mek/src"},
        {"gateway-services", project / "gateway-services"}, {"app", project / "src"}};
}

bool isSource(const fs::path& path)
{
    return path.extension() == ".h" || path.extension() == ".cpp";
}

/// The library path of a file: library name, then its path below the root.
std::string libraryPath(const Library& library, const fs::path& file)
{
    return library.name + "/" + file.lexically_relative(library.root).generic_string();
}

/// True when pattern names path itself (with or without extension) or a folder above it.
bool covers(const std::string& pattern, const std::string& path)
{
    if (path.compare(0, pattern.size(), pattern) != 0)
        return false;
    if (path.size() == pattern.size())
        return true;
    const char next = path[pattern.size()];
    return next == '/' || (next == '.' && path.find('/', pattern.size()) == std::string::npos);
}

/// Files of one library; the test folders of the Qt libraries are not part of them.
std::vector<fs::path> sourcesOf(const Library& library)
{
    std::vector<fs::path> files;
    if (!fs::is_directory(library.root))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(library.root))
    {
        const std::string relative = entry.path().lexically_relative(library.root).generic_string();
        if (entry.is_regular_file() && isSource(entry.path()) && relative.rfind("tests/", 0) != 0)
            files.push_back(entry.path());
    }
    return files;
}

/// Where a quoted include resolves: the including library first, then the
/// others; empty when it is no project header (generated files, for example).
std::string resolve(const std::string& include, const Library& own, const std::vector<Library>& all)
{
    if (fs::exists(own.root / include))
        return libraryPath(own, own.root / include);
    for (const auto& library : all)
        if (fs::exists(library.root / include))
            return libraryPath(library, library.root / include);
    return std::string();
}

/// The part of a path that is free to include itself: the SDK's top-level
/// folder, or a whole Qt library.
std::string home(const std::string& path)
{
    const auto library = path.find('/');
    if (path.compare(0, library, "sdk") != 0)
        return path.substr(0, library);
    const auto folder = path.find('/', library + 1);
    return folder == std::string::npos ? path : path.substr(0, folder);
}

bool allowed(const std::string& from, const std::string& to)
{
    if (home(from) == home(to))
        return true;
    for (const auto& edge : ALLOWED)
        if (covers(edge.from, from) && covers(edge.to, to))
            return true;
    return false;
}

} // namespace

TEST(LayeringTest, everyIncludeFollowsTheLayerMap)
{
    const auto all = libraries();
    const std::regex quoted("^\\s*#\\s*include\\s*\"([^\"]+)\"");
    std::vector<std::string> violations;
    std::size_t edges = 0;
    for (const auto& library : all)
        for (const auto& file : sourcesOf(library))
        {
            std::ifstream in(file);
            std::string line;
            std::smatch match;
            const std::string from = libraryPath(library, file);
            while (std::getline(in, line))
            {
                if (!std::regex_search(line, match, quoted))
                    continue;
                const std::string to = resolve(match[1], library, all);
                if (to.empty())
                    continue;
                ++edges;
                if (!allowed(from, to))
                    violations.push_back(from + " includes " + to);
            }
        }
    EXPECT_GT(edges, 1000u) << "the SDK sources were not found below " << LUMORA_PROJECT_DIR;
    for (const auto& violation : violations)
        ADD_FAILURE() << violation << ": not in the layer table of LayeringTest.cpp";
}

TEST(LayeringTest, theSdkNeverIncludesQt)
{
    const Library sdk = libraries().front();
    const std::regex qt("^\\s*#\\s*include\\s*[<\"](Q[A-Za-z]*|Qt[A-Za-z]*/[^>\"]*)[>\"]");
    for (const auto& file : sourcesOf(sdk))
    {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line))
            if (std::regex_search(line, qt))
                ADD_FAILURE() << libraryPath(sdk, file) << " includes Qt: " << line;
    }
}

TEST(LayeringTest, rowsNameExistingLibraries)
{
    // A misspelt row would allow nothing and hide in the table.
    for (const auto& edge : ALLOWED)
        for (const std::string path : {edge.from, edge.to})
        {
            const auto library = path.substr(0, path.find('/'));
            EXPECT_TRUE(library == "sdk" || library == "mek" || library == "gateway-services" || library == "app")
                << path;
            if (library == "sdk" && path != "sdk")
            {
                const fs::path below = fs::path(LUMORA_PROJECT_DIR) / "lumora/lumora/src" / path.substr(4);
                EXPECT_TRUE(fs::is_directory(below) || fs::exists(below.string() + ".h")) << path;
            }
        }
}
