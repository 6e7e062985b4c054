/*
 * Holds the GUI settings in global atomics and moves them to and from "GPU.xml" through two tables
 * of Setting rows, each pairing an attribute key with its global and its default. Loading reads
 * the file into an element tree, runs the tables over it and puts a snapshot back if anything
 * throws a YException. Saving loads the existing file first, runs the same tables in the other
 * direction and writes the tree out. The sample root is text, so it sits behind a mutex and is
 * handled between the two tables. InitGuiGlobals has to run before either, because it works out
 * the default sample root.
 */
#include "gui/GuiSettings.h"

#include <mutex>
#include <vector>

#include "core/Paths.h"
#include "core/ProcessorInfo.h"
#include "core/SpecialFolders.h"
#include "core/UnreadableFiles.h"
#include "core/YDateTime.h"
#include "core/YEvent.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFormatter.h"
#include "text/ElementVocabulary.h"
#include "text/YElement.h"

// These initial values repeat the ones InitGuiGlobals assigns, except that GpuEnabled is decided
// there by the machine. A changed start value has to be changed in both places.
std::atomic<int32_t> GpuEnabled{1};
std::atomic<bool> HighDpiAware{true};
std::atomic<int32_t> EventsPerSecond{40};
std::atomic<bool> EnablePluginKeyboardInput{true};
std::atomic<bool> EnableScrollingWithoutCtrl{false};
std::atomic<bool> ForwardPluginKeyboardInput{true};
std::atomic<bool> PluginSleepOnSilence{true};
std::atomic<bool> GuiCheckForUpdates{true};
std::atomic<bool> SaturationAntialiasing{true};
std::atomic<int32_t> SamplePreloadingLength{1};
// The start value differs from the file default of 4000 on purpose of the two roles: 10000 holds
// until a file is read, while a file without the attribute gives 4000. A save before any load
// therefore writes "10000".
std::atomic<int32_t> SampleMaxMemory{10000};
std::atomic<bool> SampleMinimizeSize{true};
std::atomic<int32_t> ParallelLoadingThreads{4};
std::atomic<int32_t> RealtimeThreads{4};
std::atomic<bool> TabletMode{false};
std::atomic<bool> UsePerformanceCores{true};
std::atomic<bool> Colorize{true};
std::atomic<bool> ColorizePanels{true};
std::atomic<bool> DefaultCollapsePluginToolbar{true};
std::atomic<bool> SilenceWhenBusy{false};
std::atomic<bool> RightClickDefault{false};
std::atomic<bool> StoreResampledFiles{true};

std::atomic<bool> SoftwareRasteriserOnly{false};

// Worked out at each call from the two globals, so the software finding overrides the drawing mode
// without touching the value that a save stores.
int32_t EffectiveGpuMode()
{
    return SoftwareRasteriserOnly.load() ? 0 : GpuEnabled.load();
}

std::atomic<int32_t> DocumentationMode{0};
std::atomic<bool> CompatibilityCheck{false};
std::atomic<bool> SecretFeatures{false};
std::atomic<bool> TestFeatures{false};
std::atomic<bool> ToolbarAlways{false};

// All zero until InitGuiGlobals copies the layout in.
PianoKey PianoKeyTable[12] = {};

