// Add-on files on the download thread: installing one file, the request file of other programs,
// and uninstalling add-ons through their installation logs (which users can write, so nothing
// outside the logged folder may be touched).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/RecordingView.h"
#include "app/engine/FileOperationsTestSupport.h"
#include "app/engine/Quarrios.h"
#include "core/Paths.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "io/ExtractPack.h"
#include "io/ProgressState.h"

namespace {

namespace fs = std::filesystem;

// The lock is held until the text has been copied out, because other threads may write the
// progress state.
std::string StatusText()
{
    ProgressState& progress = GetProgressState();
    ScopedLock hold(progress.ProgressLock);
    return U(progress.StatusText);
}

double ProgressValue()
{
    ProgressState& progress = GetProgressState();
    ScopedLock hold(progress.ProgressLock);
    return progress.ProgressValue;
}

// Recording the calls lets a test tell a direct tab switch on the GUI thread from a request left
// in SelectTabRequest.
class TabRecordingView : public RecordingView {
public:
    void SelectTab(int32_t index) override { selectedTabs.push_back(index); }
    std::vector<int32_t> selectedTabs;
};

// Each test gets a fresh manager whose sections all lie in the temporary folder, as "content/" and
// the section name, so no real sample or product folder is involved.
class AddonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SilentRun is shared by the whole process, so its value is kept for TearDown. It must be
        // false here, or CheckAddonsInstallFile would return at once.
        savedSilent = SilentRun.load();
        SilentRun = false;
        manager = std::make_unique<Quarrios>();
        manager->BindView(&view);
        // This function replaces the built-in folder rules. It also notes each question as
        // "section/pluginId", which shows which sections were visited and in what order.
        manager->addonSectionFolder = [this](const YString& section, const YString& pluginId) {
            askedSections.push_back(U(section) + "/" + U(pluginId));
            return Y(env.temp / ("content/" + U(section)));
        };
    }
    void TearDown() override
    {
        // The manager goes first, while the view it is bound to and the temporary folders still
        // exist.
        manager.reset();
        SetCurrentItem(nullptr);
        SilentRun = savedSilent;
    }

    // An installation log with the attributes and, per section, its "file" and "dir" entries.
    struct Section {
        std::string name;
        std::vector<std::string> files;
        std::vector<std::string> dirs;
    };
    // The tree has the shape the uninstaller reads: attributes on the root, one child for each
    // section, and the paths as values of "file" and "dir" children. The order of the dirs
    // matters, since they are worked through from the last to the first.
    static std::unique_ptr<YElement> MakeLog(const std::vector<std::pair<std::string, std::string>>& attributes,
                                             const std::vector<Section>& sections)
    {
        auto log = std::make_unique<YElement>(YString("Installation"));
        for (const auto& [key, value] : attributes)
            log->SetAttribute(YKey(Y(key)), Y(value));
        for (const Section& section : sections) {
            YElement* child = log->AddChild(Y(section.name));
            for (const std::string& file : section.files)
                child->AddChild(YString("file"))->value = Y(file);
            for (const std::string& dir : section.dirs)
                child->AddChild(YString("dir"))->value = Y(dir);
        }
        return log;
    }
    // This is the same path that the fixture's section function returns, so Content("Samples/a")
    // is the file "a" of the "Samples" section.
    std::string Content(const std::string& relative) const { return env.temp / ("content/" + relative); }

    // Members are destroyed in reverse order, so the environment, declared first, outlives the log
    // capture, the view and the manager.
    CatalogTestEnvironment env;
    LogCapture log;
    TabRecordingView view;
    std::unique_ptr<Quarrios> manager;
    std::vector<std::string> askedSections;
    bool savedSilent = false;
};

// --- InstallAddons ------------------------------------------------------------------------------

