/*
 * Drives the merge decision, the merge of a package's preset entry and the known-file repairs
 * against real files in a temporary folder. The fixture builds a library with one "file" entry,
 * hands that entry to MergeInstalledPresetFile through a FileOperationContext, and lets a scripted
 * function answer the questions. Outcomes are read back from the file bytes, the context's
 * counters, the recorded questions and the captured log. SilentRun, FLCloudRun and the
 * preset-merge hook are shared by the whole process, so whoever changes them puts the earlier
 * value back. Several tests loop over a table of cases within one fixture and therefore reset
 * questions and counters at the top of each round.
 */
#include "app/engine/PresetFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/CatalogTestSupport.h"
#include "app/engine/FileOperationContext.h"
#include "core/CoreTestHelpers.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/YDateTime.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "io/ExtractPack.h"
#include "io/ProgressControls.h"
#include "io/ResourceLibraryTestBuilder.h"
#include "io/YResourceLibrary.h"
#include "platform/FileSystem.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

const YDateTime PackageTime(2022, 1, 2, 3, 4, 5);

// Parses the XML and saves it again in the binary YBX form, so the tests work with a compact
// preset file while the source shows readable XML.
std::string TreeBytes(const std::string& xmlWithSingleQuotes)
{
    std::string xml = xmlWithSingleQuotes;
    // Single quotes spare the literals their escapes. Every one is turned, so a preset name in
    // these literals cannot contain an apostrophe.
    for (char& c : xml)
        if (c == '\'')
            c = '"';
    YMemoryStream in;
    in.Write(xml.data(), static_cast<int64_t>(xml.size()));
    // Writing moved the position to the end; loading has to begin at the first byte.
    in.Seek(0, YStream::FromStart);
    YElement tree;
    tree.Load(in);
    YMemoryStream out;
    tree.SaveYBX(out, false);
    // The length is passed along because binary data may contain zero bytes, at which a plain C
    // string would end.
    return std::string(reinterpret_cast<const char*>(out.GetData()), static_cast<size_t>(out.GetLength()));
}

// Joins the names of the root's direct children with commas, in file order. Nested presets do not
// appear: a root holding the folder XTD, itself with a preset inside, and the preset Bass gives
// "XTD,Bass".
std::string PresetNames(const std::string& path)
{
    YElement tree;
    tree.LoadFile(Y(path));
    std::string names;
    for (YElement* child = tree.firstChild; child; child = child->nextSibling) {
        if (!names.empty())
            names += ',';
        // Presets in these trees carry "name" and Directory elements carry "Name", so both are
        // tried; a child with neither shows up as "?" instead of vanishing from the list.
        names += U(child->GetAttributeText(YKey("name"), child->GetAttributeText(YKey("Name"), YString("?"))));
    }
    return names;
}

// One recorded call of the question function, with its three button texts joined by slashes.
struct Question {
    std::string message;
    std::string buttons;
    int32_t defaultAnswer = 0;
};

class EnginePresetFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        BindCompressionStreams();
        savedSilent = SilentRun.load();
        savedCloud = FLCloudRun.load();
        SilentRun = false;
        FLCloudRun = true;  // keeps the silent cases' error lines off the console
        // Destinations made by Plugin() lie in this folder, so no test depends on the merge
        // creating it.
        YFile::CreatePath(Y(env.temp / "plugins"));
    }
    // The looping tests leave SilentRun at the value of their last case, so the flags must be
    // restored here for the tests that follow.
    void TearDown() override
    {
        SilentRun = savedSilent;
        FLCloudRun = savedCloud;
    }

    // A package holding one "file" entry with the bytes; the entry is returned.
    YElement& OpenPackage(const std::string& bytes)
    {
        TestLibraryBuilder builder(0);
        builder.AddEntry(bytes);
        const std::string path = env.temp.Write("package.pkgm", builder.Build());
        // This destroys the library of an earlier call, and the entry returned by that call must
        // not be used afterwards. The context holds a plain pointer, which is why it is set again
        // right below.
        library = std::make_unique<YResourceLibrary>();
        library->OpenFile(Y(path));
        context.PackageLibrary = library.get();
        // Kept so that a test can compare the installed file with the entry byte for byte.
        entryBytes = bytes;
        return *library->GetRequiredSubItem(YString("file"));
    }
    // Scripted answers, one per question, in order; the questions are recorded.
    void Answer(std::vector<int32_t> answers)
    {
        // The position is the lambda's own state, so each call of Answer starts a new script. With
        // {1, 2} the first question gets 1, the second 2, and a third its default answer; an empty
        // script gives the default from the start.
        context.AskQuestion = [this, answers, next = size_t(0)](const YString& message, bool, const YString& b1,
                                                                const YString& b2, const YString& b3,
                                                                int32_t defaultAnswer) mutable {
            questions.push_back({U(message), U(b1) + "/" + U(b2) + "/" + U(b3), defaultAnswer});
            return next < answers.size() ? answers[next++] : defaultAnswer;
        };
    }
    std::string Plugin(const std::string& name) const { return env.temp / ("plugins/" + name); }
    void Merge(YElement& entry, const std::string& destination)
    {
        MergeInstalledPresetFile(context, entry, Y(destination), PackageTime);
    }

    // Members are destroyed in reverse order, so the library, which was opened on a file inside
    // env.temp, is gone before env.
    CatalogTestEnvironment env;
    LogCapture log;
    FileOperationContext context;
    std::unique_ptr<YResourceLibrary> library;
    std::string entryBytes;
    std::vector<Question> questions;
    bool savedSilent = false;
    bool savedCloud = false;
};