namespace {

// Guards both sample root texts. The mutex is not recursive, so code that holds it must use the
// two texts directly; calling GetSampleRootFolder or GetDefaultSampleRoot there would lock it a
// second time.
std::mutex& SampleRootLock()
{
    static std::mutex lock;
    return lock;
}

// Both texts live in function statics so that they are usable during static construction and
// released at exit.
YString& SampleRootText()
{
    static YString text;
    return text;
}

YString& DefaultSampleRootText()
{
    static YString text;
    return text;
}

bool ReadUsePerformanceCores()
{
    return UsePerformanceCores.load();
}

// Tells which of a Setting's two value pointers is in use; the other one is null.
enum class Kind { Int, Bool };

// One setting of "GPU.xml" held in an atomic global; the default is worked out at each use.
struct Setting {
    YKey key;
    Kind kind;
    std::atomic<int32_t>* intValue;
    std::atomic<bool>* boolValue;
    // Booleans give their default as 0 or 1, so one signature serves both kinds.
    int32_t (*defaultValue)();
};

int32_t DefaultOne()
{
    return 1;
}
int32_t DefaultZero()
{
    return 0;
}
// The same rate that EventTimerInterval falls back to for values below 1.
int32_t DefaultFps()
{
    return 40;
}
int32_t DefaultSampleMaxMemory()
{
    return 4000;
}
// Binds the processor count, because a Setting's default function takes no argument.
int32_t DefaultParallel()
{
    return DefaultParallelLoadingThreads(GetLogicalProcessorCount());
}
int32_t DefaultRealtime()
{
    return DefaultRealtimeThreads(GetLogicalProcessorCount());
}

// Keeps the address of the global, not its value, so the referenced atomic must outlive the row;
// the tables pass only objects with static storage.
Setting IntSetting(const YKey& key, std::atomic<int32_t>& value, int32_t (*defaultValue)())
{
    return Setting{key, Kind::Int, &value, nullptr, defaultValue};
}

Setting BoolSetting(const YKey& key, std::atomic<bool>& value, int32_t (*defaultValue)())
{
    return Setting{key, Kind::Bool, nullptr, &value, defaultValue};
}

// Moves one setting between its global and its attribute. An attribute equal to the default is
// removed, not merely skipped, because the element may come from an older save: with "FPS" at 60
// in the file and 40 in the global, leaving it alone would bring 60 back at the next load.
void SerializeOne(const Setting& setting, YElement& element, bool writing)
{
    const int32_t fallback = setting.defaultValue();
    if (writing) {
        // Booleans are brought to 0 or 1 so that they compare directly with the default.
        const int32_t current =
            setting.kind == Kind::Int ? setting.intValue->load() : (setting.boolValue->load() ? 1 : 0);
        if (current == fallback)
            element.RemoveAttribute(setting.key);
        else if (setting.kind == Kind::Int)
            element.SetAttribute(setting.key, YVariant(current));
        else
            element.SetAttribute(setting.key, YVariant(current != 0));
        return;
    }
    // When reading, an absent attribute overwrites the global with the default; it does not leave
    // the earlier value standing.
    AttributeNode* node = element.FindAttribute(setting.key);
    if (setting.kind == Kind::Int)
        setting.intValue->store(node != nullptr ? node->value.ToInt() : fallback);
    else
        setting.boolValue->store(node != nullptr ? node->value.ToBool() : fallback != 0);
}

// "DisableYBX" lives in the element tree's own switch.
std::atomic<bool>& DisableYbx()
{
    return YElement::disableYBX;
}

const YKey SampleRootKey("SampleRoot");

// The settings before "SampleRoot", then those after it ("UsePerformanceCores" is the last of the
// second list because the sample root is normalised right after it).
const std::vector<Setting>& SettingsBeforeSampleRoot()
{
    // Built at the first call and constant afterwards, so the addresses that AllSettings hands out
    // stay valid. A new row is also picked up by the snapshot and by the vocabulary, as both go
    // through AllSettings.
    static const std::vector<Setting> settings = {
        IntSetting("Enable", GpuEnabled, &DefaultGpuSwitch),
        BoolSetting("HDPI", HighDpiAware, &DefaultOne),
        IntSetting("FPS", EventsPerSecond, &DefaultFps),
        BoolSetting("EnablePluginKeyboardInput", EnablePluginKeyboardInput, &DefaultOne),
        BoolSetting("EnableScrollingWithoutCtrl", EnableScrollingWithoutCtrl, &DefaultZero),
        BoolSetting("ForwardPluginKeyboardInput", ForwardPluginKeyboardInput, &DefaultOne),
        BoolSetting("PluginSleepOnSilence", PluginSleepOnSilence, &DefaultOne),
        BoolSetting("CheckForUpdates", GuiCheckForUpdates, &DefaultOne),
        BoolSetting("SaturationAntialiasing", SaturationAntialiasing, &DefaultOne),
        IntSetting("SamplePreloadingLength", SamplePreloadingLength, &DefaultOne),
        IntSetting("SampleMaxMemory", SampleMaxMemory, &DefaultSampleMaxMemory),
        BoolSetting("SampleMinimizeSize", SampleMinimizeSize, &DefaultOne),
        BoolSetting("DisableYBX", DisableYbx(), &DefaultZero),
        IntSetting("ParallelLoadingThreads", ParallelLoadingThreads, &DefaultParallel),
        IntSetting("RealtimeThreads", RealtimeThreads, &DefaultRealtime),
    };
    return settings;
}

const std::vector<Setting>& SettingsAfterSampleRoot()
{
    static const std::vector<Setting> settings = {
        BoolSetting("TabletMode", TabletMode, &DefaultZero),
        BoolSetting("UsePerformanceCores", UsePerformanceCores, &DefaultOne),
        BoolSetting("Colorize", Colorize, &DefaultOne),
        BoolSetting("ColorizePanels", ColorizePanels, &DefaultOne),
        BoolSetting("DefaultCollapsePluginToolbar", DefaultCollapsePluginToolbar, &DefaultOne),
        BoolSetting("SilenceWhenBusy", SilenceWhenBusy, &DefaultZero),
        BoolSetting("RightClickDefault", RightClickDefault, &DefaultZero),
        BoolSetting("StoreResampledFiles", StoreResampledFiles, &DefaultOne),
    };
    return settings;
}

// Expects a writing caller to have run NormaliseSampleRoot already, as it stores the text as it
// stands. When reading, the raw attribute text goes into the global and stays possibly relative
// until NormaliseSampleRoot runs later in the same pass.
void SerializeSampleRoot(YElement& element, bool writing)
{
    // Taken as a copy before anything else, so no lock is held during the calls below that lock
    // for themselves.
    const YString fallback = GetDefaultSampleRoot();
    if (writing) {
        // Paths compare exactly on this system.
        const YString current = GetSampleRootFolder();
        if (current == fallback)
            element.RemoveAttribute(SampleRootKey);
        else
            element.SetAttribute(SampleRootKey, YVariant(current));
        return;
    }
    AttributeNode* node = element.FindAttribute(SampleRootKey);
    SetSampleRootFolder(node != nullptr ? node->value.ToText() : fallback);
}

// After "UsePerformanceCores": the sample root is made absolute in both directions; when reading,
// one that names no existing folder (an empty one counts as existing) gives the default.
void NormaliseSampleRoot(bool writing)
{
    // Held across the whole change, so a reader sees the old root or the final one, not the steps
    // between.
    std::lock_guard<std::mutex> hold(SampleRootLock());
    YString& root = SampleRootText();
    root = NormalizePath(root);
    // A save skips the folder check: a chosen root whose folder is missing at that moment is still
    // written, whereas a load replaces it with the default.
    if (!writing && !root.IsEmpty() && !YFile::FolderExists(root))
        root = DefaultSampleRootText();
}

// The developer switches: "Doc" as an integer, the others as the lowest byte of theirs.
void ReadDeveloperSwitches(YElement& root)
{
    // An absent switch reads as 0.
    auto read = [&root](const YKey& key) -> int32_t {
        AttributeNode* node = root.FindAttribute(key);
        return node != nullptr ? node->value.ToInt() : 0;
    };
    // All five are read before the first is stored, so an exception thrown on the way leaves none
    // of them half updated.
    const int32_t doc = read("Doc");
    const int32_t compatibility = read("CompatibilityCheck");
    const int32_t secret = read("SecretFeatures");
    const int32_t test = read("TestFeatures");
    const int32_t toolbar = read("ToolbarAlways");
    DocumentationMode = doc;
    // Only the low eight bits count: 256 & 0xFF is 0 and gives false, 257 & 0xFF is 1 and gives
    // true.
    CompatibilityCheck = (compatibility & 0xFF) != 0;
    SecretFeatures = (secret & 0xFF) != 0;
    TestFeatures = (test & 0xFF) != 0;
    ToolbarAlways = (toolbar & 0xFF) != 0;
}

// The values of every global, to put back when reading a file fails halfway.
struct Snapshot {
    // One entry per setting in the order of AllSettings, booleans as 0 or 1. Restore matches them
    // by index alone, so both sides must use that same order.
    std::vector<int32_t> values;
    YString sampleRoot;
};

std::vector<const Setting*> AllSettings()
{
    // Holds pointers into the two static tables and leaves out the sample root, which has no row
    // and is treated separately by each caller.
    std::vector<const Setting*> all;
    for (const Setting& s : SettingsBeforeSampleRoot())
        all.push_back(&s);
    for (const Setting& s : SettingsAfterSampleRoot())
        all.push_back(&s);
    return all;
}

Snapshot TakeSnapshot()
{
    Snapshot snapshot;
    for (const Setting* s : AllSettings())
        snapshot.values.push_back(s->kind == Kind::Int ? s->intValue->load() : (s->boolValue->load() ? 1 : 0));
    snapshot.sampleRoot = GetSampleRootFolder();
    return snapshot;
}

void Restore(const Snapshot& snapshot)
{
    const std::vector<const Setting*> all = AllSettings();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i]->kind == Kind::Int)
            all[i]->intValue->store(snapshot.values[i]);
        else
            all[i]->boolValue->store(snapshot.values[i] != 0);
    }
    // Puts the text back exactly as it was, without normalising it or checking the folder.
    SetSampleRootFolder(snapshot.sampleRoot);
}