TEST_F(AddonsTest, InstallAddonsChoosesTheInstallerByExtensionAndReportsEveryFailureInTheStatus)
{
    // Each case gives the file, its bytes and the installer expected to run. An empty installer
    // means that the file must be refused before either installer is called.
    struct Case {
        std::string file;
        std::string bytes;
        bool installerThrows;
        std::string installer;  // "" none, "pack" or "product"
        std::string status;     // "{path}" stands for the file's path
    };
    // "Empty" has a known extension and still reaches no installer, while "Other" has content, so
    // its extension is what stops it. The upper-case extension checks that case is ignored.
    const std::vector<Case> cases = {
        {"Kit.YKESTRUMPACK", "x", false, "pack", "Installation of Kit addon finished successfully."},
        {"Organ.yproduct", "x", false, "product", "Installation of Organ addon finished successfully."},
        {"Empty.ykestrumpack", "", false, "",
         "Installation of Empty addon failed. Addon installation file is empty. {path}"},
        {"Other.zip", "x", false, "", "Installation of Other addon failed. Unknown addon type {path}"},
        {"Bad.yproduct", "x", true, "product", "Installation of Bad addon failed. broken pack"},
    };
    // One manager serves all the cases, so a mark left set by one of them would still be there in
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = env.temp.Write("addons/" + c.file, c.bytes);
        std::vector<std::string> calls;
        // Both installers are set for each case and write their own word into calls, so a wrong
        // choice shows up as a wrong entry. Installing has to be true while they run, since the
        // scope clears it only afterwards.
        manager->InstallYKestrumPack = [&](ProgressControls* display, const YString& p, const YString& name) {
            EXPECT_TRUE(manager->Installing.load());
            EXPECT_EQ(display, manager->progressDisplay.get());
            calls.push_back("pack " + U(p) + " " + U(name));
            if (c.installerThrows)
                ThrowException(YString("broken pack"));
        };
        manager->InstallProductPack = [&](Quarrios& owner, void* presets, const YString& p, ProgressControls* display,
                                          const YString& name) {
            EXPECT_EQ(&owner, manager.get());
            EXPECT_EQ(presets, nullptr);
            EXPECT_EQ(display, manager->progressDisplay.get());
            EXPECT_TRUE(manager->Installing.load());
            calls.push_back("product " + U(p) + " " + U(name));
            if (c.installerThrows)
                ThrowException(YString("broken pack"));
        };

        manager->InstallAddons(nullptr, Y(path));

        std::vector<std::string> expectedCalls;
        // The installer gets the full path but the name without its extension: "Organ.yproduct"
        // arrives as "Organ".
        if (!c.installer.empty())
            expectedCalls.push_back(c.installer + " " + path + " " + U(GetFileBaseName(Y(c.file))));
        EXPECT_EQ(calls, expectedCalls);
        std::string status = c.status;
        // The path is known only once the temporary file is written, so it is filled in here. The
        // 6 is the length of "{path}".
        if (const size_t at = status.find("{path}"); at != std::string::npos)
            status.replace(at, 6, path);
        EXPECT_EQ(StatusText(), status);
        // These marks must be clear after failures as well as after successes.
        EXPECT_FALSE(manager->Installing.load());
        EXPECT_EQ(manager->InstallingItem.load(), nullptr);
        EXPECT_EQ(GetCurrentItem(), nullptr);
        EXPECT_TRUE(log.Contains("\nINSTALLING " + path));
    }
}

// An add-on item (the manager builds none, so a test stands in for one).
class RecordingAddonItem : public InstallItem {
public:
    // The overrides cover each method that InstallAddons calls on an item, so events holds the
    // whole conversation in order.
    explicit RecordingAddonItem(QuarriosCatalog* owner) : InstallItem(owner, nullptr, nullptr) {}
    void StoreState() override { events.push_back("store"); }
    void OnInstalled() override { events.push_back("installed"); }
    void CancelRequest() override { events.push_back("cancel"); }
    std::vector<std::string> events;
};

