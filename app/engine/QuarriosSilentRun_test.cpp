// Whole runs of the manager with its real download thread against the HTTPS test server: the
// plan on the GUI thread, the downloads and the batch installation on the worker, and the end
// of the run. The installer itself is a recorder. The manager's clock passes every wait at once,
// so nothing here waits in real time.

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/DownloadFile.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/RecordingView.h"
#include "app/engine/Quarrios.h"
#include "core/YFile.h"
#include "io/ProgressState.h"
#include "io/YHttpClient.h"
#include "testsupport/HttpsTestServer.h"
#include "testsupport/TestCa.h"
#include "testsupport/TestData.h"

namespace {

constexpr int64_t MiB = 1048576;
// Worker steps (each begins with a clock sleep) after which a run that never ends is stopped.
constexpr int64_t StepLimit = 200000;

std::string MakeList(const std::string& fileName, const std::string& payload)
{
    std::string list = fileName + "\n" + std::to_string(payload.size()) + "\n1048576\n";
    for (const std::string& digest : testsupport::BlockMd5Hex(payload))
        list += digest + "\n";
    return list;
}

// A window binding that notes every call made off the GUI thread; only a tile refresh request
// may come from there.
class GuiThreadView : public RecordingView {
public:
    std::vector<std::string> OffThreadCalls()
    {
        std::lock_guard<std::mutex> hold(lock);
        return offThread;
    }

    void ShowErrorBox(const YString& c, const YString& t) override
    {
        Check("ShowErrorBox"), RecordingView::ShowErrorBox(c, t);
    }
    void ShowInformationBox(const YString& c, const YString& t) override
    {
        Check("ShowInformationBox");
        RecordingView::ShowInformationBox(c, t);
    }
    void ShowInformationOkBox(const YString& c, const YString& t) override
    {
        Check("ShowInformationOkBox");
        RecordingView::ShowInformationOkBox(c, t);
    }
    bool ShowQuestionBox(const YString& c, bool d, const YString& t) override
    {
        Check("ShowQuestionBox");
        return RecordingView::ShowQuestionBox(c, d, t);
    }
    int32_t ShowChoiceBox(const YString& c, const YString& b1, const YString& b2, const YString& b3, int32_t r,
                          const YString& t, int32_t d) override
    {
        Check("ShowChoiceBox");
        return RecordingView::ShowChoiceBox(c, b1, b2, b3, r, t, d);
    }
    YString ShowHelpWindow(const YString& c, const YString& t, const YStringArray& b) override
    {
        Check("ShowHelpWindow");
        return RecordingView::ShowHelpWindow(c, t, b);
    }
    std::unique_ptr<ProgressControls> OpenProgressWindow(const YString& text) override
    {
        Check("OpenProgressWindow");
        return RecordingView::OpenProgressWindow(text);
    }
    // RefreshTile may come from any thread (RecordingView guards its record of them).
    bool HasTile(PluginRecord* r) override { return Check("HasTile"), RecordingView::HasTile(r); }
    bool IsTileSelected(PluginRecord* r) override
    {
        Check("IsTileSelected");
        return selected.count(r) != 0;
    }
    void SetTileSelected(PluginRecord* r, bool s) override
    {
        Check("SetTileSelected");
        if (s)
            selected.insert(r);
        else
            selected.erase(r);
    }
    bool IsTileSelectable(PluginRecord* r) override
    {
        return Check("IsTileSelectable"), RecordingView::IsTileSelectable(r);
    }
    void ShowTileUnselected(PluginRecord* r) override
    {
        Check("ShowTileUnselected"), RecordingView::ShowTileUnselected(r);
    }
    void ClickTile(PluginRecord* r) override { Check("ClickTile"), RecordingView::ClickTile(r); }
    void ShowFolderInField(PluginFolderKind k, const YString& f) override
    {
        Check("ShowFolderInField");
        RecordingView::ShowFolderInField(k, f);
    }
    bool IsOptionChecked(const YString& n) override
    {
        return Check("IsOptionChecked"), RecordingView::IsOptionChecked(n);
    }
    void EnableControl(const YString& n, bool e) override
    {
        Check("EnableControl"), RecordingView::EnableControl(n, e);
    }
    // The tick sets the label often; only the last text matters here.
    void SetStatusLabel(const YString& text) override
    {
        Check("SetStatusLabel");
        lastStatus = U(text);
    }
    void SetProgressBarRange(double a, double b) override
    {
        Check("SetProgressBarRange"), RecordingView::SetProgressBarRange(a, b);
    }
    void SetProgressBarValue(double v) override { Check("SetProgressBarValue"), RecordingView::SetProgressBarValue(v); }
    void EnableProgressBar(bool e) override { Check("EnableProgressBar"), RecordingView::EnableProgressBar(e); }
    void Invalidate() override { Check("Invalidate"), RecordingView::Invalidate(); }
    void Refresh() override { Check("Refresh"), RecordingView::Refresh(); }
    void SelectTab(int32_t i) override { Check("SelectTab"), RecordingView::SelectTab(i); }
    void SetOfflineButtonCaption(const YString& c) override
    {
        Check("SetOfflineButtonCaption");
        RecordingView::SetOfflineButtonCaption(c);
    }

