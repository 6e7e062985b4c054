/*
 * Runs the backup and restore commands against a temporary user folder, with recorded dialogs in
 * place of real windows. Tests write preset files there, queue a file name for the dialog to
 * choose, run a command and then compare the report text, the dialog calls and the bytes on disk.
 * Packs with paths that a backup would not produce are built by hand through an in-memory entry
 * provider. One test runs restores on a second thread against the manager's saves, and the last
 * checks the two path rules without files.
 */
#include "presets/window/PresetBackup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/ResourceLibraryWriter.h"
#include "io/YResourceLibrary.h"
#include "presets/PresetDialogsTestHelpers.h"
#include "presets/PresetTestHelpers.h"
#include "presets/PresetTree.h"
#include "presets/YPresetManager.h"
#include "text/YElement.h"

using presettest::FromXml;
using presettest::Outline;
using presettest::RecordingDialogs;
using presettest::Utf8;

namespace {

namespace fs = std::filesystem;

// Gives an empty string for a file that cannot be opened, so comparing with known bytes also shows
// that the file exists.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A preset file's bytes: the tree of the XML text saved as YBX.
std::string PresetFileBytes(const std::string& xml)
{
    YElement tree;
    FromXml(tree, xml);
    YMemoryStream out;
    // A merge saves XML, so this other format lets the tests tell a file that was merged from one
    // that holds the original or the packed bytes.
    tree.SaveYBX(out, false);
    return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetLength()));
}

// Packs whatever paths and bytes are given, as a backup written elsewhere could hold them.
class MemoryEntries : public ResourceEntryProvider {
public:
    YStream* OpenEntry(const YString&, YElement& element) override
    {
        // The root element has no parent and carries no path, so it has no bytes to give.
        if (element.parent == nullptr)
            return nullptr;
        // Throws for a path that MakePack did not register, so a mismatch cannot pass as an empty
        // entry.
        const std::string& bytes = entries.at(Utf8(element.GetAttributeText(YKey("path"))));
        auto* stream = new YMemoryStream();
        stream->Write(bytes.data(), int64_t(bytes.size()));
        // The writing left the position at the end; without the rewind a reader would find no
        // bytes.
        stream->Seek(0, YStream::FromStart);
        return stream;
    }
    // Keyed by the UTF-8 path as given; for a path listed twice the later bytes serve both
    // entries.
    std::map<std::string, std::string> entries;
};

// Gives each test its own user folder, manager and recorders, with helpers to write below the
// brand folder and to build and list packs.
class PresetBackup : public presettest::PresetHomeTest {
protected:
    std::string Brand(const std::string& relative = "") const { return UserFile(relative); }
    void WriteFile(const std::string& relative, const std::string& bytes)
    {
        // Spells out the folder that Brand gets from UserFile. The two must stay the same, because
        // files written here are read back through Brand.
        temp.Write("share/Corvanta/" + relative, bytes);
    }

    // A pack of the entries in order (paths as given).
    std::string MakePack(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        MemoryEntries provider;
        YElement root(YString("PresetBackup"));
        for (const auto& [path, bytes] : entries) {
            provider.entries[path] = bytes;
            // The path goes in unchecked, which lets the tests offer the restore absolute paths,
            // ".." parts and old names.
            root.AddChild(YString("file"))->SetAttribute(YKey("path"), YVariant(testsupport::FromUtf8(path)));
        }
        // The name is fixed, so a second call in the same test replaces the first pack.
        const std::string pack = temp / "in.presetbackup";
        YFileStream out(Y(pack), YFileStream::OpenCreate);
        // The same last two arguments as in WritePresetBackup, so these packs are stored the way
        // real backups are.
        WriteResourceLibrary(YString(), root, out, provider, nullptr, 0x23, 80);
        out.Close();
        return pack;
    }
    std::vector<std::string> PackPaths(const std::string& pack)
    {
        YResourceLibrary library;
        library.OpenFile(Y(pack));
        std::vector<std::string> paths;
        for (YElement* e = library.firstChild; e; e = e->nextSibling)
            paths.push_back(Utf8(e->GetAttributeText(YKey("path"))));
        return paths;
    }
    RecordingDialogs dialogs;
    YPresetManager manager;
    presettest::TwoSettings target;
    presettest::CountingWindow host;
};

