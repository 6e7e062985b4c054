#include "app/engine/FileItems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine/FileOperationsTestSupport.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "platform/ContainedFiles.h"
#include "testsupport/TestData.h"

using namespace enginetest;

namespace {

class FileItemsTest : public FileOperationsTest {
protected:
    int64_t PackageSeconds() const { return kPackageSeconds; }

    static std::vector<PlannedOperationKind> KindsOf(const FileOperationPlan& plan)
    {
        std::vector<PlannedOperationKind> kinds;
        for (const PlannedFileOperation& operation : plan)
            kinds.push_back(operation.kind);
        return kinds;
    }
    static size_t CountKind(const FileOperationPlan& plan, PlannedOperationKind kind)
    {
        size_t count = 0;
        for (const PlannedFileOperation& operation : plan)
            count += operation.kind == kind;
        return count;
    }
};

// A plug-in package with a VST3 copy that maps "dll" to "vst3" and an AAX copy: every target
// gets the files, the AAX entry lands inside its bundle, and the times are the package's.
TEST_F(FileItemsTest, PluginPackageReachesEveryFormatFolder)
{
    TestPackage package;
    package.File(nullptr, "Plug.dll", "create", "dll bytes");
    package.File(package.Dir(nullptr, "Data"), "info.txt", "create", "info");
    package.File(nullptr, "Plug.aaxplugin", "create", "aax bytes");
    YElement* vst3 = package.Copy("VST3");
    vst3->SetAttribute("currentpath", YVariant(P("vst3")));
    YElement* map = vst3->AddChild(YString("extension"));
    map->SetAttribute("src", YVariant(YString("DLL")));
    map->SetAttribute("dst", YVariant(YString("vst3")));
    package.Copy("AAX")->SetAttribute("currentpath", YVariant(P("aax (x86)")));

    Install(package, "vst");

    EXPECT_EQ(Get("vst/Plug.dll"), "dll bytes");
    EXPECT_EQ(Get("vst/Data/info.txt"), "info");
    EXPECT_EQ(Get("vst/Plug.aaxplugin/Contents/x64/Plug.aaxplugin"), "aax bytes");
    EXPECT_EQ(Get("vst3/Plug.vst3"), "dll bytes");
    EXPECT_FALSE(YFile::Exists(P("vst3/Plug.dll")));
    EXPECT_EQ(Get("aax (x86)/Plug.aaxplugin/Contents/Win32/Plug.aaxplugin"), "aax bytes");
    EXPECT_EQ(WriteTimeOf(Sys("vst/Plug.dll")), PackageSeconds());
    EXPECT_EQ(context.TotalFiles, 9);
    EXPECT_EQ(context.DoneFiles, 9);
    EXPECT_EQ(context.DoneBytes, context.TotalBytes);
    EXPECT_EQ(context.ErrorCount, 0);
    const auto left = Snapshot(dir);
    for (const auto& [name, content] : left)
        EXPECT_EQ(name.find(".~tmp"), std::string::npos) << name;
}

// Installing over an identical installation writes nothing; a file with the package's time but
// another size is written again; a missing "time" gives 1980-01-01 00:00:00.
TEST_F(FileItemsTest, FilesInPlaceAreSkippedByTimeAndSize)
{
    TestPackage package;
    package.File(nullptr, "a.dll", "create", "aaaa");
    package.File(nullptr, "b.dll", "create", "bbbb");
    package.File(nullptr, "old.dll", "create", "old", nullptr);
    Install(package, "vst");
    EXPECT_EQ(WriteTimeOf(Sys("vst/old.dll")), 315532800 /* 1980-01-01 00:00:00 UTC */);

    // b.dll keeps the package's time but not its size.
    Put("vst/b.dll", "changed content");
    const int64_t seconds = PackageSeconds();
    ASSERT_EQ(platform::SetFileTimes(Sys("vst/b.dll"), &seconds, nullptr), 0);

    const FileOperationPlan plan = Install(package, "vst", false, false, "p2.pkg");
    EXPECT_EQ(CountKind(plan, PlannedOperationKind::KeepFile), 2u);
    EXPECT_EQ(CountKind(plan, PlannedOperationKind::WriteFile), 1u);
    EXPECT_EQ(Get("vst/b.dll"), "bbbb");
    EXPECT_TRUE(log.Contains("has identical timestamp (2021-03-04 05:06:07). Ignoring."));
    EXPECT_TRUE(log.Contains("Note: file size is not matching, installed 4, current 15."));
    EXPECT_EQ(context.DoneFiles, 3);
    EXPECT_EQ(context.DoneBytes, context.TotalBytes);
}

// File times are UTC whatever the local zone: in a zone 3 h 30 min east of UTC with daylight
// saving, an entry whose time falls in the hour the change to summer time skips, and one in
// winter, are installed with exactly those UTC times, and a second installation finds both in
// place.
TEST_F(FileItemsTest, PackageTimesAreUtcInAnyZone)
{
    testsupport::ScopedTimeZone zone;
    TestPackage package;
    package.File(nullptr, "skipped.dll", "create", "spring", "2021-03-28 02:30:00");
    package.File(nullptr, "winter.dll", "create", "winter");
    Install(package, "vst");
    EXPECT_EQ(WriteTimeOf(Sys("vst/skipped.dll")), 1616898600);  // 2021-03-28 02:30:00 UTC
    EXPECT_EQ(WriteTimeOf(Sys("vst/winter.dll")), kPackageSeconds);

    const FileOperationPlan plan = Install(package, "vst", false, false, "p2.pkg");
    EXPECT_EQ(CountKind(plan, PlannedOperationKind::KeepFile), 2u);
    EXPECT_EQ(CountKind(plan, PlannedOperationKind::WriteFile), 0u);
    EXPECT_TRUE(log.Contains("has identical timestamp (2021-03-28 02:30:00). Ignoring."));
}

// Uninstallation removes the files an installation put there; preset files stay, and so does
// the folder that holds one (counted as an error).
TEST_F(FileItemsTest, UninstallRemovesFilesButKeepsPresets)
{
    Put("vst/a.dll", "a");
    Put("vst/Sub/b.dll", "b");
    Put("vst/Sub/My.PRESETS", "user presets");
    Put("vst/Bundle.aaxplugin/Contents/x64/Bundle.aaxplugin", "x");
    YElement definition(YString("Item"));
    definition.SetAttribute("enabled", YVariant(int32_t(1)));
    definition.SetAttribute("currentpath", YVariant(P("vst")));
    auto add = [&](YElement* parent, const char* element, const char* name) {
        YElement* child = parent->AddChild(YString::FromLiteral(element));
        child->SetAttribute("name", YVariant(YString::FromLiteral(name)));
        child->SetAttribute("op", YVariant(YString("create")));
        return child;
    };
    add(&definition, "file", "a.dll");
    YElement* sub = add(&definition, "dir", "Sub");
    add(sub, "file", "b.dll");
    add(sub, "file", "My.PRESETS");
    add(&definition, "file", "Bundle.aaxplugin");

    ProcessFileItems(context, definition, nullptr, nullptr, nullptr, {.uninstall = true});

    EXPECT_FALSE(YFile::Exists(P("vst/a.dll")));
    EXPECT_FALSE(YFile::Exists(P("vst/Sub/b.dll")));
    EXPECT_FALSE(YFile::Exists(P("vst/Bundle.aaxplugin")));
    EXPECT_EQ(Get("vst/Sub/My.PRESETS"), "user presets");
    EXPECT_EQ(context.ErrorCount, 2);  // "Sub" and the target still hold the preset file
    EXPECT_EQ(context.DoneFiles, 4);

    // "uninstall" 0 leaves everything in place.
    Put("vst/a.dll", "a");
    definition.SetAttribute("uninstall", YVariant(int32_t(0)));
    ProcessFileItems(context, definition, nullptr, nullptr, nullptr, {.uninstall = true});
    EXPECT_EQ(Get("vst/a.dll"), "a");
}

// A plan decides everything and touches nothing; every destination lies inside its target.
TEST_F(FileItemsTest, PlanTouchesNothing)
{
    TestPackage package;
    package.File(nullptr, "a.dll", "create", "a");
    package.File(package.Dir(nullptr, "Sub"), "b.dll", "create", "b");
    package.File(nullptr, "gone.dll", "delete");
    package.root.SetAttribute("onlyonce", YVariant(int32_t(1)));
    package.Execute("a.dll", "");
    const auto before = Snapshot(dir);

    const FileOperationPlan plan = Install(package, "vst", false, true);

    auto after = Snapshot(dir);
    after.erase("p.pkg");
    EXPECT_EQ(after, before);
    EXPECT_FALSE(YFile::Exists(GetInstallerComponentsPath()));
    const std::vector<PlannedOperationKind> expected = {
        PlannedOperationKind::CreateFolder, PlannedOperationKind::WriteFile,  PlannedOperationKind::CreateFolder,
        PlannedOperationKind::WriteFile,    PlannedOperationKind::RunProgram, PlannedOperationKind::RecordComponent};
    EXPECT_EQ(KindsOf(plan), expected);
    const std::string target = U(P("vst"));
    EXPECT_EQ(U(plan[0].destination), target);
    for (size_t i = 1; i + 1 < plan.size(); ++i)
        EXPECT_EQ(U(plan[i].destination).rfind(target + "/", 0), 0u) << U(plan[i].destination);
}

// The measures: each enabled target counts every file once, "leave" entries count only when
// uninstalling, and a copy marked "uninstall" 0 is left alone by an uninstallation.
TEST_F(FileItemsTest, TotalsCountEveryEnabledTarget)
{
    struct Case {
        int32_t enabled;
        int32_t copies;
        bool uninstall;
        int32_t totalFiles;
        size_t targetsApplied;
    };
    const Case cases[] = {
        {1, 2, false, 6, 3},
        {0, 1, false, 2, 1},
        {1, 0, true, 3, 1},
        {0, 2, true, 6, 1},  // the second copy has "uninstall" 0
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(run);
        TestPackage package;
        package.File(nullptr, "a.dll", "create", "a");
        package.File(nullptr, "b.dll", "create", "b");
        package.File(nullptr, "c.dll", "leave");
        for (int32_t i = 0; i < c.copies; ++i) {
            YElement* copy = package.Copy("copy" + std::to_string(i));
            copy->SetAttribute("currentpath", YVariant(P("copy" + std::to_string(i))));
            if (i == 1)
                copy->SetAttribute("uninstall", YVariant(int32_t(0)));
        }
        for (int32_t i = 0; i < c.copies; ++i)
            Put("copy" + std::to_string(i) + "/a.dll", "a");
        Put("main/a.dll", "a");
        library = package.Build(Sys("p" + std::to_string(run++) + ".pkg"));
        library->SetAttribute("enabled", YVariant(c.enabled));
        library->SetAttribute("currentpath", YVariant(P("main")));
        const FileOperationPlan plan = ProcessFileItems(context, *library, library.get(), nullptr, nullptr,
                                                        {.uninstall = c.uninstall, .planOnly = true});
        EXPECT_EQ(context.TotalFiles, c.totalFiles);
        const PlannedOperationKind kind =
            c.uninstall ? PlannedOperationKind::DeleteFile : PlannedOperationKind::WriteFile;
        size_t applied = 0;
        for (const PlannedFileOperation& operation : plan)
            applied += operation.kind == kind && U(operation.destination).find("/b.dll") == std::string::npos;
        EXPECT_EQ(applied, c.targetsApplied);
    }
}

// Item detection: only entries whose destination names an enabled item are installed; the
// others are still counted. A trailing "MB" of the item name is dropped when asked.
TEST_F(FileItemsTest, ItemDetectionOmitsEntriesOfOtherItems)
{
    struct Case {
        std::vector<const char*> enabled;
        bool noMB;
        bool alphaInstalled;
    };
    const Case cases[] = {
        {{}, false, false},
        {{"Alpha"}, false, true},
        {{"AlphaMB"}, false, false},
        {{"AlphaMB"}, true, true},
    };
    int run = 0;
    for (const Case& c : cases) {
        TestPackage package;
        package.root.SetAttribute("detectitems", YVariant(int32_t(1)));
        package.root.SetAttribute("detectitemsnoMBpostfix", YVariant(int32_t(c.noMB)));
        package.File(nullptr, "Alpha.dll", "create", "alpha");
        package.File(nullptr, "Beta.dll", "create", "beta");
        context.EnabledItemNames = YStringArray();
        for (const char* name : c.enabled)
            context.EnabledItemNames.Add(YString::FromLiteral(name));
        const std::string target = "vst" + std::to_string(run);
        Install(package, target, false, false, "p" + std::to_string(run++) + ".pkg");
        EXPECT_EQ(YFile::Exists(P(target + "/Alpha.dll")), c.alphaInstalled) << run;
        EXPECT_FALSE(YFile::Exists(P(target + "/Beta.dll"))) << run;
        EXPECT_EQ(context.DoneFiles, 2) << run;
    }
}

// "ignoresubdirs" flattens plain folders into the target; a bundle folder (a '.' in its name)
// keeps its own subfolders.
TEST_F(FileItemsTest, IgnoreSubDirsFlattensPlainFoldersOnly)
{
    TestPackage package;
    package.root.SetAttribute("ignoresubdirs", YVariant(int32_t(1)));
    package.File(package.Dir(nullptr, "Sub"), "a.dll", "create", "a");
    package.File(package.Dir(package.Dir(nullptr, "B.bundle"), "Contents"), "b.bin", "create", "b");
    Install(package, "vst");
    EXPECT_EQ(Get("vst/a.dll"), "a");
    EXPECT_FALSE(YFile::Exists(P("vst/Sub")));
    EXPECT_EQ(Get("vst/B.bundle/Contents/b.bin"), "b");
}

// Components installed once: the record is written only when every program of the item
// succeeded (3010 asks for a restart and counts as success), and a recorded item installs
// nothing the next time. The program runs in its own folder with the "params" split at blanks
// (the runtime installer also gets "/repair").
TEST_F(FileItemsTest, OnlyOnceComponentsAndTheirPrograms)
{
    const std::string probe = testsupport::ReadFileBytes(QUARRIO_EXIT_CODE_PROBE);
    ASSERT_FALSE(probe.empty());
    struct Case {
        const char* exitCode;
        const char* program;
        bool recorded;
        const char* arguments;  // as the program saw them
    };
    const Case cases[] = {
        {"0", "probe", true, "0\nsecond\n"},
        {"3010", "probe", true, "3010\nsecond\n"},
        {"1", "probe", false, "1\nsecond\n"},
        {"2", "vcredist_x64.exe", false, "2\nsecond\n/repair\n"},
    };
    int run = 0;
    for (const Case& c : cases) {
        const std::string item = std::string("Runtime ") + c.exitCode + "!";
        const std::string target = "runtime" + std::to_string(run);
        TestPackage package;
        package.root.SetAttribute("name", YVariant(Y(item)));
        package.root.SetAttribute("onlyonce", YVariant(int32_t(1)));
        package.File(package.Dir(nullptr, "tools"), c.program, "create", probe);
        package.Execute(std::string("tools/") + c.program, std::string(c.exitCode) + " second");
        Install(package, target, false, false, "p" + std::to_string(run++) + ".pkg");

        EXPECT_EQ(Get(target + "/tools/ran.txt"), c.arguments);
        YElement record;
        record.LoadFile(GetInstallerComponentsPath());
        const YString key = GetOnlyOnceKey(Y(item));
        EXPECT_EQ(U(key), std::string("Runtime") + c.exitCode);
        EXPECT_EQ(record.FindAttribute(YKey(key)) != nullptr, c.recorded) << c.exitCode;

        // The next installation of the same item.
        Install(package, target + "again", false, false, "again" + std::to_string(run) + ".pkg");
        EXPECT_EQ(YFile::Exists(P(target + "again/tools/" + c.program)), !c.recorded) << c.exitCode;
    }
}

// Hostile packages: names that leave the target, absolute names, drive names, a "dir" named
// "..", a program outside the target and a link planted in the target. Each is refused before
// anything is written, and neither the target nor the folder beside it changes. The same names
// in an uninstall definition delete nothing outside.
TEST_F(FileItemsTest, HostilePackagesWriteAndDeleteNothingOutside)
{
    struct Case {
        const char* label;
        const char* file;      // a hostile "file" name, or null
        const char* dirName;   // a hostile "dir" name, or null
        const char* program;   // a hostile "execute" value, or null
        const char* expected;  // the message, "<target>" for the target folder
    };
    const Case cases[] = {
        {"parent", "../x", nullptr, nullptr, "Invalid file name ../x in the installation data of <target>."},
        {"absolute", "/etc/x", nullptr, nullptr, "Invalid file name /etc/x in the installation data of <target>."},
        {"deeper", "a/../../x", nullptr, nullptr, "Invalid file name a/../../x in the installation data of <target>."},
        {"drive", "C:x", nullptr, nullptr, "Invalid file name C:x in the installation data of <target>."},
        {"caret", "^../x", nullptr, nullptr, "Invalid file name ^../x in the installation data of <target>."},
        {"dir", nullptr, "..", nullptr, "Invalid file name .. in the installation data of <target>."},
        {"program", nullptr, nullptr, "../../x", "Invalid file name ../../x in the installation data of <target>."},
        {"link", "Sub/f", nullptr, nullptr,
         "The destination <target>/Sub/f passes through a symbolic link, nothing was written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string base = std::string("h-") + c.label;
        Put(base + "/vst/keep.txt", "keep");
        Put(base + "/vst/good.dll", "installed before");
        Put(base + "/outside/x", "outside");
        Put(base + "/outside/f", "outside f");
        ASSERT_EQ(platform::CreateSymLink("../outside", Sys(base + "/vst/Sub")), 0);
        const std::string targetText = U(P(base + "/vst"));
        std::string expected = c.expected;
        expected.replace(expected.find("<target>"), 8, targetText);

        TestPackage package;
        package.File(nullptr, "good.dll", "create", "good");
        if (c.file != nullptr)
            package.File(nullptr, c.file, "create", "bad");
        if (c.dirName != nullptr)
            package.File(package.Dir(nullptr, c.dirName), "x", "create", "bad");
        if (c.program != nullptr)
            package.Execute(c.program, "");
        const auto before = Snapshot(Sys(base));
        EXPECT_EQ(coretest::ThrownMessage([&] { Install(package, base + "/vst", false, false, base + ".pkg"); }),
                  expected);
        EXPECT_EQ(Snapshot(Sys(base)), before);

        // The same names as an uninstall definition.
        if (c.program == nullptr) {
            EXPECT_EQ(coretest::ThrownMessage(
                          [&] { ProcessFileItems(context, *library, nullptr, nullptr, nullptr, {.uninstall = true}); }),
                      expected);
            EXPECT_EQ(Snapshot(Sys(base)), before);
        }
    }
}

// A folder entry through a planted link, even one without files, refuses the package in the
// plan: the files listed before it are not written either.
TEST_F(FileItemsTest, EmptyFolderThroughALinkRefusesThePackageFirst)
{
    Put("outside/x", "outside");
    Put("vst/keep.txt", "keep");
    ASSERT_EQ(platform::CreateSymLink("../outside", Sys("vst/Sub")), 0);
    TestPackage package;
    package.File(nullptr, "good.dll", "create", "good");
    package.Dir(package.Dir(nullptr, "Sub"), "made");
    const auto before = Snapshot(Sys("."));
    EXPECT_EQ(coretest::ThrownMessage([&] { Install(package, "vst", false, false, "p.pkg"); }),
              "The destination " + U(P("vst/Sub")) + " passes through a symbolic link, nothing was written.");
    auto after = Snapshot(Sys("."));
    after.erase("p.pkg");
    EXPECT_EQ(after, before);
}

// A "filesize" no file can have (negative, beyond 1 TiB or beyond 64 bits, as a damaged or
// hostile definition gives it) refuses the package while it is measured, before any target is prepared.
TEST_F(FileItemsTest, ImpossibleFileSizesRefuseThePackage)
{
    const struct {
        const char* size;
        bool refused;
    } cases[] = {{"-1", true},
                 {"1099511627777", true},
                 {"-6148914691236517201", true},
                 {"1099511627776", false},
                 // Beyond 64 bits: not the remainder 1 that a wrapping conversion would keep.
                 {"18446744073709551617", true},
                 {"99999999999999999999999999", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        YElement definition(YString("item"));
        definition.SetAttribute("enabled", YVariant(int32_t(1)));
        definition.SetAttribute("currentpath", YVariant(P("main")));
        for (int i = 0; i < 2; ++i) {
            YElement* file = definition.AddChild(YString("file"));
            file->SetAttribute("name", YVariant(Y("a" + std::to_string(i) + ".dll")));
            file->SetAttribute("op", YVariant(YString("create")));
            file->SetAttribute("filesize", YVariant(Y(c.size)));
        }
        FileOperationPlan plan;
        const std::string message = coretest::ThrownMessage(
            [&] { plan = ProcessFileItems(context, definition, nullptr, nullptr, nullptr, {.planOnly = true}); });
        if (c.refused) {
            EXPECT_EQ(message, std::string("Invalid file size ") + c.size + " of a0.dll in the package.");
            EXPECT_TRUE(plan.empty());
        } else {
            EXPECT_EQ(message, "(nothing thrown)");
            EXPECT_EQ(context.TotalBytes, 2 * 1099511627776);
        }
    }
}

}  // namespace
