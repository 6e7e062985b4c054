// The version choice over a manager with a recording view: the versions offered, and what a
// change, a return to automatic mode and a reinstallation mark, record and start, or refuse.

#include "app/ui/VersionChoice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/engine/ManagerTestSupport.h"
#include "core/Paths.h"
#include "core/YFile.h"

namespace {

// One row of a package's database entry; a beta of 0 is written as no attribute at all.
struct DatabaseVersion {
    const char* version;
    int beta;
};

// Gives each test two plug-ins and five packages, chosen so that every rule of
// TakesPartInVersionChange has a package that only this rule takes in or leaves out. The tests act
// through Apply and read the outcome from the view's boxes, the log, the records and the package
// marks.
class VersionChoiceTest : public ManagerTest {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // The progress state outlives the test, so its flag is saved here and put back in
        // TearDown. It is then cleared, because ExpectNothingStarted reads a set flag as a run
        // that began.
        savedAbort = GetProgressState().AbortRequested;
        GetProgressState().AbortRequested = false;
        // A path that is set lets the folder check pass by default;
        // AnEmptyVstFolderLeavesVstOutOfTheRun empties it.
        manager->vstFolder = Y(env.home + "/.vst");
        // AAX is off so that a test can tell formats read from the options from formats that are
        // simply all switched on.
        view.options = {{"VST", true}, {"VST3", true}, {"AAX", false}};

        // Basalt with its global package (1.0, 1.1, 1.2, the 1.3 beta), its presets, a shared
        // package, a macOS package of its own, and Cobalt's package, which a change of Basalt
        // leaves alone.
        basalt = &AddRecord("Basalt");
        // The order matters: Basalt is position 0, which Apply passes, and with Cobalt at 1 the
        // first position outside the records is 2.
        cobalt = &AddRecord("Cobalt");
        global = &AddPackage("Basalt", "global", basalt, {{"1.0", 0}, {"1.1", 0}, {"1.2", 0}, {"1.3", 1}});
        presets = &AddPackage("Basalt-presets", "", basalt, {{"2.0", 0}});
        // No owner, so only the flag brings it into a run. Added after Basalt's other packages, it
        // is the one expected to carry the last-of-run mark.
        shared = &AddPackage("Common", "cohortcommon", nullptr, {{"5.0", 0}});
        mac = &AddPackage("Basalt-mac", "global", basalt, {{"1.2", 0}});
        // The package is Basalt's own and flagged "global" like the real one, so this attribute
        // alone keeps it out, both of the marks and of the search for the global package.
        mac->DefinitionElement->SetAttribute("mac", 1);
        other = &AddPackage("Cobalt", "global", cobalt, {{"3.0", 0}});
        // The latest version for automatic mode is 1.2, as 1.3 is a beta.
        global->UpdateVersion = YString("1.2");
        presets->UpdateVersion = YString("2.0");
        shared->UpdateVersion = YString("5.0");
        other->UpdateVersion = YString("3.0");
    }
    void TearDown() override
    {
        GetProgressState().AbortRequested = savedAbort;
        ManagerTest::TearDown();
    }

