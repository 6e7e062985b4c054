#pragma once
// The plug-in formats of a run and the folders that the parts of a package definition go to.
// UpdateSelectedComponentsAndPaths (declared in UninstallDefinitions.h, defined in
// PluginFormats.cpp) writes "enabled" and "currentpath" on a definition's root and "copy"
// entries; the functions here are the pieces it is made of.
//
//     UpdateSelectedComponentsAndPaths(manager, definition, false);   // before installing
//     const YString folder = ResolveDestination(manager, YString("{vst3plugins64}"));
//
// A checked "destination" must be one of the nine destination macros, whole and without case;
// their folders come from the manager's path macros. Names that a preset package joins to those
// folders ("pluginname", "company") must stay below them.

#include "app/engine/UninstallDefinitions.h"
#include "core/YString.h"

class Quarrios;

// Whether the text is one of "{data}", "{userdata}", "{documents}", "{userdocuments}", "{lib}",
// "{destination}", "{vstplugins64}", "{vst3plugins64}", "{aaxplugins64}" (without case).
bool IsDestinationMacro(const YString& destination);

// The folder of a destination macro. Throws "Invalid destination folder " + destination +
// " in the installation data." for any other text, and "The destination folder " + destination
// + " is not set up." when the macros do not make it an absolute path (files would otherwise
// land in the working folder).
YString ResolveDestination(Quarrios& manager, const YString& destination);

// The folder for VST3 plug-ins: "VST3CustomPath" (the manager's vst3Folder) when it is set and
// passes ValidatePluginFolder, else defaultFolder (a refused custom folder is logged). When
// installing, a custom folder whose drive is missing throws "The VST3 plugins cannot be
// installed to {0}. {1}".
YString GetVst3Folder(Quarrios& manager, const YString& defaultFolder, bool installing);
