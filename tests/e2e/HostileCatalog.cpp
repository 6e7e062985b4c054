/*
 * Builds a demo catalogue on disk whose packages carry chosen names, offsets and trailers, and
 * gives tests the means to edit, compare and serve it. For a package, its entries are flattened
 * into one data block plus a definition, the result is written over the demo's file, and the MD5
 * list and the database size are then derived from the bytes on disk. That order keeps the list
 * and the size in step with a package even when its content is damaged. Two further parts work
 * independently: a snapshot and comparison of a folder tree, and an HTTPS server that announces a
 * length of the test's choosing for one path.
 */
#include "tests/e2e/HostileCatalog.h"

#include <sys/stat.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "app/catalog/QuarriosCatalog.h"
#include "core/PathCodec.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "io/ResourceLibraryTestBuilder.h"
#include "io/ResourceLibraryWriter.h"
#include "testsupport/TestCa.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

// Used both for cutting the bytes into digests and as the block size stated in the list, so the
// two agree. A package of 2500000 bytes makes three blocks, the last of 402848 bytes.
constexpr int64_t Md5BlockSize = 1048576;

YString Y(const std::string& text)
{
    return PathFromSystem(text);
}

std::string ListsFolder(const std::string& folder)
{
    return folder + "/downloads/" + EditionFileStem.ToUTF8StdString();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    YFileStream output(Y(path), YFileStream::OpenCreate);
    output.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    output.CloseChecked();
}

// The entries' bytes one after another, stored plain, each element told where its bytes are
// unless the entry gives "filestart"/"filesize" itself.
void AddEntries(YElement& parent, const std::vector<HostileEntry>& entries, std::string& data)
{
    for (const HostileEntry& entry : entries) {
        YElement* element = parent.AddChild(Y(entry.element));
        for (const auto& [key, value] : entry.attributes)
            element->SetAttribute(YKey(Y(key)), YVariant(Y(value)));
        if (entry.element == "file") {
            // The offset is the length of the data collected so far, so it must be read before the
            // entry's bytes are appended. Files of 5 and 3 bytes get start 0, size 5 and start 5,
            // size 3. A given "filestart" changes only the attribute; the bytes are still appended
            // in sequence.
            if (entry.attributes.count("filestart") == 0)
                element->SetAttribute(YKey("filestart"), YVariant(static_cast<int64_t>(data.size())));
            if (entry.attributes.count("filesize") == 0)
                element->SetAttribute(YKey("filesize"), YVariant(static_cast<int64_t>(entry.bytes.size())));
            data += entry.bytes;
        }
        // Children append to the same block after their parent, so offsets count from the start of
        // the whole library and not from the enclosing folder.
        AddEntries(*element, entry.children, data);
    }
}

std::string LibraryBytes(const std::string& plugin, const HostilePackage& package)
{
    YElement root{YString("Item")};
    root.SetAttribute("name", YVariant(Y(plugin)));
    root.SetAttribute("destination", YVariant(YString("{vstplugins64}")));
    // Set after the two defaults, so that an entry for "name" or "destination" takes their place.
    for (const auto& [key, value] : package.rootAttributes)
        root.SetAttribute(YKey(Y(key)), YVariant(Y(value)));
    std::string data;
    AddEntries(root, package.entries, data);
    YMemoryStream output;
    output.Write(data.data(), static_cast<int64_t>(data.size()));
    std::string bytes;
    if (package.definition.empty()) {
        // Flags 0: the entries are stored plain, the definition deflated YBX.
        WriteLibraryDefinition(root, output, 0, 50);
        bytes.assign(reinterpret_cast<const char*>(output.GetData()), static_cast<size_t>(output.GetSize()));
    } else {
        // The same trailer flags as the writer's with flags 0: Zstandard (32), nothing compressed.
        bytes = data + package.definition +
                TestLibraryBuilder::Trailer(TestLibraryBuilder::Md5(package.definition), package.definition.size(),
                                            ResourceLibraryZstd);
    }
    // Runs on the finished library, trailer included, and may change its length as well as its
    // bytes.
    if (package.damage)
        package.damage(bytes);
    return bytes;
}

}  // namespace

HostileEntry HostileEntry::File(const std::string& name, const std::string& bytes)
{
    // The element stays "file" and no offset or size is given, which leaves both for AddEntries to
    // fill in.
    HostileEntry entry;
    entry.attributes = {{"name", name}, {"op", "create"}, {"time", DemoFileTime}};
    entry.bytes = bytes;
    return entry;
}

HostileEntry HostileEntry::Dir(const std::string& name, std::vector<HostileEntry> children)
{
    HostileEntry entry;
    entry.element = "dir";
    entry.attributes = {{"name", name}, {"op", "create"}};
    entry.children = std::move(children);
    return entry;
}