    PackageItem& AddPackage(const std::string& name, const char* flags, PluginRecord* plugin,
                            const std::vector<DatabaseVersion>& versions)
    {
        PackageItem& item = AddItem(name);
        item.Flags = YString::FromLatin1(flags);
        item.Plugin = plugin;
        item.PluginName = plugin != nullptr ? plugin->Name : YString();
        // Each package gets its own "packages" element, whose children keep the order of the list
        // passed in; the tests pass it oldest first, as the database does.
        item.DatabaseElement = manager->installerDatabase.AddChild(YString("packages"));
        item.DatabaseElement->SetAttribute("name", Y(name));
        for (const DatabaseVersion& version : versions) {
            YElement* child = item.DatabaseElement->AddChild(YString("package"));
            child->SetAttribute("version", YString::FromLatin1(version.version));
            // Releases carry no "beta", so they exercise the missing attribute rather than a zero
            // one.
            if (version.beta != 0)
                child->SetAttribute("beta", version.beta);
        }
        return item;
    }
    // Basalt installed at the version, in automatic mode or fixed to manual.
    void Install(const char* version, const char* manual = "")
    {
        // Record and global package are set together: the saved previous version comes from the
        // record, but a reinstallation takes its target from the package.
        basalt->Installed = true;
        basalt->Version = YString::FromLatin1(version);
        basalt->ManualVersion = YString::FromLatin1(manual);
        global->Installed = true;
        global->Version = YString::FromLatin1(version);
    }
    // The package file and its trusted MD5 list of a version, as offline data leave them.
    void PutInCache(PackageItem& item, const char* version)
    {
        const YString file = item.GetPackageFileName(YString::FromLatin1(version));
        WriteFile(JoinPath(JoinPath(UserDataFolder, item.Path), file));
        // The list's name is the whole package file name with ".md5" added, not put in place of
        // its extension.
        WriteFile(Md5ListPath(true, JoinPath(item.Path, file + YString(".md5"))));
    }
    static void WriteFile(const YString& path)
    {
        std::filesystem::create_directories(U(GetFolderPart(path)));
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement. Its content does not matter to these tests.
        std::ofstream(U(path)) << "bytes";
    }
    // The fixture again from the start, the view's records emptied.
    void Restart()
    {
        // Must come before SetUp, which overwrites savedAbort: after a started run it would
        // otherwise save the flag as set and later restore the wrong value. The framework's own
        // TearDown then pairs with the SetUp below.
        TearDown();
        view.boxes.clear();
        view.errorBoxes.clear();
        view.questionDefaults.clear();
        view.questionAnswers.clear();
        view.enabledControls.clear();
        SetUp();
    }
    // Joined into one string so that a single comparison covers count and order; an empty list
    // gives "".
    std::string Versions(PluginRecord& record)
    {
        std::string joined;
        for (const YString& version : CollectPluginVersions(*manager, record))
            joined += (joined.empty() ? "" : ",") + U(version);
        return joined;
    }
    // Reads for example "5.0 download install last"; a package that was never given a version or a
    // mark gives "".
    static std::string Marks(const PackageItem& item)
    {
        return U(item.Version) + (item.DownloadRequested ? " download" : "") +
               (item.InstallRequested ? " install" : "") + (item.LastOfRun ? " last" : "");
    }
    // Reads the stored attribute and not the member, which shows that StoreState ran after the
    // value was set.
    static std::string State(const PluginRecord& record, const char* key)
    {
        return U(record.StateElement->GetAttributeText(YKey(YString::FromLatin1(key))));
    }
    // Nothing was started: no job, no marks, the record as it was.
    void ExpectNothingStarted(const char* label)
    {
        // A case that sets a job mode of its own has to reset it to 0 before calling this.
        EXPECT_EQ(manager->pluginJobMode.load(), 0) << label;
        EXPECT_FALSE(GetProgressState().AbortRequested) << label;
        EXPECT_FALSE(basalt->VersionChangePending) << label;
        EXPECT_FALSE(basalt->InstallRequested) << label;
        for (const auto& item : manager->packageItems)
            EXPECT_FALSE(item->DownloadRequested || item->InstallRequested) << label << " " << U(item->Name);
        // Empty only when no control was switched since the last Restart, so this also shows that
        // StartRun was not reached.
        EXPECT_TRUE(view.enabledControls.empty()) << label;
    }
    // The answer is queued before the call because the question box takes it while
    // ApplyPluginVersion is running. When a refusal comes first the answer stays unused until
    // Restart clears it.
    void Apply(const char* version, VersionRequest request, bool yes = true)
    {
        view.questionAnswers.push_back(yes);
        ApplyPluginVersion(*manager, 0, YString::FromLatin1(version), request);
    }

