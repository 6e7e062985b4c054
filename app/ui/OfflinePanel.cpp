/*
 * Builds the offline section of the settings page and connects its controls to the manager and the
 * offline-data services. The constructor lays out the folder row, then the download and load
 * buttons, then the include row. The panel keeps no settings itself: the folder field is bound to
 * the manager's string, and the check boxes take their first state from the manager's settings
 * tree. The handlers pass on to services and to the manager's view, which are also told of
 * refusals. Code elsewhere reaches the controls by caption (FindOption) or by member name
 * (EnableControl), so these strings must stay in step with the fields.
 */
#include "app/ui/OfflinePanel.h"

#include <utility>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/QuarriosView.h"
#include "app/engine/OfflineDataCreation.h"
#include "app/engine/Quarrios.h"
#include "app/startup/OfflineDataLoading.h"
#include "app/startup/SettingsFiles.h"
#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/ScrollerContainer.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YPanel.h"
#include "core/Paths.h"
#include "core/YFile.h"
#include "core/YLock.h"
#include "text/YElement.h"

namespace {

// Lower limit for the client height of the load and plugins buttons; the download button sets
// none.
constexpr int32_t ButtonMinimumHeight = 24;
// The download button takes this border on the Y axis, the load button on both axes.
constexpr int32_t ButtonBorder = 8;

// Attribute name in the settings tree. A renamed key would leave folders stored earlier under the
// old name.
const YKey OfflineFolderKey("OfflineFolderPath");

// The name and reference marks in these help texts repeat visible captions, so a renamed control
// needs its new caption here too.
const char16_t* const FolderHelp =
    u"<name>Download offline installation data to</name> specifies the folder where all downloaded offline "
    u"installation data are saved. By default, it is the same folder as <reference>Download to</reference>. This "
    u"lets the offline data and the addons share the same location when transferred to another computer, saving "
    u"disk space. If you set a different folder than <reference>Download to</reference>, a copy of all selected "
    u"addons is made while downloading the offline installation data.";
const char16_t* const DownloadHelp =
    u"<name>Download offline installation data</name> creates a complete offline installation folder for another "
    u"computer, with the packages of the selected plugins and addons and the Quarrio installer. This is useful for "
    u"computers without an internet connection. It is the first part of an offline installation and must be done "
    u"on a computer with an active internet connection; copy the folder to an external drive afterwards and load it "
    u"on the target computer with <reference>Load offline installation data</reference>.";
const char16_t* const LoadHelp =
    u"<name>Load offline installation data</name> loads the offline installation data containing all packages "
    u"needed for the effects, instruments and addons. The data are loaded (copied) completely. They have to be "
    u"prepared first on a computer with an active internet connection with <reference>Download offline "
    u"installation data</reference>.";
const char16_t* const PcHelp =
    u"<name>PC installer</name> includes the Quarrio installer for PC (MS Windows). If unchecked, you can download "
    u"the installer for each platform from our website instead.";
const char16_t* const MacHelp =
    u"<name>macOS installer</name> includes the Quarrio installer for Apple macOS. If unchecked, you can download "
    u"the installer for each platform from our website instead.";
const char16_t* const PluginsHelp =
    u"<name>Plugins</name> button lets you select which plugins are included in the offline installation data.";
const char16_t* const AllVersionsHelp =
    u"<name>All plugin versions</name> includes every released version of the selected plugins, not just the latest "
    u"one. Only then can a plugin be switched to an older version on a computer with no internet connection. The "
    u"offline installation data get several times larger, so keep this off unless you need it.";
const char16_t* const AddonsBusyText = u"Please wait until the current addon installation is finished.";
// One text names both causes, since the answer of IsInstallerBusy is used as a plain yes or no and
// does not tell which of them applies.
const char16_t* const InstallerBusyRefusal =
    u"Please wait until the current plugin installation or the download of the offline installation data is "
    u"finished.";

}  // namespace

// Keeps a reference to the manager, which must outlive the panel. The three build steps run in the
// order in which the rows appear from top to bottom.
OfflinePanel::OfflinePanel(Quarrios& owner, ScrollerContainer& page, const SettingsPageServices& services)
    : manager(owner), chooseFolder(services.chooseFolder), addRow(services.addRow)
{
    YPanel* content = page.Inner;
    offlinePanel = new YPanel(content, YString(u"PluginOfflinePanel"), PanelFrame::Shown);
    (new YSideLayout(content, SideTop))->AddControl(offlinePanel);
    offlinePanel->SetCaption(YString(u"Offline installation settings"), CaptionKind::Normal);
    offlinePanel->SetVisible(true);
    offlinePanel->SetFlag(ControlFlag::collapsable, true);
    CollapsedBinding collapsed;
    collapsed.own = true;
    collapsed.value = &collapsed.own;
    collapsed.set = true;
    offlinePanel->SetCollapsedSource(collapsed);

    // The selector works on manager.offlineFolder itself, not on a copy, so the manager already
    // holds the newly chosen path when the change handler runs.
    offlineFolderSelector = CreateFolderSelector(offlinePanel, manager.offlineFolder, chooseFolder);
    // Without a row adder the selector gets no labelled row, but it still exists as a child of the
    // panel, so the lines below can use it.
    if (addRow)
        addRow(*offlinePanel,
               MakeTextPainter(YString(u"Download offline installation data to"), TextLayout::SingleLineVCenter),
               *offlineFolderSelector);
    offlineFolderSelector->OnChangeEvent.Connect(this, &OfflinePanel::OnOfflineFolderChanged);
    offlineFolderSelector->SetHelpText(YString(FolderHelp));
    BuildButtons();
    BuildIncludeRow();
}

