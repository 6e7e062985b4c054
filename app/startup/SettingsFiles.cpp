/*
 * Loads the manager's two state files into element trees, derives the start-up folders from them
 * and stores the window's choices at the end of the run. LoadStateFiles runs LoadSettingsFile on
 * each file, which sorts the outcome into a state; that state decides the manager's flags and
 * whether a path stays usable for saving. Settings are then read from the root's attributes by
 * small readers that take a fallback. The check-box table is shared by the reader, the writer and
 * the vocabulary that recognises the manager's own files. StoreSettingsAtExit changes the tree
 * under settingsLock and then has the manager write it.
 */
#include "app/startup/SettingsFiles.h"

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/PluginFolders.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/Quarrios.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/UnreadableFiles.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "gui/GuiSettings.h"
#include "text/ElementVocabulary.h"
#include "text/YElement.h"

const SettingsCheckBox SettingsCheckBoxes[9] = {
    {"VST", YKey("CheckVST"), true},
    {"VST3", YKey("CheckVST3"), true},
    {"AAX", YKey("CheckAAX"), true},
    {"Auto plugin updates", YKey("CheckAutoPkgUpdate"), true},
    {"Auto installer updates", YKey("CheckAutoSelfUpdate"), true},
    {"Auto clear packages", YKey("CheckAutoClearPkgs"), true},
    {"PC installer", YKey("CheckOffInstallerPC"), true},
    {"macOS installer", YKey("CheckOffInstallerMac"), false},
    {"All plugin versions", YKey("CheckOffAllVersions"), false},
};

namespace {

const YKey DownloadPathKey("DownloadPath");
const YKey Vst64PathKey("VST64PluginsPath");
const YKey Vst3PathKey("VST3CustomPath");
const YKey OfflineFolderKey("OfflineFolderPath");
const YKey GpuEnabledKey("GPUEnabled");
const YKey ScaleKey("Scale");
const YKey TourVersionKey("TourVersion");
const YKey InstalledVersionKey("InstalledVersion");

// A loaded tree that carries nothing at all: what a non-empty file of no element gives.
bool IsEmptyTree(const YElement& tree)
{
    // The name counts too, so this has to be asked before LoadSettingsFile gives the tree its
    // expected root name.
    return tree.name.IsEmpty() && tree.firstAttribute == nullptr && tree.firstChild == nullptr && tree.value.IsEmpty();
}

// What the manager writes into its two state files: a file under another root name that holds
// none of these names is another program's.
const ElementVocabulary& PackageSettingsVocabulary()
{
    static const ElementVocabulary vocabulary = [] {
        ElementVocabulary v{YString("QuarrioPackagesSettings"), {YString("item")}, {}};
        for (const YKey& key : {DownloadPathKey, Vst64PathKey, Vst3PathKey, OfflineFolderKey, GpuEnabledKey, ScaleKey,
                                TourVersionKey, InstalledVersionKey})
            v.attributeNames.push_back(key);
        // Taken from the table, so a new check box is recognised here without a second edit.
        for (const SettingsCheckBox& box : SettingsCheckBoxes)
            v.attributeNames.push_back(box.key);
        for (const char* name :
             {"SelfUpdateFailedVersion", "Email", "SignedIn", "Pwd", "OfflineDataStartupPath", "name", "Download",
              "Downloaded", "Install", "Installed", "Uninstall", "Version", "InstalledPackageVersion"})
            v.attributeNames.push_back(YKey(YString::FromLiteral(name)));
        return v;
    }();
    return vocabulary;
}

const ElementVocabulary& PluginSettingsVocabulary()
{
    static const ElementVocabulary vocabulary = [] {
        ElementVocabulary v{YString("QuarrioPluginsSettings"), {YString("item")}, {}};
        for (const char* name : {"name", "Install", "Installed", "Uninstall", "Version", "ManualVersion",
                                 "VersionChangePending", "PreviousManualVersion", "PreviousVersion", "OfflineData"})
            v.attributeNames.push_back(YKey(YString::FromLiteral(name)));
        return v;
    }();
    return vocabulary;
}

// The vocabulary of the state file with that root name; another root name is known by itself.
ElementVocabulary VocabularyOf(const YString& rootName)
{
    // With "quarriopluginssettings" the second test matches and the full plug-in vocabulary comes
    // back; with "Other" the result holds that root name alone and no item or attribute names.
    if (rootName.EqualsNoCase(PackageSettingsVocabulary().rootName))
        return PackageSettingsVocabulary();
    if (rootName.EqualsNoCase(PluginSettingsVocabulary().rootName))
        return PluginSettingsVocabulary();
    return ElementVocabulary{rootName, {}, {}};
}

}  // namespace

