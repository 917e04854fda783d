// Checks the include edges of the SDK and of the Qt libraries above it
// against the layer map in ARCHITECTURE.md at the project's root: every
// quoted include that leaves its own folder must match one row of the table
// below, every row must match an include, and no folders, subfolders
// included, may include each other in a circle, except through an include
// named in the table of circles. Every include counts in that check; a class
// that a row names stands there for itself, with what it reaches through
// its own folder. A new edge is a design decision: add its row (with the
// reason) here and to the map.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// One allowed edge. A path names a library ("sdk", "mek",
/// "gateway-services", "app"), a folder below it or one class (a header and
/// source pair, named without extension); it matches itself and everything
/// below it. The application's files at the top of src are its shell
/// (start-up, main window, language, the gateway's EnOcean telegram list) and
/// are named "app/shell/...".
struct Edge
{
    const char* from;
    const char* to;
    const char* reason;
};

// Within one folder (see home() below) includes are free. Every other edge
// needs its row.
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
    // knxnetip-formats: the KNXnet/IP client's own frames and value types.
    {"sdk/knxnetip-formats", "sdk/knx",
        "the client's KNXnet/IP frames are composite formatters of the formatter library"},
    {"sdk/knxnetip-formats", "sdk/utility", "address texts read through the strict number text"},
    {"sdk/knx", "sdk/utility", "property collections and value texts"},
    // knxsecurity: Data Secure and IP Secure on bytes.
    {"sdk/knxsecurity", "sdk/frame", "secures and opens LPDU and KNXnet/IP frames"},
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
    {"sdk/access", "sdk/utility", "property collections and value texts"},

    // Every Qt library stands on the SDK, which never includes Qt.
    {"mek", "sdk", "the component library drives the SDK's ports and frames"},
    {"gateway-services", "sdk", "gateway services run on the SDK's ports"},
    {"app", "sdk", "the application uses the SDK"},

    // lumora/mek, the component library. core and widgets are its floor.
    {"mek/property", "mek/core", "the property editor is a tree item model"},
    {"mek/property", "mek/widgets", "address and number editors as cell editors"},
    {"mek/filter", "mek/core", "filters travel as variants of the meta types; the colour rule of coloured rows"},
    {"mek/filter", "mek/widgets", "the detail editors use the address editors"},
    {"mek/lumora/access/connection", "mek/core", "port managers post exception messages and meta types"},
    {"mek/lumora/access/connection", "mek/property", "the settings dialog edits a port's properties"},
    {"mek/lumora/access/connection", "mek/widgets", "the custom port dialog uses the IPv4 editor"},
    {"mek/lumora/access/busmonitor", "mek/core", "the telegram list is a document; the colour rule of coloured rows"},
    {"mek/lumora/access/busmonitor", "mek/filter", "the monitor filters what it records"},
    {"mek/lumora/access/busmonitor", "mek/lumora/access/connection",
        "the monitor records what the opened port receives"},

    // src, the application: gateway model and session, link documents, shell.
    {"app/gateway", "gateway-services/ravo2", "the session runs the gateway services"},
    {"app/gateway", "mek/core", "the gateway model posts exception messages"},
    {"app/link", "app/gateway", "a link document shows and edits the gateway model"},
    {"app/link", "app/gesture", "the learn-mode display turns pages by swipes"},
    {"app/link", "mek/core", "the link document is a document"},
    {"app/link", "mek/widgets", "address editors"},
    {"app/link", "mek/lumora/access/connection", "a link document binds to the opened port"},
    {"app/link", "app/shell/SessionErrorReport", "session steps report their errors the shell's way"},
    {"app/link", "app/shell/SlidingStackedWidget", "the learn-mode display slides between pages"},
    {"app/link", "app/shell/BusMonitorDialog", "a link document docks the gateway's EnOcean telegram list"},
    {"app/shell", "app/gateway", "the EnOcean telegram list decodes the gateway's reports"},
    {"app/shell", "app/link", "the main window opens link documents"},
    {"app/shell", "mek/core", "the main window is a document main window"},
    {"app/shell", "mek/lumora/access/busmonitor", "the main window opens KNX telegram lists"},
    {"app/shell", "mek/lumora/access/connection", "the main window holds the port tool bar"},
    {"app/bench", "app", "the transfer benchmark drives the session"},
    {"app/bench", "mek/lumora/access/connection",
        "the benchmark ends the port manager's scan before it exits, as the program does"},
    {"app/bench", "mek/widgets", "the benchmark sets the link document's device address field"},
};