TEST(ShouldMergePresetFile, ByExtensionOrOlderNameOfAnExistingFile)
{
    struct Case {
        bool mergePresets;
        const char* mappedName;
        bool countsAsExisting;
        bool merge;
    };
    // The columns are merging allowed, mapped name, existing, expected result. "a.PRESETS" merges
    // through its extension even as a new file, while "apresets.xml" needs an existing one.
    // "a.presets.bak" fails both tests: its extension is "bak" and it does not contain
    // "presets.xml".
    const Case cases[] = {
        {false, "a.presets", true, false},  {true, "a.PRESETS", false, true},     {true, "apresets.xml", false, false},
        {true, "APresets.XML", true, true}, {true, "a.presets.bak", true, false}, {true, "a.txt", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mappedName);
        EXPECT_EQ(ShouldMergePresetFile(c.mergePresets, YString::FromLatin1(c.mappedName), c.countsAsExisting),
                  c.merge);
    }
}

TEST_F(EnginePresetFiles, ANewPresetFileIsWrittenAndCounted)
{
    YElement& entry = OpenPackage(TreeBytes("<ppresets><preset name='A'/></ppresets>"));
    Merge(entry, Plugin("p.presets"));
    EXPECT_EQ(testsupport::ReadFileBytes(Plugin("p.presets")), entryBytes);
    EXPECT_EQ(context.DoneFiles, 1);
    EXPECT_EQ(context.DoneBytes, static_cast<int64_t>(entryBytes.size()));
    // This line is logged although the write succeeds and the entry is counted, so on its own it
    // does not mean that the installation of the file failed.
    EXPECT_TRUE(log.Contains("    COMPARISON ERROR: "));
    EXPECT_TRUE(questions.empty());
}

TEST_F(EnginePresetFiles, TheMergeReportIsLoggedAsOneIndentedBlock)
{
    testsupport::ScopedTimeZone zone;
    env.temp.Write("plugins/p.presets", TreeBytes("<ppresets><preset name='Mine'/></ppresets>"));
    YElement& entry = OpenPackage(TreeBytes("<ppresets><preset name='Factory'/></ppresets>"));
    Merge(entry, Plugin("p.presets"));
    // The user's preset keeps its place and the package's is added after it.
    EXPECT_EQ(PresetNames(Plugin("p.presets")), "Mine,Factory");
    const std::string block = "    Merging.\n    Returned count: 1\n    Saving backup\n    Saving new file " +
                              Plugin("p.presets") + "\n    Added presets : 1";
    const std::vector<std::string> lines = log.Get();
    // Compares whole log entries: the five lines must arrive as a single entry with line breaks
    // inside, each line indented by four spaces. Five separate entries would not match.
    EXPECT_NE(std::find(lines.begin(), lines.end(), block), lines.end());
    EXPECT_EQ(context.DoneFiles, 1);
    // The package's time is UTC: the merged file carries it as every installed file does, in
    // any local zone.
    YDateTime written;
    YFile::GetFileTime(Y(Plugin("p.presets")), nullptr, &written, nullptr);
    EXPECT_EQ(written.ToText().ToUTF8StdString(), "2022-01-02 03:04:05");
    platform::FileStatus status;
    ASSERT_EQ(platform::GetFileStatus(Plugin("p.presets"), status), 0);
    // The status comes from the platform layer as seconds since 1970, so this check does not rest
    // on YDateTime. 2022 begins at 1640995200; one day (86400) and 3:04:05 (11045) more give
    // 1641092645.
    EXPECT_EQ(status.writeTime, 1641092645);  // 2022-01-02 03:04:05 UTC
}

