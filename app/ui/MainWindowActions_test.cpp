// The main window's action and status rows on the headless window system: the rows as built,
// the repair's questions and refusals, the buttons disabled while a run is planned and enabled
// again at the tick, the uninstall questions answered both ways, the tick's status text and bar,
// and a worker's question shown by the tick over the window.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "app/catalog/PackageItem.h"
#include "app/engine/ManagerTestSupport.h"
#include "app/startup/OfflineDataLoading.h"
#include "app/ui/MainWindowControls.h"
#include "app/ui/MainWindowTestSupport.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YProgressBar.h"
#include "core/Paths.h"
#include "core/YFile.h"
#include "io/ProgressState.h"

namespace {

class MainWindowActionsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        saved = {SilentRun.load(), offlineMode.load(), offlineDataLoaded.load()};
        SilentRun = false;
        offlineMode = false;
        offlineDataLoaded = false;
        SetProgress(YString(), 0);
        UseTestClock(*manager, now);
        manager->packageSettingsPath = Y(env.userData + "/SettingsPackage.xml");
        manager->pluginSettingsPath = Y(env.userData + "/SettingsPlugins.xml");
        manager->vstFolder = Y(env.home + "/.vst");
        manager->startVstFolder = manager->vstFolder;
        BuildFrom(TwoSynthsDefinition);
        // Basalt's own package and a shared one, neither installed.
        basalt = &AddPackage("Basalt", &Record(0), u"global");
        AddPackage("Binaries", nullptr, u"");
    }
    void TearDown() override
    {
        SetProgress(YString(), 0);
        GetProgressState().AbortRequested = false;
        SilentRun = saved[0];
        offlineMode = saved[1];
        offlineDataLoaded = saved[2];
        MainWindowTest::TearDown();
    }

    PackageItem& AddPackage(const char* name, PluginRecord* plugin, const char16_t* flags)
    {
        YElement* files = manager->installerDefinition.AddChild(YString("files"));
        files->SetAttribute("path", Y(std::string("CVPKG/") + name));
        YElement* state = manager->packageSettings.GetOrAddSubItemWithAttribute(YString("item"), "name", Y(name));
        manager->packageItems.push_back(std::make_unique<PackageItem>(manager.get(), files, state, nullptr, Y(name),
                                                                      Y(std::string("CVPKG/") + name), YString(flags)));
        PackageItem& item = *manager->packageItems.back();
        item.Plugin = plugin;
        item.PluginName = plugin != nullptr ? plugin->Name : YString();
        item.Version = YString("1.0");
        return item;
    }
    // Basalt installed with its packages, its tile selected.
    void InstallBasalt()
    {
        Record(0).Installed = true;
        for (const auto& item : manager->packageItems)
            item->Installed = true;
        window->SetTileSelected(&Record(0), true);
    }
    void SetPackageCache(bool present)
    {
        const YString cache = JoinPath(UserDataFolder, YString("CVPKG"));
        if (present)
            YFile::CreatePath(cache);
        else if (YFile::FolderExists(cache))
            YFile::DeleteFolderTree(cache);
    }
    // Nothing planned, the requests gone and the buttons enabled, as between two runs.
    void ForgetTheRun()
    {
        manager->pluginJobMode = 0;
        for (const auto& item : manager->packageItems) {
            item->DownloadRequested = false;
            item->InstallRequested = false;
            item->UninstallRequested = false;
            item->FreshDownload = false;
        }
        for (const auto& record : manager->pluginRecords) {
            record->InstallRequested = false;
            record->UninstallRequested = false;
        }
        manager->EnableActionControls(ActionControls::Enabled, false);
    }
    static void Press(YControl* control)
    {
        auto* button = dynamic_cast<YButton*>(control);
        ASSERT_NE(button, nullptr);
        ControlEventArgs args;
        args.sender = button;
        button->ClickEvent.ExecuteImmediately(args);
    }
    // Runs what waits, the timers of RunSoon among it.
    void Settle()
    {
        clock.Advance(1);
        Pump();
    }
    // From the next message loop: a box that opens although none should is reported and closed.
    void ExpectNoBox()
    {
        RunSoon([this] {
            if (FindOpenDialog() == nullptr)
                return;
            ADD_FAILURE() << "a box opened";
            Answer(DialogAnswer::Escape());
        });
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const AnsweredDialog& box : Answered())
            texts.push_back(U(box.message));
        return texts;
    }
    bool ActionButtonsEnabled() const
    {
        const bool install = window->installChangeButton->IsEffectivelyEnabled();
        EXPECT_EQ(window->repairButton->IsEffectivelyEnabled(), install);
        EXPECT_EQ(window->uninstallAllButton->IsEffectivelyEnabled(), install);
        return install;
    }
    static void SetProgress(const YString& text, double value)
    {
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        progress.StatusText = text;
        progress.ProgressValue = value;
        progress.TransferredBytes = 0;
        progress.ItemName = YString();
    }
    std::string StatusRowText() const { return U(window->statusLabel->ContentHandle().GetText()); }

    PackageItem* basalt = nullptr;
    std::atomic<int64_t> now{1'000'000};
    std::array<bool, 3> saved{};
};