TEST_F(AddonsTest, AddonItemIsStoredBeforeAndMarkedAfterItsInstallation)
{
    const std::string good = env.temp.Write("addons/Kit.ykestrumpack", "x");
    const std::string bad = env.temp.Write("addons/Bad.ykestrumpack", "x");
    // The path decides whether the installation fails, so one function serves both halves of the
    // test.
    manager->InstallYKestrumPack = [&](ProgressControls*, const YString& p, const YString&) {
        if (U(p) == bad)
            ThrowException(YString("broken pack"));
    };
    RecordingAddonItem installed(manager.get());
    manager->InstallAddons(&installed, Y(good));
    // The second "store" must follow "installed", so that the state is stored again after
    // OnInstalled has run.
    EXPECT_EQ(installed.events, (std::vector<std::string>{"store", "installed", "store"}));
    RecordingAddonItem failed(manager.get());
    manager->InstallAddons(&failed, Y(bad));
    // A failed item is cancelled, and InstallAddons itself does not store it a second time.
    EXPECT_EQ(failed.events, (std::vector<std::string>{"store", "cancel"}));
    EXPECT_EQ(manager->InstallingItem.load(), nullptr);
}

// --- CheckAddonsInstallFile ----------------------------------------------------------------------

TEST_F(AddonsTest, RequestFileIsConsumedOnceAndItsTabIsRequestedFromTheWorker)
{
    const std::string path = env.userData + "/AddonsInstall.xml";
    env.temp.Write("user-data/AddonsInstall.xml", "<Requests Requirements=\"Kit A;Organ\"/>");

    // The silent call comes first on purpose: it must neither delete the file nor use up its
    // appearance, or the worker below would find nothing to do.
    SilentRun = true;
    manager->CheckAddonsInstallFile();
    EXPECT_TRUE(fs::exists(path)) << "a silent run leaves the request file alone";
    SilentRun = false;

    // A separate thread makes IsGuiThread false, which leads to the SelectTabRequest branch. It is
    // joined before the checks, so they read its results without a race.
    std::thread worker([&] { manager->CheckAddonsInstallFile(); });
    worker.join();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(manager->SelectTabRequest.load(), 1);
    EXPECT_TRUE(view.selectedTabs.empty()) << "the worker never touches the window";
    EXPECT_TRUE(log.Contains("List of addons to install: Kit A;Organ"));
}

TEST_F(AddonsTest, UnreadableRequestFileIsReportedAndStillDeleted)
{
    // The text breaks off inside the attribute, so LoadFile throws after the file has been found.
    const std::string path = env.temp.Write("user-data/AddonsInstall.xml", "<Requests Requirements=");
    // This call runs on the test's own thread, which counts as the GUI thread, so the tab is
    // switched directly through the view.
    manager->CheckAddonsInstallFile();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(view.selectedTabs, std::vector<int32_t>{1});
    // A single box means that only the load failed. A failed delete would have added a second one.
    ASSERT_EQ(view.errorBoxes.size(), 1u);
    // Finding the text at position 0 checks the beginning only, because the rest is the message of
    // the XML reader.
    EXPECT_EQ(view.errorBoxes[0].rfind("Cannot load file AddonsInstall.xml ", 0), 0u) << view.errorBoxes[0];
    EXPECT_TRUE(log.Contains("Cannot load file AddonsInstall.xml "));
    // The step carries on with an emptied request, so the list line is logged with nothing after
    // the colon.
    EXPECT_TRUE(log.Contains("List of addons to install: "));

    // The next idle step finds nothing to do.
    view.errorBoxes.clear();
    // The found flag is still true from the last step, so this one does look for the file, finds
    // none and stays quiet.
    manager->CheckAddonsInstallFile();
    EXPECT_TRUE(view.errorBoxes.empty());
}

