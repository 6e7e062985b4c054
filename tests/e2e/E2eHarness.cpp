/*
 * Runs the program under test in a throwaway home and turns what it leaves on disk into values a
 * test can compare. Home builds the folders. Its Start spawns the program with an environment made
 * from scratch and its output sent to files numbered by run, and Wait reaps it and reads those
 * files back, so both calls need the same run number. The free functions read logs, state trees
 * and plug-in folders below that home. TakeSnapshot and ExpectInstalledExactly combine them, one
 * to compare a home with itself later, the other with the catalogue.
 */
#include "tests/e2e/E2eHarness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <random>
#include <sstream>

#include "core/PathCodec.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "testsupport/TestCa.h"
#include "text/YElement.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

// The account the program runs as when the tests run as root.
struct passwd* Nobody()
{
    // Looked up once and kept, also when the result is null because the machine has no such
    // account; callers test for that.
    static struct passwd* nobody = getpwnam("nobody");
    return nobody;
}

}  // namespace

uint64_t TestSeed()
{
    // The seed is chosen and printed on the first call; later calls, from whichever thread, return
    // the same value.
    static std::once_flag once;
    static uint64_t seed = 0;
    std::call_once(once, [] {
        // An empty variable counts as unset. The text is read as decimal, and strtoull gives 0 for
        // text that does not start with a number. Without it, two draws are joined because
        // random_device yields 32 bits at a time and the seed has 64.
        if (const char* given = std::getenv("QUARRIO_TEST_SEED"); given != nullptr && *given != '\0')
            seed = std::strtoull(given, nullptr, 10);
        else
            seed = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
        std::cout << "QUARRIO_TEST_SEED=" << seed << std::endl;
    });
    return seed;
}

// The root can be taken from temp here because the class declares temp first, so it is constructed
// first. The canonical form has links resolved, so paths built from root match what the program
// sees when it resolves its own.
Home::Home() : root(fs::canonical(temp.Path()).string())
{
    home = root + "/home";
    dataHome = home + "/.local/share";
    configHome = home + "/.config";
    runtime = root + "/runtime";
    // Needs the four paths above; the root branch below in turn needs the finished tree, since it
    // hands over what exists at that moment.
    Populate();
    caFile = temp.Write("ca.pem", testsupport::ReadFileBytes(testsupport::TestCa::Shared().CaFile()));
    program = QUARRIO_PROGRAM;
    if (geteuid() == 0) {
        // The copy is made before the hand-over so that it changes owner with the rest.
        program = root + "/CorvantaManager";
        fs::copy_file(QUARRIO_PROGRAM, program);
        GiveToNobody();
    }
}

void Home::Populate()
{
    for (const std::string& folder :
         {dataHome, configHome, runtime, root + "/tmp", home + "/Downloads", home + "/Documents", home + "/Music"})
        fs::create_directories(folder);
    // The XDG rules ask for a runtime folder only its owner can enter. Replacing the mode gives
    // exactly 0700 whatever the umask was.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    // The path repeats configHome relative to the temporary folder, so the two must change
    // together. $HOME is written literally and is expanded by whoever reads the file.
    temp.Write("home/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                                              "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
                                              "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
}

// Any format other than "VST" and "VST3" gets the AAX folder, a misspelt one too.
std::string Home::FormatFolder(const std::string& format) const
{
    if (format == "VST")
        return home + "/.vst";
    if (format == "VST3")
        return home + "/.vst3";
    return home + "/.aax";
}

std::vector<std::string> Home::PluginFolders() const
{
    return {FormatFolder("VST"), FormatFolder("VST3"), FormatFolder("AAX")};
}

// Builds the command line and the environment as strings, then passes pointers into them to
// posix_spawn. It returns while the program is still running; a caller that gets a pid passes it
// to Wait with the same run number, or the child stays unreaped.
pid_t Home::Start(const std::vector<std::string>& arguments, const std::string& server, int run,
                  const std::vector<std::string>& extraEnvironment)
{
    // Repeated before each start, because files the test added since the last one belong to root
    // and the program might not be able to change them.
    if (geteuid() == 0)
        GiveToNobody();
    std::vector<std::string> command;
    if (geteuid() == 0) {
        if (Nobody() == nullptr) {
            ADD_FAILURE() << "no account \"nobody\" to run the program as";
            return -1;
        }
        // If nobody is 65534 the line becomes: setpriv --reuid=65534 --regid=65534 --clear-groups
        // -- prefix program arguments. The "--" keeps setpriv from reading what follows as its own
        // options. The prefix comes after it, so it runs as nobody as well.
        command = {"/usr/bin/setpriv", "--reuid=" + std::to_string(Nobody()->pw_uid),
                   "--regid=" + std::to_string(Nobody()->pw_gid), "--clear-groups", "--"};
    }
    command.insert(command.end(), commandPrefix.begin(), commandPrefix.end());
    command.push_back(program);
    command.insert(command.end(), arguments.begin(), arguments.end());

    // The list replaces the test's own environment instead of extending it, so the developer's
    // real home and settings do not reach the program. Only the four variables named below are
    // passed on, and only when they are set.
    std::vector<std::string> environment = {"HOME=" + home,
                                            "XDG_DATA_HOME=" + dataHome,
                                            "XDG_CONFIG_HOME=" + configHome,
                                            "XDG_RUNTIME_DIR=" + runtime,
                                            "TMPDIR=" + root + "/tmp",
                                            "PATH=/usr/bin:/bin",
                                            "LANG=C.UTF-8",
                                            "QUARRIO_DOWNLOAD_SERVER=" + server,
                                            "QUARRIO_WEB_SERVER=" + server,
                                            "QUARRIO_CA_FILE=" + caFile};
    for (const char* passed : {"TZ", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(passed))
            environment.push_back(std::string(passed) + "=" + value);
    // Appended, not merged: an entry whose name is already in the list does not replace the
    // earlier one.
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());

    // The pointers lead into the strings of command and environment, so neither vector may change
    // between here and the spawn. Both arrays must end with a null pointer.
    std::vector<char*> argv;
    for (std::string& part : command)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& part : environment)
        envp.push_back(part.data());
    envp.push_back(nullptr);

    const std::string out = OutPath(run), err = ErrPath(run);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child before it executes anything, so as root the output files are
    // opened before setpriv changes the account. Truncating means a reused run number starts with
    // empty files.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
    pid_t pid = -1;
    // posix_spawn returns the error number itself and does not search PATH, so argv[0] has to be a
    // path. Under setpriv or a prefix, only a failure to start that first command shows here; a
    // failure further along shows in the exit code.
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << error;
    return error == 0 ? pid : -1;
}

