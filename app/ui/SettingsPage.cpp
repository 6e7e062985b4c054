/*
 * Builds the plugin settings panel inside a scrolling page and keeps its controls in step with the
 * manager's folders and settings tree. The constructor creates the rows first and then loads the
 * stored flags into the boxes, since loading needs the box pointers. After that, control events
 * drive the handlers, which pass folder changes to the manager, keep at least one plugin format
 * ticked, store the GPU switch and clear the package cache. Other code reaches the controls
 * through two name tables, one by caption and one by field name. Settings reads and writes take
 * the manager's settingsLock, and the package recheck takes its itemsLock.
 */
#include "app/ui/SettingsPage.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/PluginFolders.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/Quarrios.h"
#include "app/startup/OfflineDataLoading.h"
#include "app/startup/SettingsFiles.h"
#include "gui/ControlKind.h"
#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/ScrollerContainer.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YPanel.h"
#include "core/Paths.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "graphics/text/StmlDocument.h"
#include "graphics/text/TextPainter.h"
#include "gui/GuiSettings.h"
#include "io/ProgressState.h"
#include "text/YElement.h"
#include "windows/dialogs/MessageBoxes.h"

namespace {

constexpr int32_t SettingsPanelBorderY = 10;

const char16_t* const VstFolderHelp =
    u"<name>VST plugins directory (64bit)</name> specifies the folder where the 64-bit VST plugins are installed. If "
    u"you specify an invalid folder, the VST plugins will not be available. When you change it, the next "
    u"installation moves the installed plugins to the new folder.<p>If in doubt, click <name>Default</name>.";
// AddDefaultButton replaces {0} with the standard folder, both here and in the VST3 counterpart.
const char16_t* const VstDefaultHelp =
    u"<name>Default</name> sets the VST plugins directory back to the standard folder, {0}.";
const char16_t* const Vst3FolderHelp =
    u"<name>VST3 plugins directory</name> specifies the folder where the VST3 plugins are installed. When you change "
    u"it, the next installation moves the installed plugins to the new folder, after which you need to rescan the "
    u"plugins in your host.<p>Some hosts only scan the standard VST3 folders, so keep the default one, {0}, unless "
    u"your host lets you add another folder.";
const char16_t* const Vst3DefaultHelp =
    u"<name>Default</name> sets the VST3 plugins directory back to the standard folder, {0}.";
// The text stops after the colon on purpose: BuildFormatsRow appends the host list from the
// installer definition. The VST3 text works the same way, while the AAX text is complete as it
// stands.
const char16_t* const VstCheckHelp =
    u"<name>VST</name> installs the VST versions of the plugins. You can disable this if you do not need VST "
    u"plugins.<p>VST is supported by: ";
const char16_t* const Vst3CheckHelp =
    u"<name>VST3</name> installs the VST3 versions of the plugins. You can disable this if you do not need VST3 "
    u"plugins.<p>VST3 is supported by: ";
const char16_t* const AaxCheckHelp =
    u"<name>AAX</name> installs the AAX versions of the plugins. You can disable this if you do not need AAX "
    u"plugins.<p>AAX is supported by Pro Tools.";
const char16_t* const AutoPkgUpdateHelp =
    u"<name>Auto plugin updates</name> applies only to the <value>Latest</value> and <value>Latest + beta</value> "
    u"version modes. It has no effect when a specific plugin version is selected. If enabled, updates are installed "
    u"automatically without asking you. If disabled, you are asked whether to proceed with each update.";
const char16_t* const AutoSelfUpdateHelp =
    u"<name>Auto installer updates</name> updates the Quarrio itself automatically, without asking you.<p>If "
    u"disabled, you can choose whether to update the Quarrio to the newest version or not. It is strongly "
    u"recommended to keep this option enabled, as the updates bring all essential bug fixes and security updates to "
    u"the Quarrio.";
const char16_t* const AutoClearPkgsHelp =
    u"<name>Auto clear packages</name> makes the Quarrio automatically delete installation packages that are no "
    u"longer used, such as packages of older or other versions.<p>Disabling it is useful if you want to compare the "
    u"behaviour of an older plugin version with the current one and don't want to download all the packages again "
    u"on each version change. Otherwise it is recommended to keep this option enabled, which can save a lot of disc "
    u"space.";
// {0} and {1} both receive the product name, so FormatText needs two arguments here.
const char16_t* const GpuHelp =
    u"<name>GPU acceleration</name> lets {0} draw its window using the graphics card. Disable it if the window is "
    u"not drawn properly or the application crashes, which can happen with outdated graphics drivers. It affects "
    u"only {1}, not the plugins. Changing it requires a restart, so it cannot be changed while an installation is in "
    u"progress.";
// Begins with a paragraph tag because it is appended to GpuHelp and never shown alone.
const char16_t* const SoftwareRasteriserHelp =
    u"<p>On this computer the setting has no effect: its OpenGL is a software rasteriser, which draws no faster than "
    u"{0} does without it, so the window is drawn without the graphics card either way.";
// Plain text with line feeds, because it goes through ShowQuestionBox. The two clear questions
// below carry mark-up and go through AskStyled instead.
const char16_t* const RestartQuestion =
    u"{0} has to be restarted for the change of GPU acceleration to take effect. Restart now?\n\nIf you choose No, "
    u"the change is applied the next time you start {1}.";
const char16_t* const ClearPackagesHelp =
    u"<name>Clear plugin packages</name> button deletes ALL plugin installation package files (the package cache). "
    u"While it is generally not recommended, as the installer keeps this cache as small as possible, it can be "
    u"helpful if you have very limited disk space. Use it after completing the plugin or instrument installation, "
    u"when no further installations or updates are expected. Clearing the cache can free up to 700MB of disk space, "
    u"but future plugin installations will need to download the necessary packages again.";
const char16_t* const NothingToClearText =
    u"Nothing to delete, plugin installation packages have already been cleared.";
const char16_t* const ClearQuestionOffline =
    u"Are you sure you want to delete all <b>plugin</b> installation packages?<p><p>Since you are in offline mode, "
    u"this operation will prevent any further plugin installations.<p><p>Note: To install plugins again, you will "
    u"need to load the offline installation data.";
const char16_t* const ClearQuestionOnline =
    u"Are you sure you want to delete all <b>plugin</b> installation packages?<p><p>Future plugin installations or "
    u"updates will require re-downloading these files.";
// The message of the first failed deletion is appended after the colon.
const char16_t* const ClearFailedText = u"Unable to delete plugin installation packages, error: ";
const char16_t* const ClearedText = u"All packages have been successfully deleted.";
const char16_t* const NoFormatText =
    u"Invalid plugin interface configuration detected. At least one interface must be selected.";

// StoredGpuSetting reads this key and OnGpuChanged writes it, so both must use the same one.
const YKey GpuEnabledKey("GPUEnabled");
constexpr int32_t ButtonMinimumHeight = 24;
constexpr int32_t ButtonBorderY = 8;

// A missing attribute gives an empty string, so the help text then simply ends after its
// "supported by" lead-in.
YString HostsOf(const YElement& definition, const YKey& attribute)
{
    const AttributeNode* found = definition.FindAttribute(attribute);
    return found != nullptr ? found->value.ToText() : YString();
}

// A null box counts as unticked, and any state other than 0 counts as ticked.
bool IsChecked(const YCheckBox* box)
{
    return box != nullptr && box->GetState() != 0;
}

}  // namespace