// Frees none of the controls: they were created under a parent control, and the members are plain
// pointers to them.
OfflinePanel::~OfflinePanel() = default;

void OfflinePanel::BuildButtons()
{
    // The caption comes from the manager and not from a literal, so a panel built again while a
    // creation runs starts with the caption the manager holds at that time.
    offlineDataButton = new YButton(offlinePanel, YString(),
                                    MakeTextPainter(manager.offlineButtonCaption, TextLayout::SingleLineVCenter));
    auto* row = new YSideLayout(offlinePanel, SideTop);
    row->AddControl(offlineDataButton);
    offlineDataButton->SetLayoutRatio(LayoutAxis::X, 0);
    offlineDataButton->SetLayoutBorder(LayoutAxis::Y, ButtonBorder);
    offlineDataButton->SetHelpText(YString(DownloadHelp));
    offlineDataButton->ClickEvent.Connect(this, &OfflinePanel::OnDownloadOfflineData);

    loadOfflineDataButton =
        new YButton(offlinePanel, YString(),
                    MakeTextPainter(YString(u"Load offline installation data"), TextLayout::SingleLineVCenter));
    row->AddControl(loadOfflineDataButton);
    loadOfflineDataButton->SetEnabled(false);
    loadOfflineDataButton->SetLayoutRatio(LayoutAxis::X, 0);
    loadOfflineDataButton->SetMinClientSize(LayoutAxis::Y, ButtonMinimumHeight);
    loadOfflineDataButton->SetLayoutBorder(YPoint{ButtonBorder, ButtonBorder});
    loadOfflineDataButton->SetHelpText(YString(LoadHelp));
    loadOfflineDataButton->ClickEvent.Connect(this, &OfflinePanel::OnLoadOfflineData);
}

// Creates one box and gives it its stored state. The row must already have a layout, because the
// box goes into the last one. The text serves twice, as the visible caption and as the key for
// finding the setting, so it must match the caption in the settings table exactly.
YCheckBox* OfflinePanel::AddIncludeBox(YPanel& row, const char16_t* id, const char16_t* text, const char16_t* help)
{
    auto* box = new YCheckBox(&row, YString(id), MakeTextPainter(YString(text), TextLayout::SingleLineVCenter),
                              YBinding<int8_t>(1));
    row.GetLayouts()[row.GetLayouts().GetCount() - 1]->AddControl(box);
    box->SetLayoutRatio(LayoutAxis::X, 0);
    box->SetHelpText(YString(help));
    // The box shows its setting: the window's saved state must not tick it otherwise.
    box->SetFlag(ControlFlag::enablesavestate, false);
    // The stored state always replaces the initial one.
    const SettingsCheckBox* setting = FindSettingsCheckBox(YString(text));
    // Guards the read of the settings tree, which OnOfflineFolderChanged writes under the same
    // lock. It is held until the function returns.
    ScopedLock hold(manager.settingsLock);
    // A missing key gives the default from the table. A stored number other than zero counts as
    // on: a stored 5 ticks the box.
    const bool on = ReadFlagSetting(manager.packageSettings, setting->key, setting->defaultValue);
    box->SetState(YBinding<int8_t>(on ? 1 : 0));
    return box;
}

void OfflinePanel::BuildIncludeRow()
{
    new YGridLayout(offlinePanel, 2);
    auto* include = new YPanel(offlinePanel, YString(u"Include"), PanelFrame::None);
    if (addRow)
        addRow(*offlinePanel,
               MakeTextPainter(YString(u"Include in offline installation data"), TextLayout::SingleLineVCenter),
               *include);
    // Must come before the first AddIncludeBox call, which looks up the last layout of this panel.
    // The plugins button below joins the same layout, so the order of the calls is the order of
    // the controls in the row.
    new YSideLayout(include, SideTop);
    offInstallerPcCheck = AddIncludeBox(*include, u"InstallerPC", u"PC installer", PcHelp);
    offInstallerMacCheck = AddIncludeBox(*include, u"InstallerMac", u"macOS installer", MacHelp);

    offlinePluginsButton =
        new YButton(include, YString(), MakeTextPainter(YString(u"Plugins"), TextLayout::SingleLineVCenter));
    include->GetLayouts()[include->GetLayouts().GetCount() - 1]->AddControl(offlinePluginsButton);
    offlinePluginsButton->SetLayoutRatio(LayoutAxis::X, 0);
    offlinePluginsButton->SetMinClientSize(LayoutAxis::Y, ButtonMinimumHeight);
    offlinePluginsButton->SetHelpText(YString(PluginsHelp));
    offlinePluginsButton->ClickEvent.Connect(this, &OfflinePanel::OnOfflinePlugins);

    offAllVersionsCheck = AddIncludeBox(*include, u"AllVersions", u"All plugin versions", AllVersionsHelp);
}