TEST_F(EnginePresetFiles, ADamagedExistingFileIsLeftRewrittenOrEndsTheInstallation)
{
    struct Case {
        const char* label;
        bool silent;
        std::vector<int32_t> answers;
        bool rewritten;
        bool cancelled;
        const char* logPart;
    };
    // Answers are button positions: 1 Rewrite, 2 Ignore, 3 Cancel. The case with an empty script
    // receives the default, 2, and must end like Ignore.
    const Case cases[] = {
        {"silent run", true, {}, false, false, " is corrupt, leaving it as it is. Invalid file contents."},
        {"Rewrite", false, {1}, true, false, " is corrupt, rewriting it. Invalid file contents."},
        {"Ignore", false, {2}, false, false, " is corrupt, leaving it as it is. "},
        {"stopped while waiting: the default", false, {}, false, false, " is corrupt, leaving it as it is. "},
        {"Cancel", false, {3}, false, true, " is corrupt. Terminating. Invalid file contents."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SilentRun = c.silent;
        questions.clear();
        context.DoneFiles = 0;
        // Written anew for each case, because the Rewrite case replaces the damaged bytes.
        env.temp.Write("plugins/p.presets", "damaged");
        YElement& entry = OpenPackage(TreeBytes("<ppresets><preset name='A'/></ppresets>"));
        Answer(c.answers);
        const std::string thrown = coretest::ThrownMessage([&] { Merge(entry, Plugin("p.presets")); });
        EXPECT_EQ(thrown, c.cancelled ? "Installation has been cancelled" : "(nothing thrown)");
        EXPECT_EQ(testsupport::ReadFileBytes(Plugin("p.presets")), c.rewritten ? entryBytes : std::string("damaged"));
        // Leaving a damaged file alone still counts the entry as done; cancelling throws before
        // the count.
        EXPECT_EQ(context.DoneFiles, c.cancelled ? 0 : 1);
        EXPECT_TRUE(log.Contains(c.logPart));
        if (c.silent) {
            EXPECT_TRUE(questions.empty());
        } else {
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_EQ(questions[0].buttons, "Rewrite/Ignore/Cancel");
            // The default is Ignore, so a question that nobody answers never deletes the user's
            // file.
            EXPECT_EQ(questions[0].defaultAnswer, 2);
            EXPECT_NE(questions[0].message.find("<p><p singleline=1>" + Plugin("p.presets") + "<p><p>"),
                      std::string::npos);
        }
    }
}

TEST_F(EnginePresetFiles, ARewriteThatCannotDeleteLeavesTheFileAlone)
{
    // A folder in the preset file's place reads as damaged and cannot be deleted as a file.
    env.temp.Write("plugins/p.presets/inside", "x");
    YElement& entry = OpenPackage(TreeBytes("<ppresets><preset name='A'/></ppresets>"));
    Answer({1});
    Merge(entry, Plugin("p.presets"));
    // The failed deletion does not bring the question back: it is logged, and the merge goes on as
    // if Ignore had been chosen, counting the entry as done.
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(log.Contains("    ERROR: Cannot delete " + Plugin("p.presets") + ". "));
    EXPECT_TRUE(log.Contains(" is corrupt, leaving it as it is. "));
    EXPECT_EQ(testsupport::ReadFileBytes(Plugin("p.presets/inside")), "x");
    EXPECT_EQ(context.DoneFiles, 1);
}

TEST_F(EnginePresetFiles, OnlyTheOlderFormIsCheckedWhenItAloneExists)
{
    // The older form of a preset file drops the dot and ends in ".xml": for "p.presets" it is
    // "ppresets.xml" in the same folder.
    env.temp.Write("plugins/ppresets.xml", "damaged");
    YElement& entry = OpenPackage(TreeBytes("<ppresets><preset name='A'/></ppresets>"));
    Answer({2});
    Merge(entry, Plugin("p.presets"));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].message.find(Plugin("ppresets.xml")), std::string::npos);
    // Ignoring the damaged older file must not put a new "p.presets" beside it.
    EXPECT_FALSE(YFile::Exists(Y(Plugin("p.presets"))));
    EXPECT_EQ(testsupport::ReadFileBytes(Plugin("ppresets.xml")), "damaged");
}

