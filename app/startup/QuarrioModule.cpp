#include "app/startup/QuarrioModule.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/InstallerSignature.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/QuarriosView.h"
#include "app/engine/FileOperations.h"
#include "app/engine/PresetFiles.h"
#include "app/engine/Quarrios.h"
#include "app/startup/ApplicationLog.h"
#include "app/startup/CommandLine.h"
#include "app/startup/ManagerStartup.h"
#include "app/engine/OfflineDataCreation.h"
#include "app/startup/SampleRootBinding.h"
#include "app/startup/SettingsFiles.h"
#include "app/startup/Teardown.h"
#include "audio/AudioFileDialogBinding.h"
#include "audio/editor/SignalGeneratorControlTypes.h"
#include "audio/graphs/AudioGraphTools.h"
#include "controls/YControl.h"
#include "controls/registry/ControlTypeRegistry.h"
#include "controls/lists/HelpContextMenu.h"
#include "controls/lists/ListControlTypes.h"
#include "controls/registry/CoreControlTypes.h"
#include "controls/standard/StandardControlTypes.h"
#include "controls/values/ValueTypes.h"
#include "core/Paths.h"
#include "core/PathCodec.h"
#include "core/ProcessorInfo.h"
#include "core/SpecialFolders.h"
#include "core/UnreadableFiles.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "gui/GuiSettings.h"
#include "gui/NativeWindowSystem.h"
#include "gui/WindowSystem.h"
#include "gui/YWindowSystem.h"
#include "graphs/GraphControlTypes.h"
#include "io/ApplicationResourceLibrary.h"
#include "io/BindCompressionStreams.h"
#include "io/YHttpClient.h"
#include "io/ProgressState.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/LockFile.h"
#include "platform/PathLinks.h"
#include "platform/Process.h"
#include "platform/SecureFiles.h"
#include "presets/PresetBindings.h"
#include "styles/TexturedStyleBindings.h"
#include "styles/default/BuiltInStyle.h"
#include "windows/StandardWindows.h"
#include "text/FrameworkRandom.h"

const char* const SingleInstanceMutexName = "Global_CorvantaManagerMutexForSingleInstanceMac";

const YString NoDisplayLine(u"No display is available for the main window; run with /silent or set DISPLAY.");

namespace {

// What SilentWait answers when the run stalled and the process could not end at once (only
// when a test has put something else in place of the exit).
constexpr int32_t StalledWithoutExit = -1000;

class FileInstanceLock : public SingleInstanceLock {
public:
    explicit FileInstanceLock(std::string folderName) : folder(std::move(folderName)) {}
    bool Acquire() override
    {
        if (folder.empty())
            folder = PrepareLockFolder();
        return lock.Acquire(folder, SingleInstanceMutexName) == 0;
    }
    void Release() override { lock.Release(); }

private:
    std::string folder;
    PlatformLockFile lock;
};

// A silent run's console names every file set aside, as the log does: the run recovered, so its
// exit code says nothing of it.
void ShowSetAsideOnConsole(const YString& what, const YString& path, const YString& aside)
{
    GetStdConsoleStream().WriteLine(FormatText(
        YString(u"{0} \"{1}\" could not be read and was kept as \"{2}\"; it was rebuilt."), what, path, aside));
}

std::string ToBytes(const YString& text)
{
    std::string bytes;
    if (!PathToSystem(text, bytes))
        bytes = text.ToUTF8StdString();
    return bytes;
}

bool IsOption(const YString& argument, const char16_t* option)
{
    return argument.CompareNoCase(YString(option)) == 0;
}

// An aside name of a file that could not be replaced: ".yqrold", or ".yqrold1" to ".yqrold19".
bool IsAsideName(const std::string& path)
{
    static const std::string marker = ".yqrold";
    const size_t at = path.rfind(marker);
    if (at == std::string::npos || at == 0 || path[at - 1] == '/')
        return false;
    const std::string number = path.substr(at + marker.size());
    if (number.empty())
        return true;
    if (number.size() > 2 || number[0] == '0')
        return false;
    for (char c : number)
        if (c < '0' || c > '9')
            return false;
    const int value = std::stoi(number);
    return value >= 1 && value <= 19;
}

}  // namespace

SingleInstanceLock::~SingleInstanceLock() = default;