// The version label under the selection buttons, the three buttons in one row at the foot of
// the plug-ins page, the status row above Close, its bar disabled until the worker asks.
TEST_F(MainWindowActionsTest, TheRowsAreBuiltWithTheBarDisabled)
{
    EXPECT_EQ(U(window->installerVersionLabel->ContentHandle().GetText()), "Installer v" + U(ApplicationVersionText));
    EXPECT_EQ(window->installerVersionLabel->GetParent(), window->bundles);
    const struct {
        YControl* button;
        const char* caption;
    } buttons[] = {{window->installChangeButton, "INSTALL / CHANGE"},
                   {window->repairButton, "Repair installation"},
                   {window->uninstallAllButton, "Uninstall all"}};
    for (const auto& b : buttons) {
        auto* button = dynamic_cast<YButton*>(b.button);
        ASSERT_NE(button, nullptr) << b.caption;
        EXPECT_EQ(U(button->ContentHandle().GetText()), b.caption);
        EXPECT_EQ(button->GetParent(), window->pluginsPage);
        EXPECT_FALSE(button->GetHelpText().IsEmpty());
        // Side by side: the same row, left to right.
        EXPECT_EQ(button->GetPosition().y, window->installChangeButton->GetPosition().y) << b.caption;
    }
    EXPECT_LT(window->installChangeButton->GetPosition().x, window->repairButton->GetPosition().x);
    EXPECT_LT(window->repairButton->GetPosition().x, window->uninstallAllButton->GetPosition().x);
    EXPECT_GT(window->installChangeButton->GetWindowOrigin().y, window->tileGrid->GetWindowOrigin().y);
    // The status row belongs to the window, not to a page: it stays in view on every tab, in a
    // strip above Close's.
    YControl* statusRow = window->statusLabel->GetParent();
    EXPECT_EQ(window->progressBar->GetParent(), statusRow);
    ASSERT_EQ(statusRow->GetParent(), window.get());
    ASSERT_NE(statusRow->GetOwnerLayout(), nullptr);
    EXPECT_EQ(window->GetLayouts().IndexOf(statusRow->GetOwnerLayout()),
              window->GetLayouts().IndexOf(window->closeButton->GetOwnerLayout()) + 1);

    EXPECT_EQ(StatusRowText(), "Waiting...");
    const YProgressBar::Snapshot bar = window->progressBar->GetSnapshot();
    EXPECT_EQ(bar.minimum, 0);
    EXPECT_EQ(bar.maximum, 1);
    EXPECT_FALSE(window->progressBar->IsEffectivelyEnabled());
    window->OnTimer();
    EXPECT_FALSE(window->progressBar->IsEffectivelyEnabled()) << "no request, no change";
    EXPECT_EQ(StatusRowText(), "Waiting...") << "a tick at rest keeps the first text";
}