    std::set<PluginRecord*> selected;
    std::string lastStatus;

private:
    void Check(const char* call)
    {
        if (std::this_thread::get_id() == gui)
            return;
        std::lock_guard<std::mutex> hold(lock);
        offThread.push_back(call);
    }

    std::thread::id gui = std::this_thread::get_id();
    std::mutex lock;
    std::vector<std::string> offThread;
};

// Two plug-ins, "Alpha" and "Beta", each with one package of version 1.0 in database order
// Alpha, Beta, served by the test server; the data folders in a fresh temporary folder.
class SilentRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }

    void SetUp() override
    {
        savedServer = DownloadServerUrl;
        savedOffline = offlineMode.load();
        savedSilent = SilentRun.load();
        savedUninstallRun = UninstallRun.load();
        savedExitCode = SilentExitCode.load();
        savedPlugins = PluginList;
        DownloadServerUrl = Y(server.Url(""));
        offlineMode = false;
        SilentRun = true;
        UninstallRun = false;
        SilentExitCode = 0;
        PluginList = YStringArray();
        PluginList.Add(Y("Alpha"));
        PluginList.Add(Y("Beta"));
        const std::string caFile = testsupport::TestCa::Shared().CaFile();
        GetDownloadClientSetup() = [caFile](YHttpClient& client) {
            curl_easy_setopt(client.GetHandle(), CURLOPT_CAINFO, caFile.c_str());
        };
        ResetProgress();

        manager = std::make_unique<Quarrios>();
        manager->packageSettingsPath = Y(env.userData + "/SettingsPackage.xml");
        manager->pluginSettingsPath = Y(env.userData + "/SettingsPlugins.xml");
        manager->clock.now = [this] { return now.load(); };
        manager->clock.sleep = [this](int64_t milliseconds) {
            now += milliseconds;
            if (++sleeps == StepLimit)
                manager->downloadThread.stopCounter.fetch_add(1);
            std::this_thread::yield();
        };
        manager->InstallPackage = [this](Quarrios& owner, PackageItem* item, PackageAction action, float) {
            const bool uninstall = action == PackageAction::Uninstall;
            {
                std::lock_guard<std::mutex> hold(callLock);
                calls.push_back({U(item->Name), uninstall, std::this_thread::get_id() != guiThread,
                                 testsupport::ReadFileBytes(U(item->LocalFilePath)) == payloads[U(item->Name)]});
            }
            if (askDuringInstall && !uninstall)
                answers.push_back(
                    owner.ShowDialogOrLog(Y("Replace the older file?"), false, Y("Yes"), Y("No"), YString(), 2));
            if (uninstall)
                item->OnUninstalled();
            else
                item->OnInstalled();
        };
        for (const char* name : {"Alpha", "Beta"}) {
            records.push_back(&AddRecord(name));
            packages.push_back(&AddPackage(name));
            payloads[name] = testsupport::PatternBytes(2 * MiB + MiB / 3, static_cast<uint32_t>(payloads.size() + 3));
            const std::string file = std::string(name) + "_1.0.pkgm";
            server.AddFile("/CVPKG/" + std::string(name) + "/" + file, payloads[name]);
            server.AddFile("/CVPKG/" + std::string(name) + "/" + file + ".md5", MakeList(file, payloads[name]));
        }
    }

    void TearDown() override
    {
        manager->StopDownloadThread();
        manager.reset();
        SetCurrentItem(nullptr);
        GetDownloadClientSetup() = nullptr;
        DownloadServerUrl = savedServer;
        offlineMode = savedOffline;
        SilentRun = savedSilent;
        UninstallRun = savedUninstallRun;
        SilentExitCode = savedExitCode.load();
        PluginList = savedPlugins;
        ResetProgress();
    }

    static void ResetProgress()
    {
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        progress.StatusText = YString();
        progress.ProgressValue = 0;
        progress.AbortRequested = false;
    }

    PluginRecord& AddRecord(const std::string& name)
    {
        YElement* item = manager->installerDefinition.AddChild(YString("category"))->AddChild(YString("item"));
        item->SetAttribute("name", Y(name));
        YElement* state = manager->pluginSettings.GetOrAddSubItemWithAttribute(YString("item"), "name", Y(name));
        manager->pluginRecords.push_back(
            std::make_unique<PluginRecord>(manager.get(), item, state, YString("Effects"), 0));
        return *manager->pluginRecords.back();
    }
    PackageItem& AddPackage(const std::string& name)
    {
        YElement* files = manager->installerDefinition.AddChild(YString("files"));
        files->SetAttribute("path", Y("CVPKG/" + name));
        YElement* state = manager->packageSettings.GetOrAddSubItemWithAttribute(YString("item"), "name", Y(name));
        manager->packageItems.push_back(std::make_unique<PackageItem>(manager.get(), files, state, nullptr, Y(name),
                                                                      Y("CVPKG/" + name), YString("global")));
        PackageItem& item = *manager->packageItems.back();
        item.PluginName = Y(name);
        item.Version = Y("1.0");
        return item;
    }

    // Waits for the download thread to end; with a window, runs the timer meanwhile as the
    // window's GUI thread would (each tick is a call, not a time).
    void WaitForThreadEnd(bool tick)
    {
        while (!manager->downloadThread.Wait(0)) {
            if (tick)
                manager->OnTimer();
            std::this_thread::yield();
        }
        EXPECT_LT(sleeps.load(), StepLimit) << "the run did not end by itself";
    }
    // Runs the timer until the condition holds (or the worker gave up).
    template <class Condition>
    void TickUntil(Condition done)
    {
        while (!done() && sleeps.load() < StepLimit) {
            manager->OnTimer();
            std::this_thread::yield();
        }
        manager->OnTimer();
        EXPECT_TRUE(done());
    }

    struct Call {
        std::string name;
        bool uninstall;
        bool onWorker;
        bool fileComplete;
    };
    std::vector<Call> Calls()
    {
        std::lock_guard<std::mutex> hold(callLock);
        return calls;
    }

    CatalogTestEnvironment env;
    LogCapture log;
    testsupport::HttpsTestServer server;
    std::unique_ptr<Quarrios> manager;
    std::vector<PluginRecord*> records;
    std::vector<PackageItem*> packages;
    std::map<std::string, std::string> payloads;
    std::atomic<int64_t> now{1000};
    std::atomic<int64_t> sleeps{0};
    std::thread::id guiThread = std::this_thread::get_id();
    std::mutex callLock;
    std::vector<Call> calls;
    bool askDuringInstall = false;
    std::vector<int32_t> answers;