// The idle step looks for the request file when the folder's watch saw it appear: every request
// is still taken at the first step after it was written (or moved in), in whichever folder the
// per-user data is, also a folder that did not exist when the steps began.
TEST_F(AddonsTest, RequestsThatAppearLaterAreTakenAtTheNextIdleStep)
{
    // UserDataFolder is shared by the process and changes with each case, so it is put back at the
    // end.
    const YString userData = UserDataFolder;
    // The folder is only named here. It comes into being with the write in the last case, after
    // the idle steps have already tried to watch it.
    const std::string later = env.temp / "later-data";
    const struct {
        const char* name;
        std::string folder;
        bool writeBeforeFirstStep;
        bool moveIn;
    } cases[] = {
        {"written after idle steps", env.userData, false, false},
        {"moved in after idle steps", env.userData, false, true},
        {"another folder that already holds one", env.temp / "other-data", true, false},
        {"a folder made after the steps began", later, false, false},
    };
    // Each request gets its own number. The log keeps the lines of earlier cases, so a shared name
    // would let an old line satisfy a later check.
    int requests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A different folder makes the next step build a new watch. The first two cases share a
        // folder and so also share the watch.
        UserDataFolder = Y(c.folder);
        const std::string path = c.folder + "/AddonsInstall.xml";
        const std::string text = "<Requests Requirements=\"Kit " + std::to_string(++requests) + "\"/>";
        if (c.writeBeforeFirstStep)
            env.temp.Write(fs::relative(path, env.temp.Path()).string(), text);
        // The first step sets up the watch where needed. The others show that idle steps find
        // nothing, after which only a new appearance can make the manager look again.
        for (int step = 0; step < 3; ++step)
            manager->CheckAddonsInstallFile();
        if (!c.writeBeforeFirstStep) {
            EXPECT_FALSE(log.Contains("List of addons to install: Kit " + std::to_string(requests)));
            // Moving in means writing under another name and renaming, so the awaited name appears
            // complete and without a write of its own.
            const std::string written = c.moveIn ? path + ".~tmp" : path;
            // Write takes paths relative to the temporary folder, so the full path is converted
            // back.
            env.temp.Write(fs::relative(written, env.temp.Path()).string(), text);
            if (c.moveIn)
                fs::rename(written, path);
            // Exactly one step is allowed after the write, so a request noticed a step late fails
            // the checks below.
            manager->CheckAddonsInstallFile();
        }
        EXPECT_FALSE(fs::exists(path));
        EXPECT_TRUE(log.Contains("List of addons to install: Kit " + std::to_string(requests)));
    }
    UserDataFolder = userData;
}

// --- UninstallFromInstallLog ------------------------------------------------------------------------

