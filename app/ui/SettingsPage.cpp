#include "app/ui/SettingsPage.h"

#include <utility>

#include "app/catalog/PluginFolders.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/Quarrios.h"
#include "app/startup/SettingsFiles.h"
#include "controls/ControlKind.h"
#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/ScrollerContainer.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YPanel.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "text/YElement.h"

namespace {

// Text layout: one line, vertically centred.
constexpr uint8_t SingleLine = 24;
// Caption type "normal".
constexpr int32_t NormalCaption = 2;
constexpr int32_t SettingsPanelBorderY = 10;

const char16_t* const VstFolderHelp =
    u"<name>VST plugins directory (64bit)</name> specifies the folder where the 64-bit VST plugins are installed. If "
    u"you specify an invalid folder, the VST plugins will not be available. When you change it, the next "
    u"installation moves the installed plugins to the new folder.<p>If in doubt, click <name>Default</name>.";
const char16_t* const VstDefaultHelp =
    u"<name>Default</name> sets the VST plugins directory back to the standard folder, {0}.";
const char16_t* const Vst3FolderHelp =
    u"<name>VST3 plugins directory</name> specifies the folder where the VST3 plugins are installed. When you change "
    u"it, the next installation moves the installed plugins to the new folder, after which you need to rescan the "
    u"plugins in your host.<p>Some hosts only scan the standard VST3 folders, so keep the default one, {0}, unless "
    u"your host lets you add another folder.";
const char16_t* const Vst3DefaultHelp =
    u"<name>Default</name> sets the VST3 plugins directory back to the standard folder, {0}.";
const char16_t* const VstCheckHelp =
    u"<name>VST</name> installs the VST versions of the plugins. You can disable this if you do not need VST "
    u"plugins.<p>VST is supported by: ";
const char16_t* const Vst3CheckHelp =
    u"<name>VST3</name> installs the VST3 versions of the plugins. You can disable this if you do not need VST3 "
    u"plugins.<p>VST3 is supported by: ";
const char16_t* const AaxCheckHelp =
    u"<name>AAX</name> installs the AAX versions of the plugins. You can disable this if you do not need AAX "
    u"plugins.<p>AAX is supported by Pro Tools.";
const char16_t* const NoFormatText =
    u"Invalid plugin interface configuration detected. At least one interface must be selected.";

YString HostsOf(const YElement& definition, const YKey& attribute)
{
    const AttributeNode* found = definition.FindAttribute(attribute);
    return found != nullptr ? found->value.ToText() : YString();
}

bool IsChecked(const YCheckBox* box)
{
    return box != nullptr && box->GetState() != 0;
}

}  // namespace

ScrollerContainer* CreateSettingsScroller(YControl* pagesPanel)
{
    auto* page = new ScrollerContainer(pagesPanel, YString(u"Settings"), ScrollerContainer::AllowVertical,
                                       static_cast<int32_t>(ControlKind::NoBackground));
    page->Options |= ScrollerContainer::WheelWithoutModifier;
    return page;
}

SettingsPage::SettingsPage(Quarrios& owner, ScrollerContainer& page, SettingsPageServices given)
    : manager(owner), services(std::move(given))
{
    YPanel* content = page.Inner;
    settingsPanel = new YPanel(content, YString(u"PluginSettingsPanel"), PanelFrame::Shown);
    (new YSideLayout(content, SideTop))->AddControl(settingsPanel);
    settingsPanel->LayoutBorder.y = SettingsPanelBorderY;
    settingsPanel->SetCaption(YString(u"Plugin settings"), NormalCaption);
    BuildFolderRows();
    BuildFormatsRow();
    LoadFormatStates();
}

SettingsPage::~SettingsPage() = default;

YString SettingsPage::StandardVstFolder() const
{
    return GetDefaultVstFolder(manager.isElevated ? manager.isElevated() : false);
}

YString SettingsPage::StandardVst3Folder() const
{
    return GetDefaultVst3Setting(manager);
}

FolderSelector* SettingsPage::CreateFolderRow(const YString& label, YString& boundText)
{
    auto* selector = new FolderSelector(settingsPanel, YString(), boundText, services.chooseFolder);
    if (services.addRow)
        services.addRow(*settingsPanel, MakeTextPainter(label, SingleLine), *selector);
    SetBrowseCaption(*selector);
    return selector;
}

YButton* SettingsPage::AddDefaultButton(FolderSelector& selector, const YString& helpFormat, const YString& folder)
{
    auto* button = new YButton(&selector, YString(u"Default"), MakeTextPainter(YString(u"Default"), SingleLine));
    (new YSideLayout(&selector, SideRight))->AddControl(button);
    button->LayoutRatio.x = 0;
    button->SetHelpText(FormatText(helpFormat, folder));
    return button;
}

