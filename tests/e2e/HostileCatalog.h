#pragma once
// Hostile catalogues for the end-to-end tests: the demo catalogue with one package replaced by a
// package built entry by entry (any names, any "filestart"/"filesize", damaged trailers), and
// with the installation definition and database edited in place.
//
//     HostilePackage package;
//     package.entries.push_back(HostileEntry::File("../../escape.txt", "bytes"));
//     DemoCatalog catalog = WriteHostileCatalog(folder, {{"Aurora", package}});
//     EditInstallerDefinition(folder, [](YElement& definition) { ... });
//
// Plus a guard for "nothing outside the allowed folders changed": a snapshot of every entry
// below a folder except the allowed ones.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/demo_catalog/DemoCatalog.h"

class YElement;

namespace e2e {

// One element of a package definition below its root: a "file" with bytes, or a "dir".
struct HostileEntry {
    std::string element = "file";
    // Attributes as text ("name", "op", "time", "filestart", "filesize" ...). "filestart" and
    // "filesize" are set from the bytes unless given here.
    std::map<std::string, std::string> attributes;
    std::string bytes;
    std::vector<HostileEntry> children;

    // A "file" created with the demo's fixed time.
    static HostileEntry File(const std::string& name, const std::string& bytes);
    static HostileEntry Dir(const std::string& name, std::vector<HostileEntry> children = {});
};

struct HostilePackage {
    // Attributes of the root "Item" ("name" is the plug-in's, "destination" "{vstplugins64}"
    // unless given).
    std::map<std::string, std::string> rootAttributes;
    std::vector<HostileEntry> entries;
    // Applied to the written library's bytes before its MD5 list is made (a damaged trailer).
    std::function<void(std::string&)> damage;
    // When not empty: the library's serialised definition (YBX bytes) instead of the one made
    // from the attributes and entries; the trailer gives its true size and digest.
    std::string definition;
};

// Writes the demo catalogue (version 1) into folder, then every package of the map over the
// demo's package of that plug-in, with a matching MD5 list and database size. The returned
// description is the demo's (its manifest does not know the hostile packages).
DemoCatalog WriteHostileCatalog(const std::string& folder, const std::map<std::string, HostilePackage>& packages);

// The package file of a plug-in in a catalogue folder, and its MD5 list (path + ".md5").
std::string PackagePath(const std::string& folder, const std::string& plugin);
// Rewrites the MD5 list of a package and the database's "size" of it from its current bytes.
void WriteMd5List(const std::string& folder, const std::string& plugin);
// An MD5 list of the bytes (1 MiB blocks) whose line 2, the size, is sizeLine.
std::string Md5ListText(const std::string& fileName, const std::string& bytes, const std::string& sizeLine);

// Loads, edits and saves the catalogue's installation definition (YBX) or database (XML).
void EditInstallerDefinition(const std::string& folder, const std::function<void(YElement&)>& edit);
void EditInstallerDatabase(const std::string& folder, const std::function<void(YElement&)>& edit);
// The "files" element of the definition whose "path" names the plug-in's folder.
YElement* FilesElementOf(YElement& definition, const std::string& plugin);
// The version element of the database for the plug-in.
YElement* DatabaseVersionOf(YElement& database, const std::string& plugin);

// Every entry below root (files with their bytes' MD5, links with their target, folders),
// keyed by the relative path, except the entries below the excluded folders (absolute paths).
std::map<std::string, std::string> TreeOutside(const std::string& root, const std::vector<std::string>& excluded);
// A readable account of two trees' differences (empty when equal).
std::string TreeDifference(const std::map<std::string, std::string>& before,
                           const std::map<std::string, std::string>& after);

// An HTTPS server (certificate of TestCa::Shared()) that serves a folder, except that its
// answer for one path claims a Content-Length of claimedLength, sends the file's true bytes and
// then closes the connection. Range is ignored there (200 from byte 0).
class ClaimingServer {
public:
    ClaimingServer(const std::string& root, const std::string& claimedPath, int64_t claimedLength);
    ~ClaimingServer();
    ClaimingServer(const ClaimingServer&) = delete;
    ClaimingServer& operator=(const ClaimingServer&) = delete;

    std::string HostPort() const;  // "127.0.0.1:PORT"
    int ClaimedAnswers() const { return claimed.load(); }

private:
    struct Server;
    std::unique_ptr<Server> server;
    std::thread thread;
    int port = 0;
    std::atomic<int> claimed{0};
};

}  // namespace e2e