TEST_F(AddonsTest, LogEntriesNeverReachOutsideTheirFolder)
{
    const std::string base = Content("Samples");
    env.temp.Write("content/Samples/ok.wav", "1");
    // This is the file that "../x" would reach from the "Samples" folder if it were followed.
    env.temp.Write("content/x", "outside");
    env.temp.Write("elsewhere/f", "outside");
    fs::create_directories(env.temp / "elsewhere/Keep");
    // The three links differ in place: "Sub" lies on the way to a file, "LinkDir" is itself logged
    // as a folder, and "ln.wav" is itself logged as a file.
    fs::create_directory_symlink(env.temp / "elsewhere", base + "/Sub");
    fs::create_directory_symlink(env.temp / "elsewhere/Keep", base + "/LinkDir");
    fs::create_symlink(env.temp / "elsewhere/f", base + "/ln.wav");

    Quarrios::AddonUninstallContext context;
    context.name = Y("Strings");
    // A quarter is exact in binary, so four steps add up to exactly 1.0.
    context.step = 0.25;
    // "missing.wav" is a well-formed path with no file behind it. The folder entries try the
    // outside folder through a link of their own, through "..", and through a link on the way.
    auto section = MakeLog({}, {{"Samples",
                                 {"../x", "/etc/x", "Sub/f", "C:x", "ok.wav", "missing.wav", "ln.wav"},
                                 {"LinkDir", "../elsewhere/Keep", "Sub/Keep"}}});
    manager->UninstallFromInstallLog(context, Y(base), *section->FindSubItem(YString("Samples")));

    EXPECT_TRUE(fs::exists(env.temp / "content/x"));
    EXPECT_TRUE(fs::exists(env.temp / "elsewhere/f"));
    EXPECT_TRUE(fs::exists(env.temp / "elsewhere/Keep"));
    // A link is treated according to the kind of its entry: as a "dir" entry it stays, as a "file"
    // entry the link itself is deleted.
    EXPECT_TRUE(fs::is_symlink(base + "/LinkDir")) << "a folder entry that is a link is not removed";
    EXPECT_FALSE(fs::exists(base + "/ok.wav"));
    EXPECT_FALSE(fs::is_symlink(base + "/ln.wav")) << "a logged file that is a link goes, its target stays";
    const std::string errors = U(context.errorText);
    for (const char* entry : {"../x", "/etc/x", "Sub/f", "C:x"})
        EXPECT_NE(errors.find(std::string("Invalid path ") + entry + " in the installation log, skipped.\n"),
                  std::string::npos)
            << entry << " in: " << errors;
    EXPECT_EQ(errors.find("missing.wav"), std::string::npos) << "a file already gone is no error";
    EXPECT_EQ(errors.find("ok.wav"), std::string::npos);
    // Progress moves for the entries that were safe to try ("Sub/f", "ok.wav", "missing.wav", "ln.wav").
    EXPECT_DOUBLE_EQ(context.progress, 1.0);
}

TEST_F(AddonsTest, FolderEntriesAreRemovedInnermostFirstWhileTheyAreEmpty)
{
    const std::string base = Content("YKestrum");
    fs::create_directories(base + "/a/b/c");
    fs::create_directories(base + "/p/q/r");
    // This file is in no log entry, so "p" cannot become empty. The climb from "p/q/r" removes r
    // and q and stops there.
    env.temp.Write("content/YKestrum/p/keep.txt", "stays");
    fs::create_directories(base + "/one/two");

    Quarrios::AddonUninstallContext context;
    // The log lists "one" before "one/two". Taken from the end, "one/two" goes and the climb takes
    // "one" too; the later entry "one" then finds nothing left.
    auto section = MakeLog({}, {{"YKestrum", {}, {"one", "a/b/c", "p\\q\\r", "one/two"}}});
    manager->UninstallFromInstallLog(context, Y(base), *section->FindSubItem(YString("YKestrum")));

    EXPECT_FALSE(fs::exists(base + "/a")) << "a/b/c, then a/b, then a";
    EXPECT_FALSE(fs::exists(base + "/p/q"));
    EXPECT_TRUE(fs::exists(base + "/p/keep.txt")) << "a level that is not empty ends the walk";
    EXPECT_FALSE(fs::exists(base + "/one")) << "\"one/two\" comes last in the log, so it goes first";
    EXPECT_TRUE(fs::exists(base));
    // Neither the folder that is not empty nor the one already gone counts as an error.
    EXPECT_TRUE(context.errorText.IsEmpty());
}

// Operations as "<kind> <path relative to the temporary folder>".
std::vector<std::string> Described(const FileOperationPlan& plan, const std::string& root)
{
    std::vector<std::string> lines;
    for (const PlannedFileOperation& operation : plan) {
        // An unexpected kind turns into "other", so it shows up as a difference in the comparison.
        const std::string kind = operation.kind == PlannedOperationKind::DeleteFile     ? "delete"
                                 : operation.kind == PlannedOperationKind::RemoveFolder ? "rmdir"
                                                                                        : "other";
        const std::string path = U(operation.destination);
        // A path outside the root stays whole, so an operation that strays from the temporary
        // folder is plain to see in a failed comparison.
        lines.push_back(kind + " " + (path.rfind(root + "/", 0) == 0 ? path.substr(root.size() + 1) : path));
    }
    return lines;
}

