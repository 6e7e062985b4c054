#pragma once
// The tile menu: what a right click on a plug-in tile opens (QuarriosMainWindow::OnTileContextMenu,
// in TileMenu.cpp). A button menu captioned with the plug-in's name, with the section "Version"
// (automatic mode at the latest version, then every other version the package offers, each a
// fixed version) when the package offers versions, and the section "Plugin" ("Reinstall plugin"
// for an installed plug-in, "Help"). The entries carry the ids below; a choice reaches
// QuarriosMainWindow::OnTileMenuChoice, which starts the version choice (app/ui/VersionChoice.h).
//
// Rules:
// - Nothing opens in a silent run; while a job runs, or when neither a version is offered nor the
//   plug-in installed, one information box shows instead.
// - The switched-on entry is the version in use: the package's version when the plug-in is
//   installed, none otherwise.
// - Entry texts are shown as text, never read as mark-up.
//
// GUI thread only.

#include <cstdint>

#include "core/YString.h"
#include "graphics/drawing/StdIcon.h"

class YButton;
class YButtonMenu;

// The ids of the entries; the version at position i of the offered list has FirstVersion + i.
enum class TileMenuEntry : int32_t {
    Reinstall = 1,
    Latest = 2,
    Help = 3,
    FirstVersion = 4,
};

// An entry of the menu's last section: the standard icon in a cell of its own beside the text,
// the help text, the id as the entry's value. The answer is the entry's button.
YButton* AddMenuEntry(YButtonMenu& menu, const YString& text, const YString& help, StdIcon icon, int32_t id);