// What "GPU.xml" holds when this program wrote it: another root name with none of these names is
// another program's file.
const ElementVocabulary& GpuSettingsVocabulary()
{
    static const ElementVocabulary vocabulary = [] {
        ElementVocabulary v{YString("GPU"), {}, {SampleRootKey}};
        // Taking the names from the tables keeps the recognition of the program's own file in step
        // with the settings. The developer switches have no rows, so a new one must be added by
        // name to the list below.
        for (const Setting* setting : AllSettings())
            v.attributeNames.push_back(setting->key);
        for (const char* name : {"Doc", "CompatibilityCheck", "SecretFeatures", "TestFeatures", "ToolbarAlways"})
            v.attributeNames.push_back(YKey(YString::FromLiteral(name)));
        return v;
    }();
    return vocabulary;
}

// Loads "GPU.xml"; another program's file in its place throws as a damaged one does.
void LoadOwnGpuSettings(YElement& root, const YString& path)
{
    // The check needs the loaded tree, so root is already filled when the foreign case throws. A
    // caller that goes on using root has to clear it first.
    root.LoadFile(path);
    if (IsForeignTree(root, GpuSettingsVocabulary()))
        ThrowException(FormatText(YString("\"{0}\" is not a file of this program."), path));
}

}  // namespace