const SettingsCheckBox* FindSettingsCheckBox(const YString& checkBoxName)
{
    // The result points into the constant table, so it stays valid for the whole run and callers
    // must not free it.
    for (const SettingsCheckBox& box : SettingsCheckBoxes)
        if (checkBoxName.EqualsNoCase(YString::FromLiteral(box.checkBoxName)))
            return &box;
    return nullptr;
}

YString ReadTextSetting(const YElement& root, const YKey& key, const YString& fallback)
{
    AttributeNode* node = root.FindAttribute(key);
    return node != nullptr ? node->value.ToText() : fallback;
}

bool ReadFlagSetting(const YElement& root, const YKey& key, bool fallback)
{
    AttributeNode* node = root.FindAttribute(key);
    // The fallback stands in for a missing attribute only: a stored "0" gives false even when the
    // default is true, and a stored "5" gives true.
    return node != nullptr ? node->value.ToInt() != 0 : fallback;
}

void WriteFlagSetting(YElement& root, const YKey& key, bool value)
{
    root.SetAttribute(key, YVariant(static_cast<int32_t>(value ? 1 : 0)));
}

bool IsSettingsCheckBoxChecked(QuarriosCatalog& manager, const YString& checkBoxName)
{
    const SettingsCheckBox* box = FindSettingsCheckBox(checkBoxName);
    if (box == nullptr)
        return false;
    // Taken only after the name is found, as the constant table itself needs no lock. It covers
    // the attribute read, since the tree may be changed under the same lock by
    // StoreSettingsAtExit.
    ScopedLock hold(manager.settingsLock);
    return ReadFlagSetting(manager.packageSettings, box->key, box->defaultValue);
}

bool ReadGpuEnabledSetting(const YElement& root)
{
    return ReadFlagSetting(root, GpuEnabledKey, DefaultGpuSwitch() != 0);
}

void ApplyGpuEnabledSetting(const YString& packageSettingsPath)
{
    YElement root;
    try {
        // A missing file leaves the root empty, so the reader below falls back to the machine's
        // default, just as after a failed load.
        if (YFile::Exists(packageSettingsPath))
            root.LoadFile(packageSettingsPath);
    } catch (const YException&) {
        // The loading of the state files deals with an unreadable file; here it gives the default.
        root.Clear();
    }
    // This has to come before the next assignment, which overwrites GpuEnabled.
    // GuiSampleRoot::Save later writes the remembered value into "GPU.xml", so the manager's own
    // switch does not leak into that file.
    SavedGPUSwitch = GpuEnabled.load();
    GpuEnabled = ReadGpuEnabledSetting(root) ? 1 : 0;
}

double ReadScaleSetting(const YElement& root)
{
    AttributeNode* node = root.FindAttribute(ScaleKey);
    return node != nullptr ? node->value.ToDouble() : 1.0;
}

void ApplyTourVersionDefault(YElement& root, bool packageFileExisted, bool silentRun)
{
    if (root.FindAttribute(TourVersionKey) != nullptr)
        return;
    // The condition covers both negations: no file and not silent gives 0, while no file in a
    // silent run, or an existing file in either kind of run, gives 1.
    root.SetAttribute(TourVersionKey, YVariant(static_cast<int32_t>(!packageFileExisted && !silentRun ? 0 : 1)));
}

YString DefaultDownloadFolder(const YString& name)
{
    const YString usual = JoinPath(GetSpecialFolder(SpecialFolderDownload), name);
    const YString documents = GetSpecialFolder(SpecialFolderUserDocuments);
    // With Documents at /home/a/Documents and the name Brand, this is /home/a/Downloads/Brand. It
    // differs from the usual path only when the Downloads folder lies somewhere else.
    const YString old = JoinPath(JoinPath(GetFolderPart(documents), YString("Downloads")), name);
    // Paths compare exactly on this system.
    if (!(usual == old) && YFile::Exists(old) && !YFile::Exists(usual))
        return old;
    return usual;
}

YString UnreadableSettingsName(const YString& path, const YDateTime& now)
{
    return UnreadableFileName(path, now);
}

