#pragma once
// YPresetManager: the presets of one editor. A manager serves one presetable object (its
// target) under one preset type name ("YSignalGenerator", "yenvelope", "ycolor" ...), keeps the
// type's presets as one element tree (PresetTree.h) read from the type's preset file, writes
// the tree back after every change and loads a chosen preset into its target.
//
//     YPresetManager presets;
//     presets.SetTarget(&editor, YString("yenvelope"), &editor, YString());
//     presets.StepPreset(&editor, +1);                      // the next preset
//     presets.CreatePreset(&editor, YString("Pads/Soft/Warm"), PresetNameIsPath::Yes, SaveFile::Yes);
//
// The file: "<type>.presets" in the per-user data folder, or an explicit file. While it is
// missing, the older "<type>presets.xml" beside it and then the machine-wide "<type>.presets"
// are read instead (never written); the first save writes the per-user file.
//
// Loading is cached by the file's stamp (size, modification time in nanoseconds, inode): the
// manager's own saves record the stamp, so only another writer's change (a safe write makes a
// new inode) causes a reload. A file that exists but cannot be read leaves the manager "not
// loaded": every save then refuses with a YException and the file keeps its bytes, until a
// load succeeds. Content that opens but is no element file is first renamed aside
// ("<file>.unreadable-YYYYMMDD-HHMMSS", logged) and the manager starts empty.
//
// Every command holds the file's process-wide lock (PresetFileLock.h) from its load to its
// save, so the installation merge and the restore never write the same file at the same time.
//
// An unbound manager (no type name and no explicit file) does nothing: false, 0 or nothing.
// Failures to write pass on as YException. GUI thread only, but for the file lock.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/YEvent.h"
#include "core/YString.h"
#include "platform/FileSystem.h"
#include "presets/CurrentPresetInfo.h"
#include "presets/PresetBar.h"
#include "text/YElement.h"

class PresetDialogs;
class YDateTime;
class PresetFileLock;
class PresetsWindow;
class YControl;
class YPresetable;
class YTextPainterPtr;
struct PopupChoiceArgs;

enum class PresetNameIsPath : bool { No, Yes };
enum class SaveFile : bool { No, Yes };
enum class MenuEdit : bool { Without, With };
// The preset menu's command values of its fixed entries; a preset's entry carries its position.
inline constexpr int64_t PresetMenuAdd = 100000;
inline constexpr int64_t PresetMenuPresets = 100001;
inline constexpr int64_t PresetMenuEdit = 100002;
// The preset menu lists at most this many top-level presets.
inline constexpr int32_t PresetMenuLimit = 100;

// Levels a preset tree may reach (the root is level 1): the readers refuse trees deeper than
// 1024 levels, so anything that would nest presets beyond this is refused.
inline constexpr int32_t MaximumPresetTreeLevels = 1000;
extern const YString PresetFoldersTooDeepMessage;  // beyond MaximumPresetTreeLevels
extern const YString PresetFileNotReadMessage;     // {0}: the file

class YPresetManager : public YEventReceiver {
public:
    YPresetManager();
    ~YPresetManager() override;
    YPresetManager(const YPresetManager&) = delete;
    YPresetManager& operator=(const YPresetManager&) = delete;

    // --- binding and the file -----------------------------------------------------------------
    // The target and window are taken at once. Another type name (compared without case) or
    // another explicit file (compared exactly) clears the tree, so that the next load reads the
    // new file.
    void SetTarget(YPresetable* newTarget, const YString& newTypeName, YControl* newWindow,
                   const YString& newExplicitFile);
    bool IsBound() const { return !typeName.IsEmpty() || !explicitFile.IsEmpty(); }
    // Brings the tree up to date with the file (cached by the stamp).
    void LoadPresets();
    // Reads the file again whatever its stamp (no fallbacks).
    void ReloadPresets();
    // Whether the last load could read the file (or found none); saves refuse otherwise.
    bool IsLoaded() const { return loaded; }
    // The explicit file when set, else "<type>.presets".
    YString GetPresetFileName() const;
    // Empty with an explicit file; else "<type>presets.xml" in the per-user data folder.
    YString GetOldPresetFilePath() const;
    // The explicit file when set, else "<type>.presets" in the per-user (or machine-wide) data
    // folder.
    YString GetPresetFilePath(bool machineWide) const;
    // Records the stamp of filePath; false (and no stamp) when it cannot be read.
    bool UpdateFileStamp();
    // The save sequence: preset mark, PackPresetTree, SavePresetTree, stamp. Throws
    // PresetFileNotReadMessage while the manager is not loaded.
    void SavePresets();
    // The process-wide lock of the manager's file, for a caller's load-change-save sequence.
    std::unique_ptr<PresetFileLock> LockPresetFile() const;

    // --- presets --------------------------------------------------------------------------------
    // Loads one preset (unpacked, with its shared attributes) into the target; fires
    // PresetLoadedEvent and refreshes the window on success. The current preset is unchanged.
    bool ApplyPreset(YElement& preset, YControl* applyWindow);
    // The n-th preset directly under the root (folders skipped). Throws YException
    // when there is no such preset.
    YElement& GetTopLevelPreset(int32_t n);
    // The same preset unpacked into out, with its shared attributes when it was packed.
    void LoadTopLevelPreset(int32_t n, YElement& out);
    // Whether the tree holds a preset at any depth.
    bool HasPresets() const;

