// The tile menu of the main window: opening it over a tile, its entries, and what a choice does.

#include "app/ui/TileMenu.h"

#include "app/catalog/PackageItem.h"
#include "app/catalog/PluginRecord.h"
#include "app/engine/Quarrios.h"
#include "app/ui/QuarriosMainWindow.h"
#include "app/ui/VersionChoice.h"
#include "controls/YPopupWindow.h"
#include "controls/lists/PopupList.h"
#include "controls/lists/PopupListItem.h"
#include "controls/lists/YButtonMenu.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YPanel.h"
#include "core/Upward.h"
#include "graphics/text/TextPainterPtr.h"

namespace {

const char16_t* const LatestHelp = u"The plugin is updated whenever a newer version is released.";
const char16_t* const FixedVersionHelp = u"The plugin stays fixed to this version until you change it again.";
const char16_t* const ReinstallHelp = u"Installs the current version again, i.e. when some of its files were deleted.";
const char16_t* const HelpEntryHelp = u"Shows information about this plugin item.";

// Constexpr, since the case labels in ChooseTileMenuEntry need constant expressions.
constexpr int32_t EntryId(TileMenuEntry entry)
{
    return static_cast<int32_t>(entry);
}

}  // namespace

YButton* AddMenuEntry(YButtonMenu& menu, const YString& text, const YString& help, StdIcon icon, int32_t id)
{
    YTextPainterPtr content;
    content.Edit().SetStmlText(FormatIconHintMarkup(text, icon, TextWeight::Normal));
    YButton* entry = menu.AddButton(content, id);
    entry->SetHelpText(help);
    return entry;
}

// Goes by the sender's address; a control for which TileIndexOf finds no tile gives a negative
// index and opens nothing.
void QuarriosMainWindow::OnTileContextMenu(ControlEventArgs& args)
{
    const int32_t index = TileIndexOf(static_cast<const YControl*>(args.sender));
    if (index >= 0)
        OpenTileMenu(index);
}

void QuarriosMainWindow::OpenTileMenu(int32_t index, MenuPlace place)
{
    // Comes before the log line, so a silent run leaves no trace of the request, and before the
    // index is used on pluginRecords.
    if (SilentRun.load() || TileAt(index) == nullptr)
        return;
    PluginRecord& record = *manager.pluginRecords[static_cast<size_t>(index)];
    WriteToLog(YString(u"Plugin context menu requested for ") + record.Name);
    if (IsInstallationBusy(manager)) {
        ShowInformationOkBox(YString(BusyInstallationText), YString());
        return;
    }
    PackageItem* package = manager.FindGlobalPackageOfPlugin(&record);
    // Kept in a member because the entry ids are positions in this list and the choice arrives
    // later, after this method has returned.
    menuVersions = CollectPluginVersions(manager, record);
    // An installed plug-in without versions still gets its menu, for "Reinstall plugin" and
    // "Help".
    if (menuVersions.IsEmpty() && !record.Installed) {
        ShowInformationOkBox(offlineMode.load()
                                 ? YString(u"The loaded offline installation data contain no version of the ") +
                                       record.Name + YString(u" plugin.")
                                 : YString(u"No installation packages are available for the ") + record.Name +
                                       YString(u" plugin on this platform."),
                             YString());
        return;
    }

    // Claims the plug-in for the coming choice. Set after the returns above, so a box shown in
    // place of the menu makes no claim.
    menuPluginIndex = index;
    auto* menu = new YButtonMenu(this, record.Name);
    MakeCurrentPopup(*menu);
    // Both conditions are needed: AddVersionSection takes the package by reference and reads
    // menuVersions[0].
    if (package != nullptr && !menuVersions.IsEmpty())
        AddVersionSection(*menu, record, *package);
    menu->AddSection(MakeTextPainter(YString(u"Plugin"), TextLayout::SingleLineVCenter));
    if (record.Installed)
        AddMenuEntry(*menu, YString(u"Reinstall plugin"), YString(ReinstallHelp), StdIcon::Repeat,
                     EntryId(TileMenuEntry::Reinstall));
    AddMenuEntry(*menu, YString(u"Help"), YString(HelpEntryHelp), StdIcon::Help, EntryId(TileMenuEntry::Help));
    menu->valueEvent.Connect(this, &QuarriosMainWindow::OnTileMenuChoice);
    if (place == MenuPlace::AtTile) {
        menu->PlaceNextTo(TileAt(index)->tile, false);
        menu->ShowModeless();
    } else {
        menu->ShowModelessAtMouse();
    }
}