    // These are not owned here. Each SetUp points them at new objects, so a copy kept across a
    // Restart would be stale.
    PluginRecord* basalt = nullptr;
    PluginRecord* cobalt = nullptr;
    PackageItem* global = nullptr;
    PackageItem* presets = nullptr;
    PackageItem* shared = nullptr;
    PackageItem* mac = nullptr;
    PackageItem* other = nullptr;
    bool savedAbort = false;
};

TEST_F(VersionChoiceTest, TheOfferedVersionsAreTheReleasesNewestFirst)
{
    EXPECT_EQ(Versions(*basalt), "1.2,1.1,1.0") << "the beta is left out";
    // Children without a version, and betas however marked, are skipped; the order is the
    // database's turned round.
    global->DatabaseElement->AddChild(YString("package"));
    // An empty version is skipped just like the missing one above, as both read back as empty
    // text.
    global->DatabaseElement->AddChild(YString("package"))->SetAttribute("version", YString(""));
    YElement* beta = global->DatabaseElement->AddChild(YString("package"));
    beta->SetAttribute("version", YString("1.4"));
    // A 2 given as text: the flag is read as a number and anything but 0 marks a beta.
    beta->SetAttribute("beta", YString("2"));
    global->DatabaseElement->AddChild(YString("package"))->SetAttribute("version", YString("0.9"));
    // 0.9 comes first because it was added last; sorting by number would have put it at the end.
    EXPECT_EQ(Versions(*basalt), "0.9,1.2,1.1,1.0");

    // Without a database entry, or without a global package, nothing is offered.
    global->DatabaseElement = nullptr;
    EXPECT_EQ(Versions(*basalt), "");
    // Cobalt still has its package and database entry, but without the "global" flag the package
    // is no longer found.
    other->Flags = YString("gbyplugfolder");
    EXPECT_EQ(Versions(*cobalt), "");
}

TEST_F(VersionChoiceTest, OfflineOnlyTheVersionsInThePackageCacheAreOffered)
{
    offlineMode = true;
    // With nothing in the cache, each of the three releases fails the offline check.
    EXPECT_EQ(Versions(*basalt), "");
    PutInCache(*global, "1.0");
    PutInCache(*global, "1.2");
    EXPECT_EQ(Versions(*basalt), "1.2,1.0");
    // A package file without its trusted list does not count.
    YFile::Delete(
        Md5ListPath(true, JoinPath(global->Path, global->GetPackageFileName(YString("1.0")) + YString(".md5"))));
    EXPECT_EQ(Versions(*basalt), "1.2");
}