RunResult Home::Wait(pid_t pid, int run)
{
    RunResult result;
    int status = 0;
    // A failed Start gives -1, which waitpid would take as "any child" and so might reap another
    // run. In that case the result keeps its default exit code of -1000.
    if (pid <= 0 || waitpid(pid, &status, 0) != pid)
        return result;
    // An exit with 3 gives 3; an end by SIGKILL gives -9, so the sign tells the two apart.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    result.out = testsupport::ReadFileBytes(OutPath(run));
    result.err = testsupport::ReadFileBytes(ErrPath(run));
    return result;
}

RunResult Home::Run(const std::vector<std::string>& arguments, const std::string& server,
                    const std::vector<std::string>& extraEnvironment)
{
    // Taken once and kept in a variable, because Start and Wait must name the same output files.
    const int run = NextRun();
    return Wait(Start(arguments, server, run, extraEnvironment), run);
}

void Home::GiveToNobody() const
{
    if (Nobody() == nullptr)
        return;
    std::error_code ignored;
    // lchown changes a link itself and not its target, so a link that leads out of the temporary
    // folder leaves the file there alone.
    lchown(root.c_str(), Nobody()->pw_uid, Nobody()->pw_gid);
    for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
        lchown(entry.path().c_str(), Nobody()->pw_uid, Nobody()->pw_gid);
}