// Looks a box up by its caption, ignoring case but comparing the whole text: "vst" finds "VST" and
// not "VST3". The return value says whether the caption is known, and checked receives the state.
// When nothing matches, checked keeps the caller's value, so the caller must test the result
// before using it.
bool FindNamedOption(const std::vector<NamedCheckBox>& boxes, const YString& text, bool& checked)
{
    for (const NamedCheckBox& entry : boxes) {
        if (text.EqualsNoCase(YString(entry.text))) {
            checked = IsChecked(entry.box);
            return true;
        }
    }
    return false;
}

// Unlike the caption lookup, this compares with the string's own equality on the field name. False
// means that no entry has that name and nothing was changed, which lets a caller try another
// table. The control of a matching entry is used without a null check, so it must exist by then.
bool EnableNamedControl(const std::vector<NamedControl>& controls, const YString& field, bool enabled)
{
    for (const NamedControl& entry : controls) {
        if (field == YString(entry.field)) {
            entry.control->SetEnabled(enabled);
            return true;
        }
    }
    return false;
}

ScrollerContainer* CreateSettingsScroller(YControl* pagesPanel)
{
    auto* page = new ScrollerContainer(pagesPanel, YString(u"Settings"), ScrollerContainer::AllowVertical,
                                       ControlKind::NoBackground);
    // The flag is added to the options the constructor has already set, so vertical scrolling
    // stays allowed.
    page->Options |= ScrollerContainer::WheelWithoutModifier;
    return page;
}