YString GetSampleRootFolder()
{
    std::lock_guard<std::mutex> hold(SampleRootLock());
    // The returned copy is made before the lock is released, so the caller owns a text that later
    // changes do not reach.
    return SampleRootText();
}

// Stores the text unchecked; it becomes absolute at the next load or save.
void SetSampleRootFolder(const YString& folder)
{
    std::lock_guard<std::mutex> hold(SampleRootLock());
    SampleRootText() = folder;
}

// Empty until InitGuiGlobals has run.
YString GetDefaultSampleRoot()
{
    std::lock_guard<std::mutex> hold(SampleRootLock());
    return DefaultSampleRootText();
}

// Yields only 0 or 1, so a GpuEnabled of 2 differs from the default on every machine and is
// written to the file.
int32_t DefaultGpuSwitch()
{
    return QueryNativeMachine() ? 0 : 1;
}

// Leaves two processors free but never goes below 2 threads: 4 processors give 2, 5 give 3 and 16
// give 14. A count of 0 or less also gives 2.
int32_t DefaultParallelLoadingThreads(int32_t logicalProcessors)
{
    return logicalProcessors < 5 ? 2 : logicalProcessors - 2;
}

// The same rule with a floor of 4: 6 processors give 4, 7 give 5.
int32_t DefaultRealtimeThreads(int32_t logicalProcessors)
{
    return logicalProcessors < 7 ? 4 : logicalProcessors - 2;
}

void InitGuiGlobals()
{
    // A black key's row repeats the second value of the white key before it, as in {9, 15, 0} and
    // {19, 15, 1}. The last row ends at 110, the full octave width.
    static const PianoKey table[12] = {{9, 15, 0},  {19, 15, 1}, {27, 31, 0}, {37, 31, 1}, {46, 46, 0},  {55, 62, 0},
                                       {65, 62, 1}, {73, 78, 0}, {83, 78, 1}, {91, 94, 0}, {101, 94, 1}, {110, 110, 0}};
    for (int i = 0; i < 12; ++i)
        PianoKeyTable[i] = table[i];
    // Uses the same function as the file default, so an untouched switch leaves no "Enable"
    // attribute in a save.
    GpuEnabled = DefaultGpuSwitch();
    SoftwareRasteriserOnly = false;
    HighDpiAware = true;
    EventsPerSecond = 40;
    EnablePluginKeyboardInput = true;
    EnableScrollingWithoutCtrl = false;
    ForwardPluginKeyboardInput = true;
    PluginSleepOnSilence = true;
    GuiCheckForUpdates = true;
    SaturationAntialiasing = true;
    SamplePreloadingLength = 1;
    SampleMaxMemory = 10000;
    SampleMinimizeSize = true;
    YElement::disableYBX = false;
    ParallelLoadingThreads = 4;
    RealtimeThreads = 4;
    TabletMode = false;
    UsePerformanceCores = true;
    Colorize = true;
    ColorizePanels = true;
    DefaultCollapsePluginToolbar = true;
    SilenceWhenBusy = false;
    RightClickDefault = false;
    StoreResampledFiles = true;
    DocumentationMode = 0;
    CompatibilityCheck = false;
    SecretFeatures = false;
    TestFeatures = false;
    ToolbarAlways = false;
    {
        // The block ends the lock before the binding below.
        std::lock_guard<std::mutex> hold(SampleRootLock());
        SampleRootText() = YString();
        // The program-files folder has no trailing separator here, so "Samples" goes inside it.
        DefaultSampleRootText() = JoinPath(GetSpecialFolder(SpecialFolderProgramFiles), YString("Samples"));
    }
    // The core gets a function and not a value, so a later change of the global shows at its next
    // query.
    BindUsePerformanceCores(&ReadUsePerformanceCores);
}