TEST_F(PresetBackup, BackupAndRestoreKeepTheSamePathsAndNeverGatherTheirSafetyCopies)
{
    // Two files that belong in the backup, followed by those that do not: another suffix, an
    // old-style name, a safety copy, a link to a file and a link to a folder.
    WriteFile("ytest.presets", PresetFileBytes("<ytestpresets><preset name='A' X='1'/></ytestpresets>"));
    WriteFile("Product/yother.presets", PresetFileBytes("<p><preset name='B'/><preset name='C'/></p>"));
    WriteFile("Product/notes.txt", "x");
    WriteFile("old/ytestpresets.xml", "<p/>");
    WriteFile("PRESETBACKUP/stale.presets", "<p/>");
    temp.Write("outside/secret.presets", PresetFileBytes("<p><preset name='S'/></p>"));
    fs::create_symlink(temp / "outside/secret.presets", Brand("linked.presets"));
    fs::create_symlink(temp / "outside", Brand("linkedfolder"));

    const std::string first = temp / "first.presetbackup";
    dialogs.files = {first};
    BackupAllPresets(dialogs);
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors[0];
    EXPECT_EQ(dialogs.fileWindows, std::vector<std::string>{"BackupPresets|Backup presets for all Yostrel "
                                                            "software|Preset backup files|presetbackup|save"});
    ASSERT_EQ(dialogs.reports.size(), 1u);
    EXPECT_EQ(dialogs.reports[0].first, "Backup");
    // Two of the candidates remain, in natural order and not in the order they were written.
    EXPECT_EQ(dialogs.reports[0].second,
              "Backup has been successful, processed 2 preset files:\n\nProduct/yother.presets, ytest.presets");
    EXPECT_EQ(dialogs.progressText, "Backing up presets");
    EXPECT_EQ(dialogs.progressMaximum, 2);
    EXPECT_EQ(dialogs.cursor, (std::vector<bool>{true, false}));
    // The temporary name is gone once the pack has been renamed into place.
    EXPECT_FALSE(fs::exists(first + ".~tmp"));
    const std::vector<std::string> paths = PackPaths(first);
    EXPECT_EQ(paths, (std::vector<std::string>{"Product/yother.presets", "ytest.presets"}));
    {
        YResourceLibrary library;
        library.OpenFile(Y(first));
        EXPECT_EQ(library.GetFlags(), 0x23u);
        EXPECT_TRUE(library.IsNamed(YString("PresetBackup")));
    }

    // The manager gets a target, so the reload at the end of the restore has a file to read and
    // its tree can be checked.
    manager.SetTarget(&target, YString("ytest"), nullptr, YString());
    dialogs.files = {first};
    RestoreAllPresets(dialogs, manager, host);
    ASSERT_EQ(dialogs.reports.size(), 2u);
    EXPECT_EQ(dialogs.reports[1].first, "Restore from backup");
    // Both files still exist, so both are merged with their own backup; each merge replaces
    // presets and therefore counts as written.
    EXPECT_EQ(dialogs.reports[1].second,
              "Restore has been successful, processed 2 preset files:\n\nProduct/yother.presets, ytest.presets");
    EXPECT_EQ(dialogs.questions.back(), "Are you sure you want to replace all preset files for every Yostrel "
                                        "software with the contents of the backup?");
    EXPECT_TRUE(fs::exists(Brand("PRESETBACKUP/Product/yother.presets")));
    EXPECT_EQ(host.rebuilds, 1);
    // Still one preset after the merge: the same name was replaced, not added a second time.
    EXPECT_EQ(Outline(manager.tree), "A");

    const std::string second = temp / "second.presetbackup";
    dialogs.files = {second};
    BackupAllPresets(dialogs);
    // The restore has just filled the safety folder. If those copies were gathered, this second
    // backup would list more paths than the first.
    EXPECT_EQ(PackPaths(second), paths);
    // The file behind the links kept its bytes through both backups and the restore.
    EXPECT_EQ(ReadBytes(temp / "outside/secret.presets"), PresetFileBytes("<p><preset name='S'/></p>"));
}

TEST_F(PresetBackup, AnEmptyBrandFolderGivesAnEmptyBackup)
{
    const std::string pack = temp / "empty.presetbackup";
    dialogs.files = {pack};
    BackupAllPresets(dialogs);
    ASSERT_EQ(dialogs.reports.size(), 1u);
    // Joining no paths gives no text, so the message ends after its blank line.
    EXPECT_EQ(dialogs.reports[0].second, "Backup has been successful, processed 0 preset files:\n\n");
    EXPECT_TRUE(PackPaths(pack).empty());
    // Cancelled: nothing written, nothing shown.
    RecordingDialogs cancelled;
    // No file is queued here, which counts as cancelling the file window. Both commands then
    // return before the question and the wait cursor.
    BackupAllPresets(cancelled);
    RestoreAllPresets(cancelled, manager, host);
    EXPECT_TRUE(cancelled.reports.empty() && cancelled.cursor.empty() && cancelled.questions.empty());
}