// Inside one folder the subfolders need no row, but they may not include
// each other in a circle either. Where one does on purpose, the include
// that closes it is named here with its reason; the circle check leaves it
// out. Mostly a folder holds the base that its subfolders build on and one
// class on top that reaches into all of them.
const std::vector<Edge> NAMED_CIRCLES{
    {"sdk/frame/FrameDescriber", "sdk/frame",
        "the description's entry point hands bytes to the description and field catalogue of each family"},
    {"sdk/frame/ProtocolDetection", "sdk/frame",
        "recognises the protocol of unnamed bytes by asking the frame class of each family"},
    {"sdk/frame/ip/ServiceFrameFactory", "sdk/frame/ip",
        "builds the service frame of each KNXnet/IP service type; the services derive from ServiceFrame"},
    {"sdk/knx/ApplicationScaffolds", "sdk/knx/cemi/Frame",
        "the device services' telegrams are cEMI L_Data frames, and the cEMI formatters stand on the formatter base"},
    {"sdk/kernel/core/ProtocolStack", "sdk/kernel/ll",
        "the protocol stack builds its link layer on the port it is given; the layer derives from ProtocolLayer"},
    {"sdk/kernel/core/ProtocolStack", "sdk/kernel/tl",
        "the protocol stack builds its transport layer and holds its time-outs; the layer derives from ProtocolLayer"},
    {"sdk/access/core/PortFactory", "sdk/access/ip", "builds the KNXnet/IP ports by their type keys"},
    {"sdk/access/core/PortFactory", "sdk/access/usb", "builds the USB port by its type key"},
    {"sdk/access/core/KnxPortHolder", "sdk/access/ip", "finds the KNXnet/IP ports through their enumerators"},
    {"sdk/access/core/KnxPortHolder", "sdk/access/usb", "finds the USB ports through their enumerator"},
    {"sdk/access/ldm", "sdk/access/core",
        "local device management is part of its port: KnxPort owns it by value, and it sends through the port and "
        "throws the access exceptions"},
    {"sdk/access/ip/tunneling/details", "sdk/access/ip/tunneling/KnxNetIpConnector",
        "the layers hand frames and events to the connector that owns them, through a pointer they do not own"},
    {"sdk/access/ip/tunneling/details", "sdk/access/ip/tunneling/KnxNetIpPacket",
        "the socket layers pass the datagrams up as the connection's packet type"},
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

/// The library path of a file: library name, then its path below the root;
/// the application's top-level files stand in its shell folder.
std::string libraryPath(const Library& library, const fs::path& file)
{
    const std::string relative = file.lexically_relative(library.root).generic_string();
    if (library.name == "app" && relative.find('/') == std::string::npos)
        return library.name + "/shell/" + relative;
    return library.name + "/" + relative;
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

/// Files of one library; the test and fuzz folders of the Qt libraries are
/// not part of them (their executables may reach into every layer).
std::vector<fs::path> sourcesOf(const Library& library)
{
    std::vector<fs::path> files;
    if (!fs::is_directory(library.root))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(library.root))
    {
        const std::string relative = entry.path().lexically_relative(library.root).generic_string();
        if (entry.is_regular_file() && isSource(entry.path()) && relative.rfind("tests/", 0) != 0
            && relative.rfind("fuzz/", 0) != 0)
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

/// The folder of a path that is free to include itself: the top-level folder
/// of its library, or for the component library's access folders
/// ("mek/lumora/access/connection", "mek/lumora/access/busmonitor") the one
/// below access.
std::string home(const std::string& path)
{
    std::size_t end = path.find('/');
    if (end == std::string::npos)
        return path;
    const int depth = path.compare(0, 18, "mek/lumora/access/") == 0 ? 4 : 2;
    for (int part = 1; part < depth && end != std::string::npos; ++part)
        end = path.find('/', end + 1);
    if (end == std::string::npos)
        return path.substr(0, path.rfind('/'));
    return path.substr(0, end);
}

/// The folder that holds a file (the application's shell for its top-level files).
std::string folderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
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

struct Include
{
    std::string from;
    std::string to;
};

/// Every quoted include of a project header, with both ends as library paths.
const std::vector<Include>& projectIncludes()
{
    static const std::vector<Include> includes = [] {
        const auto all = libraries();
        const std::regex quoted("^\\s*#\\s*include\\s*\"([^\"]+)\"");
        std::vector<Include> found;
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
                    if (!to.empty())
                        found.push_back({from, to});
                }
            }
        return found;
    }();
    return includes;
}

/// True when a row's path names one class rather than a folder or library.
bool namesClass(const std::string& path)
{
    for (const auto& library : libraries())
    {
        if (path.compare(0, library.name.size() + 1, library.name + "/") != 0)
            continue;
        std::string below = path.substr(library.name.size() + 1);
        if (library.name == "app" && below.compare(0, 6, "shell/") == 0)
            below = below.substr(6);
        return fs::exists(library.root / (below + ".h")) || fs::exists(library.root / (below + ".cpp"));
    }
    return false;
}

/// The classes that rows of the layer table name (the named exceptions of
/// the map, such as the port's packet type that the stack may include).
const std::vector<std::string>& namedClasses()
{
    static const std::vector<std::string> classes = [] {
        std::set<std::string> found;
        for (const auto& edge : ALLOWED)
            for (const std::string path : {edge.from, edge.to})
                if (namesClass(path))
                    found.insert(path);
        return std::vector<std::string>(found.begin(), found.end());
    }();
    return classes;
}

/// The node of a file in the circle check: the class a row names, or else
/// the folder that holds the file.
std::string nodeOf(const std::string& path)
{
    for (const auto& name : namedClasses())
        if (covers(name, path))
            return name;
    return folderOf(path);
}

bool namedInACircle(const std::string& from, const std::string& to)
{
    for (const auto& edge : NAMED_CIRCLES)
        if (covers(edge.from, from) && covers(edge.to, to))
            return true;
    return false;
}

/// True when some include needs the row: one that it matches and that
/// leaves the folder the row is about (the home for the layer table, the
/// subfolder for the circles).
bool rowMatchesAnInclude(const Edge& edge, const std::function<std::string(const std::string&)>& folder)
{
    for (const auto& include : projectIncludes())
        if (covers(edge.from, include.from) && covers(edge.to, include.to)
            && folder(include.from) != folder(include.to))
            return true;
    return false;
}

} // namespace