std::string PackagePath(const std::string& folder, const std::string& plugin)
{
    return folder + "/CVPKG/" + plugin + "/" + plugin + "_1.0.0.pkgm";
}

std::string Md5ListText(const std::string& fileName, const std::string& bytes, const std::string& sizeLine)
{
    // One item per line: file name, size, block size, then the digests in block order. The size is
    // taken as text and not checked against the bytes, so a test can state a wrong or non-numeric
    // one.
    std::string list = fileName + "\n" + sizeLine + "\n" + std::to_string(Md5BlockSize) + "\n";
    for (const std::string& digest : testsupport::BlockMd5Hex(bytes, Md5BlockSize))
        list += digest + "\n";
    return list;
}

void WriteMd5List(const std::string& folder, const std::string& plugin)
{
    const std::string path = PackagePath(folder, plugin);
    const std::string bytes = testsupport::ReadFileBytes(path);
    const int64_t size = static_cast<int64_t>(bytes.size());
    WriteFile(path + ".md5", Md5ListText(fs::path(path).filename().string(), bytes, std::to_string(size)));
    // The database repeats the package's size, so it is updated together with the list. A plug-in
    // without a database entry throws here, after the list has been written but before the
    // database is saved.
    EditInstallerDatabase(
        folder, [&](YElement& database) { DatabaseVersionOf(database, plugin)->SetAttribute("size", YVariant(size)); });
}

DemoCatalog WriteHostileCatalog(const std::string& folder, const std::map<std::string, HostilePackage>& packages)
{
    // The demo comes first because the loop overwrites its packages and edits the database it
    // wrote.
    DemoCatalog catalog = WriteDemoCatalog(folder);
    BindCompressionStreams();
    for (const auto& [plugin, package] : packages) {
        WriteFile(PackagePath(folder, plugin), LibraryBytes(plugin, package));
        WriteMd5List(folder, plugin);
    }
    return catalog;
}

void EditInstallerDefinition(const std::string& folder, const std::function<void(YElement&)>& edit)
{
    const YString path = Y(ListsFolder(folder) + "/CVInstallerDefinition.ybx");
    YElement definition;
    definition.LoadFile(path);
    // If the callback throws, the save is not reached and the file keeps its former content.
    edit(definition);
    definition.Save(path, true);
}

void EditInstallerDatabase(const std::string& folder, const std::function<void(YElement&)>& edit)
{
    const YString path = Y(ListsFolder(folder) + "/CVINSTALLERDATABASE.xml");
    YElement database;
    database.LoadFile(path);
    edit(database);
    database.SaveXMLFile(path);
}

YElement* FilesElementOf(YElement& definition, const std::string& plugin)
{
    // Only direct children are searched. The element name matches in any case, the path only
    // exactly.
    for (YElement* child = definition.firstChild; child != nullptr; child = child->nextSibling)
        if (child->name.EqualsNoCase(YString("files")) &&
            child->GetAttributeText("path").ToUTF8StdString() == "CVPKG/" + plugin)
            return child;
    throw std::runtime_error("no files element for " + plugin);
}

YElement* DatabaseVersionOf(YElement& database, const std::string& plugin)
{
    // The first child of the matching entry is taken as its version; an entry without children is
    // passed over.
    for (YElement* child = database.firstChild; child != nullptr; child = child->nextSibling)
        if (child->GetAttributeText("name").ToUTF8StdString() == plugin && child->firstChild != nullptr)
            return child->firstChild;
    throw std::runtime_error("no database entry for " + plugin);
}

std::map<std::string, std::string> TreeOutside(const std::string& root, const std::vector<std::string>& excluded)
{
    std::map<std::string, std::string> tree;
    std::error_code error;
    // Errors go into the code instead of being thrown: a root that cannot be opened gives an empty
    // map, and an error while advancing ends the walk with what was collected.
    fs::recursive_directory_iterator walk(root, fs::directory_options::none, error);
    for (auto at = walk; !error && at != fs::recursive_directory_iterator(); at.increment(error)) {
        const std::string path = at->path().string();
        bool skip = false;
        // The added slash keeps the match to whole folder names: excluding "/h/a" skips "/h/a" and
        // "/h/a/x" but not "/h/ab".
        for (const std::string& folder : excluded)
            skip = skip || path == folder || path.rfind(folder + "/", 0) == 0;
        if (skip) {
            // Keeps the walk from descending into an excluded folder at all. Links need no such
            // step, as the walk does not follow them.
            if (at->is_directory(error) && !at->is_symlink(error))
                at.disable_recursion_pending();
            continue;
        }
        // lstat describes a link itself, not its target. Files carry size, digest and modification
        // time in seconds, so a rewrite with equal bytes can still show. Folders carry no time, so
        // a change inside an excluded folder does not mark its parent as changed.
        struct stat status {};
        std::string description;
        if (lstat(path.c_str(), &status) != 0)
            description = "unreadable";
        else if (S_ISLNK(status.st_mode))
            description = "link -> " + fs::read_symlink(path, error).string();
        else if (S_ISDIR(status.st_mode))
            description = "folder";
        else if (S_ISREG(status.st_mode))
            description = "file " + std::to_string(status.st_size) + " " +
                          testsupport::Md5Hex(testsupport::ReadFileBytes(path)) + " " + std::to_string(status.st_mtime);
        else
            description = "other";
        tree[fs::relative(path, root).string()] = description;
    }
    return tree;
}