// Reading stores the settings one after another, so an exception midway leaves some already
// changed; LoadGpuSettingsFile undoes that with its snapshot. Writing touches only the attributes
// it knows, which lets foreign ones in the element survive.
void SerializeGlobalGuiSettings(YElementIO& context)
{
    if (context.element == nullptr)
        ThrowException(YString("No element to serialise the GUI settings with."));
    YElement& element = *context.element;
    const bool writing = context.IsWriting();
    for (const Setting& setting : SettingsBeforeSampleRoot())
        SerializeOne(setting, element, writing);
    // A relative sample root written as it is would name another folder for a process with
    // another working folder, so it is made absolute before it is stored.
    if (writing)
        NormaliseSampleRoot(writing);
    SerializeSampleRoot(element, writing);
    for (const Setting& setting : SettingsAfterSampleRoot()) {
        SerializeOne(setting, element, writing);
        // Integer rows have a null boolValue and cannot match, so this runs once per pass. For
        // reading it is the step that makes the root just read absolute and checks its folder.
        if (setting.boolValue == &UsePerformanceCores)
            NormaliseSampleRoot(writing);
    }
}

YString GetGpuSettingsPath()
{
    return JoinPath(NormalizePath(GetSpecialFolder(SpecialFolderUserData)), YString("GPU.xml"));
}

bool LoadGpuSettingsFile()
{
    // Taken outside the try block, before the first global can change.
    const Snapshot before = TakeSnapshot();
    try {
        YElement root;
        LoadOwnGpuSettings(root, GetGpuSettingsPath());
        // The flags stay at their default, which means reading.
        YElementIO context;
        context.element = &root;
        SerializeGlobalGuiSettings(context);
        ReadDeveloperSwitches(root);
        return true;
    } catch (const YException&) {
        Restore(before);
        // The snapshot does not cover the developer switches. They go to 0, so values from an
        // earlier load do not outlast a failed one.
        DocumentationMode = 0;
        CompatibilityCheck = false;
        SecretFeatures = false;
        TestFeatures = false;
        ToolbarAlways = false;
        return false;
    }
}

void SaveGpuSettingsFile(std::optional<int32_t> gpuSwitchForFile)
{
    const YString path = GetGpuSettingsPath();
    YElement root(YString("GPU"));
    try {
        // The old tree is the base of the new file; starting from an empty one would lose the
        // unknown attributes and the developer switches, which are not written from the globals.
        if (YFile::Exists(path))
            LoadOwnGpuSettings(root, path);
    } catch (const YException&) {
        // A file that cannot be read is kept aside, never written over; one that cannot be
        // renamed stops the save (the rename's exception), as a folder in its place does (the
        // write's).
        root.Clear();
        // Only a regular file is set aside; a folder of that name stays where it is.
        if (YFile::FileExists(path)) {
            YDateTime now;
            now.SetNow();
            SetAsideUnreadableFile(path, now, YString("Settings file"));
        }
    }
    // The loaded file may have had another root name, so the name is set in every case.
    root.name = YString("GPU");
    // Writing normalises the sample root in place (as reading does), which is why the globals
    // themselves are serialised rather than a copy.
    YElementIO context;
    context.flags = YElementIO::WriteFlag;
    context.element = &root;
    SerializeGlobalGuiSettings(context);
    // Must follow the serialisation, which has just stored the running switch under "Enable". With
    // a default of 1, a running 0 and a given 1, the "0" written above is removed again and
    // GpuEnabled stays 0.
    if (gpuSwitchForFile.has_value()) {
        if (*gpuSwitchForFile == DefaultGpuSwitch())
            root.RemoveAttribute("Enable");
        else
            root.SetAttribute("Enable", YVariant(*gpuSwitchForFile));
    }
    // On a first save the folder may not exist yet.
    YFile::CreatePath(GetFolderPart(path));
    root.SaveXMLFile(path, false, SameBytes::Keep);
}

int32_t EventTimerInterval(int32_t fps)
{
    // Also keeps zero out of the division below.
    if (fps < 1)
        fps = 40;
    // Integer division rounds down: 60 gives 16. Rates above 1000 give 0, which the next line
    // raises to 1.
    const int32_t interval = 1000 / fps;
    return interval < 1 ? 1 : interval;
}