TEST_F(PresetBackup, AFailedBackupLeavesNoFile)
{
    // The names put the unreadable entry between two good ones, so the failure comes from one file
    // in the middle of the list.
    WriteFile("a.presets", PresetFileBytes("<p><preset name='A'/></p>"));
    WriteFile("z.presets", PresetFileBytes("<p><preset name='Z'/></p>"));
    // A socket cannot be opened as a file, not even by root.
    const std::string socketPath = Brand("m.presets");
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly smaller, so that at least one zero of the cleared structure remains behind the
    // copied path to end it.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    // Binding is what creates the file-system entry. It is neither a link nor a folder, so the
    // backup gathers it by its suffix and then fails to open it.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string pack = temp / "failed.presetbackup";
    dialogs.files = {pack};
    BackupAllPresets(dialogs);
    close(fd);
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(dialogs.reports.empty());
    // Neither the target nor the temporary file is left, although the pack had been started.
    EXPECT_FALSE(fs::exists(pack));
    EXPECT_FALSE(fs::exists(pack + ".~tmp"));
    EXPECT_EQ(dialogs.cursor, (std::vector<bool>{true, false}));
    EXPECT_FALSE(dialogs.open);
}

TEST_F(PresetBackup, OnlyPathsBelowTheBrandFolderAreRestored)
{
    // Writing a file is a way to create the folder that the link below points to.
    temp.Write("outside/.keep", "");
    fs::create_symlink(temp / "outside", Brand("sub"));
    const std::string bytes = PresetFileBytes("<p><preset name='G'/></p>");
    // Ten entries that each must be refused, then a good one to show that the restore goes on
    // after them. "sub/ok.presets" is correct as text and is refused only when its folder turns
    // out to be a link; "Settings.xml" does not match the old-name rule, so it keeps its suffix
    // and fails on that.
    const std::string pack = MakePack({{"../x.presets", bytes},
                                       {"/abs.presets", bytes},
                                       {"C:/x.presets", bytes},
                                       {"a\\..\\b.presets", bytes},
                                       {"x.exe", bytes},
                                       {"Settings.xml", bytes},
                                       {"PRESETBACKUP/a.presets", bytes},
                                       {"sub/ok.presets", bytes},
                                       {"a//b.presets", bytes},
                                       {"./c.presets", bytes},
                                       {"good.presets", bytes}});
    dialogs.files = {pack};
    RestoreAllPresets(dialogs, manager, host);
    ASSERT_EQ(dialogs.reports.size(), 1u);
    // Refusals appear in pack order, and the counts at the end cover the one entry that was
    // restored.
    EXPECT_EQ(dialogs.reports[0].second, "There have been errors:\n\n"
                                         "Invalid path ../x.presets in the backup, skipped.\n"
                                         "Invalid path /abs.presets in the backup, skipped.\n"
                                         "Invalid path C:/x.presets in the backup, skipped.\n"
                                         "Invalid path a\\..\\b.presets in the backup, skipped.\n"
                                         "Invalid path x.exe in the backup, skipped.\n"
                                         "Invalid path Settings.xml in the backup, skipped.\n"
                                         "Invalid path PRESETBACKUP/a.presets in the backup, skipped.\n"
                                         "Invalid path sub/ok.presets in the backup, skipped.\n"
                                         "Invalid path a//b.presets in the backup, skipped.\n"
                                         "Invalid path ./c.presets in the backup, skipped.\n"
                                         "\nProcessed 1 preset files:\n\ngood.presets");
    // No file of this name existed, so the packed bytes were written as they are and not saved as
    // XML.
    EXPECT_EQ(ReadBytes(Brand("good.presets")), bytes);
    std::vector<std::string> made;
    // Searches the whole temporary folder, including the one behind the link, so a file written
    // outside the brand folder would show up here.
    for (const auto& entry : fs::recursive_directory_iterator(temp.Path()))
        if (entry.path().extension() == ".presets")
            made.push_back(fs::relative(entry.path(), temp.Path()).string());
    EXPECT_EQ(made, std::vector<std::string>{"share/Corvanta/good.presets"});
    // Nothing was merged, so no safety copy was due, and the refused entry for that folder did not
    // create it either.
    EXPECT_FALSE(fs::exists(Brand("PRESETBACKUP")));
}