private:
    YString savedServer;
    bool savedOffline = false;
    bool savedSilent = false;
    bool savedUninstallRun = false;
    std::atomic<int32_t> savedExitCode{0};
    YStringArray savedPlugins;
};

TEST_F(SilentRunTest, SilentInstallDownloadsInstallsInDatabaseOrderAndEndsTheThread)
{
    manager->InstallChange();
    ASSERT_EQ(manager->pluginJobMode.load(), 1) << "the plan queues both plug-ins";
    EXPECT_TRUE(packages[0]->DownloadRequested && packages[1]->DownloadRequested);
    EXPECT_TRUE(packages[1]->LastOfRun);

    manager->StartDownloadThread();
    WaitForThreadEnd(false);

    const std::vector<Call> seen = Calls();
    ASSERT_EQ(seen.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].name, i == 0 ? "Alpha" : "Beta");
        EXPECT_FALSE(seen[i].uninstall);
        EXPECT_TRUE(seen[i].onWorker);
        EXPECT_TRUE(seen[i].fileComplete) << "a package is installed only once its file is complete";
    }
    // FinishPackageRun ran on the worker: the records are settled and saved, the run is over.
    for (PluginRecord* record : records) {
        EXPECT_TRUE(record->Installed) << U(record->Name);
        EXPECT_FALSE(record->InstallRequested) << U(record->Name);
    }
    EXPECT_TRUE(YFile::FileExists(manager->pluginSettingsPath));
    EXPECT_EQ(manager->pluginJobMode.load(), 0);
    EXPECT_EQ(SilentExitCode.load(), 0);
}