// A change to a fixed version: asked first, then recorded with the previous values, the plug-in's
// packages and the shared ones marked, the run's last package marked and the run started.
TEST_F(VersionChoiceTest, AChangeToAFixedVersionMarksRecordsAndStartsTheRun)
{
    // Installed at 1.2 in automatic mode, so the saved values must be an empty manual version and
    // 1.2.
    Install("1.2");
    Apply("1.1", VersionRequest::Change);

    // An assertion that ends the test, since the lines below index the first box.
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].kind, "question");
    EXPECT_EQ(view.boxes[0].content,
              "You are about to change the Basalt plugin to version 1.1.\n\nThis is a manual version. It will remain "
              "fixed (manual) until you change it again.\n\nThis will download the missing packages and re-install "
              "the plugin. Are you sure you want to proceed?");
    EXPECT_EQ(view.boxes[0].title, "");
    EXPECT_TRUE(view.questionDefaults[0]) << "Yes is the recommended answer";

    EXPECT_EQ(U(basalt->ManualVersion), "1.1");
    EXPECT_EQ(U(basalt->Version), "1.1");
    EXPECT_TRUE(basalt->VersionChangePending);
    EXPECT_EQ(U(basalt->PreviousManualVersion), "");
    EXPECT_EQ(U(basalt->PreviousVersion), "1.2");
    EXPECT_TRUE(basalt->InstallRequested);
    EXPECT_EQ(State(*basalt, "ManualVersion"), "1.1");
    EXPECT_EQ(State(*basalt, "VersionChangePending"), "1");
    EXPECT_EQ(State(*basalt, "PreviousVersion"), "1.2");
    EXPECT_EQ(State(*basalt, "Install"), "1");

    EXPECT_EQ(Marks(*global), "1.1 download install");
    // The requested 1.1 applies to the global package only; presets and shared packages have their
    // own numbering and take their UpdateVersion, 2.0 and 5.0.
    EXPECT_EQ(Marks(*presets), "2.0 download install");
    // The last marked package in list order; the macOS and Cobalt packages after it take no part.
    EXPECT_EQ(Marks(*shared), "5.0 download install last");
    EXPECT_EQ(Marks(*mac), "") << "macOS packages are never taken";
    EXPECT_EQ(Marks(*other), "") << "another plug-in's package is left alone";
    EXPECT_EQ(U(global->StateElement->GetAttributeText("Version")), "1.1");
    EXPECT_EQ(U(global->StateElement->GetAttributeText("Download")), "1");

    EXPECT_EQ(manager->pluginJobMode.load(), 1);
    // The flag was cleared in SetUp, so only StartRun's request to stop the current transfer can
    // have set it.
    EXPECT_TRUE(GetProgressState().AbortRequested);
    // Three for global, presets and shared. Such small whole numbers are exact in a float, so
    // plain equality is enough.
    EXPECT_EQ(manager->RunPackageCount, 3.0f);
    // at() throws for a control the view was never told about, where operator[] would insert false
    // and let the check pass.
    EXPECT_FALSE(view.enabledControls.at("installChangeButton"));
    EXPECT_FALSE(view.enabledControls.at("vstCheck"));
    EXPECT_EQ(manager->fileOperations.VstEnabled, 1);
    EXPECT_EQ(manager->fileOperations.Vst3Enabled, 1);
    EXPECT_EQ(manager->fileOperations.AaxEnabled, 0);
    EXPECT_EQ(manager->vstFolderUsable, 1);
    EXPECT_TRUE(log.Contains("Plugin version change: VST64 folder OK"));
    EXPECT_TRUE(log.Contains("Plugin Basalt set to version 1.1, manual version: '1.1'"));
}

// A second change before the first run finished keeps the values from before the first, so the
// rollback of a failed run returns to what the user had.
TEST_F(VersionChoiceTest, ASecondChangeKeepsThePreviousValuesOfTheFirst)
{
    Install("1.2");
    Apply("1.1", VersionRequest::Change);
    manager->pluginJobMode = 0;  // the run was cancelled; its finish report never came
    // Clears the first run's mark, so the one found on the shared package below must come from the
    // second.
    for (const auto& item : manager->packageItems)
        item->LastOfRun = false;
    Apply("1.0", VersionRequest::Change);

    EXPECT_EQ(view.boxes.size(), 2u);
    EXPECT_EQ(U(basalt->ManualVersion), "1.0");
    EXPECT_EQ(U(basalt->Version), "1.0");
    EXPECT_EQ(U(basalt->PreviousManualVersion), "");
    // Still 1.2 and not the 1.1 in between, because VersionChangePending was already set at the
    // second change.
    EXPECT_EQ(U(basalt->PreviousVersion), "1.2");
    EXPECT_EQ(Marks(*global), "1.0 download install");
    EXPECT_EQ(Marks(*shared), "5.0 download install last");
    EXPECT_TRUE(log.Contains("Plugin Basalt set to version 1.0, manual version: '1.0'"));

    // Shows what the saved values are for: the plug-in is back at 1.2 in automatic mode, two
    // changes back.
    basalt->RevertVersionChange();
    EXPECT_EQ(U(basalt->ManualVersion), "");
    EXPECT_EQ(U(basalt->Version), "1.2");
}