// Repair: no installed plug-in refuses whatever is selected; with the cache the question decides
// the download (offline: none, asked nothing); without it offline refuses, online asks once.
TEST_F(MainWindowActionsTest, RepairAsksAndRefusesAsTheCacheAndTheModeSay)
{
    const char* const noneInstalled = "No plugins are installed; there is nothing to repair in this installation!";
    const char* const redownload = "Do you want to re-download all the installation packages?";
    const char* const loadAgain =
        "No installation packages were found, please load the offline installation data again!";
    const char* const mustDownload =
        "No installation packages were found. All packages must be re-downloaded. Do you want to continue with the "
        "repair?";
    enum class Answer { None, Yes, No, Cancel, Escape };
    const struct {
        const char* name;
        bool installed, cache, offline;
        Answer answer;
        const char* message;                 // the box shown; null for none
        std::optional<bool> downloadsAgain;  // none: nothing started
    } cases[] = {
        {"nothing installed", false, true, false, Answer::Yes, noneInstalled, std::nullopt},
        {"cache, Yes", true, true, false, Answer::Yes, redownload, true},
        {"cache, No", true, true, false, Answer::No, redownload, false},
        {"cache, Cancel", true, true, false, Answer::Cancel, redownload, std::nullopt},
        {"cache, box closed", true, true, false, Answer::Escape, redownload, std::nullopt},
        {"cache, offline", true, true, true, Answer::None, nullptr, false},
        {"no cache, offline", true, false, true, Answer::Yes, loadAgain, std::nullopt},
        {"no cache, Yes", true, false, false, Answer::Yes, mustDownload, true},
        {"no cache, No", true, false, false, Answer::No, mustDownload, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetTheRun();
        Record(0).Installed = false;
        for (const auto& item : manager->packageItems)
            item->Installed = false;
        // Basalt stays selected: a selection alone is nothing to repair.
        window->SetTileSelected(&Record(0), true);
        if (c.installed)
            InstallBasalt();
        SetPackageCache(c.cache);
        offlineMode = c.offline;
        const size_t before = Answered().size();
        switch (c.answer) {
        case Answer::None: ExpectNoBox(); break;
        case Answer::Yes: AnswerNext(DialogAnswer::Press("Button0")); break;
        case Answer::No: AnswerNext(DialogAnswer::Press("Button1")); break;
        case Answer::Cancel: AnswerNext(DialogAnswer::Press("Button2")); break;
        case Answer::Escape: AnswerNext(DialogAnswer::Escape()); break;
        }
        Press(window->repairButton);
        Settle();
        if (c.message != nullptr) {
            ASSERT_EQ(Answered().size(), before + 1);
            EXPECT_EQ(U(Answered().back().message), c.message);
        } else {
            EXPECT_EQ(Answered().size(), before);
        }
        const bool started = manager->pluginJobMode.load() == 1;
        EXPECT_EQ(started, c.downloadsAgain.has_value());
        if (!started)
            continue;
        // A repair queues the installed packages again, shared ones too.
        for (const auto& item : manager->packageItems) {
            EXPECT_TRUE(item->DownloadRequested && item->InstallRequested) << U(item->GetName());
            EXPECT_EQ(item->FreshDownload, *c.downloadsAgain) << U(item->GetName());
        }
        EXPECT_FALSE(ActionButtonsEnabled());
    }
}

// A planned run disables the buttons; the other buttons then start nothing, and the tick enables
// them when the worker asks. In offline mode they follow the loaded offline data.
TEST_F(MainWindowActionsTest, TheButtonsAreDisabledWhileARunIsPlanned)
{
    window->SetTileSelected(&Record(0), true);
    EXPECT_TRUE(ActionButtonsEnabled());
    ExpectNoBox();
    Press(window->installChangeButton);
    Settle();
    EXPECT_EQ(manager->pluginJobMode.load(), 1);
    EXPECT_TRUE(basalt->DownloadRequested && basalt->InstallRequested);
    EXPECT_FALSE(basalt->FreshDownload);
    EXPECT_TRUE(Record(0).InstallRequested);
    EXPECT_FALSE(ActionButtonsEnabled());
    EXPECT_TRUE(window->closeButton->IsEffectivelyEnabled());

    // The handlers themselves refuse while the run is planned: no question, no other plan.
    InstallBasalt();
    ExpectNoBox();
    Press(window->uninstallAllButton);
    Settle();
    EXPECT_EQ(manager->pluginJobMode.load(), 1);
    EXPECT_FALSE(basalt->UninstallRequested);

    window->OnTimer();
    EXPECT_FALSE(ActionButtonsEnabled()) << "nothing asked for";
    manager->actionControlsPending = 1;
    window->OnTimer();
    EXPECT_TRUE(ActionButtonsEnabled());

    offlineMode = true;
    UpdateOfflineModeControls(*manager);
    EXPECT_FALSE(ActionButtonsEnabled()) << "offline without loaded data";
    offlineDataLoaded = true;
    UpdateOfflineModeControls(*manager);
    EXPECT_TRUE(ActionButtonsEnabled());
}

// "Uninstall all" and Install / Change with the installed tile deselected ask first: No plans
// nothing (the tile comes back selected), Yes plans the uninstallation.
TEST_F(MainWindowActionsTest, TheUninstallQuestionsDecideThePlan)
{
    InstallBasalt();
    const struct {
        const char* name;
        bool throughInstallChange;
        const char* question;
    } roads[] = {
        {"Uninstall all", false, "Do you want to uninstall all plugins?"},
        {"Install / Change, nothing selected", true,
         "No plugin is selected, so all 1 installed plugins will be uninstalled.\n\nDo you want to continue?"},
    };
    for (const auto& road : roads) {
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(road.name) + (yes ? ", Yes" : ", No"));
            ForgetTheRun();
            if (road.throughInstallChange)
                window->SetTileSelected(&Record(0), false);
            AnswerNext(DialogAnswer::Press(yes ? "Button0" : "Button1"));
            Press(road.throughInstallChange ? window->installChangeButton : window->uninstallAllButton);
            Settle();
            ASSERT_FALSE(Answered().empty());
            EXPECT_EQ(U(Answered().back().message), road.question);
            EXPECT_EQ(manager->pluginJobMode.load(), yes ? 2 : 0);
            EXPECT_EQ(basalt->UninstallRequested, yes);
            EXPECT_EQ(Record(0).UninstallRequested, yes);
            EXPECT_EQ(ActionButtonsEnabled(), !yes);
            if (road.throughInstallChange && !yes) {
                EXPECT_TRUE(window->IsTileSelected(&Record(0))) << "declined: the installed tile is selected again";
            }
            EXPECT_FALSE(basalt->DownloadRequested) << "nothing to download";
        }
    }
}