TEST_F(PresetBackup, ExistingFilesAreMergedAfterASafetyCopy)
{
    const std::string existing = PresetFileBytes("<p><preset name='A' X='1'/><preset name='B'/></p>");
    WriteFile("ytest.presets", existing);
    WriteFile("empty.presets", existing);
    WriteFile("nameless.presets", existing);
    // The lower-case "a" has to match the existing "A", while "C" has no match.
    const std::string backedUp = PresetFileBytes("<p><preset name='a' X='2'/><preset name='C'/></p>");
    const std::string nameless = PresetFileBytes("<p><preset X='1'><child/></preset></p>");
    const std::string fresh = PresetFileBytes("<p><preset name='N'/></p>");
    // One entry for each way through the restore: a merge, a merge with nothing to add, a merge
    // that fails for want of names, a new file under an old name, and an old name with nothing
    // before "presets.xml".
    const std::string pack = MakePack({{"ytest.presets", backedUp},
                                       {"empty.presets", PresetFileBytes("<p/>")},
                                       {"nameless.presets", nameless},
                                       {"Prod/ynewpresets.xml", fresh},
                                       {"presets.xml", fresh}});
    dialogs.files = {pack};
    RestoreAllPresets(dialogs, manager, host);
    ASSERT_EQ(dialogs.reports.size(), 1u);
    // Three written but four listed: "empty.presets" was processed without a change to its file.
    EXPECT_EQ(dialogs.reports[0].second,
              "There have been errors:\n\nInvalid path presets.xml in the backup, skipped.\n\nProcessed 3 preset "
              "files:\n\nytest.presets, empty.presets, nameless.presets, Prod/ynew.presets");

    // Replace: the match replaced in place, the new one added, every merged preset stamped 0;
    // saved as XML.
    const std::string merged = ReadBytes(Brand("ytest.presets"));
    EXPECT_EQ(merged.substr(0, 5), "<?xml");
    YElement tree;
    FromXml(tree, merged);
    EXPECT_EQ(Outline(tree), "a,B,C");
    EXPECT_EQ(presettest::Attribute(*tree.firstChild, "X"), "2");
    EXPECT_EQ(presettest::Attribute(*tree.firstChild, "ExchangeIndex"), "0");
    // The copy is made before the merge is tried, so even the file that stayed unchanged has one.
    for (const char* name : {"ytest.presets", "empty.presets", "nameless.presets"})
        EXPECT_EQ(ReadBytes(Brand(std::string("PRESETBACKUP/") + name)), existing) << name;
    // Nothing to merge: left as it was and not counted; a merge that cannot key a nameless
    // preset puts the backed-up file in place; a new file keeps the backup's bytes.
    EXPECT_EQ(ReadBytes(Brand("empty.presets")), existing);
    EXPECT_EQ(ReadBytes(Brand("nameless.presets")), nameless);
    EXPECT_EQ(ReadBytes(Brand("Prod/ynew.presets")), fresh);
}

TEST_F(PresetBackup, AWriteThatFailsLeavesTheOldFile)
{
    const std::string existing = PresetFileBytes("<p><preset name='A'/></p>");
    WriteFile("ytest.presets", existing);
    // A folder that occupies the temporary name makes the write of "ytest.presets" fail. The
    // safety copy lies in another folder and still succeeds, so the failure falls in the save
    // after the merge, which is reported without ending the restore.
    fs::create_directories(Brand("ytest.presets.~tmp"));
    const std::string pack =
        MakePack({{"ytest.presets", PresetFileBytes("<p><preset name='B'/></p>")}, {"later.presets", existing}});
    dialogs.files = {pack};
    RestoreAllPresets(dialogs, manager, host);
    ASSERT_EQ(dialogs.reports.size(), 1u);
    EXPECT_EQ(dialogs.reports[0].second.substr(0, 23), "There have been errors:");
    // Both paths are listed as processed, but only "later.presets" was written, hence the count of
    // 1.
    EXPECT_NE(dialogs.reports[0].second.find("Processed 1 preset files:\n\nytest.presets, later.presets"),
              std::string::npos);
    EXPECT_EQ(ReadBytes(Brand("ytest.presets")), existing);

    // A new file that cannot be written stops the restore: the error alone, then the reload.
    fs::create_directories(Brand("new.presets.~tmp"));
    // "new.presets" does not exist, so it is written directly and not merged. That failure is not
    // caught for the single entry, and "after.presets" is never reached.
    const std::string stops = MakePack({{"new.presets", existing}, {"after.presets", existing}});
    RecordingDialogs failing;
    failing.files = {stops};
    RestoreAllPresets(failing, manager, host);
    EXPECT_EQ(failing.errors.size(), 1u);
    EXPECT_TRUE(failing.reports.empty());
    EXPECT_FALSE(fs::exists(Brand("new.presets")));
    EXPECT_FALSE(fs::exists(Brand("after.presets")));
    EXPECT_EQ(failing.cursor, (std::vector<bool>{true, false}));
    // One rebuild for each of the two restores: the failed one refreshes the window as well.
    EXPECT_EQ(host.rebuilds, 2);
}