// The order matters. The panel must exist before the rows, which use it as their parent, and the
// boxes must exist before the two load calls, which write to them through OptionBoxes. The GPU box
// is not part of those loads, because BuildApplicationRow sets its state itself.
SettingsPage::SettingsPage(Quarrios& owner, ScrollerContainer& page, SettingsPageServices given)
    : manager(owner), services(std::move(given))
{
    YPanel* content = page.Inner;
    settingsPanel = new YPanel(content, YString(u"PluginSettingsPanel"), PanelFrame::Shown);
    (new YSideLayout(content, SideTop))->AddControl(settingsPanel);
    settingsPanel->SetLayoutBorder(LayoutAxis::Y, SettingsPanelBorderY);
    settingsPanel->SetCaption(YString(u"Plugin settings"), CaptionKind::Normal);
    BuildFolderRows();
    BuildFormatsRow();
    BuildAdditionalRow();
    BuildApplicationRow();
    BuildClearButton();
    LoadFormatStates();
    LoadAutomaticStates();
}

bool SettingsPageServices::DefaultGpuEnabled()
{
    return DefaultGpuSwitch() != 0;
}

// The controls were created with a parent and are not deleted here. Their events are connected to
// this object, so it must still exist whenever one of them can fire.
SettingsPage::~SettingsPage() = default;

YString SettingsPage::StandardVstFolder() const
{
    // A manager without an isElevated callback is treated as not elevated.
    return GetDefaultVstFolder(manager.isElevated ? manager.isElevated() : false);
}

YString SettingsPage::StandardVst3Folder() const
{
    return GetDefaultVst3Setting(manager);
}

// The path field receives a pointer to boundText, not a copy, so the string must outlive the
// selector. The field is read-only, so the user changes the folder through the chooser or the
// Default button and cannot type a path.
YPathSelector* CreateFolderSelector(YControl* parent, YString& boundText, const FolderChooser& chooser)
{
    auto* selector = new YPathSelector(parent, YString(), YString());
    selector->PathField->Text = &boundText;
    selector->PathField->SetReadOnly(true);
    selector->chooseFolder = chooser;
    selector->SelectButton->SetContent(MakeTextPainter(YString(u"Browse"), StdIcon::Search, YTextPainter::IconLeft));
    return selector;
}

YPathSelector* SettingsPage::CreateFolderRow(const YString& label, YString& boundText)
{
    YPathSelector* selector = CreateFolderSelector(settingsPanel, boundText, services.chooseFolder);
    // Without an addRow service the selector is still created under the panel, only with no
    // labelled row around it.
    if (services.addRow)
        services.addRow(*settingsPanel, MakeTextPainter(label, TextLayout::SingleLineVCenter), *selector);
    return selector;
}

// The folder given here serves only the help text. The click handlers work out the standard folder
// again when they run.
YButton* SettingsPage::AddDefaultButton(YPathSelector& selector, const YString& helpFormat, const YString& folder)
{
    auto* button = new YButton(&selector, YString(u"Default"),
                               MakeTextPainter(YString(u"Default"), TextLayout::SingleLineVCenter));
    (new YSideLayout(&selector, SideRight))->AddControl(button);
    // The further right side layout shows it left of Browse: Tab reaches it before Browse too.
    selector.MoveChildBefore(button, selector.SelectButton);
    button->SetLayoutRatio(LayoutAxis::X, 0);
    button->SetHelpText(FormatText(helpFormat, folder));
    return button;
}

