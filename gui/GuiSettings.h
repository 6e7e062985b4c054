#pragma once
// The process-wide GUI settings: plain globals that every part of the program reads directly,
// stored in "GPU.xml" in the per-user data folder (root "GPU", one attribute per setting, and
// only where a value differs from its default; attributes that are not known here survive a
// save). The file also carries five developer switches that are read but never written.
//
//     InitGuiGlobals();                 // once, before any GUI module exists
//     LoadGpuSettingsFile();            // what constructing YWindows does (WindowSystem.h)
//     if (GpuEnabled.load() != 0) ...   // readers use the globals
//     SaveGpuSettingsFile();            // what YWindows::SaveGPUSettings does; may throw
//
// Threads: the values are written on the GUI thread (reading the file, saving it) and by their
// owners; readers on other threads read single values. The sample root, a text that the
// download thread reads, is guarded by its own lock and reached through its two functions.

#include <atomic>
#include <cstdint>
#include <optional>

#include "core/YString.h"

struct YElementIO;

// --- the settings, in the order SerializeGlobalGuiSettings handles them ---------------------------
// ("DisableYBX" is YElement::disableYBX and "UsePerformanceCores" is bound to the core's task
// queue set-up; see InitGuiGlobals.)
extern std::atomic<int32_t> GpuEnabled;       // "Enable": 0 off, 1 on, 2 OpenGL without framebuffer objects
extern std::atomic<bool> HighDpiAware;        // "HDPI"
extern std::atomic<int32_t> EventsPerSecond;  // "FPS": the event timer's rate
extern std::atomic<bool> EnablePluginKeyboardInput;
extern std::atomic<bool> EnableScrollingWithoutCtrl;
extern std::atomic<bool> ForwardPluginKeyboardInput;
extern std::atomic<bool> PluginSleepOnSilence;
extern std::atomic<bool> GuiCheckForUpdates;  // "CheckForUpdates"
extern std::atomic<bool> SaturationAntialiasing;
extern std::atomic<int32_t> SamplePreloadingLength;
extern std::atomic<int32_t> SampleMaxMemory;
extern std::atomic<bool> SampleMinimizeSize;
extern std::atomic<int32_t> ParallelLoadingThreads;
extern std::atomic<int32_t> RealtimeThreads;
extern std::atomic<bool> TabletMode;
extern std::atomic<bool> UsePerformanceCores;
extern std::atomic<bool> Colorize;
extern std::atomic<bool> ColorizePanels;
extern std::atomic<bool> DefaultCollapsePluginToolbar;
extern std::atomic<bool> SilenceWhenBusy;
extern std::atomic<bool> RightClickDefault;
extern std::atomic<bool> StoreResampledFiles;

// "SampleRoot": the folder of the instruments' samples (empty when none was chosen).
YString GetSampleRootFolder();
void SetSampleRootFolder(const YString& folder);
// The value "SampleRoot" takes when the attribute is absent or names a missing folder: "Samples"
// in the program-files folder.
YString GetDefaultSampleRoot();

// --- developer switches (read from "GPU.xml", never written) --------------------------------------
extern std::atomic<int32_t> DocumentationMode;  // "Doc"
extern std::atomic<bool> CompatibilityCheck;    // the lowest byte of each integer below
extern std::atomic<bool> SecretFeatures;
extern std::atomic<bool> TestFeatures;
extern std::atomic<bool> ToolbarAlways;

// --- what the window system found (never stored) -----------------------------------------------
// Set by the window system when the display's OpenGL is a software rasteriser: windows then paint
// with the software drawer, as where an OpenGL set-up fails, while GpuEnabled keeps the switch
// that the settings gave (and that is saved).
extern std::atomic<bool> SoftwareRasteriserOnly;
// The drawing mode that windows get: GpuEnabled, or 0 where the OpenGL is a software rasteriser.
int32_t EffectiveGpuMode();

// --- the piano keyboard's octave layout -----------------------------------------------------------
// One row per semitone from C: two positions in 1/110 of an octave's width and the black-key flag.
struct PianoKey {
    int32_t first;
    int32_t second;
    int32_t black;
};
extern PianoKey PianoKeyTable[12];

// --- operations -----------------------------------------------------------------------------------
// Sets every global to its value before "GPU.xml" is read (the piano table, the GPU switch by the
// machine and no software-rasteriser finding, an empty sample root and the default one, the developer switches at 0) and binds the
// core's "UsePerformanceCores" query to the global.
void InitGuiGlobals();

// Writing: stores the 24 settings into the context's element, removing each attribute whose value
// is the key's default. Reading: sets the 24 globals from the element, absent attributes giving the
// defaults. Machine-dependent defaults are worked out at each call; the sample root is normalised,
// and when reading a root that names no existing folder becomes the default sample root.
void SerializeGlobalGuiSettings(YElementIO& context);

// The defaults that depend on the machine.
int32_t DefaultGpuSwitch();
int32_t DefaultParallelLoadingThreads(int32_t logicalProcessors);
int32_t DefaultRealtimeThreads(int32_t logicalProcessors);

// The full path of "GPU.xml" in the per-user data folder.
YString GetGpuSettingsPath();

// Reads "GPU.xml": the settings, then the developer switches. A missing, unreadable or damaged
// file, or another program's in its place (another root name and none of the names written here,
// text/ElementVocabulary.h), changes nothing (every global keeps its value and the switches stay 0); nothing is
// reported. Returns whether the file was read.
bool LoadGpuSettingsFile();

// Writes "GPU.xml": the existing file is loaded first (a missing one gives an empty tree; a damaged
// or unreadable one (or another program's) is set aside as "GPU.xml.unreadable-<time>" with a log line, UnreadableFiles.h,
// and gives an empty tree; a folder in its place makes the write fail), so unknown attributes and
// the developer switches survive; then the settings are
// written into it and it is saved as XML through a temporary file. With a value given, "Enable"
// is written from it in place of the running switch (the application runs with its own choice
// but keeps the file's). Throws YException when the file cannot be written or a damaged one set aside.
void SaveGpuSettingsFile(std::optional<int32_t> gpuSwitchForFile = std::nullopt);

// The event timer's interval for a rate: 1000 / fps milliseconds; a rate below 1 (a hand-edited
// file) ticks at the default 40 per second, and the interval is at least 1 ms.
int32_t EventTimerInterval(int32_t fps);