void SettingsPage::BuildFolderRows()
{
    vstFolderSelector = CreateFolderRow(YString(u"VST plugins directory (64bit)"), manager.vstFolder);
    vstFolderSelector->OnChangeEvent.Connect(this, &SettingsPage::OnVstFolderChanged);
    vstFolderSelector->SetHelpText(YString(VstFolderHelp));
    vstDefaultButton = AddDefaultButton(*vstFolderSelector, YString(VstDefaultHelp), StandardVstFolder());
    vstDefaultButton->ClickEvent.Connect(this, &SettingsPage::OnVstFolderDefault);

    const YString standardVst3 = StandardVst3Folder();
    manager.effectiveVst3Folder = manager.vst3Folder.IsEmpty() ? standardVst3 : manager.vst3Folder;
    vst3FolderSelector = CreateFolderRow(YString(u"VST3 plugins directory"), manager.effectiveVst3Folder);
    vst3FolderSelector->OnChangeEvent.Connect(this, &SettingsPage::OnVst3FolderChanged);
    vst3FolderSelector->SetHelpText(FormatText(YString(Vst3FolderHelp), standardVst3));
    vst3DefaultButton = AddDefaultButton(*vst3FolderSelector, YString(Vst3DefaultHelp), standardVst3);
    vst3DefaultButton->ClickEvent.Connect(this, &SettingsPage::OnVst3FolderDefault);
}

void SettingsPage::BuildFormatsRow()
{
    auto* formats = new YPanel(settingsPanel, YString(u"Formats"), PanelFrame::None);
    if (services.addRow)
        services.addRow(*settingsPanel, MakeTextPainter(YString(u"Audio plugins installation type"), SingleLine),
                        *formats);
    auto* column = new YSideLayout(formats, SideTop);
    const struct {
        const char16_t* name;
        YCheckBox** field;
        YString help;
    } boxes[] = {
        {u"VST", &vstCheck, YString(VstCheckHelp) + HostsOf(manager.installerDefinition, YKey("hostsVST"))},
        {u"VST3", &vst3Check, YString(Vst3CheckHelp) + HostsOf(manager.installerDefinition, YKey("hostsVST3"))},
        {u"AAX", &aaxCheck, YString(AaxCheckHelp)},
    };
    for (const auto& entry : boxes) {
        auto* box = new YCheckBox(formats, YString(entry.name), MakeTextPainter(YString(entry.name), SingleLine),
                                  YBinding<int8_t>(1));
        column->AddControl(box);
        box->LayoutRatio.x = 0;
        box->SetHelpText(entry.help);
        box->OnChangeEvent.Connect(this, &SettingsPage::OnFormatChanged);
        *entry.field = box;
    }
}

void SettingsPage::LoadFormatStates()
{
    {
        ScopedLock hold(manager.settingsLock);
        for (YCheckBox* box : {vstCheck, vst3Check, aaxCheck}) {
            const SettingsCheckBox* setting = FindSettingsCheckBox(box->Id);
            const bool on = ReadFlagSetting(manager.packageSettings, setting->key, setting->defaultValue);
            box->SetState(YBinding<int8_t>(on ? 1 : 0));
        }
    }
    // A silent run takes its formats from the command line.
    if (SilentRun.load())
        return;
    manager.formatVst = IsChecked(vstCheck) ? 1 : 0;
    manager.formatVst3 = IsChecked(vst3Check) ? 1 : 0;
    manager.formatAax = IsChecked(aaxCheck) ? 1 : 0;
}

void SettingsPage::OnVstFolderChanged(ControlEventArgs&)
{
    manager.SetVstFolder(manager.vstFolder);
}

void SettingsPage::OnVstFolderDefault(ControlEventArgs&)
{
    manager.SetVstFolder(StandardVstFolder());
}

void SettingsPage::OnVst3FolderChanged(ControlEventArgs&)
{
    manager.SetVst3Folder(YString(manager.effectiveVst3Folder));
}

void SettingsPage::OnVst3FolderDefault(ControlEventArgs&)
{
    manager.SetVst3Folder(StandardVst3Folder());
}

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
    FolderSelector* selector = kind == PluginFolderKind::Vst ? vstFolderSelector : vst3FolderSelector;
    selector->Field->SetText(folder);
    selector->Field->Refresh();
}

bool SettingsPage::FindOption(const YString& checkBoxName, bool& checked) const
{
    for (const YCheckBox* box : {vstCheck, vst3Check, aaxCheck}) {
        if (box->Id.EqualsNoCase(checkBoxName)) {
            checked = IsChecked(box);
            return true;
        }
    }
    return false;
}

YControl* SettingsPage::FindField(const YString& fieldName) const
{
    const struct {
        const char16_t* name;
        YControl* control;
    } fields[] = {
        {u"vstFolderSelector", vstFolderSelector},
        {u"vst3FolderSelector", vst3FolderSelector},
        {u"vstCheck", vstCheck},
        {u"vst3Check", vst3Check},
        {u"aaxCheck", aaxCheck},
    };
    for (const auto& field : fields)
        if (fieldName == YString(field.name))
            return field.control;
    return nullptr;
}

bool SettingsPage::EnableControl(const YString& fieldName, bool enabled)
{
    YControl* control = FindField(fieldName);
    if (control == nullptr)
        return false;
    control->SetEnabled(enabled);
    return true;
}