// The handlers are connected per selector, so a change in one folder never runs the other folder's
// code.
void SettingsPage::BuildFolderRows()
{
    vstFolderSelector = CreateFolderRow(YString(u"VST plugins directory (64bit)"), manager.vstFolder);
    vstFolderSelector->OnChangeEvent.Connect(this, &SettingsPage::OnVstFolderChanged);
    vstFolderSelector->SetHelpText(YString(VstFolderHelp));
    vstDefaultButton = AddDefaultButton(*vstFolderSelector, YString(VstDefaultHelp), StandardVstFolder());
    vstDefaultButton->ClickEvent.Connect(this, &SettingsPage::OnVstFolderDefault);

    const YString standardVst3 = StandardVst3Folder();
    // An empty vst3Folder means that no folder of the user's own is set. The field is therefore
    // bound to effectiveVst3Folder, which holds the standard folder in that case, so showing the
    // default does not write it into vst3Folder. With vst3Folder set to "/opt/vst3", both strings
    // hold "/opt/vst3".
    manager.effectiveVst3Folder = manager.vst3Folder.IsEmpty() ? standardVst3 : manager.vst3Folder;
    vst3FolderSelector = CreateFolderRow(YString(u"VST3 plugins directory"), manager.effectiveVst3Folder);
    vst3FolderSelector->OnChangeEvent.Connect(this, &SettingsPage::OnVst3FolderChanged);
    vst3FolderSelector->SetHelpText(FormatText(YString(Vst3FolderHelp), standardVst3));
    vst3DefaultButton = AddDefaultButton(*vst3FolderSelector, YString(Vst3DefaultHelp), standardVst3);
    vst3DefaultButton->ClickEvent.Connect(this, &SettingsPage::OnVst3FolderDefault);
}

YPanel* SettingsPage::AddOptionRow(const char16_t* id, const char16_t* label)
{
    auto* row = new YPanel(settingsPanel, YString(id), PanelFrame::None);
    if (services.addRow)
        services.addRow(*settingsPanel, MakeTextPainter(YString(label), TextLayout::SingleLineVCenter), *row);
    // AddOptionBox places its boxes in the last layout of the row, so this layout must be added
    // before the first box.
    new YSideLayout(row, SideTop);
    return row;
}

YCheckBox* SettingsPage::AddOptionBox(YPanel& row, const char16_t* id, const char16_t* text, const YString& help)
{
    // The starting state of 1 is a placeholder: the load calls, or BuildApplicationRow for the GPU
    // box, replace it with the stored value before the constructor ends.
    auto* box = new YCheckBox(&row, YString(id), MakeTextPainter(YString(text), TextLayout::SingleLineVCenter),
                              YBinding<int8_t>(1));
    // Takes the row's newest layout, which is the one AddOptionRow made. A row without any layout
    // would give index -1, so rows must come from AddOptionRow.
    row.GetLayouts()[row.GetLayouts().GetCount() - 1]->AddControl(box);
    box->SetLayoutRatio(LayoutAxis::X, 0);
    box->SetHelpText(help);
    // The box shows its setting: the window's saved state must not tick it otherwise.
    box->SetFlag(ControlFlag::enablesavestate, false);
    return box;
}

void SettingsPage::BuildFormatsRow()
{
    YPanel* formats = AddOptionRow(u"Formats", u"Audio plugins installation type");
    const YString vstHosts = HostsOf(manager.installerDefinition, YKey("hostsVST"));
    const YString vst3Hosts = HostsOf(manager.installerDefinition, YKey("hostsVST3"));
    vstCheck = AddOptionBox(*formats, u"VST", u"VST", YString(VstCheckHelp) + vstHosts);
    vst3Check = AddOptionBox(*formats, u"VST3", u"VST3", YString(Vst3CheckHelp) + vst3Hosts);
    aaxCheck = AddOptionBox(*formats, u"AAX", u"AAX", YString(AaxCheckHelp));
    // The three boxes share one handler because the rule it keeps, at least one format ticked,
    // concerns them together. The handler tells them apart by the event's sender.
    for (YCheckBox* box : {vstCheck, vst3Check, aaxCheck})
        box->OnChangeEvent.Connect(this, &SettingsPage::OnFormatChanged);
}

void SettingsPage::BuildAdditionalRow()
{
    YPanel* additional = AddOptionRow(u"Additional", u"Additional installation settings");
    autoPkgUpdateCheck =
        AddOptionBox(*additional, u"AutoPkgUpdate", u"Auto plugin updates", YString(AutoPkgUpdateHelp));
    autoSelfUpdateCheck =
        AddOptionBox(*additional, u"AutoSelfUpdate", u"Auto installer updates", YString(AutoSelfUpdateHelp));
    autoClearPkgsCheck =
        AddOptionBox(*additional, u"AutoClearPkgs", u"Auto clear packages", YString(AutoClearPkgsHelp));
}

