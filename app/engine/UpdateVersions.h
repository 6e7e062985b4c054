#pragma once
// Update versions of packages and the notices that tell the user about updates and new plug-ins.
//
//     for (auto& item : catalog.packageItems) {
//         ComputeUpdateVersion(*item, betasWanted);
//         if (item->Installed && HasUpdate(*item))
//             AddUpdateNoticeLine(*item, names, details);
//     }
//     if (!names.IsEmpty() && ShowUpdateNotice(view, true, newPluginNames, names, details)) ...
//
// Everything runs on the GUI thread (the update check); the package's fields are the caller's to
// guard.

#include <cstdint>

#include "core/YArray.h"
#include "core/YString.h"

class PackageItem;
class QuarriosView;

// Walks the package's database versions in document order: LatestReleaseVersion and
// LatestBetaVersion become the last non-beta and the last beta "version", VersionSize the "size"
// of the last version (64 bits; 0 when missing). UpdateVersion is the latest release (the beta
// when there is no release), or the beta when betasWanted and the beta is younger ("time") than
// the release; NewerBetaAvailable tells whether such a beta exists. An empty Version becomes
// UpdateVersion. Without a database element UpdateVersion becomes "n.a." and nothing else changes.
// A version without "time" throws "Could not find required attribute (time).", a "time" that is
// not a date and time "Invalid datetime format."; the fields then keep what they had.
void ComputeUpdateVersion(PackageItem& item, bool betasWanted);

// Whether the package's Version is older than the UpdateVersion that an update would install.
// False for a package whose plug-in has a fixed (manual) version, and for an empty or "n.a."
// UpdateVersion. Parts compare by CompareVersionComponent from the left; where one text has
// further parts they are compared with "0".
bool HasUpdate(const PackageItem& item);

// Compares two dotted version texts part by part with CompareVersionComponent, a part that one
// text lacks counting as "0": -1, 0 or 1.
int32_t CompareVersionTexts(const YString& a, const YString& b);

// The name of the package's plug-in as the user sees it: the record's "namevisual" (default: its
// name), else PluginName, else "Shared files".
YString GetNoticeDisplayName(const PackageItem& item);

// Adds the package's display name to names (once, case ignored) with an empty detail beside it;
// for a "global" package the detail becomes Version + " to " + UpdateVersion.
void AddUpdateNoticeLine(const PackageItem& item, YStringArray& names, YStringArray& details);

// Appends the styled-text section: "<p><p><b>" title " (" count ")</b>", then one "<p>" per name
// with its non-empty detail in " <alpha value=128>" ... "</alpha>" (12 names or fewer), or one
// "<p>" with the names joined by ", " and no details (13 or more). Names and details are escaped.
// Nothing for an empty name list.
void AppendNoticeSection(YString& text, const YString& title, const YStringArray& names, const YStringArray& details);

// The mark-up of the update notice (the new plug-ins are taken out of newPluginNames).
YString BuildUpdateNoticeText(bool ask, YStringArray& newPluginNames, const YStringArray& names,
                              const YStringArray& details);
// Shows the update notice in the help window "Update available" with "Update now" (when asking)
// and "Later"; true when "Update now" was chosen. newPluginNames is emptied.
bool ShowUpdateNotice(QuarriosView& view, bool ask, YStringArray& newPluginNames, const YStringArray& names,
                      const YStringArray& details);
// Shows the new plug-ins in the help window "New plugins" and empties the list; nothing when the
// list is empty.
void ShowNewPluginsNotice(QuarriosView& view, YStringArray& newPluginNames);