std::set<std::string> FilesBelow(const std::string& folder)
{
    std::set<std::string> files;
    std::error_code ignored;
    // A missing folder and an empty one give the same empty set.
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
        if (!entry.is_directory() || entry.is_symlink())
            files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

// Only a YException counts as a failed load; other exceptions pass through. The message is left
// untouched on success.
bool LoadsStrictly(const std::string& path, std::string* message)
{
    try {
        YElement tree;
        tree.LoadFile(PathFromSystem(path));
        return true;
    } catch (const YException& e) {
        if (message != nullptr)
            *message = e.message.ToUTF8StdString();
        return false;
    }
}

std::unique_ptr<YElement> LoadState(const std::string& path)
{
    auto tree = std::make_unique<YElement>();
    try {
        tree->LoadFile(PathFromSystem(path));
    } catch (const YException& e) {
        // A non-fatal failure: the caller goes on with a tree that is never null, and its lookups
        // then fail with their own messages.
        ADD_FAILURE() << path << ": " << e.message.ToUTF8StdString();
    }
    return tree;
}

// Looks at direct children only, compares the exact spelling and returns the first match. The
// pointer belongs to the tree and must not outlive it.
YElement* StateOf(YElement& tree, const std::string& name)
{
    for (YElement* child = tree.firstChild; child != nullptr; child = child->nextSibling)
        if (child->GetAttributeText("name").ToUTF8StdString() == name)
            return child;
    return nullptr;
}

// Takes the result of StateOf as it comes: a null element gives a text that fails the comparison
// and explains it, instead of a crash.
std::string Attribute(YElement* element, const std::string& key)
{
    return element == nullptr ? "<no state>" : element->GetAttributeText(YKey(PathFromSystem(key))).ToUTF8StdString();
}

std::vector<std::string> LogMessages(const std::string& log)
{
    std::vector<std::string> messages;
    size_t start = 0;
    while (start < log.size()) {
        // Only CR LF ends a line, so a bare line feed inside a message stays part of it. A last
        // line without CR LF runs to the end of the log.
        size_t end = log.find("\r\n", start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        bool stamped = line.size() >= 20;
        for (size_t i = 0; stamped && i < 20; ++i) {
            const char c = line[i];
            // A "d" stands for any digit and every other character for itself; values are not
            // range-checked. "2024-05-06 07:08:09 Log start" matches all 20 characters and yields
            // "Log start".
            const char* shape = "dddd-dd-dd dd:dd:dd ";
            stamped = shape[i] == 'd' ? (c >= '0' && c <= '9') : c == shape[i];
        }
        messages.push_back(stamped ? line.substr(20) : "<no stamp> " + line);
        start = end + 2;
    }
    return messages;
}

bool LogContains(const Home& home, const std::string& text)
{
    // The stamps are already removed and each message is searched alone, so a text that spans two
    // log lines is not found.
    for (const std::string& message : LogMessages(testsupport::ReadFileBytes(home.LogPath())))
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

namespace {

std::string CompactXml(YElement* element)
{
    if (element == nullptr)
        return "<none>";
    YElement copy;
    copy.Assign(*element);
    YMemoryStream stream;
    copy.WriteXML(stream, XmlLayout::Compact);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

}  // namespace

// Walks the three plug-in folders, then the uninstall records, then the settings of the
// catalogue's plug-ins. Snapshots are comparable only when taken with the same catalogue.
Snapshot TakeSnapshot(const Home& home, const DemoCatalog& catalog)
{
    Snapshot snapshot;
    for (const char* format : {"VST", "VST3", "AAX"}) {
        const std::string folder = home.FormatFolder(format);
        std::error_code ignored;
        // symlink_status does not follow links, so a dangling link in the folder's place is not
        // taken for a missing folder. A missing folder adds no entries.
        if (!fs::exists(fs::symlink_status(folder)))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
            SnapshotEntry item;
            struct stat status {};
            // lstat describes a link itself, not its target. If it fails, the entry is still
            // recorded with type '?', so it does not vanish from the comparison.
            if (lstat(entry.path().c_str(), &status) == 0) {
                item.type = S_ISREG(status.st_mode)   ? 'f'
                            : S_ISDIR(status.st_mode) ? 'd'
                            : S_ISLNK(status.st_mode) ? 'l'
                                                      : '?';
                // Only regular files record a size, since that of a folder depends on the file
                // system.
                item.size = S_ISREG(status.st_mode) ? status.st_size : 0;
                item.mtime = status.st_mtime;
                if (item.type == 'f')
                    item.md5 = testsupport::Md5Hex(testsupport::ReadFileBytes(entry.path().string()));
            }
            snapshot.pluginEntries[std::string(format) + "/" + fs::relative(entry.path(), folder).string()] = item;
        }
    }
    const std::string uninstall = home.UserData() + "/Uninstall";
    for (const std::string& name : FilesBelow(uninstall))
        if (name.size() > 6 && name.compare(name.size() - 6, 6, ".state") == 0)
            snapshot.states[name] = testsupport::ReadFileBytes(uninstall + "/" + name);
    YElement packages, plugins;
    std::string ignoredMessage;
    if (LoadsStrictly(home.UserData() + "/SettingsPackage.xml", &ignoredMessage))
        packages.LoadFile(PathFromSystem(home.UserData() + "/SettingsPackage.xml"));
    if (LoadsStrictly(home.UserData() + "/SettingsPlugins.xml", &ignoredMessage))
        plugins.LoadFile(PathFromSystem(home.UserData() + "/SettingsPlugins.xml"));
    for (const std::string& name : catalog.plugins) {
        snapshot.settings["package:" + name] = CompactXml(StateOf(packages, name));
        snapshot.settings["plugin:" + name] = CompactXml(StateOf(plugins, name));
    }
    return snapshot;
}

// Entries and states take two passes, one for what is missing or changed and one for what was
// added. Settings need one, because TakeSnapshot writes both keys for every catalogue name, found
// or not.
std::string DescribeDifference(const Snapshot& expected, const Snapshot& actual)
{
    std::ostringstream text;
    // Prints the same four fields that the comparison of entries uses, so a "changed" line shows
    // what differs.
    auto entryText = [](const SnapshotEntry& e) {
        return std::string(1, e.type) + " size " + std::to_string(e.size) + " md5 " + e.md5 + " mtime " +
               std::to_string(e.mtime);
    };
    for (const auto& [path, entry] : expected.pluginEntries) {
        auto found = actual.pluginEntries.find(path);
        if (found == actual.pluginEntries.end())
            text << "missing " << path << "\n";
        else if (!(found->second == entry))
            text << "changed " << path << ": " << entryText(entry) << " -> " << entryText(found->second) << "\n";
    }
    for (const auto& [path, entry] : actual.pluginEntries)
        if (expected.pluginEntries.count(path) == 0)
            text << "added " << path << ": " << entryText(entry) << "\n";
    for (const auto& [name, bytes] : expected.states) {
        auto found = actual.states.find(name);
        if (found == actual.states.end())
            text << "missing state " << name << "\n";
        else if (found->second != bytes)
            text << "changed state " << name << "\n";
    }
    for (const auto& [name, bytes] : actual.states)
        if (expected.states.count(name) == 0)
            text << "added state " << name << "\n";
    for (const auto& [key, xml] : expected.settings) {
        auto found = actual.settings.find(key);
        const std::string now = found == actual.settings.end() ? "<absent>" : found->second;
        if (now != xml)
            text << "settings " << key << ": " << xml << " -> " << now << "\n";
    }
    return text.str();
}

testsupport::HttpsTestServer::Options ServingFolder(const std::string& root)
{
    testsupport::HttpsTestServer::Options options;
    options.Root = root;
    return options;
}

int64_t UtcSecondsOf(const std::string& time)
{
    struct tm fields {};
    if (std::sscanf(time.c_str(), "%d-%d-%d %d:%d:%d", &fields.tm_year, &fields.tm_mon, &fields.tm_mday,
                    &fields.tm_hour, &fields.tm_min, &fields.tm_sec) != 6)
        return -1;
    // struct tm counts years from 1900 and months from 0. "1970-01-02 00:00:10" becomes year 70,
    // month 0, day 2, and timegm gives 86410. Unlike mktime it ignores the local time zone, so TZ
    // does not shift the result.
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    return static_cast<int64_t>(timegm(&fields));
}

void ExpectInstalledExactly(const Home& home, const DemoCatalog& catalog)
{
    // All three formats start with an empty set, so a format without catalogue files is still
    // checked, and its folder must then be empty.
    std::map<std::string, std::set<std::string>> expected = {{"VST", {}}, {"VST3", {}}, {"AAX", {}}};
    for (const DemoFile& file : catalog.files) {
        const std::string path = home.FormatFolder(file.format) + "/" + file.relativePath;
        expected[file.format].insert(file.relativePath);
        struct stat status {};
        // Fatal, because the checks below read status. It leaves this function only; the calling
        // test continues.
        ASSERT_EQ(lstat(path.c_str(), &status), 0) << path;
        EXPECT_TRUE(S_ISREG(status.st_mode)) << path << " is not a regular file";
        const std::string bytes = testsupport::ReadFileBytes(path);
        EXPECT_EQ(static_cast<int64_t>(bytes.size()), file.size) << path;
        EXPECT_EQ(testsupport::Md5Hex(bytes), file.md5) << path;
        ASSERT_NE(UtcSecondsOf(file.time), -1) << file.time;
        EXPECT_EQ(status.st_mtime, UtcSecondsOf(file.time)) << path;
    }
    // Nothing else lands in the plug-in folders.
    for (const auto& [format, files] : expected)
        EXPECT_EQ(FilesBelow(home.FormatFolder(format)), files) << format;

    std::set<std::string> records;
    for (const std::string& plugin : catalog.plugins)
        records.insert(plugin + ".state");
    EXPECT_EQ(FilesBelow(home.UserData() + "/Uninstall"), records);

    auto packages = LoadState(home.UserData() + "/SettingsPackage.xml");
    auto plugins = LoadState(home.UserData() + "/SettingsPlugins.xml");
    for (const std::string& name : catalog.plugins) {
        // The pointer leads into the tree held by packages, which therefore has to live through
        // the loop.
        YElement* package = StateOf(*packages, name);
        EXPECT_EQ(Attribute(package, "Installed"), "1") << name;
        EXPECT_EQ(Attribute(package, "Version"), catalog.version) << name;
        EXPECT_EQ(Attribute(package, "InstalledPackageVersion"), catalog.version) << name;
        EXPECT_EQ(Attribute(StateOf(*plugins, name), "Installed"), "1") << name;
    }
}

}  // namespace e2e