void SettingsPage::BuildApplicationRow()
{
    YPanel* application = AddOptionRow(u"Application", u"Application settings");
    YString gpuHelp = FormatText(YString(GpuHelp), EditionProductName, EditionProductName);
    // The box keeps showing the stored switch, which a computer with a GPU would use.
    if (SoftwareRasteriserOnly.load())
        gpuHelp += FormatText(YString(SoftwareRasteriserHelp), EditionProductName);
    gpuCheck = AddOptionBox(*application, u"GPU", u"GPU acceleration", gpuHelp);
    // The state is set before the handler is connected, so loading the stored value cannot be
    // taken for a change by the user.
    gpuCheck->SetState(YBinding<int8_t>(StoredGpuSetting() ? 1 : 0));
    gpuCheck->OnChangeEvent.Connect(this, &SettingsPage::OnGpuChanged);
}

void SettingsPage::BuildClearButton()
{
    clearPackagesButton = new YButton(
        settingsPanel, YString(), MakeTextPainter(YString(u"Clear plugin packages"), TextLayout::SingleLineVCenter));
    (new YSideLayout(settingsPanel, SideTop))->AddControl(clearPackagesButton);
    clearPackagesButton->SetLayoutRatio(LayoutAxis::X, 0);
    clearPackagesButton->SetMinClientSize(LayoutAxis::Y, ButtonMinimumHeight);
    clearPackagesButton->SetLayoutBorder(LayoutAxis::Y, ButtonBorderY);
    clearPackagesButton->SetHelpText(YString(ClearPackagesHelp));
    clearPackagesButton->ClickEvent.Connect(this, &SettingsPage::OnClearPackages);
}

// Takes settingsLock itself and releases it on return. When the key has no stored value, the
// default supplied by the services applies.
bool SettingsPage::StoredGpuSetting()
{
    ScopedLock hold(manager.settingsLock);
    return ReadFlagSetting(manager.packageSettings, GpuEnabledKey, services.gpuDefault);
}

// The captions are both the lookup names for FindOption and the keys by which LoadStoredStates
// finds each setting. The order counts too: the load methods pick entries by index, 0 to 2 for the
// formats and 3 to 5 for the automatic options. Inserting or moving an entry means changing those
// indexes as well.
std::vector<NamedCheckBox> SettingsPage::OptionBoxes() const
{
    return {{u"VST", vstCheck},
            {u"VST3", vst3Check},
            {u"AAX", aaxCheck},
            {u"Auto plugin updates", autoPkgUpdateCheck},
            {u"Auto installer updates", autoSelfUpdateCheck},
            {u"Auto clear packages", autoClearPkgsCheck},
            {u"GPU acceleration", gpuCheck}};
}

// Each caption must be one that FindSettingsCheckBox knows, because its result is used without a
// null check. The entry found supplies both the key and the default for a value not yet stored.
void SettingsPage::LoadStoredStates(const std::vector<NamedCheckBox>& boxes)
{
    ScopedLock hold(manager.settingsLock);
    for (const NamedCheckBox& entry : boxes) {
        const SettingsCheckBox* setting = FindSettingsCheckBox(YString(entry.text));
        const bool on = ReadFlagSetting(manager.packageSettings, setting->key, setting->defaultValue);
        entry.box->SetState(YBinding<int8_t>(on ? 1 : 0));
    }
}

void SettingsPage::LoadAutomaticStates()
{
    const std::vector<NamedCheckBox> boxes = OptionBoxes();
    // Index 6, the GPU box, is left out: its default comes from the services and not from the
    // settings table.
    LoadStoredStates({boxes[3], boxes[4], boxes[5]});
}

void SettingsPage::LoadFormatStates()
{
    const std::vector<NamedCheckBox> boxes = OptionBoxes();
    LoadStoredStates({boxes[0], boxes[1], boxes[2]});
    // A silent run takes its formats from the command line.
    if (SilentRun.load())
        return;
    // Copies the loaded boxes into the manager, so that its format fields match what the page
    // shows from the start.
    manager.formatVst = IsChecked(vstCheck) ? 1 : 0;
    manager.formatVst3 = IsChecked(vst3Check) ? 1 : 0;
    manager.formatAax = IsChecked(aaxCheck) ? 1 : 0;
}

void SettingsPage::OnVstFolderChanged(ControlEventArgs&)
{
    // The field is bound to manager.vstFolder itself, so that string is what gets handed to
    // SetVstFolder.
    manager.SetVstFolder(manager.vstFolder);
}

void SettingsPage::OnVstFolderDefault(ControlEventArgs&)
{
    manager.SetVstFolder(StandardVstFolder());
}

