#pragma once
// The uninstall definitions of installed packages, as the planning and the installation read
// them: where a package's ".state" file lies, whether a definition installs plug-ins into the VST
// folder, the marking of formats whose recorded folder must be cleaned, and the formats and
// folders of the current run applied to a definition in memory.
//
//     const YString path = GetUninstallDefinitionPath(manager, item->GetName(), false);
//     YElement recorded;
//     recorded.LoadFile(path);
//     if (IsVstDefinition(recorded)) {
//         YElement current;
//         current.Assign(recorded);
//         UpdateSelectedComponentsAndPaths(manager, current, true);
//         if (MarkFormatsToRemove(manager, recorded, current, {}) > 0) ...
//     }
//
// A package of plug-ins can be installed again with other formats or into other folders than
// last time; FindChangedFormats and KeepUncheckedFormats compare the previous uninstall
// definition with the one prepared for the new installation. Format entries are the root of a
// plug-in definition (the VST format) and its "copy" children (VST3 and AAX), paired between two
// definitions by the copy's "name" without case. The formats and folders themselves are decided
// in PluginFormats.cpp.

#include <cstdint>

#include "core/YArray.h"
#include "core/YString.h"

class Quarrios;
class YElement;

// The path of the uninstall definition (name + ".state") of the package with that name: the
// machine-wide "Uninstall" folder when elevated, else the per-user one (when reading, the
// machine-wide file wins when it exists). forWriting creates the folder. A name that is not a
// bare file name throws "Invalid package name " + name + ".".
YString GetUninstallDefinitionPath(Quarrios& manager, const YString& name, bool forWriting);

// The package names of the uninstall definitions (".state" files) in the per-user and the
// machine-wide "Uninstall" folders, whatever packages they name.
YStringArray ListUninstallDefinitionNames(Quarrios& manager);

// True when a loaded definition is another program's file (text/ElementVocabulary.h): none of
// the element or attribute names of a package definition anywhere in it. Such a record is
// handled as one that cannot be read.
bool IsForeignUninstallDefinition(const YElement& definition);

// True when the definition's "destination" is "{vstplugins64}" (case ignored).
bool IsVstDefinition(const YElement& element);

// How MarkFormatsToRemove compares an old entry with the new definition.
struct FormatRemovalRules {
    bool removeWhenMissing = false;   // an entry without an enabled partner is marked too
    bool thoroughFolderTest = false;  // folders compare on the disk (IsSameFolder), not by path
};

// Marks the format entries of oldDefinition (its root and its "copy" children) whose recorded
// folder must be cleaned against newDefinition, setting their "enabled"; returns how many were
// marked. An entry without a recorded folder is disabled; one whose partner in newDefinition is
// enabled is marked when that partner's "currentpath" names another folder (IsSameFolder with
// thoroughFolderTest, else IsSamePath); one without an enabled partner is marked when
// removeWhenMissing.
int32_t MarkFormatsToRemove(Quarrios& manager, YElement& oldDefinition, YElement& newDefinition,
                            FormatRemovalRules rules);

// Writes "enabled" and "currentpath" on the definition's root and "copy" entries from the run's
// formats and the folder settings. uninstall skips the drive test of the VST3 folder and the
// carrying over of older presets. Defined in PluginFormats.cpp.
void UpdateSelectedComponentsAndPaths(Quarrios& manager, YElement& definition, bool uninstall);

// The first "copy" child of the definition's root whose "name" (empty when missing) equals name
// without case; null when there is none.
YElement* FindCopyEntry(const YElement& definition, const YString& name);

// The recorded folder of a format entry (the root when entry is null): its "currentpath" when
// the entry is enabled, is the root or a "(VST3)" copy, and the path passes
// ValidatePluginFolder; otherwise empty. AAX copies never have one: their destination fixes it.
YString GetFormatFolder(Quarrios& manager, const YElement& definition, const YElement* entry);

// For a copy whose "name" holds "(AAX)" (without case), the folder of its required
// "destination" (ResolveDestination); empty otherwise and for null.
YString GetAaxDestination(Quarrios& manager, const YElement* entry);

// For a plug-in package that detects its items: changed receives a copy of definition in which
// only the formats stay enabled that this run installs into another folder than the recorded
// one, plus (when the user chose the formats) those not installed before. True when there is at
// least one. Never throws: a failure is logged and answers false.
bool FindChangedFormats(Quarrios& manager, const YElement& previous, const YElement& definition, YElement& changed);

// In a run whose formats were not chosen by the user: kept receives a copy of definition in which
// every format that was installed before and is not part of this run is enabled again with its
// recorded folder (an AAX copy with its destination's folder), so that a later uninstallation
// still finds it. True when at least one was kept. Never throws: a failure is logged and answers
// false.
bool KeepUncheckedFormats(Quarrios& manager, const YElement& previous, const YElement& definition, YElement& kept);