TEST_F(VersionChoiceTest, AutomaticModeTakesTheLatestVersionAndReinstallKeepsTheCurrentOne)
{
    // Fixed to 1.1 with 1.2 as the latest, so automatic mode and a reinstallation must end at
    // different versions.
    Install("1.1", "1.1");
    Apply("", VersionRequest::Change);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].content,
              "You are about to change the Basalt plugin to version 1.2.\n\nThis is automatic mode. The plugin will "
              "be updated whenever a newer version is released.\n\nThis will download the missing packages and "
              "re-install the plugin. Are you sure you want to proceed?");
    EXPECT_EQ(U(basalt->ManualVersion), "");
    // Only the manual version tells the fixed state apart from an automatic one, so a rollback
    // needs it as well as the number.
    EXPECT_EQ(U(basalt->PreviousManualVersion), "1.1");
    EXPECT_EQ(Marks(*global), "1.2 download install");
    EXPECT_TRUE(log.Contains("Plugin Basalt set to version 1.2, manual version: ''"));

    // A reinstallation of a plug-in fixed to 1.1 asks for that version and keeps it.
    Restart();
    Install("1.1", "1.1");
    // The empty version means automatic mode for a change only; here it must be ignored, which the
    // unchanged manual version confirms.
    Apply("", VersionRequest::Reinstall);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].content,
              "Do you want to reinstall the Basalt plugin, version 1.1?\n\nUse this if some of its files were deleted "
              "or damaged. No other plugin is touched.");
    EXPECT_EQ(U(basalt->ManualVersion), "1.1");
    EXPECT_EQ(U(basalt->Version), "1.1");
    // A reinstallation saves the previous values too, even though it sets no new manual version.
    EXPECT_TRUE(basalt->VersionChangePending);
    EXPECT_EQ(Marks(*global), "1.1 download install");
    EXPECT_EQ(manager->pluginJobMode.load(), 1);

    // Not installed, a change installs.
    Restart();
    // Install is not called after the restart, so the record is not marked as installed and the
    // question has to use the other verb.
    Apply("1.0", VersionRequest::Change);
    ASSERT_EQ(view.boxes.size(), 1u);
    // The words before the verb are part of the search, because "install the plugin." alone would
    // also match "re-install the plugin."
    EXPECT_NE(view.boxes[0].content.find("missing packages and install the plugin."), std::string::npos);
    EXPECT_EQ(Marks(*global), "1.0 download install");
}

