#pragma once
// Content packs: add-on files that carry sound content rather than plug-ins.
//  - Drum content packs ("ykestrumpack"): a resource library extracted whole into the drum
//    instrument's factory path, which "YKestrumConfig.xml" records; an optional check file
//    (the pack's path + ".md5": the MD5 digest, then the size) is tested first.
//  - Product packs ("yproduct"): a resource library whose root may carry "Presets" (merged
//    into the product's preset file), "Devices" (extracted into the product's content folder,
//    existing ".presets" files merged) and "Samples" (extracted into the sample root).
// Every installed pack leaves an installation log in "InstalledProducts" (the pack's file name
// + ".xml"): root "Installation" with "type", "name", "size" and "count", and one section per
// extraction listing the folders and files written, which the uninstallation of add-ons reads.
//
//     InstallYKestrumPack(&display, YString("/dl/Kit.ykestrumpack"), YString("Kit"));
//     InstallProductPack(manager, nullptr, YString("/dl/Organ.yproduct"), &display, YString("Organ"));
//
// Nothing a pack writes may leave its target folder: the entries' names are checked by the
// extraction, and no component of an entry below the target may be a symbolic link (the target
// itself may be: it is the user's own folder). A refused pack writes nothing.
//
// Threads: the installers run on the download thread; they reach the user only through the
// manager's question function and the sample-root hand-off, never through a window.

#include <cstdint>

#include "core/YString.h"

class ProgressControls;
class Quarrios;
class YElement;

// --- drum content packs ---------------------------------------------------------------------------
// The factory path from "YKestrumConfig.xml" in the per-user data folder (root "YKestrumConfig",
// attribute "Path"), normalised when it is absolute; an empty value stays empty and a relative
// one is returned as it is, so that the installer can refuse both. Without a readable file or
// without the attribute: "YKestrum" in the user's home, or "/opt/YKestrum" when running as root
// (the root folder is not writable on Linux). Never throws.
YString GetYKestrumFactoryPath();
// The fallback folder for an elevated or a normal run.
YString GetDefaultYKestrumFactoryPath(bool elevated);
// Stores the folder (normalised) as "Path" of "YKestrumConfig.xml", keeping everything else the
// file holds. Throws the save's YException.
void SetYKestrumFactoryPath(const YString& folder);
// Tests the pack against its check file when there is one, then extracts it into the factory
// path and writes its installation log (type "YKestrum", section "YKestrum"). The display may be
// null; each step uses only the controls it has. Every YException is rethrown as
// "Error installing pack '{0}'.\n\n{1}" (the path as given, the original message; code 0).
void InstallYKestrumPack(ProgressControls* display, const YString& path, const YString& name);

// --- product packs ------------------------------------------------------------------------------
// The content folder of a product in the per-user data folder: "YVelloraInstruments" for
// "YVellora", "Yostrel YXXX/ActivePresets" for "YXXX" (both without case), else the id followed
// by "Devices". A missing folder is created, else taken over (copied) from the machine-wide data
// folder, else created with its parents when create is set, else "" is returned. An id that is
// not a bare file name throws "Invalid product id " + id + " in the pack." (code 0).
YString GetProductContentFolder(const YString& productId, bool create);
// The section of an installation log that holds a product's devices: "YVellora" for the product
// YVellora (without case), "Devices" for any other (the log's root then names the product in
// "PluginID").
YString GetProductDevicesSection(const YString& productId);
// Installs a product pack: the sample root is made sure of first (Quarrios::EnsureSampleRoot),
// then the presets are merged into "<id>.presets" in the per-user data folder (a missing file
// starts as an empty tree), the devices and samples are extracted, and the installation log is
// written. Failures pass through unchanged; what was done before stays done and no log is
// written. The preset manager is not used (there is none to reload); the questions of a preset
// merge go through the manager's fileOperations.AskQuestion. No progress window is opened.
void InstallProductPack(Quarrios& manager, void* presetManager, const YString& path, ProgressControls* display,
                        const YString& name);

// --- shared by both installers ------------------------------------------------------------------
// Checks the names of an extraction (ValidateLibraryPaths), then refuses one whose "dir" or
// "file" entries (the children of root) meet a symbolic link below the target folder, the entry
// itself included: throws "The destination " + destination + " passes through a symbolic link,
// nothing was written." (code 0).
void CheckPackDestinations(const YString& targetFolder, YElement& root);
// Saves an installation log as "<file name of the pack>.xml" in "InstalledProducts"; every
// failure is dropped (a YException silently, any other reported as "Save installation log").
void SaveInstallationLog(const YElement& log, const YString& packPath);
