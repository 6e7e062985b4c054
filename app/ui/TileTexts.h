#pragma once
// The texts of a plug-in tile: its status line and the styled-text mark-up of its name with the
// postfix's tag.
//
//     FormatPluginStatus(false, true, YString("2.1"), true, false);  // "      Installed v2.1 (manual)"
//     FormatPluginNameMarkup(YString("Basalt"), YString("(new)"), false, YString("Synths"));
//
// Rules: the display name and the postfix come from the downloaded definition, so they enter the
// mark-up escaped; the tag rules compare the raw postfix, whole and ignoring ASCII case.
// Pure functions; any thread.

#include "core/YString.h"

// The status line: "      Installing" (pending) or "      Installed" followed by " v" + version
// (when not empty) and " (manual)" (when manual); otherwise eight blanks, followed by
// "No inst. data" when noInstallData.
YString FormatPluginStatus(bool pending, bool installed, const YString& version, bool manual, bool noInstallData);

// The tag shown after the name (mark-up): "(new)" green, "(alpha)" and "(beta)" blue; any other
// postfix of a free plug-in (or of the category "Free effects") a red "FREE"; otherwise the
// postfix itself.
YString FormatPluginTag(const YString& postfix, bool free, const YString& categoryName);

// The name label's mark-up: the display name, two spacers and the tag in italics, centred.
YString FormatPluginNameMarkup(const YString& displayName, const YString& postfix, bool free,
                               const YString& categoryName);