std::unique_ptr<SingleInstanceLock> MakeFileInstanceLock(const std::string& folder)
{
    return std::make_unique<FileInstanceLock>(folder);
}

namespace {
ManagerViewFactory& BoundViewFactory()
{
    static ManagerViewFactory factory;
    return factory;
}
}  // namespace

void BindManagerViewFactory(ManagerViewFactory factory)
{
    BoundViewFactory() = std::move(factory);
}

QuarrioRunServices DefaultRunServices()
{
    QuarrioRunServices services;
    services.makeView = BoundViewFactory();
    services.makeInstanceLock = [] { return MakeFileInstanceLock(std::string()); };
    services.hasDisplay = [] {
        // The headless window system, which a run without a display gets, shows no window.
        YWindows* gui = GetGuiObject();
        YWindowSystem* system = gui != nullptr ? gui->GetWindowSystem() : nullptr;
        return system != nullptr && system->GetType() != HeadlessWindowSystemType;
    };
    services.isElevated = [] { return platform::IsEffectiveRoot(); };
    services.launchSelfUpdate = [](const YString& path, const YString& version) {
        InstallerLaunchOptions options;
        options.Checks = ReadInstallerCheckSettings(EditionProductName);
        LaunchSelfUpdateInstaller(path, version, options);
    };
    services.exitProcess = [](int32_t code) { std::_Exit(code & 0xFF); };
    services.startProgram = [](const std::string& program) {
        platform::ProcessStart start;
        start.program = program;
        int exitCode = 0;
        return platform::StartProcess(start, exitCode);
    };
    return services;
}

// --- the module -------------------------------------------------------------------------------

QuarrioModule::QuarrioModule() : services(DefaultRunServices()), console(&GetConsole())
{
    services.buildManager = [this](Quarrios& manager) {
        ManagerStartupOptions options;
        options.console = console;
        BuildManager(manager, options);
    };
}

QuarrioModule::~QuarrioModule() = default;

void QuarrioModule::ConsoleLine(const YString& text)
{
    console->WriteTextLine(text, true);
    console->Flush();
}

void QuarrioModule::AttachConsole()
{
    // Standard output and error are inherited from the parent: nothing to attach.
}

int32_t QuarrioModule::EnsureElevated(const std::string& launcher)
{
    bool flcloud = false;
    bool elevated = false;
    for (int32_t i = 0; i < arguments.GetCount(); ++i) {
        flcloud = flcloud || IsOption(arguments[i], u"/flcloud");
        elevated = elevated || IsOption(arguments[i], u"/elevated");
    }
    if (!flcloud || elevated || (services.isElevated && services.isElevated()))
        return -1;
    // Each argument is its own element: no quoting, so no argument can smuggle in options.
    std::vector<std::string> programAndArguments;
    programAndArguments.push_back(ToBytes(executablePath.IsEmpty() ? YString(u"/proc/self/exe") : executablePath));
    for (int32_t i = 1; i < arguments.GetCount(); ++i)
        programAndArguments.push_back(ToBytes(arguments[i]));
    programAndArguments.push_back("/elevated");
    const ElevationResult result = RunElevated(launcher, programAndArguments, true);
    if (result.error != 0 || result.declined || result.exitCode < 0)
        return -1;
    // A copy that ended with a negative code or by a signal did run: its work must not be done
    // a second time here, so it counts as a failure rather than as a declined prompt.
    if (result.exitCode > 127)
        return 1;
    return result.exitCode;
}

int32_t QuarrioModule::Finish(int32_t code)
{
    // The lock goes first: everything worth keeping was written by the teardown before.
    if (instanceLock) {
        instanceLock->Release();
        instanceLock.reset();
    }
    if (SilentRun.load() && !FLCloudRun.load()) {
        // The shell waits for the program and writes its own prompt after it, so the run ends
        // with a line end and no prompt of its own.
        console->WriteText(YString(u"\nAll finished.\n"));
        console->Flush();
    }
    return static_cast<int8_t>(code);
}

void QuarrioModule::Restart()
{
    WriteToLog(YString(u"\nRestarting ") + programName);
    const int error = services.startProgram ? services.startProgram("/proc/self/exe") : ENOSYS;
    if (error != 0)
        WriteToLog(YString(u"Restart failed: ") + GetSystemErrorText(error));
}