void SettingsPage::OnVst3FolderChanged(ControlEventArgs&)
{
    // Passes a copy, so the argument stays the same even if effectiveVst3Folder is rewritten
    // during the call.
    manager.SetVst3Folder(YString(manager.effectiveVst3Folder));
}

void SettingsPage::OnVst3FolderDefault(ControlEventArgs&)
{
    manager.SetVst3Folder(StandardVst3Folder());
}

// Refuses to leave all formats off. If only VST3 is ticked and the user unticks it, all three read
// 0, the message appears, and VST3 as the sender goes back to 1. If the tick raises the event
// again, the first test passes and the handler returns. The manager's format fields are not
// written here.
void SettingsPage::OnFormatChanged(ControlEventArgs& args)
{
    if (IsChecked(vstCheck) || IsChecked(vst3Check) || IsChecked(aaxCheck))
        return;
    manager.GetView().ShowInformationOkBox(YString(NoFormatText), YString());
    for (YCheckBox* box : {vstCheck, vst3Check, aaxCheck})
        if (args.sender == static_cast<void*>(box))
            box->SetState(YBinding<int8_t>(1));
}

void SettingsPage::ShowFolderInField(PluginFolderKind kind, const YString& folder)
{
    // Every kind other than Vst goes to the VST3 field.
    YPathSelector* selector = kind == PluginFolderKind::Vst ? vstFolderSelector : vst3FolderSelector;
    selector->PathField->SetText(folder);
    selector->PathField->Refresh();
}

// False means that the page has no box with this caption, and the caller has to get the answer
// elsewhere.
bool SettingsPage::FindOption(const YString& checkBoxName, bool& checked) const
{
    return FindNamedOption(OptionBoxes(), checkBoxName, checked);
}

// These strings are the names callers pass to EnableControl, so renaming a member does not require
// changing its string, but changing a string breaks the calls that use it.
std::vector<NamedControl> SettingsPage::FieldControls() const
{
    return {{u"vstFolderSelector", vstFolderSelector},
            {u"vst3FolderSelector", vst3FolderSelector},
            {u"vstCheck", vstCheck},
            {u"vst3Check", vst3Check},
            {u"aaxCheck", aaxCheck},
            {u"autoPkgUpdateCheck", autoPkgUpdateCheck},
            {u"autoSelfUpdateCheck", autoSelfUpdateCheck},
            {u"autoClearPkgsCheck", autoClearPkgsCheck},
            {u"gpuCheck", gpuCheck},
            {u"clearPackagesButton", clearPackagesButton}};
}

bool SettingsPage::EnableControl(const YString& fieldName, bool enabled)
{
    return EnableNamedControl(FieldControls(), fieldName, enabled);
}

// An askStyledQuestion service takes over the question completely. Without one, the mark-up is
// parsed into a document, whose ownership moves into the painter, and shown in a box over the
// settings panel with Yes as the default.
bool SettingsPage::AskStyled(const YString& markup)
{
    if (services.askStyledQuestion)
        return services.askStyledQuestion(markup);
    auto document = std::make_unique<YStmlDocument>();
    document->SetText(markup);
    return ShowQuestionBox(*settingsPanel, MakeDocumentPainter(std::move(document)), BoxDefault::Yes, YString(),
                           CloseWhenInactive::No);
}

void SettingsPage::OnGpuChanged(ControlEventArgs&)
{
    const bool wanted = IsChecked(gpuCheck);
    const bool stored = StoredGpuSetting();
    // Also ends the extra call that resetting the box below may cause: by then the box equals the
    // stored value.
    if (wanted == stored)
        return;
    // The drawing mode changes only with a restart, which running or queued work must not meet.
    if (IsInstallerBusy(manager)) {
        gpuCheck->SetState(YBinding<int8_t>(stored ? 1 : 0));
        return;
    }
    {
        ScopedLock hold(manager.settingsLock);
        // The lock covers just this write. It is released before the save and before the question,
        // so settingsLock is not held while the user decides.
        manager.packageSettings.SetAttribute(GpuEnabledKey, YVariant(static_cast<int8_t>(wanted ? 1 : 0)));
    }
    // A failed save leaves the value in the tree for the next save.
    manager.SaveStateFiles(1);
    QuarriosView& view = manager.GetView();
    // From here on only the restart is at stake. Answering No keeps the new value, which is
    // already in the settings tree.
    if (!view.ShowQuestionBox(FormatText(YString(RestartQuestion), EditionProductName, EditionProductName), true,
                              YString()))
        return;
    // A missing canClose callback counts as a refusal, so the program then keeps running with the
    // new value stored.
    if (!services.canClose || !services.canClose())
        return;
    // The restart and abort flags are set before Dismiss ends the modal loop, so they are already
    // in place when ShowModal returns.
    RestartRequested = true;
    {
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        progress.AbortRequested = true;
    }
    view.Dismiss(ModalCancel);
}