    // --- commands ---------------------------------------------------------------------------------
    // Previous (-1) or Next (+1) in the walk without the Randomizer folders, wrapping; true when
    // a preset was chosen (it becomes current even when the target cannot load it).
    bool StepPreset(YControl* commandWindow, int32_t direction);
    // A random preset other than the current one where ten draws find one.
    bool LoadRandomPreset(YControl* commandWindow);
    // Overwrites the current preset with the target's settings, keeping "name", "info",
    // "Favourite" and "ExchangeIndex", and saves. Throws YException without a selected preset.
    bool SaveCurrentPreset(YControl* commandWindow, bool normalizeName);
    // Appends a preset filled by the target without a question and names it; with a path,
    // '/' separates folders (found or made). Returns the name. Throws YException for a path
    // without parts and PresetFoldersTooDeepMessage beyond the level limit, before anything
    // changes.
    YString CreatePreset(YControl* commandWindow, const YString& name, PresetNameIsPath isPath, SaveFile save);
    // Appends a preset after the target asked for its name; saves when it agreed.
    void AddPreset(YControl* commandWindow, const YString& name);
    // The target's settings on the clipboard: '$' and base64 of the deflated YBX, or the XML
    // text while Alt is held. True on success.
    bool ClipboardCopy(YControl* commandWindow);
    // The clipboard's text loaded into the target (text that is no element file gives an
    // empty element); on success PresetLoadedEvent and the window refreshed.
    bool ClipboardPaste(YControl* commandWindow);
    // Builds and shows the manager's Presets window over the opener (the manager's window when
    // null), modeless when asked or when the opener's window is; while the window is shown the
    // call closes it instead. Throws YException from building the window (nothing is shown).
    void OpenPresetsWindow(YControl* opener, bool showModeless);
    // Closes and deletes the Presets window, when there is one.
    void ClosePresetsWindow();

    // --- the preset menu, random settings and the exchange ------------------------------------
    // The popup menu of the first PresetMenuLimit top-level presets, "Add", "Presets" and, when
    // asked, "Edit", made the GUI's current popup at the mouse. 0 when unbound, else 1.
    int32_t ShowPresetMenu(YControl* menuFor, MenuEdit withEdit);
    // The captions of the first limit presets directly under the root, in stored order (one
    // painter for each, filled by the target; folders are not entered).
    void CollectMenuCaptions(YControl* captionWindow, std::vector<YTextPainterPtr>& captions, int32_t limit);
    // The menu's choice: a preset's position applies that preset (the current preset stays),
    // or "Add", "Presets", "Edit".
    void OnPresetMenu(PopupChoiceArgs& choice);
    // New settings for the target: a random preset of a "Randomizer" folder (or of the whole
    // tree) crossed with a few more, loaded, then the target's own randomisation unless the
    // folder forbids it. The current preset is cleared. Returns the number of candidates n (n x n
    // from "Randomizer Multi"), 0 when the target refused the result.
    int64_t GenerateRandomSettings();
    // The online preset exchange (PresetExchange.h): submits the preset (an element of the tree
    // that is the user's own, or null for a download only) and appends the newer presets of the
    // server to the folder "ONLINE EXCHANGE"; saves when it added any. Every failure is shown in
    // a box over the window; returns the number of presets added, 0 after a failure.
    int32_t OnlinePresetExchange(YElement* preset, YControl* commandWindow);
    // The same through the dialogs, at the UTC time given (null: now).
    int32_t OnlinePresetExchange(YElement* preset, PresetDialogs& dialogs, const YDateTime* utcNow = nullptr);

    // --- fields ---------------------------------------------------------------------------------
    YString typeName;
    YString randomizerSuffix;  // read by the random settings generator only
    YString explicitFile;
    YPresetable* target = nullptr;  // not owned
    YControl* window = nullptr;     // refreshed after a preset was loaded; not owned
    YString exchangeAddress;        // DefaultExchangeAddress() (PresetExchange.h)
    // The preset bar (PresetBar.h); the manager shows its current preset there.
    YPresetBar bar{*this};
    YString fileFilterName;
    YString fileFilterExtension;
    YEvent<EventArgument> PresetLoadedEvent;    // sender: the window
    YEvent<EventArgument> RandomSettingsEvent;  // sender: the manager
    YEvent<EventArgument> RandomPresetEvent;    // sender: the manager
    YEvent<EventArgument> EditEvent;            // posted by the menu's "Edit"
    CurrentPresetInfo ownPresetRecord;
    CurrentPresetInfo* currentPreset = &ownPresetRecord;
    YElement tree;
    // Counts the times the tree was read or emptied, so that views of it know when their links
    // into it are gone.
    uint64_t treeGeneration = 0;
    PresetsWindow* presetsWindow = nullptr;  // owned
    YString filePath;
    YString caption;
    YControl* menuWindow = nullptr;
    YPresetManager* menuSource = nullptr;

private:
    // The path LoadPresets reads: the explicit file or the per-user "<type>.presets".
    YString CurrentFilePath() const;
    void ReadFile(bool withFallbacks);
    void LoadFallbacks();
    void SetAsideUnreadable();
    // Throws PresetFileNotReadMessage while the manager is not loaded.
    void RequireLoaded() const;
    // PresetLoadedEvent with the window as sender, then the window laid out and repainted.
    void AnnounceLoaded(YControl* loadWindow);
    // The walk of stepping and random choice, the tree brought up to date first.
    std::vector<YElement*> CollectSteppingList();
    // Applies the chosen preset and makes it the current one.
    void ChooseCurrent(YElement& chosen, const std::vector<YElement*>& list, YControl* commandWindow);

    platform::FileIdentity stamp;
    bool hasStamp = false;
    bool loaded = true;
};

// The name with its first letter raised and, unless the first letter or digit after it is a
// lower-case letter, the rest of its ASCII letters lowered ("MY PRESET" and "my preset" give
// "My preset"); trimmed at both ends.
YString NormalizePresetName(const YString& name);
