/*
 * Runs the folder commands behind their dialogs: ask the user, check the level limit where levels
 * are added, then change the element tree and save it through the manager. The commands that
 * change the tree share one shape: lock, change and SavePresets stand in one try block, and a
 * YException ends in Fail, which reloads the tree and rebuilds the window's nodes. Imports load a
 * file into an element of its own first, so the selected folder is untouched until the content has
 * been read and has passed ContentFitsBelow. Export only reads the tree and takes no lock.
 */
#include "presets/window/PresetImportExport.h"

#include "core/YArray.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFormatter.h"
#include "presets/PresetDialogs.h"
#include "presets/PresetFileLock.h"
#include "presets/PresetMerge.h"
#include "presets/PresetTree.h"
#include "presets/YPresetManager.h"
#include "presets/window/PresetWindowHost.h"
#include "text/XmlEscape.h"
#include "text/YElement.h"

namespace {

const YKey InfoKey("info");

PresetFileChoice PresetFilesChoice(const char* title, bool save)
{
    // Import and export use the same first string and file type; only the title and the save flag
    // tell them apart.
    return PresetFileChoice{YString("ExportPresets"), YString::FromLatin1(title), YString("Preset files"),
                            YString("ypresets"), save};
}

// The failure path of the commands that change the tree: the error, then the tree as saved.
void Fail(PresetDialogs& dialogs, YPresetManager& manager, PresetWindowHost& window, const YException& error)
{
    // A message may contain "<" or "&", which must show as text and not be read as markup.
    dialogs.ShowError(EscapeXmlText(error.message));
    try {
        manager.ReloadPresets();
    } catch (const YException& reload) {
        // The tree stays as the failed command left it; the window shows what it holds.
        dialogs.ShowError(EscapeXmlText(reload.message));
    }
    // Runs whether or not the reload worked, so the nodes match whatever the tree holds now.
    window.RebuildFolderTree();
}

void RefuseTooDeep(PresetDialogs& dialogs)
{
    dialogs.ShowError(EscapeXmlText(PresetFoldersTooDeepMessage));
}

}  // namespace

void PrefixPresetInformation(YElement& tree, const YString& prefix)
{
    // Without this return, presets lacking "info" would gain an empty one, and existing texts
    // would be trimmed.
    if (prefix.IsEmpty())
        return;
    VisitDescendants(tree, [&](const YElement& visited) {
        if (!IsPresetElement(visited))
            return;
        // The visitor hands out const elements, but the tree came in as non-const, so writing
        // through the cast is allowed.
        YElement& preset = const_cast<YElement&>(visited);
        YString info = prefix + preset.GetAttributeText(InfoKey);
        // Trimmed after joining: "Shared: " before a missing info gives "Shared:", while blanks
        // between two non-empty parts stay.
        info.Trim();
        preset.SetAttribute(InfoKey, YVariant(info));
    });
}

int32_t ReplaceFolderContents(YElement& folder, const YElement& imported)
{
    folder.RemoveSubItems();
    YElement::CopyChildren(folder, imported, folder.parent);
    // The old children are gone by now, so this counts the copies only.
    return folder.CountDescendants(PresetElementName);
}

bool ContentFitsBelow(const YElement& folder, const YElement& content)
{
    // Only the content's children are inserted, not its root, hence the minus one. With a limit of
    // 1000, the tree's root at level 1 and a file of 1001 levels give 1 + 1001 - 1 = 1001, which
    // is refused. The sum is 64 bits wide so that it cannot overflow.
    return int64_t(PresetTreeLevelOf(folder)) + PresetSubtreeLevels(content) - 1 <= MaximumPresetTreeLevels;
}

YElement* AddPresetFolder(PresetDialogs& dialogs, YPresetManager& manager, YElement& folder, PresetWindowHost& window)
{
    YString name("New folder ");
    if (!dialogs.AskText(YString("Enter the name of the new folder"), name))
        return nullptr;
    if (PresetTreeLevelOf(folder) + 1 > MaximumPresetTreeLevels) {
        RefuseTooDeep(dialogs);
        return nullptr;
    }
    try {
        // Lives to the end of the try block and so covers both change and save. On an exception it
        // is destroyed before the handler runs, so Fail reloads without it.
        const auto lock = manager.LockPresetFile();
        YElement* made = folder.AddChild(FolderElementName);
        made->SetAttribute(FolderNameKey, YVariant(name));
        manager.SavePresets();
        // The element belongs to the tree. On success no rebuild is requested here; the caller
        // adds the node.
        return made;
    } catch (const YException& error) {
        Fail(dialogs, manager, window, error);
        return nullptr;
    }
}