TEST_F(SilentRunTest, SilentRunWhosePackageCannotBeDownloadedEndsWithExitCodeOne)
{
    server.SetFault("/CVPKG/Beta/Beta_1.0.pkgm", testsupport::Fault::Answer(404));
    manager->InstallChange();
    manager->StartDownloadThread();
    WaitForThreadEnd(false);

    EXPECT_TRUE(Calls().empty()) << "a batch whose last package never arrives installs nothing";
    EXPECT_EQ(SilentExitCode.load(), 1);
    for (PluginRecord* record : records)
        EXPECT_FALSE(record->Installed) << U(record->Name);
    for (PackageItem* package : packages)
        EXPECT_FALSE(package->DownloadRequested || package->InstallRequested) << U(package->Name);
}

// With a window the worker never calls the view (only tile refresh requests); the timer carries
// its question, its statuses and the end of the run to the window.
TEST_F(SilentRunTest, WindowedRunsLeaveEveryViewCallToTheGuiThread)
{
    SilentRun = false;
    GuiThreadView view;
    manager->BindView(&view);
    view.options = {{"VST", false}, {"VST3", false}, {"AAX", false}};
    view.selected = {records[0], records[1]};
    view.choiceAnswers = {1, 3};
    askDuringInstall = true;
    // The first transfer of Alpha breaks off, so the run retries it.
    testsupport::Fault once = testsupport::Fault::CloseAfter(MiB + MiB / 2);
    once.Times = 1;
    server.SetFault("/CVPKG/Alpha/Alpha_1.0.pkgm", once);

    manager->InstallChange();
    ASSERT_EQ(manager->pluginJobMode.load(), 1);
    manager->StartDownloadThread();
    TickUntil([&] { return manager->pluginJobMode.load() == 0 && Calls().size() == 2; });
    EXPECT_EQ(answers, (std::vector<int32_t>{1, 3})) << "each question gets its own answer";
    EXPECT_GE(server.RequestsFor("/CVPKG/Alpha/Alpha_1.0.pkgm").size(), 2u);
    EXPECT_TRUE(records[0]->Installed && records[1]->Installed);

    // The same window then uninstalls both from the command line.
    UninstallRun = true;
    manager->UninstallAll();
    TickUntil([&] { return manager->pluginJobMode.load() == 0 && !records[0]->Installed && !records[1]->Installed; });
    manager->StopDownloadThread();

    const std::vector<Call> seen = Calls();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[2].uninstall && seen[3].uninstall);
    EXPECT_TRUE(view.OffThreadCalls().empty()) << view.OffThreadCalls().front();
}

}  // namespace
