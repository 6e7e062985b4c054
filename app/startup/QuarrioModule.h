#pragma once
// The program's module and its whole run: the data folders, the GPU switch, the GUI start, the
// elevated relaunch for "/flcloud", one instance at a time, the log, the command line, the
// manager on Run's stack, and the three roads out (self-update launch, window, silent wait),
// each ending in the teardown and Finish. The window road shows the bound window modally
// (QuarriosView::ShowModal), tears the manager down, destroys the window, finishes with 0 and
// restarts the program when RestartRequested is set.
//
//     int main(int argc, char** argv) {
//         InstallApplicationBindings();     // the factory below and the lower layers' hooks
//         return WinMain(argc, argv);       // CreateApplicationModule, Initialize, Run
//     }
//
// Exit codes: 0 done; 1 a second instance, a failed or stalled silent run, or a run without
// "/silent" that cannot show its main window (no display, or no window bound); 2 a silent run that found no server;
// 3 "/help"; 5 a failed self-update launch or an exception after the second command-line pass;
// an elevated copy's own code.
//
// Threads: everything here runs on the GUI thread; during the silent wait the download thread
// works and only its exit field, SilentExitCode and the progress pair are read.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/YStream.h"
#include "core/YString.h"
#include "gui/WindowSystem.h"
#include "platform/Elevation.h"

class Quarrios;
class QuarriosView;

// The log and console line of a run without "/silent" that has a window to show and no display;
// the run then ends with 1 before the manager is made.
extern const YString NoDisplayLine;

// The name of the single-instance lock (a file in the runtime folder).
extern const char* const SingleInstanceMutexName;  // "Global_CorvantaManagerMutexForSingleInstanceMac"

// The single-instance lock held from the start until Finish.
class SingleInstanceLock {
public:
    virtual ~SingleInstanceLock();
    // True when this instance now holds the lock; false when another holds it or the lock
    // could not be made (both count as a second instance).
    virtual bool Acquire() = 0;
    virtual void Release() = 0;
};

// The lock file SingleInstanceMutexName in the folder (empty: PrepareLockFolder), held with flock.
std::unique_ptr<SingleInstanceLock> MakeFileInstanceLock(const std::string& folder);

// The parts of a run that reach outside the process or into the construction; the defaults are
// the program's own, tests replace them.
struct QuarrioRunServices {
    // The construction routine on the freshly built manager (the settings, the servers, the
    // catalogue, the command-line work and the download thread); the module sets BuildManager
    // with its console.
    std::function<void(Quarrios& manager)> buildManager;
    // The window bound to the manager, or null for the silent default (nothing to bind yet).
    std::function<std::unique_ptr<QuarriosView>(Quarrios& manager)> makeView;
    // The single-instance lock.
    std::function<std::unique_ptr<SingleInstanceLock>()> makeInstanceLock;
    // Whether the started GUI shows windows on a display (unset: none).
    std::function<bool()> hasDisplay;
    // Whether the process runs elevated.
    std::function<bool()> isElevated;
    // The elevation launcher's path for EnsureElevated.
    std::string elevationLauncher = DefaultElevationLauncher;
    // Starts the downloaded setup of a self-update; throws YException when it cannot.
    std::function<void(const YString& path, const YString& version)> launchSelfUpdate;
    // Ends the process at once, without clean-up (the stall exit).
    std::function<void(int32_t code)> exitProcess;
    // Starts the program again (Restart); returns 0 or the errno of the failed start.
    std::function<int(const std::string& program)> startProgram;
};

// The program's defaults for each service; makeView is the bound window factory.
QuarrioRunServices DefaultRunServices();

// The process's window factory for the manager (the main window binds one; none: the silent
// default). Bind before WinMain.
using ManagerViewFactory = std::function<std::unique_ptr<QuarriosView>(Quarrios& manager)>;
void BindManagerViewFactory(ManagerViewFactory factory);

class QuarrioModule : public YWindowsModule {
public:
    QuarrioModule();
    ~QuarrioModule() override;

    int32_t Run() override;

    // -1 when this instance goes on; otherwise the exit code of the elevated copy, which has
    // already ended. Only "/flcloud" without "/elevated" and without rights relaunches: the
    // arguments after the program path each as their own element, then "/elevated". A declined
    // prompt (the launcher's 126 or 127) or a failed start gives -1; a copy's 0 to 127 is
    // returned as it is; a higher status (a negative code or a signal) gives 1.
    int32_t EnsureElevated(const std::string& launcher);
    // Standard output is already the console.
    void AttachConsole();
    // Releases the single-instance lock; then, in a silent run that is not "/flcloud", the
    // console line "\nAll finished.\n" (the shell writes its own prompt after the program).
    // Returns the code as a signed 8-bit value.
    int32_t Finish(int32_t code);
    // Logs "\nRestarting " + program name and starts /proc/self/exe without arguments and
    // without waiting; a failure is logged as "Restart failed: " + reason.
    void Restart();

    // What the run uses; replaced by tests before Run.
    QuarrioRunServices services;
    // The module's console (standard output); tests point it at a memory stream.
    YStream* console = nullptr;
    YString programName;

private:
    int32_t RunWithManager(bool secondInstance);
    std::optional<int32_t> EndBeforeManager(bool secondInstance, QuarriosView& boxes);
    // The manager on the caller's stack, built by the construction routine, with its window
    // when the services make one.
    void CreateManager(std::optional<Quarrios>& manager, std::unique_ptr<QuarriosView>& view);
    int32_t SilentWait(Quarrios& manager);
    // The self-update's launch: 0, or 5 after a failure was logged, remembered and shown.
    int32_t LaunchSelfUpdate(Quarrios& manager);
    void ConsoleLine(const YString& text);

    std::unique_ptr<SingleInstanceLock> instanceLock;
};

// The factory that WinMain's module registry calls (bound by InstallApplicationBindings).
YModule* CreateQuarrioModule(const YString& name);

// The start-up's bindings of the lower layers' hooks, before WinMain: the module factory, the
// compression streams, the resource library's loader, the offline-data hooks and the preset
// merge hook. The log sink and the sample root are bound by Run once their targets exist.
void InstallApplicationBindings();

// The paths of UserDataFolder/DeleteAtRestart.txt that end in ".yqrold" or ".yqrold1" to
// ".yqrold19" and are not symbolic links are deleted, each logged; the list keeps only the
// entries whose deletion failed (it is removed when none is left). Other entries are refused,
// logged and dropped. Never throws.
void DeleteFilesListedForRestart();

// The silent wait's limit: 18,000 polls of 100 ms without progress.
constexpr int32_t SilentPollMilliseconds = 100;
constexpr int64_t SilentStallMilliseconds = 1799900;