TEST_F(EnginePresetFiles, AFailedMergeIsCountedRetriedOrEndsTheInstallation)
{
    struct Case {
        const char* label;
        bool silent;
        std::vector<int32_t> answers;
        size_t questionCount;
        bool cancelled;
        const char* logLine;
    };
    // With {1, 2} the first answer repeats the merge, which fails again and asks a second time;
    // the second answer gives up.
    const Case cases[] = {
        {"silent run", true, {}, 0, false, "Details: Invalid file contents. The data is neither YBX nor XML."},
        {"Try again, then Ignore", false, {1, 2}, 2, false, "    File could NOT been created. Ignoring."},
        {"Cancel", false, {3}, 1, true, "    File could NOT been created. Terminating."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SilentRun = c.silent;
        questions.clear();
        context.DoneFiles = 0;
        context.ErrorCount = 0;
        context.FilesNotInstalled.Free();
        const std::string existing = TreeBytes("<ppresets><preset name='Mine'/></ppresets>");
        env.temp.Write("plugins/p.presets", existing);
        // The package's preset file itself is unreadable: the merge fails after the check.
        YElement& entry = OpenPackage("not a preset file");
        Answer(c.answers);
        const std::string thrown = coretest::ThrownMessage([&] { Merge(entry, Plugin("p.presets")); });
        EXPECT_EQ(thrown, c.cancelled ? "Installation has been cancelled" : "(nothing thrown)");
        // Whatever the answer, a merge that fails leaves the user's file with its former bytes.
        EXPECT_EQ(testsupport::ReadFileBytes(Plugin("p.presets")), existing);
        EXPECT_TRUE(log.Contains(c.logLine));
        ASSERT_EQ(questions.size(), c.questionCount);
        for (const Question& q : questions) {
            EXPECT_EQ(q.buttons, "Try again/Ignore/Cancel");
            // Here the default is Cancel, unlike the Ignore offered for a damaged existing file:
            // without an answer the installation ends.
            EXPECT_EQ(q.defaultAnswer, 3);
            // A match at position 0 means that the message starts with this text.
            EXPECT_EQ(q.message.rfind("<b>Could not rewrite file</b>", 0), 0u);
        }
        if (!c.cancelled) {
            // The error is counted when the entry is given up, not for each attempt: "Try again,
            // then Ignore" fails twice and still gives 1. The entry also counts as done, so the
            // progress totals add up.
            EXPECT_EQ(context.ErrorCount, 1);
            ASSERT_EQ(context.FilesNotInstalled.GetCount(), 1);
            EXPECT_EQ(U(context.FilesNotInstalled[0]), Plugin("p.presets"));
            EXPECT_EQ(context.DoneFiles, 1);
        }
    }
}

TEST_F(EnginePresetFiles, TheInstrumentPresetFileLosesRootDuplicates)
{
    struct Case {
        const char* label;
        std::string content;
        const char* logLine;
        const char* namesAfter;
    };
    // In the first case "X Bass" exists both at the root and inside XTD, so the root copy goes,
    // "Bass" stays and the folder now comes first. The second has no XTD folder, so the same name
    // is no duplicate. A null namesAfter marks the file that cannot be loaded and must keep its
    // bytes.
    const Case cases[] = {
        {"duplicates",
         TreeBytes("<p><preset name='X Bass'/><preset name='Bass'/><Directory Name='XTD'>"
                   "<preset name='X Bass'/></Directory></p>"),
         "    Presets file fixed: ", "XTD,Bass"},
        {"nothing to fix", TreeBytes("<p><preset name='X Bass'/></p>"),
         "    Nothing to fix in presets file: ", "X Bass"},
        {"damaged", "damaged", "    Cannot load ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = env.temp.Write("plugins/YVellora.presets", c.content);
        RepairKnownPresetFiles(Y(path));
        EXPECT_TRUE(log.Contains("    Fixing presets file " + path));
        EXPECT_TRUE(log.Contains(c.logLine + (c.namesAfter ? path : std::string())));
        if (c.namesAfter)
            EXPECT_EQ(PresetNames(path), c.namesAfter);
        else
            EXPECT_EQ(testsupport::ReadFileBytes(path), "damaged");
    }
}

TEST_F(EnginePresetFiles, TheFilterTableRepairNeedsTheOldMachineWideFile)
{
    const std::string makerFolder = U(JoinPath(GetFolderPart(GetSpecialFolder(SpecialFolderData)), YString("Yostrel")));
    // The repair deletes a file in this folder. The test stops here unless the folder lies inside
    // the temporary one, so it can never touch the machine's real data.
    ASSERT_EQ(makerFolder.rfind(env.temp.Path(), 0), 0u);
    const std::string user = U(JoinPath(UserDataFolder, YString("YVFilterTable.presets")));
    const std::string userContent =
        TreeBytes("<p><Directory Name='Complex'/><Directory Name='Mine'/><Directory Name='Special'/></p>");
    // Write takes a path relative to the temporary folder, so that folder's path and the slash
    // after it are cut off.
    env.temp.Write(user.substr(env.temp.Path().size() + 1), userContent);

    // Without the old machine-wide file nothing is repaired; a similar name is no filter table.
    RepairKnownPresetFiles(Y(Plugin("FilterTable.presets")));
    const std::string old = makerFolder + "/YVFilterTable.presets";
    env.temp.Write(old.substr(env.temp.Path().size() + 1), "old");
    // Now the old file exists but the destination differs in case, so the name is compared
    // exactly.
    RepairKnownPresetFiles(Y(Plugin("filtertable.presets")));
    EXPECT_EQ(testsupport::ReadFileBytes(user), userContent);
    EXPECT_TRUE(YFile::Exists(Y(old)));

    // No file was created at this destination: its name alone triggers the repair, which works on
    // the two other files.
    RepairKnownPresetFiles(Y(Plugin("FilterTable.presets")));
    EXPECT_FALSE(YFile::Exists(Y(old)));
    EXPECT_EQ(PresetNames(user), "Mine");
    EXPECT_TRUE(log.Contains("    Presets file fixed: " + user));
}

TEST_F(EnginePresetFiles, PackExtractionMergesThroughTheBoundHook)
{
    // The hook is shared by the whole process; the earlier one goes back in the last line, which
    // is reached even when an EXPECT fails.
    const PresetMergeHook saved = GetPresetMergeHook();
    BindPresetMergeHook();
    const std::string target = env.temp.Write("plugins/p.presets", "damaged");
    YString report;

    // A plain owner: the question is logged and its default (Ignore) taken.
    SilentProgressControls progress;
    YMemoryStream presets;
    const std::string bytes = TreeBytes("<ppresets><preset name='A'/></ppresets>");
    presets.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    presets.Seek(0, YStream::FromStart);
    MergePresetFile(progress.GetProgressOwner(), Y(target), presets, PackageTime, report);
    EXPECT_TRUE(log.Contains("Dialog not shown in silent mode: <b>Preset file seems to be corrupt<b>"));
    EXPECT_EQ(testsupport::ReadFileBytes(target), "damaged");

    // An owner with a question function: answered Yes, the file is rewritten.
    std::vector<std::string> asked;
    PresetQuestionOwner owner(
        [&](const YString& message, bool, const YString&, const YString&, const YString&, int32_t) {
            asked.push_back(U(message));
            return 1;
        });
    // The first merge was given the same stream, so it is rewound before it is used again.
    presets.Seek(0, YStream::FromStart);
    report.Clear();
    MergePresetFile(&owner, Y(target), presets, PackageTime, report);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(testsupport::ReadFileBytes(target), bytes);
    // Takes the report's last line. Without a line break rfind gives npos, and npos + 1 wraps to
    // 0, so the whole text would be compared.
    EXPECT_EQ(U(report).substr(U(report).rfind('\n') + 1), "Couldn't load existing presets. Rewriting.");
    BindPresetMergeHook(saved);
}

}  // namespace