void QuarriosMainWindow::AddVersionSection(YButtonMenu& menu, const PluginRecord& record, const PackageItem& package)
{
    menu.AddSection(MakeTextPainter(YString(u"Version"), TextLayout::SingleLineVCenter));
    // Empty for a plug-in that is not installed, so that no version matches it and no entry is
    // switched on.
    const YString inUse = record.Installed ? package.Version : YString();
    const YString& latest = package.UpdateVersion;
    int32_t first = 0;
    if (menuVersions[0].EqualsNoCase(latest)) {
        // Icon and switch tell different things: the Ok icon marks the chosen mode, the switch the
        // version in use. Automatic mode with 1.0 installed and 1.2 the latest gives this entry
        // the Ok icon but leaves it switched off.
        YButton* entry = AddMenuEntry(menu, YString(u"Latest (") + latest + YString(u")"), YString(LatestHelp),
                                      record.ManualVersion.IsEmpty() ? StdIcon::Ok : StdIcon::Download,
                                      EntryId(TileMenuEntry::Latest));
        entry->SetSwitched(inUse.EqualsNoCase(latest));
        first = 1;
    }
    for (int32_t i = first; i < menuVersions.GetCount(); ++i) {
        const YString& version = menuVersions[i];
        // The id counts from the list's start even when position 0 went to "Latest". With 1.2,
        // 1.1, 1.0 and 1.2 the latest, 1.1 gets 4 + 1 = 5 and 1.0 gets 6; id 4 is then not used.
        YButton* entry = AddMenuEntry(menu, YString(u"Version ") + version, YString(FixedVersionHelp),
                                      version.EqualsNoCase(record.ManualVersion) ? StdIcon::Ok : StdIcon::Clock,
                                      EntryId(TileMenuEntry::FirstVersion) + i);
        entry->SetSwitched(version.EqualsNoCase(inUse));
    }
}

void QuarriosMainWindow::OnTileMenuChoice(PopupValueArgs& args)
{
    ChooseTileMenuEntry(args.value);
}

void QuarriosMainWindow::ChooseTileMenuEntry(int32_t id)
{
    // Takes the claim before anything else, so each way out ends it and a second choice from the
    // same menu does nothing.
    const int32_t index = menuPluginIndex;
    menuPluginIndex = -1;
    if (index < 0 || static_cast<size_t>(index) >= manager.pluginRecords.size())
        return;
    PluginRecord& record = *manager.pluginRecords[static_cast<size_t>(index)];
    switch (id) {
    case EntryId(TileMenuEntry::Reinstall):
        ApplyPluginVersion(manager, index, YString(), VersionRequest::Reinstall);
        return;
    case EntryId(TileMenuEntry::Latest): {
        // Installed in automatic mode at the latest version: nothing to do.
        const PackageItem* package = manager.FindGlobalPackageOfPlugin(&record);
        // All conditions must hold to skip the change. Fixed to 1.2 with 1.2 the latest still goes
        // on, because the choice switches back to automatic mode.
        if (record.ManualVersion.IsEmpty() && record.Installed && package != nullptr &&
            package->Version.EqualsNoCase(package->UpdateVersion))
            return;
        ApplyPluginVersion(manager, index, YString(), VersionRequest::Change);
        return;
    }
    case EntryId(TileMenuEntry::Help):
        // The tile is looked up anew, and without one no help is shown.
        if (const PluginTileParts* parts = TileAt(index))
            parts->tile->ShowHelp(true);
        return;
    default: break;
    }
    const int32_t position = id - EntryId(TileMenuEntry::FirstVersion);
    // Turns away ids that name no entry. With three versions, id 7 gives position 3, one past the
    // last, and id 0 gives -4.
    if (position < 0 || position >= menuVersions.GetCount())
        return;
    // A copy, so the text passed on does not depend on menuVersions, which the next OpenTileMenu
    // fills anew.
    const YString version = menuVersions[position];
    // Compared with the manual version, not the installed one: choosing 1.2 while 1.2 is installed
    // in automatic mode is still a change, as it fixes the plug-in to 1.2.
    if (version.EqualsNoCase(record.ManualVersion))
        return;
    ApplyPluginVersion(manager, index, version, VersionRequest::Change);
}