bool RenamePresetFolder(PresetDialogs& dialogs, YPresetManager& manager, YElement& folder, PresetWindowHost& window)
{
    YString name = folder.GetAttributeText(FolderNameKey);
    // The variable carries the proposal in and the answer out. Renaming adds no level, so there is
    // no depth check, and siblings may end up with equal names.
    if (!dialogs.AskText(YString("Enter the new name of the folder"), name))
        return false;
    try {
        const auto lock = manager.LockPresetFile();
        folder.SetAttribute(FolderNameKey, YVariant(name));
        manager.SavePresets();
        return true;
    } catch (const YException& error) {
        Fail(dialogs, manager, window, error);
        return false;
    }
}

bool DeletePresetFolder(PresetDialogs& dialogs, YPresetManager& manager, YElement& folder, PresetWindowHost& window)
{
    // The root holds the whole tree: there is nothing to delete it from.
    if (folder.parent == nullptr)
        return false;
    // The question is markup itself (see the cred tag), so the name has to be escaped before it is
    // put in.
    const YString question = FormatText(
        YString("Are you sure you want to delete the selected folder <cred>{0}</cred> including all its presets and "
                "sub-folders?"),
        EscapeXmlText(folder.GetAttributeText(FolderNameKey)));
    if (!dialogs.AskQuestion(question))
        return false;
    try {
        const auto lock = manager.LockPresetFile();
        // Last use of the folder: the reference must not be touched after this call.
        folder.parent->RemoveChild(&folder);
        manager.SavePresets();
        return true;
    } catch (const YException& error) {
        Fail(dialogs, manager, window, error);
        return false;
    }
}

void ExportPresetFolder(PresetDialogs& dialogs, const YElement& folder)
{
    YString target;
    if (!dialogs.ChooseFile(PresetFilesChoice("Export a preset directory", true), target, nullptr))
        return;
    try {
        folder.Save(target, true);
    } catch (const YException& error) {
        // The tree was only read, so the error box is enough and nothing is reloaded.
        dialogs.ShowError(EscapeXmlText(error.message));
    }
}

void ImportPresetFolder(PresetDialogs& dialogs, YPresetManager& manager, YElement& folder, PresetWindowHost& window)
{
    YString source;
    YString prefix;
    if (!dialogs.ChooseFile(PresetFilesChoice("Import a preset directory", false), source, &prefix))
        return;
    try {
        YElement imported;
        imported.LoadFile(source);
        const int32_t answer = dialogs.AskChoice(
            YString("Do you want to replace the contents of the selected folder or add the imported presets next to "
                    "existing presets?"),
            YString("Add"), YString("Replace"), YString("Cancel"), 2);
        // 1 is Add and 2 is Replace; Cancel (3) and any other answer, such as 0, leave before the
        // tree is touched.
        if (answer != 1 && answer != 2)
            return;
        if (!ContentFitsBelow(folder, imported)) {
            RefuseTooDeep(dialogs);
            return;
        }
        // Done on the loaded copy before it joins the tree, so presets already in the folder keep
        // their information.
        PrefixPresetInformation(imported, prefix);
        const auto lock = manager.LockPresetFile();
        if (answer == 2) {
            const int32_t count = ReplaceFolderContents(folder, imported);
            dialogs.ShowInformation(
                FormatText(YString("The contents have been replaced with {0} new presets."), count));
        } else {
            const int32_t count = MergePresetTrees(folder, imported, -1, MergeMode::AddAll);
            dialogs.ShowInformation(FormatText(YString("{0} new presets have been added."), count));
        }
        manager.SavePresets();
        window.RebuildFolderTree();
    } catch (const YException& error) {
        Fail(dialogs, manager, window, error);
    }
}

void ImportAllPresetFiles(PresetDialogs& dialogs, YPresetManager& manager, YElement& folder, PresetWindowHost& window)
{
    YString start;
    if (!dialogs.ChooseFolder(YString("ImportAllFiles"), YString("Import all files from a directory"), start))
        return;
    try {
        NamedStringLists types;
        types.Add(YString("Preset files"), YString("ypresets"));
        YStringArray files;
        YFile::GetFileList({.files = true, .recurse = true}, YString(), start, files, &types);
        const auto lock = manager.LockPresetFile();
        int32_t count = 0;
        for (const YString& file : files) {
            // A fresh element for each file, so nothing of the previous file is merged again.
            YElement loaded;
            try {
                loaded.LoadFile(file);
            } catch (const YException& error) {
                dialogs.ShowError(EscapeXmlText(error.message));
                continue;
            }
            if (!ContentFitsBelow(folder, loaded)) {
                RefuseTooDeep(dialogs);
                continue;
            }
            try {
                PresetMergeOptions options;
                options.categorize = true;
                // When the merge throws, the addition does not happen, so the failed file adds
                // nothing to the count.
                count += MergePresetTrees(folder, loaded, -1, MergeMode::AddAll, options);
            } catch (const YException& error) {
                dialogs.ShowError(EscapeXmlText(error.message));
            }
        }
        dialogs.ShowInformation(FormatText(YString("{0} new presets have been added."), count));
        // One save serves all files, and it runs even when none was found.
        manager.SavePresets();
        window.RebuildFolderTree();
    } catch (const YException& error) {
        Fail(dialogs, manager, window, error);
    }
}
