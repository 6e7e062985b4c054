#pragma once
// Unpacking content packs: every "dir" and "file" child of a library's definition recreated
// below a target folder, with progress, an optional install log and the merge of preset files
// that already exist; and the folder where install logs live.
//
//     YResourceLibrary pack;
//     pack.OpenFile(path);
//     YElement log("Product");
//     ExtractPack(pack, contentFolder, progress, nullptr, &log, ExtractMergePresets);
//
// The path list: children of the root named "dir" (a folder) and "file" (an entry with
// "filestart" and "filesize"), each with "path", relative to the target folder. Every path
// below the root is checked first; one that could leave the target folder, or that names the
// target itself, refuses the whole pack before anything is written.
//
// Containment: the folders below the target are entered from the target's descriptor without
// following links (missing ones made with mkdirat), and each file is written as a new
// "<name>.~tmp" beside its destination and renamed over it. A symbolic link on an entry's way
// (or an entry that is one) refuses it with "The destination " + destination + " passes
// through a symbolic link, nothing was written."; links already in place are found before the
// first write. The target folder itself may be a link: it is the user's own folder.

#include <cstdint>

#include "core/YString.h"

class ProgressControls;
class ProgressOwner;
class YDateTime;
class YElement;
class YResourceLibrary;
class YStream;

// --- the preset-merge hook ------------------------------------------------------------------------
// Installs a product's preset file at the destination: merges the new presets (the stream,
// positioned at its start) into the existing file, or writes the stream as the new file; may
// ask the user through the owner; leaves a report ("", "Omitting because unchanged.",
// "Merging.") in the text; throws YException on failure. Bound by the presets layer.
using PresetMergeHook = void (*)(ProgressOwner* owner, const YString& destination, YStream& presets,
                                 const YDateTime& packageTime, YString& report);
// Null unbinds.
void BindPresetMergeHook(PresetMergeHook hook);
PresetMergeHook GetPresetMergeHook();
// Calls the bound hook; unbound, throws "Merging preset files is not available." (code 0).
void MergePresetFile(ProgressOwner* owner, const YString& destination, YStream& presets, const YDateTime& packageTime,
                     YString& report);

// The sink's window, else its bar, as the owner of questions. Throws "Error retrieving progress
// control." (code 0) without a sink, or when it has neither. (The extraction's own preset merge
// does not need one: it passes no owner then.)
ProgressOwner* GetProgressOwner(ProgressControls* progress);

// Throws "Invalid path " + path + " in the library, nothing was extracted." (code 0) for the
// first "dir" or "file" element anywhere below the root (depth first) whose "path" is not a safe
// relative path (core's IsSafeRelativePath); a missing "path" throws "Could not find required
// attribute (path).".
void ValidateLibraryPaths(YElement& root);

// Flags of ExtractPack.
enum : uint32_t {
    ExtractMergePresets = 1,  // a ".presets" file that exists is merged, not replaced
};

// Extracts the pack below the target folder. The root walked is alternativeRoot when given,
// else the library's definition; the entries are read from the library either way.
//  - Progress (optional): the label, stage 0 of the window and the bar run over the sum of the
//    files' "filesize"; each file's "Extracting {0}" goes to the label and to stage 0's text;
//    every MiB written moves stage 0 and the bar. Cancel throws the sink's cancellation.
//  - Install log (optional): gets a "dir" child for every folder and a "file" child for every
//    file created (the relative path as the element's value), and at the end "size" (bytes
//    written) and "count" (files extracted) are added to it and to every element above it.
// Failures throw; files written before stay, and "size" and "count" are not changed.
void ExtractPack(YResourceLibrary& library, const YString& targetFolder, ProgressControls* progress,
                 YElement* alternativeRoot, YElement* installLog, uint32_t flags);

// The per-user data folder's "InstalledProducts" (no machine-wide fallback), created with its
// parents; failures of the creation are swallowed. Also returned.
YString GetInstallLogFolder(YString& out);
