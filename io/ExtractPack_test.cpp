#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/SpecialFolders.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/YString.h"
#include "io/BindCompressionStreams.h"
#include "io/ExtractPack.h"
#include "io/ProgressControls.h"
#include "io/ResourceLibraryWriter.h"
#include "io/YResourceLibrary.h"
#include "testsupport/TestData.h"
#include "core/testsupport/TextConversions.h"
#include "text/YElement.h"
#include "core/CoreTestHelpers.h"

using testsupport::FromLatin1;
using testsupport::Utf8;

// Extracting content packs: the path check, folders and files below the target, the install
// log, progress, and the merge of preset files that exist.

namespace {

namespace fs = std::filesystem;

using coretest::Thrown;

// Entries from memory, keyed by "path".
class MemoryProvider : public ResourceEntryProvider {
public:
    std::map<std::string, std::string> contents;
    YStream* OpenEntry(const YString&, YElement& element) override
    {
        if (!element.IsNamed(YString("file")))
            return nullptr;
        auto* stream = new YMemoryStream;
        const std::string& bytes = contents[Utf8(element.GetRequiredAttribute(YKey("path")).ToText())];
        stream->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream->Seek(0, YStream::FromStart);
        return stream;
    }
};

// Every call, as text.
class RecordingProgress : public ProgressControls, public ProgressOwner {
public:
    bool window = true, bar = true, label = true;
    std::string cancelAt;  // the call that throws "Processing has been cancelled."
    std::vector<std::string> calls;

    bool HasWindow() override { return window; }
    bool HasBar() override { return bar; }
    bool HasLabel() override { return label; }
    void SetTimedCaption(const YString& text, bool force) override
    {
        Record("caption " + Utf8(text) + (force ? " forced" : ""));
    }
    void SetStage(const YString& text, double minimum, double maximum, double value, int32_t stage, bool) override
    {
        Record("stage " + std::to_string(stage) + " '" + Utf8(text) + "' " + Number(minimum) + ".." + Number(maximum) +
               " = " + Number(value));
    }
    void SetStageText(const YString& text, int32_t stage, bool) override
    {
        Record("stage text " + std::to_string(stage) + " " + Utf8(text));
    }
    void SetStageValue(double value, int32_t stage, bool) override
    {
        Record("stage value " + std::to_string(stage) + " " + Number(value));
    }
    void AddStageValue(double delta, int32_t stage, bool) override
    {
        Record("stage add " + std::to_string(stage) + " " + Number(delta));
    }
    void SetBarRange(double minimum, double maximum) override
    {
        Record("bar range " + Number(minimum) + ".." + Number(maximum));
    }
    void SetBarValue(double value, bool) override { Record("bar value " + Number(value)); }
    void AddBarValue(double delta, bool) override { Record("bar add " + Number(delta)); }
    void TaskFinished() override { Record("task finished"); }
    ProgressOwner* GetProgressOwner() override { return (window || bar) ? this : nullptr; }

    std::vector<std::string> Matching(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : calls)
            if (call.compare(0, prefix.size(), prefix) == 0)
                found.push_back(call);
        return found;
    }

private:
    static std::string Number(double value) { return std::to_string(static_cast<int64_t>(value)); }
    void Record(const std::string& call)
    {
        calls.push_back(call);
        if (!cancelAt.empty() && call.compare(0, cancelAt.size(), cancelAt) == 0)
            throw YException(YString("Processing has been cancelled."), ErrorCodeCancelled);
    }
};

// What the merge hook was given.
struct MergeCall {
    ProgressOwner* owner = nullptr;
    std::string destination;
    std::string bytes;
    YDateTime time;
};
std::vector<MergeCall> merges;

void RecordingMerge(ProgressOwner* owner, const YString& destination, YStream& presets, const YDateTime& time,
                    YString& report)
{
    MergeCall call;
    call.owner = owner;
    call.destination = Utf8(destination);
    char buffer[4096];
    int64_t got;
    while ((got = presets.Read(buffer, sizeof buffer)) > 0)
        call.bytes.append(buffer, static_cast<size_t>(got));
    call.time = time;
    merges.push_back(call);
    report = YString("Merging.");
}

struct Item {
    std::string kind;  // "dir" or "file"
    std::string path;
    std::string bytes;
};

class ExtractPackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BindCompressionStreams();
        merges.clear();
        BindPresetMergeHook(nullptr);
        target = dir / "target";
    }
    void TearDown() override { BindPresetMergeHook(nullptr); }

    // Writes a library of the items (flags as given; by default Zstandard entries one by one at
    // level 2) and opens it.
    void MakePack(const std::vector<Item>& items, uint32_t flags = 9)
    {
        YElement root(YString("Pack"));
        MemoryProvider provider;
        for (const Item& item : items) {
            YElement* element = root.AddChild(FromLatin1(item.kind));
            element->SetAttribute(YKey("path"), YVariant(FromLatin1(item.path)));
            provider.contents[item.path] = item.bytes;
        }
        std::string path = dir / ("pack" + std::to_string(++packs) + ".lib");
        {
            YFileStream output(FromLatin1(path), YFileStream::OpenCreate);
            WriteResourceLibrary(YString(), root, output, provider, nullptr, flags, 10);
            output.CloseChecked();
        }
        library = std::make_unique<YResourceLibrary>();
        library->OpenFile(FromLatin1(path));
    }

    void Extract(ProgressControls* progress, YElement* log, uint32_t flags, YElement* alternativeRoot = nullptr)
    {
        ExtractPack(*library, FromLatin1(target), progress, alternativeRoot, log, flags);
    }

    static std::vector<std::pair<std::string, std::string>> LogEntries(YElement& log)
    {
        std::vector<std::pair<std::string, std::string>> list;
        for (YElement* child = log.firstChild; child; child = child->nextSibling)
            list.push_back({Utf8(child->name), Utf8(child->value.ToText())});
        return list;
    }

    static int64_t Integer(YElement& element, const char* name)
    {
        AttributeNode* node = element.FindAttribute(YKey(FromLatin1(name)));
        return node ? node->value.ToInt64() : -1;
    }

    testsupport::TempFolder dir;
    std::string target;
    std::unique_ptr<YResourceLibrary> library;
    int packs = 0;
};

// A path that could leave the target, or that names the target itself, refuses the pack before
// anything is created, wherever it stands in the tree.
TEST_F(ExtractPackTest, UnsafePathsRefuseThePackAndCreateNothing)
{
    const char* paths[] = {"../x", "a/../b", "..\\x", ". .", ".", "./.", "/x", "\\x", "C:/x", ""};
    for (const char* bad : paths) {
        for (const char* kind : {"file", "dir"}) {
            SCOPED_TRACE(std::string(kind) + " '" + bad + "'");
            MakePack({{"dir", "first", ""}, {"file", "first/ok.txt", "ok"}, {kind, bad, "bad"}});
            YElement log(YString("log"));
            YException e = Thrown([&] { Extract(nullptr, &log, 0); });
            EXPECT_EQ(Utf8(e.message), std::string("Invalid path ") + bad + " in the library, nothing was extracted.");
            EXPECT_EQ(e.code, 0);
            EXPECT_FALSE(fs::exists(target));
            EXPECT_EQ(log.firstChild, nullptr);
            EXPECT_EQ(log.attributeCount, 0);
        }
    }
    // Below the root's children too (the extraction itself only handles the root's children).
    YElement alternative(YString("Pack"));
    alternative.AddChild(YString("group"))
        ->AddChild(YString("FILE"))
        ->SetAttribute(YKey("path"), YVariant(YString("../up")));
    EXPECT_EQ(Utf8(Thrown([&] { Extract(nullptr, nullptr, 0, &alternative); }).message),
              "Invalid path ../up in the library, nothing was extracted.");
    // Safe relative forms pass.
    YElement safe(YString("Pack"));
    for (const char* good : {"a", "a/b.c", "a\\b", "...a", "a/./b", ".hidden", "a b"})
        safe.AddChild(YString("dir"))->SetAttribute(YKey("path"), YVariant(FromLatin1(good)));
    ValidateLibraryPaths(safe);
    YElement nameless(YString("Pack"));
    nameless.AddChild(YString("dir"));
    EXPECT_EQ(Utf8(Thrown([&] { ValidateLibraryPaths(nameless); }).message),
              "Could not find required attribute (path).");
}