TEST(LayeringTest, everyIncludeFollowsTheLayerMap)
{
    EXPECT_GT(projectIncludes().size(), 1000u) << "the sources were not found below " << LUMORA_PROJECT_DIR;
    for (const auto& include : projectIncludes())
        if (!allowed(include.from, include.to))
            ADD_FAILURE() << include.from << " includes " << include.to << ": not in the layer table of LayeringTest.cpp";
}

TEST(LayeringTest, everyRowMatchesAnInclude)
{
    // A row that no include needs any more would allow the next include
    // unseen.
    for (const auto& edge : ALLOWED)
        EXPECT_TRUE(rowMatchesAnInclude(edge, home))
            << edge.from << " -> " << edge.to << ": no include between folders needs this row of the layer table";
    for (const auto& edge : NAMED_CIRCLES)
        EXPECT_TRUE(rowMatchesAnInclude(edge, folderOf))
            << edge.from << " -> " << edge.to << ": no include between subfolders needs this row of the circles";
}

TEST(LayeringTest, noFoldersIncludeEachOtherInACircle)
{
    // The graph of every include between folders, subfolders each on their
    // own; only an include named in the table of circles is left out. A
    // class that a row names (the named exceptions of the map) is a node of
    // its own: the promise of such a row is that the class reaches nothing
    // of the folders that include it, so it counts with every file it
    // reaches through its own folder, and the folder keeps the rest.
    std::map<std::string, std::set<std::string>> graph;
    std::map<std::pair<std::string, std::string>, std::string> example;
    const auto addEdge = [&](const std::string& from, const std::string& to, const Include& include) {
        graph[from].insert(to);
        example.emplace(std::make_pair(from, to), include.from + " includes " + include.to);
    };
    for (const auto& include : projectIncludes())
    {
        const std::string from = nodeOf(include.from);
        const std::string to = nodeOf(include.to);
        if (from == folderOf(include.from) && from != to && !namedInACircle(include.from, include.to))
            addEdge(from, to, include);
    }
    for (const auto& name : namedClasses())
    {
        // The class's own files, then the files of its folder that they reach
        // (each once, so the walk ends); their includes elsewhere are its edges.
        std::set<std::string> reached;
        for (const auto& include : projectIncludes())
            if (covers(name, include.from))
                reached.insert(include.from);
        std::vector<std::string> files(reached.begin(), reached.end());
        for (std::size_t next = 0; next < files.size(); ++next)
            for (const auto& include : projectIncludes())
            {
                if (include.from != files[next] || namedInACircle(include.from, include.to))
                    continue;
                const std::string to = nodeOf(include.to);
                if (to == folderOf(name))
                {
                    if (reached.insert(include.to).second)
                        files.push_back(include.to);
                }
                else if (to != name)
                    addEdge(name, to, include);
            }
    }
    std::map<std::string, int> state; // 1 on the current path, 2 done
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& node) {
        state[node] = 1;
        path.push_back(node);
        for (const auto& next : graph[node])
        {
            if (state[next] == 1)
            {
                std::string circle;
                bool inside = false;
                for (std::size_t i = 0; i < path.size(); ++i)
                {
                    inside = inside || path[i] == next;
                    if (inside)
                        circle += "\n  " + example[{path[i], i + 1 < path.size() ? path[i + 1] : next}];
                }
                ADD_FAILURE() << "folders include each other in a circle:" << circle;
            }
            else if (state[next] == 0)
                visit(next);
        }
        path.pop_back();
        state[node] = 2;
    };
    for (const auto& node : graph)
        if (state[node.first] == 0)
            visit(node.first);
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

TEST(LayeringTest, rowsNameExistingFoldersAndClasses)
{
    // A misspelt row would allow nothing and hide in the table.
    std::set<std::string> known;
    for (const auto& library : libraries())
    {
        known.insert(library.name);
        for (const auto& file : sourcesOf(library))
        {
            std::string path = libraryPath(library, file);
            known.insert(path.substr(0, path.rfind('.')));
            for (auto slash = path.rfind('/'); slash != std::string::npos; slash = path.rfind('/'))
            {
                path.resize(slash);
                known.insert(path);
            }
        }
    }
    for (const auto* table : {&ALLOWED, &NAMED_CIRCLES})
        for (const auto& edge : *table)
            for (const std::string path : {edge.from, edge.to})
                EXPECT_TRUE(known.count(path)) << path << " names no folder or class of the four libraries";
}