// A plan takes the same decisions as the uninstallation (the same error text, the same files
// and folders) and touches nothing: no file, no status line, no progress.
TEST_F(AddonsTest, PlannedUninstallationDecidesLikeTheRealOneAndTouchesNothing)
{
    const std::string base = Content("Samples");
    env.temp.Write("content/Samples/ok.wav", "1");
    env.temp.Write("content/Samples/kit/a/hit.wav", "2");
    env.temp.Write("content/x", "outside");
    env.temp.Write("elsewhere/f", "outside");
    // This folder has the name of a sound file and is logged as a file, so both runs must report
    // it and leave it in place.
    fs::create_directories(base + "/folder.wav");
    fs::create_directory_symlink(env.temp / "elsewhere", base + "/Sub");
    fs::create_symlink(env.temp / "elsewhere/f", base + "/ln.wav");
    // "missing.wav" lacks only the file, while "gone/x.wav" lacks its folder as well. Both must
    // pass without an error and without an operation. "kit\a\hit.wav" uses the other separator.
    auto section = MakeLog(
        {}, {{"Samples",
              {"../x", "Sub/f", "ok.wav", "missing.wav", "gone/x.wav", "ln.wav", "kit\\a\\hit.wav", "folder.wav"},
              {"kit/a", "Sub/f", "nothere"}}});
    const YElement& samples = *section->FindSubItem(YString("Samples"));
    const auto before = enginetest::Snapshot(env.temp.Path());
    // A known status is set first, so a status line written during planning would replace it and
    // be noticed.
    manager->SetStatus(YString("before"), true, 0.5);

    Quarrios::AddonUninstallContext planContext;
    planContext.name = Y("Strings");
    planContext.step = 0.25;
    // The last argument asks for a plan only. It runs before the real removal, which would
    // otherwise have emptied the folders it has to list.
    const FileOperationPlan plan = manager->UninstallFromInstallLog(planContext, Y(base), samples, true);
    EXPECT_EQ(enginetest::Snapshot(env.temp.Path()), before);
    EXPECT_EQ(StatusText(), "before");
    EXPECT_DOUBLE_EQ(planContext.progress, 0.0);
    // Files come in log order, then folders from the inside out. "kit" is listed although it still
    // holds "a" while the plan is made, because the climb would reach it once "a" is gone.
    const std::vector<std::string> expected = {"delete content/Samples/ok.wav", "delete content/Samples/ln.wav",
                                               "delete content/Samples/kit/a/hit.wav", "rmdir content/Samples/kit/a",
                                               "rmdir content/Samples/kit"};
    EXPECT_EQ(Described(plan, env.temp.Path()), expected);

    Quarrios::AddonUninstallContext context;
    context.name = Y("Strings");
    // The real run starts from the same files, as the plan changed nothing, so its operations and
    // its error text can be compared directly.
    const FileOperationPlan done = manager->UninstallFromInstallLog(context, Y(base), samples);
    EXPECT_EQ(Described(done, env.temp.Path()), expected);
    EXPECT_EQ(U(planContext.errorText), U(context.errorText));
    EXPECT_NE(U(context.errorText).find("Invalid path Sub/f in the installation log, skipped."), std::string::npos);
    EXPECT_NE(U(context.errorText).find("folder.wav"), std::string::npos) << "a folder logged as a file";
    EXPECT_TRUE(fs::exists(env.temp / "elsewhere/f"));
    EXPECT_FALSE(fs::exists(base + "/kit"));
}

// --- UninstallFlaggedItems ------------------------------------------------------------------------