int32_t QuarrioModule::Run()
{
    FrameworkRandom::SetState(platform::GetMillisecondCounter());
    // The servers: built-in hosts unless the environment names others.
    DownloadServerUrl = GetDownloadServerUrl();
    BrandWebSiteUrl = GetBrandWebSiteUrl();
    // The data folders.
    UserDataFolder = GetDataPath_User(YString(u"Downloader"), false);
    MachineDataFolder = JoinPath(GetSpecialFolder(SpecialFolderData), YString(u"QuarrioData"));
    // The GPU switch of "SettingsPackage.xml" in place of the one "GPU.xml" gave.
    ApplyGpuEnabledSetting(JoinPath(UserDataFolder, YString(u"SettingsPackage.xml")));
    // The program name and the GUI (a failure leaves Run; WinMain ends with -1).
    programName = EditionProductName;
    // A silent run shows nothing: it takes the headless window system whatever the display, and
    // its style is made only if something asks for it.
    bool silentRun = false;
    for (int32_t i = 0; i < arguments.GetCount(); ++i)
        silentRun = silentRun || IsOption(arguments[i], u"/silent");
    InitGUI(nullptr, nullptr, silentRun ? std::make_unique<YHeadlessWindowSystem>() : nullptr,
            silentRun ? StyleTiming::OnFirstUse : StyleTiming::AtStart);
    BindGuiSampleRoot();
    // The elevated relaunch; its copy did the work.
    const int32_t elevatedResult = EnsureElevated(services.elevationLauncher);
    if (elevatedResult >= 0)
        return elevatedResult;
    // One instance at a time.
    instanceLock = services.makeInstanceLock();
    const bool secondInstance = !instanceLock->Acquire();
    if (secondInstance)
        instanceLock.reset();
    // The log.
    OpenApplicationLog(secondInstance);
    BindApplicationLog();
    WriteLogHeader(GpuEnabled.load(), QueryNativeMachine(), services.isElevated && services.isElevated(),
                   arguments.GetCount());
    // The first pass and the console.
    ReadCommandLineFirstPass(arguments);
    if (!FLCloudRun.load())
        AttachConsole();
    BindSetAsideNotice(SilentRun.load() && !FLCloudRun.load() ? &ShowSetAsideOnConsole : nullptr);
    return RunWithManager(secondInstance);
}

// The roads that end the run before the manager exists: the usage, a second instance, a window
// without a display. The run's exit code on those, else nothing.
std::optional<int32_t> QuarrioModule::EndBeforeManager(bool secondInstance, QuarriosView& boxes)
{
    // The second pass; the usage (after "/help" or an unknown option) ends the run.
    if (ReadCommandLineSecondPass(arguments, *console, nullptr) != CommandLineOutcome::Continue)
        return Finish(HelpExitCode);
    // A second instance ends here.
    if (secondInstance) {
        const YString message = YString(u"Another instance of ") + programName + YString(u" is already running!");
        WriteToLog(message + YString(u" Exiting, error code: 1"));
        if (SilentRun.load())
            ConsoleLine(message);
        else
            boxes.ShowInformationBox(message, YString());
        return Finish(1);
    }
    // A window cannot be shown without a display: the run ends before anything is
    // downloaded or changed.
    if (!SilentRun.load() && services.makeView && !(services.hasDisplay && services.hasDisplay())) {
        WriteToLog(NoDisplayLine);
        ConsoleLine(NoDisplayLine);
        return Finish(1);
    }
    return std::nullopt;
}

void QuarrioModule::CreateManager(std::optional<Quarrios>& manager, std::unique_ptr<QuarriosView>& view)
{
    WriteToLog(YString(u"\nCreating Quarrio instance ..."));
    manager.emplace();
    manager->transferLog = &LogStream;
    // Until a window answers them, the check boxes are the stored settings, so what the run
    // does and what the teardown writes back is what the last window left.
    manager->silentOptions = [m = &*manager](const YString& name) { return IsSettingsCheckBoxChecked(*m, name); };
    if (services.makeView) {
        view = services.makeView(*manager);
        manager->BindView(view.get());
    }
    if (services.buildManager)
        services.buildManager(*manager);
}