SettingsFileState LoadSettingsFile(const YString& path, YElement& tree, const YString& rootName, const YDateTime& now)
{
    tree.Clear();
    SettingsFileState state = SettingsFileState::Loaded;
    if (!YFile::Exists(path)) {
        state = SettingsFileState::Missing;
    } else {
        bool readable = false;
        try {
            YFileStream file(path, YFileStream::OpenRead);
            // A file of zero bytes is never handed to the loader; readable stays false and the
            // file is set aside like a damaged one.
            const bool empty = file.GetSize() == 0;
            if (!empty) {
                tree.Load(file);
                // Judged while the tree still carries the file's own root name, since the renaming
                // at the end would make a foreign file look like ours.
                readable = !IsEmptyTree(tree) && !IsForeignTree(tree, VocabularyOf(rootName));
            }
            file.Close();
        } catch (const YException&) {
            readable = false;
        }
        if (!readable) {
            // A load that threw half-way, or a foreign file, may have left content behind; the run
            // must start from an empty tree. The stream's scope has ended by now, so it no longer
            // holds the file when the rename is tried.
            tree.Clear();
            try {
                SetAsideUnreadableFile(path, now, YString("Settings file"));
                state = SettingsFileState::SetAside;
            } catch (const YException& e) {
                WriteToLog(FormatText(YString("Settings file \"{0}\" could not be read and could not be set aside "
                                              "({1}); it is not written in this run."),
                                      path, e.message));
                // The file is still in place under its own name. LoadStateFiles answers this state
                // by emptying the path, which keeps later saves away from it.
                state = SettingsFileState::Blocked;
            }
        }
    }
    // Done for every state, so an empty tree can be saved as a proper file and a tree accepted
    // under another root name gets the expected one.
    tree.name = rootName;
    return state;
}

bool LoadStateFiles(Quarrios& manager, const YDateTime& now)
{
    manager.packageSettingsPath = JoinPath(UserDataFolder, YString("SettingsPackage.xml"));
    // Asked before the load, because an unreadable file is renamed there. Such a file still counts
    // as having existed.
    const bool packageFileExisted = YFile::Exists(manager.packageSettingsPath);
    const SettingsFileState packageState =
        LoadSettingsFile(manager.packageSettingsPath, manager.packageSettings, YString("QuarrioPackagesSettings"), now);
    manager.packageSettingsUnreadable =
        packageState == SettingsFileState::SetAside || packageState == SettingsFileState::Blocked;
    // Also true after a missing or set-aside file, since the tree then holds no item.
    manager.packageStatesLost = manager.packageSettings.FindSubItem(YString("item")) == nullptr;
    if (packageState == SettingsFileState::Blocked)
        manager.packageSettingsPath = YString();
    manager.pluginSettingsPath = JoinPath(UserDataFolder, YString("SettingsPlugins.xml"));
    const SettingsFileState pluginState =
        LoadSettingsFile(manager.pluginSettingsPath, manager.pluginSettings, YString("QuarrioPluginsSettings"), now);
    manager.pluginSettingsUnreadable =
        pluginState == SettingsFileState::SetAside || pluginState == SettingsFileState::Blocked;
    if (pluginState == SettingsFileState::Blocked)
        manager.pluginSettingsPath = YString();

    const YElement& root = manager.packageSettings;
    // Must come before offlineFolder, which falls back to this value.
    DownloadFolder =
        ReadTextSetting(root, DownloadPathKey, DefaultDownloadFolder(YString::FromLiteral(CompanyFolderName)));
    // An unset isElevated callback counts as not elevated.
    const bool elevated = manager.isElevated && manager.isElevated();
    manager.vstFolder = ReadTextSetting(root, Vst64PathKey, GetDefaultVstFolder(elevated));
    manager.vst3Folder = ReadTextSetting(root, Vst3PathKey, YString());
    // An empty folder means none was chosen and must stay empty; a relative one such as "rel/vst3"
    // becomes absolute.
    if (!manager.vst3Folder.IsEmpty())
        manager.vst3Folder = NormalizePath(manager.vst3Folder);
    // Keeps the folder as it was at start, so a later change of vstFolder can be told apart from
    // it.
    manager.startVstFolder = manager.vstFolder;
    manager.offlineFolder = ReadTextSetting(root, OfflineFolderKey, DownloadFolder);
    // The fallback above covers a missing attribute only; one stored as empty text needs this
    // second step.
    if (manager.offlineFolder.IsEmpty())
        manager.offlineFolder = DownloadFolder;
    return packageFileExisted;
}

void StoreSettingsAtExit(Quarrios& manager, const std::function<bool(const YString& checkBoxName)>& isChecked)
{
    // Without a fully built window the answers of isChecked would not be the user's choices, so
    // the stored ones are left alone and nothing is written.
    if (!manager.upToDate)
        return;
    {
        // Held while isChecked is called for every box, and released at the end of the block
        // because SaveStateFiles takes the lock itself.
        ScopedLock hold(manager.settingsLock);
        YElement& root = manager.packageSettings;
        root.SetAttribute(InstalledVersionKey, YVariant(manager.installedVersion));
        for (const SettingsCheckBox& box : SettingsCheckBoxes)
            WriteFlagSetting(root, box.key, isChecked(YString::FromLiteral(box.checkBoxName)));
        root.SetAttribute(Vst64PathKey, YVariant(manager.vstFolder));
    }
    // The argument selects the files: 1 is the package file, 2 the plug-in file and 3 both.
    manager.SaveStateFiles(3);
}