TEST_F(AddonsTest, FlaggedLogsAreUninstalledWeightedByCountAndTheirLogsDeleted)
{
    // The log folder is asked for in the same way as in UninstallFlaggedItems, so the files copied
    // below are the ones it would delete.
    YString logFolder;
    GetInstallLogFolder(logFolder);
    const std::string logs = U(logFolder);
    env.temp.Write("content/Samples/s1.wav", "1");
    env.temp.Write("content/Samples/s2.wav", "1");
    env.temp.Write("content/Devices/d.dev", "1");
    // Only the existence of these files is tested. What gets uninstalled comes from the trees in
    // batch, which is why the same seed text does for all three.
    for (const char* name : {"Strings.xml", "Kept.xml", "Drums.xml"})
        YFile::CopyOneFile(Y(env.temp.Write("seed.xml", "<Installation/>")), Y(logs + "/" + name));

    // At the second section of the first log, two files of a batch weighing 4000 are done.
    double progressAtSecondSection = -1;
    // This replaces the fixture's function to read the progress at the second question. That falls
    // after the files of the first section and before those of the next. The value stays -1 if no
    // second question comes.
    manager->addonSectionFolder = [&](const YString& section, const YString& pluginId) {
        askedSections.push_back(U(section) + "/" + U(pluginId));
        if (askedSections.size() == 2)
            progressAtSecondSection = ProgressValue();
        return Y(Content(U(section)));
    };
    std::vector<std::unique_ptr<YElement>> batch;
    // This log has no count, so it weighs the default 1000, and no PluginID, so "YVellora" is
    // passed.
    batch.push_back(MakeLog({{"name", "Strings"}, {"uninstallflag", "1"}},
                            {{"Samples", {"s1.wav", "s2.wav"}, {}}, {"YXXX", {"../escape"}, {}}}));
    // The large count belongs to a log that is not flagged. If it were added, the total would be
    // 54000 instead of 4000.
    batch.push_back(
        MakeLog({{"name", "Kept"}, {"uninstallflag", "0"}, {"count", "50000"}}, {{"Samples", {"s1.wav"}, {}}}));
    // A flag of 2 counts as set just as 1 does, since only 0 means no.
    batch.push_back(MakeLog({{"name", "Drums"}, {"uninstallflag", "2"}, {"count", "3000"}, {"PluginID", "YBass"}},
                            {{"Devices", {"d.dev"}, {}}}));
    YStringArray names;
    for (const char* name : {"Strings.xml", "Kept.xml", "Drums.xml"})
        names.Add(Y(name));

    manager->UninstallFlaggedItems(batch, names);

    // The total is 1000 + 3000, so a step is 1/4000, and the two sample files make 2/4000.
    EXPECT_DOUBLE_EQ(progressAtSecondSection, 2.0 / 4000);
    // Sections that a log does not have are not asked for, and the unflagged log asks for none.
    EXPECT_EQ(askedSections, (std::vector<std::string>{"Samples/YVellora", "YXXX/YVellora", "Devices/YBass"}));
    EXPECT_FALSE(fs::exists(Content("Samples/s1.wav")));
    EXPECT_FALSE(fs::exists(Content("Devices/d.dev")));
    EXPECT_FALSE(fs::exists(logs + "/Strings.xml"));
    EXPECT_TRUE(fs::exists(logs + "/Kept.xml"));
    EXPECT_FALSE(fs::exists(logs + "/Drums.xml"));
    // The line of the rejected entry ends with its own line break, and another one closes the
    // block of the add-on.
    EXPECT_EQ(U(manager->errorText), "Strings:\nInvalid path ../escape in the installation log, skipped.\n\n");
    EXPECT_TRUE(log.Contains("  info : Uninstallation of Strings completed."));
    EXPECT_TRUE(log.Contains("  info : Uninstallation of Drums completed successfully."));
    // The batch holds more than one log, so the closing line replaces the status of "Drums", which
    // can then be found only in the log.
    EXPECT_EQ(StatusText(), "Uninstallation of all items completed successfully.");
    EXPECT_EQ(manager->repaintPending.load(), 1);
}