// Folders, files, a log nested two levels deep that receives the same totals as every element
// above it, and the progress of a 2.5 MiB entry in three pieces.
TEST_F(ExtractPackTest, ExtractsWithLogAndProgress)
{
    std::string big = testsupport::PatternBytes(2621440, 5);
    MakePack({{"dir", "empty", ""},
              {"file", "a.txt", "alpha"},
              {"file", "sub/big.bin", big},
              {"dir", "sub", ""},
              {"file", "sub/deeper/c.txt", ""},
              {"file", "win\\d.txt", "delta"}});
    YElement root(YString("Products"));
    root.SetAttribute(YKey("size"), YVariant(int64_t(1000)));
    root.SetAttribute(YKey("count"), YVariant(int32_t(3)));
    YElement* product = root.AddChild(YString("Product"));
    YElement* log = product->AddChild(YString("Log"));
    RecordingProgress progress;
    Extract(&progress, log, ExtractMergePresets);

    EXPECT_EQ(testsupport::ReadFileBytes(target + "/a.txt"), "alpha");
    EXPECT_EQ(testsupport::ReadFileBytes(target + "/sub/big.bin"), big);
    EXPECT_TRUE(fs::is_regular_file(target + "/sub/deeper/c.txt"));
    EXPECT_EQ(testsupport::ReadFileBytes(target + "/win/d.txt"), "delta");
    EXPECT_TRUE(fs::is_directory(target + "/empty"));

    using Entry = std::pair<std::string, std::string>;
    std::vector<Entry> expected = {{"dir", "empty"},
                                   {"dir", "sub"},
                                   {"file", "a.txt"},
                                   {"file", "sub/big.bin"},
                                   {"file", "sub/deeper/c.txt"},
                                   {"dir", "sub/deeper"},
                                   {"file", "win\\d.txt"},
                                   {"dir", "win"}};
    EXPECT_EQ(LogEntries(*log), expected);
    const int64_t total = 5 + 2621440 + 5;
    EXPECT_EQ(Integer(*log, "size"), total);
    EXPECT_EQ(Integer(*log, "count"), 4);
    EXPECT_EQ(Integer(*product, "size"), total);
    EXPECT_EQ(Integer(*product, "count"), 4);
    EXPECT_EQ(Integer(root, "size"), 1000 + total);
    EXPECT_EQ(Integer(root, "count"), 7);

    // The set-up, then per file its text, then one step per piece written.
    std::string range = "0.." + std::to_string(total);
    ASSERT_GE(progress.calls.size(), 4u);
    EXPECT_EQ(progress.calls[0], "caption  forced");
    EXPECT_EQ(progress.calls[1], "stage 0 '' " + range + " = 0");
    EXPECT_EQ(progress.calls[2], "bar range " + range);
    EXPECT_EQ(progress.calls[3], "bar value 0");
    std::vector<std::string> bigFile(progress.calls.begin(), progress.calls.end());
    auto at = std::find(bigFile.begin(), bigFile.end(), "caption Extracting sub/big.bin");
    ASSERT_NE(at, bigFile.end());
    std::vector<std::string> steps(at, at + 8);
    std::vector<std::string> expectedSteps = {"caption Extracting sub/big.bin",
                                              "stage text 0 Extracting sub/big.bin",
                                              "stage add 0 1048576",
                                              "bar add 1048576",
                                              "stage add 0 1048576",
                                              "bar add 1048576",
                                              "stage add 0 524288",
                                              "bar add 524288"};
    EXPECT_EQ(steps, expectedSteps);
    EXPECT_EQ(progress.Matching("stage add").size(), 5u);  // a.txt and d.txt one each, none for c.txt
}

// Only the root's direct children are extracted, and an alternative root chooses which.
TEST_F(ExtractPackTest, AlternativeRootChoosesTheEntries)
{
    MakePack({{"file", "one.txt", "1"}, {"file", "two.txt", "22"}}, 35);
    YElement alternative(YString("Pack"));
    alternative.Assign(*library);
    alternative.firstChild->Delete();
    Extract(nullptr, nullptr, 0, &alternative);
    EXPECT_FALSE(fs::exists(target + "/one.txt"));
    EXPECT_EQ(testsupport::ReadFileBytes(target + "/two.txt"), "22");
}