int32_t QuarrioModule::RunWithManager(bool secondInstance)
{
    QuarriosView boxes;  // the boxes before the manager exists: a silent run only logs them
    std::optional<Quarrios> manager;
    // Declared after the manager, so that on every road the window goes first; it unbinds itself.
    std::unique_ptr<QuarriosView> view;
    bool tornDown = false;
    const auto teardown = [&] {
        if (manager && !tornDown) {
            tornDown = true;
            TeardownManager(*manager);
        }
    };
    try {
        if (const std::optional<int32_t> code = EndBeforeManager(secondInstance, boxes))
            return *code;
        DeleteFilesListedForRestart();
        CreateManager(manager, view);
        // A plug-in named on the command line that the catalogue lacks was not done as asked,
        // whatever became of the others.
        const int32_t doneCode = manager->unknownPluginNames.IsEmpty() ? 0 : 1;

        // The silent roads.
        if (SilentRun.load()) {
            // An exit code set by the construction (no server) was logged there with its
            // closing line; otherwise the download thread does the work first.
            if (SilentExitCode.load() <= 0) {
                const int32_t waited = SilentWait(*manager);
                if (waited == StalledWithoutExit)
                    return 1;
                if (SilentExitCode.load() <= 0)
                    SilentExitCode = doneCode;
                // (The window was never shown: nothing to dismiss.)
                if (SilentExitCode.load() > 0)
                    WriteToLog(FormatText(YString(u"\nClosing Quarrio, error code: {0}"), SilentExitCode.load()));
            }
            const int32_t code = SilentExitCode.load();
            teardown();
            return Finish(code);
        }
        // The windowed roads.
        if (!manager->upToDate) {
            const int32_t code = LaunchSelfUpdate(*manager);
            teardown();
            return Finish(code);
        }
        if (manager->quitAtStart == 0) {
            if (manager->GetView().ShowModal() < 0) {
                // No window is bound: the run asked for one and could show nothing.
                WriteToLog(YString(u"\nClosing Quarrio, error code: 1"));
                teardown();
                return Finish(1);
            }
            // The teardown reads the window's check boxes; the window then goes before the
            // manager does.
            teardown();
            view.reset();
            const int32_t code = Finish(doneCode);
            if (RestartRequested.load())
                Restart();
            return code;
        }
        teardown();
        return Finish(doneCode);
    } catch (const YException& e) {
        // The closing lines go to the log before the teardown closes it.
        if (SilentRun.load())
            WriteToLog(e.message);
        else
            (manager ? manager->GetView() : boxes).ShowErrorBox(e.message, YString());
        WriteToLog(YString(u"\nClosing the Quarrio, error code: 5"));
        teardown();
        return Finish(5);
    }
}

int32_t QuarrioModule::LaunchSelfUpdate(Quarrios& manager)
{
    const YString version = manager.NewestManagerVersion;
    try {
        services.launchSelfUpdate(manager.selfUpdateSetupPath, version);
    } catch (const YException& e) {
        // The next start asks before it tries this version again.
        {
            ScopedLock hold(manager.settingsLock);
            manager.packageSettings.SetAttribute(YKey("SelfUpdateFailedVersion"), YVariant(version));
        }
        manager.SaveStateFiles(1);
        WriteToLog(YString(u"\nSelf update failed: ") + e.message + YString(u"\nClosing the Quarrio, error code: 5"));
        manager.GetView().ShowErrorBox(
            YString(u"Cannot perform Quarrio self update, error: ") + e.message +
                YString(u"\n\nPlease start Quarrio again, it will start in the current version. You can also "
                        u"download and install the new version manually from: ") +
                BrandWebSiteUrl + YString(u"/downloads"),
            YString());
        return 5;
    }
    return 0;
}