// Planning a batch reads every flagged log like the uninstallation does, but deletes no file
// and no log, and leaves the error text and the status line alone.
TEST_F(AddonsTest, PlannedBatchListsEverySectionAndKeepsTheLogs)
{
    YString logFolder;
    GetInstallLogFolder(logFolder);
    const std::string logFile = U(logFolder) + "/Strings.xml";
    YFile::CopyOneFile(Y(env.temp.Write("seed.xml", "<Installation/>")), Y(logFile));
    env.temp.Write("content/Samples/s1.wav", "1");
    env.temp.Write("content/Devices/d.dev", "1");
    std::vector<std::unique_ptr<YElement>> batch;
    batch.push_back(MakeLog({{"name", "Strings"}, {"uninstallflag", "1"}, {"PluginID", "Organ"}},
                            {{"Samples", {"s1.wav", "../escape"}, {}}, {"Devices", {"d.dev"}, {}}}));
    batch.push_back(MakeLog({{"name", "Kept"}, {"uninstallflag", "0"}}, {{"Samples", {"s1.wav"}, {}}}));
    YStringArray names;
    names.Add(Y("Strings.xml"));
    // The marker status shows whether planning a batch writes a status line.
    manager->SetStatus(YString("before"), true, 0);
    const auto before = enginetest::Snapshot(env.temp.Path());

    FileOperationPlan plan;
    // The third argument is what turns the uninstallation into a plan.
    manager->UninstallFlaggedItems(batch, names, &plan);

    // "../escape" adds no operation, and the unflagged log adds none although it names an existing
    // file.
    EXPECT_EQ(Described(plan, env.temp.Path()),
              (std::vector<std::string>{"delete content/Samples/s1.wav", "delete content/Devices/d.dev"}));
    // The section function is asked during planning too, with the log's own PluginID for each
    // section.
    EXPECT_EQ(askedSections, (std::vector<std::string>{"Samples/Organ", "Devices/Organ"}));
    EXPECT_EQ(enginetest::Snapshot(env.temp.Path()), before);
    // The rejected entry did produce an error line, but a plan drops it with its context instead
    // of adding it to the manager's text.
    EXPECT_TRUE(manager->errorText.IsEmpty());
    EXPECT_EQ(StatusText(), "before");
}

TEST_F(AddonsTest, ProductSectionFollowsTheLogAndAFolderFailureIsCollected)
{
    // With a "YVellora" section the "Devices" one is not used.
    std::vector<std::unique_ptr<YElement>> batch;
    // The log has both product sections, and "Devices" even stands first, so the choice cannot
    // come from their order in the file.
    batch.push_back(MakeLog({{"name", "Piano"}, {"uninstallflag", "1"}, {"PluginID", "YOther"}},
                            {{"Devices", {"d"}, {}}, {"YVellora", {"v"}, {}}, {"YKestrum", {"k"}, {}}}));
    // The exception comes from the folder lookup itself, before any entry is read. "YVellora" must
    // still be asked for afterwards.
    manager->addonSectionFolder = [&](const YString& section, const YString&) -> YString {
        askedSections.push_back(U(section));
        if (section == YString("YKestrum"))
            ThrowException(YString("No factory path."));
        return Y(Content(U(section)));
    };
    // Without names there is no log file to delete, which must not stop the uninstallation.
    manager->UninstallFlaggedItems(batch, YStringArray());

    EXPECT_EQ(askedSections, (std::vector<std::string>{"YKestrum", "YVellora"}));
    // The file "v" does not exist and adds no line, so the text holds only the failed folder
    // lookup.
    EXPECT_EQ(U(manager->errorText), "Piano:\nNo factory path.\n\n");
    // A batch of one log keeps its own closing line, and the collected error takes "successfully"
    // out of it.
    EXPECT_EQ(StatusText(), "Uninstallation of Piano completed.");
}

}  // namespace