std::string TreeDifference(const std::map<std::string, std::string>& before,
                           const std::map<std::string, std::string>& after)
{
    // The first pass finds removed and changed entries, the second added ones, each in path order.
    // A renamed file appears as one removed and one added line.
    std::ostringstream text;
    for (const auto& [path, entry] : before) {
        auto found = after.find(path);
        if (found == after.end())
            text << "removed " << path << " (" << entry << ")\n";
        else if (found->second != entry)
            text << "changed " << path << ": " << entry << " -> " << found->second << "\n";
    }
    for (const auto& [path, entry] : after)
        if (before.count(path) == 0)
            text << "added " << path << " (" << entry << ")\n";
    return text.str();
}

// Defined here so that the header needs only a forward declaration and does not pull in httplib.
struct ClaimingServer::Server {
    Server(const char* cert, const char* key) : https(cert, key) {}
    httplib::SSLServer https;
};

ClaimingServer::ClaimingServer(const std::string& root, const std::string& claimedPath, int64_t claimedLength)
{
    const testsupport::CertificateFiles& certificate = testsupport::TestCa::Shared().Server();
    server = std::make_unique<Server>(certificate.CertPath.c_str(), certificate.KeyPath.c_str());
    if (!server->https.is_valid())
        throw std::runtime_error("claiming server: certificate not usable");
    // The handler runs on the server's threads after the constructor has returned, so it holds
    // copies of the strings; the counter it reaches through this is atomic.
    server->https.Get(
        ".*", [this, root, claimedPath, claimedLength](const httplib::Request& request, httplib::Response& response) {
            if (request.path.find("..") != std::string::npos) {
                response.status = 404;
                return;
            }
            // Shared with the content provider below, which is called after this handler has
            // returned and still needs the bytes.
            auto bytes = std::make_shared<std::string>(testsupport::ReadFileBytes(root + request.path));
            if (bytes->empty()) {
                response.status = 404;
                return;
            }
            if (request.path != claimedPath) {
                response.set_content(*bytes, "application/octet-stream");
                return;
            }
            ++claimed;
            // With ranges left in the request, httplib would answer with the requested part
            // instead of the full claimed length.
            const_cast<httplib::Request&>(request).ranges.clear();
            response.set_content_provider(static_cast<size_t>(claimedLength), "application/octet-stream",
                                          [bytes](size_t offset, size_t, httplib::DataSink& sink) {
                                              // For a file of 100000 bytes and a claim of 1000000,
                                              // the calls send 65536 bytes, then 34464, and the
                                              // third, at offset 100000, returns false.
                                              if (offset >= bytes->size())
                                                  return false;  // the claimed rest never comes: the connection closes
                                              const size_t piece = std::min<size_t>(bytes->size() - offset, 65536);
                                              return sink.write(bytes->data() + offset, piece);
                                          });
        });
    // One request per connection, so a client has to connect anew for its next one.
    server->https.set_keep_alive_max_count(1);
    // The system picks a free port. Binding before the thread starts makes the port known to
    // HostPort, and a failure throws while there is no running thread to join.
    port = server->https.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        throw std::runtime_error("claiming server: cannot bind");
    thread = std::thread([this] { server->https.listen_after_bind(); });
    // Waits until the server accepts requests, so that a test can connect right after
    // construction; the wait lasts 30 seconds at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!server->https.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ClaimingServer::~ClaimingServer()
{
    // The thread returns from listening only once the server stops, so the stop must precede the
    // join. The join in turn ends the thread's use of the server before the members are destroyed.
    server->https.stop();
    if (thread.joinable())
        thread.join();
}

std::string ClaimingServer::HostPort() const
{
    return "127.0.0.1:" + std::to_string(port);
}

}  // namespace e2e
