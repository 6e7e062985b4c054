#pragma once
// Preset files during an installation: whether a package's file entry is merged into the user's
// preset file rather than written over it, the repairs of two known preset files, and the merge
// of one entry with its handling of damaged and unwritable files. Runs on the download thread,
// inside the file operations of a package.
//
//     if (ShouldMergePresetFile(options.MergePresets, mappedName, countsAsExisting))
//         MergeInstalledPresetFile(context, entry, destination, time);
//     ...
//     RepairKnownPresetFiles(destination);    // after every written entry
//
// The preset merge of pack extraction (io/ExtractPack.h) is bound to the same merge by
// BindPresetMergeHook(); its questions go through the owner when it is a PresetQuestionOwner,
// else they take their default answer and are logged.

#include <utility>

#include "core/YString.h"
#include "io/ProgressControls.h"
#include "presets/PresetFiles.h"

struct FileOperationContext;
class YDateTime;
class YElement;

// Merge decision: with merging allowed, a mapped name with the extension "presets", or one
// containing "presets.xml" when the file counts as existing (both without case).
bool ShouldMergePresetFile(bool mergePresets, const YString& mappedName, bool countsAsExisting);

// The repairs, tested for every written entry: the instrument product's "YVellora.presets"
// loses root presets that duplicate its "XTD" folder; for a "FilterTable.presets" destination,
// an old machine-wide "YVFilterTable.presets" (in the maker's folder "Yostrel" beside the
// company folder of the machine-wide data folder) is deleted and the per-user one loses its
// retired category folders. Failures are logged, never thrown.
void RepairKnownPresetFiles(const YString& destination);

// Merges the package's "file" entry (read from context.PackageLibrary) into the user's preset
// file at the destination, or writes it there when there is none. A damaged existing file is
// left alone in a silent run; otherwise the question offers Rewrite (the file is deleted and
// the entry written), Ignore, Cancel (throws, code ErrorCodeCancelled). A failed merge is
// counted in ErrorCount and FilesNotInstalled (silent run, Ignore), retried (Try again) or ends
// the installation (Cancel). Counts the entry in DoneFiles and DoneBytes unless it throws.
// time is the package's local time; a merged file gets it as its modification time.
void MergeInstalledPresetFile(FileOperationContext& context, YElement& entry, const YString& destination,
                              const YDateTime& time);

// The owner that pack extraction hands to the preset merge: carries the question function.
class PresetQuestionOwner : public ProgressOwner {
public:
    explicit PresetQuestionOwner(PresetQuestion question) : ask(std::move(question)) {}
    ~PresetQuestionOwner() override;
    PresetQuestion ask;
};

// Binds the preset-merge hook of pack extraction to MergeInstalledPresetFile (called at
// start-up). Questions without a PresetQuestionOwner are logged ("Dialog not shown in silent
// mode: " + text) and take their default answer.
void BindPresetMergeHook();