// Every refusal is one box or nothing and leaves the records, the packages and the run alone.
TEST_F(VersionChoiceTest, RefusalsChangeNothing)
{
    // The rows follow the order of the checks in ApplyPluginVersion. Apart from the last, each row
    // answers Yes, so a refusal that failed to stop the call would start a run and be noticed.
    const struct {
        const char* label;
        // The offline-data row uses 2 to show that any non-zero mode counts as busy, not just 1.
        uint8_t job, packageWork, offlineData;
        bool offline, withoutGlobal, yes;
        const char* box;
        // Null where the text is not compared; the question's wording has its own tests above.
        const char* content;
    } cases[] = {
        {"job running", 1, 0, 0, false, false, true, "informationOk",
         "Please wait until the current installation is finished."},
        {"package work", 0, 1, 0, false, false, true, "informationOk",
         "Please wait until the current installation is finished."},
        {"offline data job", 0, 0, 2, false, false, true, "informationOk",
         "Please wait until the current installation is finished."},
        {"no global package", 0, 0, 0, false, true, true, "error",
         "The Basalt plugin is not available for this platform."},
        {"not in the offline data", 0, 0, 0, true, false, true, "error",
         "Version 1.1 of the Basalt plugin is not part of the loaded offline installation data.\nLoad offline "
         "installation data containing this version first."},
        {"No", 0, 0, 0, false, false, false, "question", nullptr},
    };
    for (const auto& c : cases) {
        // Starts each row afresh, the first included, so that flags and boxes of one case cannot
        // reach the next.
        Restart();
        manager->pluginJobMode = c.job;
        manager->packageWorkBusy = c.packageWork;
        manager->offlineDataMode = c.offlineData;
        offlineMode = c.offline;
        if (c.withoutGlobal)
            global->Flags = YString("gbyplugfolder");
        // 1.2 is cached while 1.1 is requested, so the refusal is about the version asked for and
        // not about an empty cache.
        if (c.offline)
            PutInCache(*global, "1.2");
        Apply("1.1", VersionRequest::Change, c.yes);
        ASSERT_EQ(view.boxes.size(), 1u) << c.label;
        EXPECT_EQ(view.boxes[0].kind, c.box) << c.label;
        if (c.content != nullptr) {
            EXPECT_EQ(view.boxes[0].content, c.content) << c.label;
        }
        // Undoes the row's own setting, which ExpectNothingStarted would otherwise take for a
        // started run.
        manager->pluginJobMode = 0;
        ExpectNothingStarted(c.label);
        EXPECT_EQ(U(basalt->ManualVersion), "") << c.label;
        EXPECT_FALSE(log.Contains("set to version")) << c.label;
    }
    // A position outside the records does nothing at all.
    ApplyPluginVersion(*manager, 2, YString("1.1"), VersionRequest::Change);
    // A negative position must be caught before it is used as an index.
    ApplyPluginVersion(*manager, -1, YString("1.1"), VersionRequest::Change);
    // The one box is still the question of the last row; neither call added another.
    EXPECT_EQ(view.boxes.size(), 1u);
}

// A VST folder that fails its check leaves VST out of this run; the run goes on.
TEST_F(VersionChoiceTest, AnEmptyVstFolderLeavesVstOutOfTheRun)
{
    manager->vstFolder = YString();
    // Switched on to show that the other formats still follow the options when VST is dropped.
    view.options["AAX"] = true;
    Apply("1.1", VersionRequest::Change);
    // The question comes first and the folder's error second, because the folder is checked only
    // after the user has said Yes.
    ASSERT_EQ(view.boxes.size(), 2u);
    EXPECT_EQ(view.boxes[1].kind, "error") << "the folder check's own box";
    EXPECT_TRUE(log.Contains("Plugin version change: VST64 folder not set, disabling VST."));
    EXPECT_EQ(manager->fileOperations.VstEnabled, 0);
    EXPECT_EQ(manager->fileOperations.Vst3Enabled, 1);
    EXPECT_EQ(manager->fileOperations.AaxEnabled, 1);
    EXPECT_EQ(manager->vstFolderUsable, 0);
    EXPECT_EQ(manager->FormatsFromUser, 0) << "VST's installed files are not removed for it";
    EXPECT_EQ(manager->pluginJobMode.load(), 1);
    EXPECT_EQ(Marks(*global), "1.1 download install");

    // VST not chosen: no check at all.
    Restart();
    // The folder is unset again, so a check made in spite of the unchecked option would show up as
    // a second box.
    manager->vstFolder = YString();
    view.options["VST"] = false;
    // Marks where this part's log begins, so that VST64 lines from the run above cannot fail the
    // search below.
    const size_t lines = log.Get().size();
    Apply("1.1", VersionRequest::Change);
    EXPECT_EQ(view.boxes.size(), 1u);
    const std::vector<std::string> all = log.Get();
    for (size_t i = lines; i < all.size(); ++i)
        EXPECT_EQ(all[i].find("VST64"), std::string::npos) << all[i];
    EXPECT_EQ(manager->fileOperations.VstEnabled, 0);
    // The flag stays 1 with VST switched off, since it reports a failed folder check and not
    // whether the format is chosen.
    EXPECT_EQ(manager->vstFolderUsable, 1);
    EXPECT_EQ(manager->FormatsFromUser, 1);
}

}  // namespace