// Returns an empty string on success, otherwise the first error message. A failing entry does not
// stop the others: with three entries of which the second fails, the first and third are deleted,
// the second's message is returned and the cache folder stays. The folder itself is removed only
// after all entries have gone without an error.
YString SettingsPage::DeletePackageCache(const YString& cache)
{
    YStringArray entries;
    // Lists only the direct children, since DeleteFolderTree takes each one with its contents.
    YFile::GetFileList(FileListScope{.folders = true, .files = true, .recurse = false}, YString(), cache, entries);
    YString firstError;
    for (const YString& entry : entries) {
        try {
            YFile::DeleteFolderTree(entry);
        } catch (const YException& e) {
            if (firstError.IsEmpty())
                firstError = e.message;
        }
    }
    if (!firstError.IsEmpty())
        return firstError;
    try {
        YFile::DeleteFolderTree(cache);
    } catch (const YException& e) {
        return e.message;
    }
    return YString();
}

// Brings the records in line with what is left on disk. It works in two passes: the packages are
// checked first, collecting the plugins that still have one, and then each plugin's OfflineData is
// set from that list. A plugin with two packages, one of them deleted, stays marked. The lock is
// held across both passes, so the list cannot go stale between them.
void SettingsPage::RecheckDownloadedPackages()
{
    ScopedLock hold(manager.itemsLock);
    std::vector<PluginRecord*> withData;
    for (const std::unique_ptr<PackageItem>& item : manager.packageItems) {
        // CheckDownloaded stands first in the condition so that it runs for packages without a
        // plugin too.
        if (item->CheckDownloaded() && item->Plugin != nullptr)
            withData.push_back(item->Plugin);
        item->StoreState();
    }
    // A plug-in keeps its offline data while any of its packages is still there.
    for (const std::unique_ptr<PluginRecord>& record : manager.pluginRecords) {
        record->OfflineData = std::find(withData.begin(), withData.end(), record.get()) != withData.end();
        record->StoreState();
    }
}

// Runs once the cache is gone in offline mode, when nothing more can be installed from it.
// Selected tiles of plugins that are not installed are deselected, while installed ones keep their
// selection. Then every tile is made unselectable.
void SettingsPage::LeaveOfflineDataBehind()
{
    QuarriosView& view = manager.GetView();
    for (const std::unique_ptr<PluginRecord>& record : manager.pluginRecords)
        if (!record->Installed && view.IsTileSelected(record.get()))
            view.SetTileSelected(record.get(), false);
    for (const std::unique_ptr<PluginRecord>& record : manager.pluginRecords)
        view.SetTileSelectable(record.get(), false);
    // Cleared before the controls are updated, so that the update runs with the new state.
    offlineDataLoaded = false;
    UpdateOfflineModeControls(manager);
}

void SettingsPage::OnClearPackages(ControlEventArgs&)
{
    QuarriosView& view = manager.GetView();
    const YString cache = JoinPath(UserDataFolder, PackageFolderRecord);
    // A missing folder means there is nothing to delete, so the user is told so without being
    // asked to confirm.
    if (!YFile::Exists(cache)) {
        view.ShowErrorBox(YString(NothingToClearText), YString());
        return;
    }
    if (!AskStyled(YString(offlineMode.load() ? ClearQuestionOffline : ClearQuestionOnline)))
        return;
    const YString error = DeletePackageCache(cache);
    // Runs before the error is examined, because a failed deletion may still have removed some
    // packages and the records must show that.
    RecheckDownloadedPackages();
    if (!error.IsEmpty()) {
        view.ShowErrorBox(YString(ClearFailedText) + error, YString());
        // After a failure, the offline data stays marked as loaded and the tiles keep their state,
        // even in offline mode.
        return;
    }
    view.ShowInformationOkBox(YString(ClearedText), YString());
    if (offlineMode.load())
        LeaveOfflineDataBehind();
}