TEST_F(PresetBackup, RestoresAndTheManagersSavesNeverInterleave)
{
    manager.SetTarget(&target, YString("ytest"), nullptr, YString());
    // Creates the file before the threads start, so the first restore already finds something to
    // merge into.
    manager.CreatePreset(nullptr, YString("Base"), PresetNameIsPath::No, SaveFile::Yes);
    const std::string pack = MakePack({{"ytest.presets", PresetFileBytes("<p><preset name='R' X='1'/></p>")}});
    constexpr int Steps = 60;
    // Atomic because both threads count into it.
    std::atomic<int> failures{0};
    std::thread restoring([&] {
        for (int i = 0; i < Steps; ++i) {
            PresetRestoreReport report;
            try {
                // Calls the restore below the dialogs, which are not meant for a second thread.
                RestorePresetBackup(GetPresetBrandFolder(), Y(pack), report);
            } catch (const YException&) {
                ++failures;
            }
            // A failed merge does not throw but leaves text in the report, so both have to be
            // looked at.
            if (!report.errors.IsEmpty())
                ++failures;
        }
    });
    for (int i = 0; i < Steps; ++i) {
        try {
            manager.CreatePreset(nullptr, YString("Mine ") + YString::FromInteger(i), PresetNameIsPath::No,
                                 SaveFile::Yes);
        } catch (const YException&) {
            ++failures;
        }
        // Reads the file while the other thread may be replacing it; a half-written one would fail
        // to load and be counted.
        YElement check;
        try {
            check.LoadFile(Y(Brand("ytest.presets")));
        } catch (const YException&) {
            ++failures;
        }
    }
    // The thread uses locals of this test, and the count is final only once it has ended.
    restoring.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_FALSE(fs::exists(Brand("ytest.presets.~tmp")));
    // Drops what the manager holds in memory, so the count below comes from the file.
    manager.ReloadPresets();
    // 60 "Mine" presets plus "Base" and "R" make 62. A save lost between the two threads would
    // lower the number, and an "R" added again by each restore would raise it.
    EXPECT_EQ(manager.tree.CountDescendants(YString("preset")), Steps + 2);
}

TEST(PresetBackupPaths, OldNamesAndRestorablePaths)
{
    // Each row gives a path, its form after the old-name rule and the verdict on that form, in the
    // same order as the restore applies them.
    const struct {
        const char* path;
        const char* renamed;
        bool restorable;
    } cases[] = {
        {"ytestpresets.xml", "ytest.presets", true},
        {"Prod/yenvPRESETS.XML", "Prod/yenv.presets", true},
        {"apresets.xml.bak", "a.presets", true},
        {"presets.xml", "presets.xml", false},
        {"x.presets", "x.presets", true},
        {"A.PRESETS", "A.PRESETS", true},
        {"deep/er/x.presets", "deep/er/x.presets", true},
        {"presetbackup/x.presets", "presetbackup/x.presets", false},
        {"PRESETBACKUP.presets", "PRESETBACKUP.presets", true},
        {"a/../x.presets", "a/../x.presets", false},
        {"x.presets/", "x.presets/", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        const YString renamed = RenameOldPresetPath(YString::FromLatin1(c.path));
        EXPECT_EQ(Utf8(renamed), c.renamed) << c.path;
        EXPECT_EQ(IsRestorablePresetPath(renamed), c.restorable) << c.path;
    }
    // Built outside the table, because a plain C string would end at the NUL. The path still ends
    // in ".presets", so the check of the single characters is what refuses it.
    YString withNul = YString("a") + YString(u"\0", 1) + YString(".presets");
    EXPECT_FALSE(IsRestorablePresetPath(withNul));
}

}  // namespace