// With flag 1 an existing ".presets" file goes to the merge hook (with the sink's owner, the
// destination and the entry's bytes) and is not written; the log counts it but not its bytes.
// Without the flag, or for a new file, the file is written.
TEST_F(ExtractPackTest, ExistingPresetFilesAreMergedThroughTheHook)
{
    BindPresetMergeHook(&RecordingMerge);
    dir.Write("target/a.presets", "old a");
    dir.Write("target/c.PRESETS", "old c");
    dir.Write("target/d.txt", "old d");
    MakePack({{"file", "a.presets", "new presets a"},
              {"file", "b.presets", "new b"},
              {"file", "c.PRESETS", "new c"},
              {"file", "d.txt", "new d"}});
    RecordingProgress progress;
    progress.window = false;  // the bar is the owner then
    YElement log(YString("Log"));
    {
        testsupport::ScopedTimeZone zone;
        Extract(&progress, &log, ExtractMergePresets);
    }

    ASSERT_EQ(merges.size(), 2u);
    EXPECT_EQ(merges[0].owner, static_cast<ProgressOwner*>(&progress));
    EXPECT_EQ(merges[0].destination, target + "/a.presets");
    EXPECT_EQ(merges[0].bytes, "new presets a");
    // The merged file is stamped with the time given, so it is UTC now, also off UTC.
    int64_t given = 0;
    ASSERT_TRUE(merges[0].time.ToFileTime(given));
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_LE(std::abs(given - now), 60);
    EXPECT_EQ(merges[1].destination, target + "/c.PRESETS");
    EXPECT_EQ(testsupport::ReadFileBytes(target + "/a.presets"), "old a");
    EXPECT_EQ(testsupport::ReadFileBytes(target + "/b.presets"), "new b");
    EXPECT_EQ(testsupport::ReadFileBytes(target + "/c.PRESETS"), "old c");
    EXPECT_EQ(testsupport::ReadFileBytes(target + "/d.txt"), "new d");
    EXPECT_EQ(Integer(log, "count"), 4);
    EXPECT_EQ(Integer(log, "size"), 10);
    EXPECT_EQ(progress.Matching("bar add").size(), 2u);

    // Without the flag the preset file is replaced.
    merges.clear();
    Extract(&progress, nullptr, 0);
    EXPECT_TRUE(merges.empty());
    EXPECT_EQ(testsupport::ReadFileBytes(target + "/a.presets"), "new presets a");
}

// Unbound, the merge fails the extraction without claiming success: the log totals stay
// untouched. Bound, a merge runs without a window or bar too.
TEST_F(ExtractPackTest, MergeFailuresEndTheExtraction)
{
    dir.Write("target/a.presets", "old");
    MakePack({{"file", "first.txt", "1"}, {"file", "a.presets", "new"}, {"file", "last.txt", "3"}});
    RecordingProgress progress;
    YElement log(YString("Log"));
    YException e = Thrown([&] { Extract(&progress, &log, ExtractMergePresets); });
    EXPECT_EQ(Utf8(e.message), "Merging preset files is not available.");
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(testsupport::ReadFileBytes(target + "/a.presets"), "old");
    EXPECT_EQ(testsupport::ReadFileBytes(target + "/first.txt"), "1");
    EXPECT_FALSE(fs::exists(target + "/last.txt"));
    EXPECT_EQ(log.FindAttribute(YKey("size")), nullptr);
    EXPECT_EQ(log.FindAttribute(YKey("count")), nullptr);

    // A merge needs no window: without a sink, or with a label only, the hook gets no owner.
    BindPresetMergeHook(&RecordingMerge);
    Extract(nullptr, nullptr, ExtractMergePresets);
    RecordingProgress labelOnly;
    labelOnly.window = labelOnly.bar = false;
    Extract(&labelOnly, nullptr, ExtractMergePresets);
    ASSERT_EQ(merges.size(), 2u);
    EXPECT_EQ(merges[0].owner, nullptr);
    EXPECT_EQ(merges[1].owner, nullptr);
}

// The user's Cancel reaches the extraction through the sink's stage operations.
TEST_F(ExtractPackTest, CancelThroughTheSinkEndsTheExtraction)
{
    MakePack({{"file", "a.bin", std::string(3000000, 'a')}, {"file", "b.bin", "b"}});
    RecordingProgress progress;
    progress.cancelAt = "stage add";
    YElement log(YString("Log"));
    EXPECT_EQ(Utf8(Thrown([&] { Extract(&progress, &log, 0); }).message), "Processing has been cancelled.");
    EXPECT_FALSE(fs::exists(target + "/b.bin"));
    EXPECT_EQ(log.FindAttribute(YKey("count")), nullptr);
}

// A library with flags 0 (entries and definition stored plain) extracts the same way.
TEST_F(ExtractPackTest, StoredEntriesExtract)
{
    MakePack({{"file", "x/y.txt", "stored bytes"}, {"file", "zero.bin", ""}}, 0);
    SilentProgressControls progress;
    Extract(&progress, nullptr, 0);
    EXPECT_EQ(testsupport::ReadFileBytes(target + "/x/y.txt"), "stored bytes");
    EXPECT_TRUE(fs::is_regular_file(target + "/zero.bin"));
    EXPECT_EQ(progress.GetBarValue(), 12);
}

// Every path below the folder with its contents ("<dir>" for folders, "-> x" for links).
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> tree;
    if (!fs::exists(folder))
        return tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink())
            tree[relative] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            tree[relative] = "<dir>";
        else
            tree[relative] = testsupport::ReadFileBytes(entry.path().string());
    }
    return tree;
}