int32_t QuarrioModule::SilentWait(Quarrios& manager)
{
    ProgressState& progress = GetProgressState();
    int64_t withoutProgress = 0;
    const PackageItem* lastItem = nullptr;
    double lastValue = 0.0;
    for (;;) {
        // In real time the poll waits on the worker itself, so a finished run ends at once
        // instead of at the next poll; a test clock is slept as before.
        if (manager.clock.SleepsInRealTime() && manager.downloadThread.HasSystemThread())
            manager.downloadThread.Wait(SilentPollMilliseconds);
        else
            manager.clock.SleepMilliseconds(SilentPollMilliseconds);
        if (manager.downloadThread.GetExitCode() != ThreadRunning)
            return 0;
        // The worker may hold the lock for a while; a poll that cannot take it shows no change.
        if (progress.ProgressLock.Lock({.wait = false})) {
            const PackageItem* item = CurrentItem;
            const double value = progress.ProgressValue;
            progress.ProgressLock.Unlock(true);
            if (item != lastItem || value != lastValue || std::isnan(value)) {
                lastItem = item;
                lastValue = value;
                withoutProgress = 0;
            }
        }
        if (withoutProgress >= SilentStallMilliseconds)
            break;
        withoutProgress += SilentPollMilliseconds;
    }
    // Stalled. What the run has learnt is kept when the worker is not saving right now; the
    // process then ends without waiting for the thread.
    if (manager.settingsLock.Lock({.wait = false})) {
        manager.SaveStateFiles(3);
        manager.settingsLock.Unlock(true);
    }
    WriteToLog(YString(u"\nNo progress for 30 minutes, closing Quarrio, error code: 1"));
    Finish(1);
    services.exitProcess(1);
    return StalledWithoutExit;
}

// --- factory and bindings ------------------------------------------------------------------------

YModule* CreateQuarrioModule(const YString& name)
{
    auto module = std::make_unique<QuarrioModule>();
    module->SetName(name);
    return module.release();
}

void InstallApplicationBindings()
{
    BindApplicationModuleFactory(&CreateQuarrioModule);
    BindCompressionStreams();
    BindApplicationResources();
    // The built-in style package, which the library services load when the module starts. A
    // static initialiser would do the same, but the linker may drop it from a static library.
    RegisterEmbeddedResourceLibrary(BuiltInResourceBlock, BuiltInResourceBlockSize);
    BindOfflineDataHooks();
    BindPresetMergeHook();
    // The GUI's root control and the control types that element nodes name.
    BindRootControl();
    BindControlTypeRegistry();
    BindCoreControlTypes();
    BindGraphControlTypes();
    BindStandardControlTypes();
    BindListControlTypes();
    BindHelpContextMenu();
    BindValueTypes();
    // The module's style at GUI start, and the new styles of the shared style list.
    BindTexturedStyles();
    // The boxes, dialogs and editors behind the control core's dialog services.
    BindStandardWindows();
    BindPresets();
    // The load-audio dialog reads files into sample buffers through the audio layer.
    BindAudioFileDialogLoader();
    // The envelope menu's step sequencer, a window of the audio graphs layer.
    BindAudioGraphTools();
    // "signalgeneratoreditor", the oscillator editor of the audio editor layer.
    BindSignalGeneratorControlTypes();
}

// --- delete at restart ------------------------------------------------------------------------

void DeleteFilesListedForRestart()
{
    std::string listPath;
    if (!PathToSystem(GetDeleteAtRestartPath(), listPath))
        return;
    std::string text;
    if (platform::ReadSmallFile(listPath, 16 * 1024 * 1024, true, text) != 0)
        return;
    std::string kept;
    for (const std::string& line : platform::SplitTextLines(text)) {
        std::string path = line;
        if (!path.empty() && path.back() == '\r')
            path.pop_back();
        if (path.empty())
            continue;
        const YString shown = PathFromSystem(path);
        platform::FileStatus status;
        const int statusError = platform::GetFileStatus(path, status);
        if (path[0] != '/' || !IsAsideName(path) || (statusError == 0 && status.isLink)) {
            // Only aside files of replaced files belong here; anything else is never deleted.
            WriteToLog(YString(u"Not deleting at restart: ") + shown);
            continue;
        }
        if (statusError != 0) {
            WriteToLog(YString(u"Already gone at restart: ") + shown);
            continue;
        }
        const int error = platform::DeleteFile(path);
        if (error == 0) {
            WriteToLog(YString(u"Deleted at restart: ") + shown);
        } else {
            WriteToLog(YString(u"Could not delete at restart: ") + shown + YString(u", ") + GetSystemErrorText(error));
            kept += path + "\n";
        }
    }
    try {
        if (kept.empty()) {
            platform::DeleteFile(listPath);
        } else {
            YMemoryStream stream;
            stream.Write(kept.data(), static_cast<int64_t>(kept.size()));
            stream.Seek(0, 0);
            SafeWriteFile(GetDeleteAtRestartPath(), stream);
        }
    } catch (const YException& e) {
        WriteToLog(YString(u"Could not update the delete-at-restart list: ") + e.message);
    }
}