// Normalises the path in place, stores it in the tree and then saves. For example, a chosen
// "offline\data/" below the home folder becomes "offline/data" there.
void OfflinePanel::OnOfflineFolderChanged(ControlEventArgs&)
{
    manager.offlineFolder = NormalizePath(manager.offlineFolder);
    // The field shows the manager's string but is not told that the line above rewrote it, so it
    // has to be redrawn from it.
    offlineFolderSelector->PathField->Refresh();
    {
        // The lock covers just the change to the tree and is released before the save starts.
        ScopedLock hold(manager.settingsLock);
        manager.packageSettings.SetAttribute(OfflineFolderKey, YVariant(manager.offlineFolder));
    }
    // A failed save leaves the folder in the tree for the next save.
    manager.SaveStateFiles(1);
}

// One button both starts and stops a creation. The service decides which from the manager's state,
// so the handler does not look at the caption.
void OfflinePanel::OnDownloadOfflineData(ControlEventArgs&)
{
    OnDownloadOfflineInstallData(manager);
}

// The checks run from add-on work to installer work and return at the first hit, so a press shows
// one message at most, and the folder choice does not open while either is busy.
void OfflinePanel::OnLoadOfflineData(ControlEventArgs&)
{
    QuarriosView& view = manager.GetView();
    if (manager.addonWorkBusy.load() != 0 || manager.Installing.load()) {
        view.ShowInformationOkBox(YString(AddonsBusyText), YString());
        return;
    }
    if (IsInstallerBusy(manager)) {
        view.ShowInformationOkBox(YString(InstallerBusyRefusal), YString());
        return;
    }
    // The chooser is optional; without one there is no way to ask for a folder, and the press does
    // nothing.
    if (!chooseFolder)
        return;
    // A folder counts as holding offline data when the database file exists in it; the content is
    // not looked at here. Otherwise the choice opens with an empty start path.
    const bool holdsData = YFile::Exists(JoinPath(manager.offlineFolder, DatabaseFileName));
    const YString folder = chooseFolder(*offlinePanel, YString(u"LoadOfflineFolder"),
                                        YString(u"Select path with offline installation data"),
                                        holdsData ? manager.offlineFolder : YString());
    // An empty result means that the choice was cancelled.
    if (!folder.IsEmpty())
        OnLoadOfflineInstallData(manager, folder);
}

void OfflinePanel::OnOfflinePlugins(ControlEventArgs&)
{
    // Hands over the shared list itself, so the plugins chosen in the view are the ones the
    // creation finds later.
    manager.GetView().SelectOfflinePlugins(GetOfflineDataState().OfflinePlugins);
}

// Looks the boxes up by caption. These strings must equal the ones given to AddIncludeBox, or the
// creation would ask for a box under a name that is not found.
bool OfflinePanel::FindOption(const YString& checkBoxName, bool& checked) const
{
    return FindNamedOption({{u"PC installer", offInstallerPcCheck},
                            {u"macOS installer", offInstallerMacCheck},
                            {u"All plugin versions", offAllVersionsCheck}},
                           checkBoxName, checked);
}

// Pairs member names, as strings, with the current pointers. The panel itself is not in the list,
// so EnableControl cannot switch it as a whole; a new control has to be added here before it can
// be enabled by name.
std::vector<NamedControl> OfflinePanel::FieldControls() const
{
    return {{u"offlineFolderSelector", offlineFolderSelector}, {u"offlineDataButton", offlineDataButton},
            {u"loadOfflineDataButton", loadOfflineDataButton}, {u"offInstallerPcCheck", offInstallerPcCheck},
            {u"offInstallerMacCheck", offInstallerMacCheck},   {u"offlinePluginsButton", offlinePluginsButton},
            {u"offAllVersionsCheck", offAllVersionsCheck}};
}

bool OfflinePanel::EnableControl(const YString& fieldName, bool enabled)
{
    return EnableNamedControl(FieldControls(), fieldName, enabled);
}

// Changes the button alone and leaves manager.offlineButtonCaption as it is. A panel built later
// starts from the manager's caption, so a caller that wants the text to last must set both.
void OfflinePanel::SetOfflineButtonCaption(const YString& caption)
{
    offlineDataButton->SetContent(MakeTextPainter(caption, TextLayout::SingleLineVCenter));
}