// The end of an uninstallation of everything, shown by the tick: every tile unselected and the
// count at 0, the buttons enabled again.
TEST_F(MainWindowActionsTest, TheEndOfUninstallAllLeavesEveryTileUnselected)
{
    InstallBasalt();
    window->SetTileSelected(&Record(1), true);
    AnswerNext(DialogAnswer::Press("Button0"));
    Press(window->uninstallAllButton);
    Settle();
    ASSERT_EQ(manager->pluginJobMode.load(), 2);

    manager->finishReportPending = 1;
    ExpectNoBox();
    window->OnTimer();
    Settle();
    EXPECT_EQ(manager->pluginJobMode.load(), 0);
    EXPECT_FALSE(Record(0).Installed);
    EXPECT_FALSE(window->IsTileSelected(&Record(0)));
    EXPECT_FALSE(window->IsTileSelected(&Record(1)));
    EXPECT_EQ(SelectedCount(), "0");
    EXPECT_TRUE(ActionButtonsEnabled());
}

// The tick writes the status row from the progress state: the text and the value on 0..1, the
// stalled-download text once nothing arrived for 3 s, and the bar's last enabling request.
TEST_F(MainWindowActionsTest, TheTickWritesTheStatusRow)
{
    SetProgress(YString("Downloading Basalt (1.5 MB of 6 MB)"), 0.25);
    window->OnTimer();
    EXPECT_EQ(StatusRowText(), "Downloading Basalt (1.5 MB of 6 MB)");
    YProgressBar::Snapshot bar = window->progressBar->GetSnapshot();
    EXPECT_EQ(bar.maximum, 1);
    EXPECT_EQ(bar.value, 0.25);
    EXPECT_EQ(YProgressBar::Percentage(bar), 25);

    {
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        progress.ItemName = YString("Basalt");
        progress.TransferredBytes = 4096;
    }
    manager->TransferRunning = 1;
    window->OnTimer();  // the bytes seen change: the stall clock starts
    now += 2999;
    window->OnTimer();
    EXPECT_EQ(StatusRowText(), "Downloading Basalt (1.5 MB of 6 MB)");
    now += 1;
    window->OnTimer();
    EXPECT_EQ(StatusRowText(), "Downloading Basalt: no data received for 3 s, waiting for the connection...");
    manager->TransferRunning = 0;

    // Only the last request between two ticks counts.
    manager->progressBarEnableRequest = 1;
    window->OnTimer();
    EXPECT_TRUE(window->progressBar->IsEffectivelyEnabled());
    manager->progressBarEnableRequest = 1;
    manager->progressBarEnableRequest = 0;
    window->OnTimer();
    EXPECT_FALSE(window->progressBar->IsEffectivelyEnabled());
    window->OnTimer();
    EXPECT_FALSE(window->progressBar->IsEffectivelyEnabled());

    SetProgress(YString("Install/change of selected plugins finished successfully. "), 0);
    window->OnTimer();
    EXPECT_EQ(StatusRowText(), "Install/change of selected plugins finished successfully. ");
    EXPECT_EQ(window->progressBar->GetSnapshot().value, 0);
}

// A question of another thread waits for the tick, which shows it over the window; the worker
// gets the number of the button chosen.
TEST_F(MainWindowActionsTest, AWorkersQuestionIsShownByTheTick)
{
    std::atomic<int32_t> answer{-1};
    std::thread worker([this, &answer] {
        answer = manager->ShowDialogOrLog(YString("The file is in use."), false, YString("Retry"), YString("Skip"),
                                          YString("Stop"), 2);
    });
    for (int64_t turn = 0; turn < 5'000'000 && manager->questionRequest.load() == 0; ++turn)
        std::this_thread::yield();
    EXPECT_EQ(answer.load(), -1) << "the worker waits for the tick";
    AnswerNext(DialogAnswer::Press("Button2"));
    window->OnTimer();
    for (int64_t turn = 0; turn < 5'000'000 && answer.load() == -1; ++turn)
        std::this_thread::yield();
    if (answer.load() == -1)
        manager->downloadThread.stopCounter = 1;  // a failed answer must not leave the worker waiting
    worker.join();
    EXPECT_EQ(answer.load(), 3);
    ASSERT_EQ(Answered().size(), 1u);
    EXPECT_EQ(U(Answered()[0].message), "The file is in use.");
}

}  // namespace