// A symbolic link on an entry's way below the target (or an entry that is a link itself)
// refuses the pack before the first file is written, and nothing outside the target changes.
TEST_F(ExtractPackTest, LinksBelowTheTargetRefuseThePackBeforeAnythingIsWritten)
{
    struct Case {
        std::string link;  // below the target, pointing at the outside folder (or its file)
        bool toFile;
        std::string kind;
        std::string path;
        uint32_t flags;
    };
    const std::vector<Case> cases = {
        {"Sub", false, "file", "Sub/f", 0},
        {"a/Sub", false, "file", "a/Sub/deep/f", 0},
        {"Sub", false, "dir", "Sub/made", 0},
        {"Sub", false, "dir", "Sub", 0},
        {"Sub", false, "file", "Sub\\f", 0},
        {"ln.txt", true, "file", "ln.txt", 0},
        {"ln.presets", true, "file", "ln.presets", ExtractMergePresets},
    };
    BindPresetMergeHook(&RecordingMerge);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.path);
        fs::remove_all(target);
        const std::string outsideName = "outside" + std::to_string(packs);
        const std::string outside = dir / outsideName;
        const std::string leaf = c.link.substr(c.link.rfind('/') + 1);
        dir.Write(outsideName + "/f", "outside f");
        dir.Write(outsideName + "/" + leaf, "outside");
        fs::create_directories(fs::path(target + "/" + c.link).parent_path());
        const fs::path pointee = c.toFile ? fs::path(outside) / leaf : fs::path(outside);
        if (c.toFile)
            fs::create_symlink(pointee, target + "/" + c.link);
        else
            fs::create_directory_symlink(pointee, target + "/" + c.link);
        const auto outsideBefore = Snapshot(outside);
        const auto targetBefore = Snapshot(target);
        MakePack({{"dir", "first", ""}, {"file", "first.txt", "1"}, {c.kind, c.path, "bad"}});
        YElement log(YString("log"));
        YException e = Thrown([&] { Extract(nullptr, &log, c.flags); });
        std::string destination = target + "/" + c.path;
        std::replace(destination.begin(), destination.end(), '\\', '/');
        EXPECT_EQ(Utf8(e.message),
                  "The destination " + destination + " passes through a symbolic link, nothing was written.");
        EXPECT_EQ(Snapshot(outside), outsideBefore);
        EXPECT_EQ(Snapshot(target), targetBefore);
        EXPECT_EQ(log.firstChild, nullptr);
        EXPECT_TRUE(merges.empty());
    }
}

// The target itself may be a link (the user's own folder); files replace what is there through
// a renamed ".~tmp" file, a leftover ".~tmp" of an earlier run included, and none stays behind.
TEST_F(ExtractPackTest, TargetLinkIsFollowedAndFilesAreReplacedThroughTemporaryFiles)
{
    const std::string real = dir / "real";
    dir.Write("real/old.txt", "old content that is longer");
    dir.Write("real/sub/stale.txt.~tmp", "left over");
    fs::create_directory_symlink(real, target);
    MakePack({{"file", "old.txt", "new"}, {"file", "sub/stale.txt", "fresh"}, {"dir", "made/deeper", ""}});
    Extract(nullptr, nullptr, 0);
    const std::map<std::string, std::string> expected = {
        {"old.txt", "new"}, {"sub", "<dir>"}, {"sub/stale.txt", "fresh"}, {"made", "<dir>"}, {"made/deeper", "<dir>"}};
    EXPECT_EQ(Snapshot(real), expected);
    EXPECT_TRUE(fs::is_symlink(target));

    // A ".~tmp" name taken by a folder fails the file and leaves the old content in place.
    fs::create_directories(real + "/old.txt.~tmp");
    MakePack({{"file", "old.txt", "newer"}});
    YException e = Thrown([&] { Extract(nullptr, nullptr, 0); });
    EXPECT_NE(Utf8(e.message).find(target + "/old.txt.~tmp"), std::string::npos) << Utf8(e.message);
    EXPECT_EQ(testsupport::ReadFileBytes(real + "/old.txt"), "new");
}

TEST_F(ExtractPackTest, InstallLogFolderIsCreatedInTheUserDataFolder)
{
    GetSpecialFolder(SpecialFolderUserData);  // fills the table before one entry is moved
    GetSpecialFolderTable().SetPath(SpecialFolderUserData, FromLatin1(dir / "userdata"));
    YString out;
    YString result = GetInstallLogFolder(out);
    EXPECT_EQ(Utf8(result), dir / "userdata/InstalledProducts");
    EXPECT_EQ(Utf8(out), Utf8(result));
    EXPECT_TRUE(fs::is_directory(dir / "userdata/InstalledProducts"));
}

}  // namespace
