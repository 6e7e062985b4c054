#include "presets/style/YBaseStyleConfiguration.h"

#include <algorithm>
#include <optional>

#include "gui/WindowSystem.h"
#include "presets/window/PresetsWindow.h"
#include "styles/YTexturedStylesBase.h"

namespace {

YControl* OwnerWindowOf(YControl* opener)
{
    if (opener == nullptr || opener->TestFlag(ControlFlag::IsRoot))
        return nullptr;
    return opener;
}

}  // namespace

YBaseStyleConfiguration::YBaseStyleConfiguration(YControl* opener, YTexturedStylesBase& style)
    : YControl(GuiRootOf(opener), YString("YBaseStyleConfiguration")), configured(style)
{
    InitWindow(OwnerWindowOf(opener), YString("Style configuration"));
    SetFlag(ControlFlag::savewindowsize, false);
    SetFlag(ControlFlag::savesubcontrolstate, false);
    SetWindowStyle(&style);
    style.StoreSettings(snapshot);
    schemes.presetable.style = &style;
    schemes.PresetLoadedEvent.Connect(this, &YBaseStyleConfiguration::OnPresetApplied);
}

YBaseStyleConfiguration::~YBaseStyleConfiguration() = default;

void YBaseStyleConfiguration::DetachModuleStyle()
{
    YWindows* windows = GetGuiObject();
    if (GetGuiModule() == nullptr || GetGuiModule()->GetStyle() == nullptr || windows == nullptr)
        return;
    GetGuiModule()->style = windows->DetachSharedStyle(GetGuiModule()->style);
}

void YBaseStyleConfiguration::LoadStyle(YElement& settings)
{
    // A fixed package's Load changes nothing by design (a handed-in package is never replaced);
    // the window still has to change its colours, size and switches, which live in the package.
    if (configured.IsPackageFixed())
        configured.YTexturedStylesBase::Load(settings);
    else
        configured.Load(settings);
}

YControl* YBaseStyleConfiguration::ShownPresetsWindow()
{
    // The schemes' Presets window while it is open and shown with a size.
    PresetsWindow* presets = schemes.presetsWindow;
    if (presets == nullptr || !presets->IsShownInTree(true))
        return nullptr;
    const YPoint size = presets->GetEffectiveSize();
    return size.x > 0 && size.y > 0 ? presets : nullptr;
}

void YBaseStyleConfiguration::PropagateStyleChange(bool detach)
{
    if (detach)
        DetachModuleStyle();
    // A style change lays every window out again; the Presets window the user is working in
    // keeps at least its size (measured as a collapsed window shows it).
    std::optional<YPoint> presetsSize;
    if (YControl* presets = ShownPresetsWindow())
        presetsSize = presets->GetEffectiveSize();

    YStyles* style = GetStyle();
    style->ReadDefinition(style->ownerModule);
    if (YWindows* windows = GetGuiObject())
        windows->UpdateStyle(style);

    YControl* presets = ShownPresetsWindow();
    if (presets == nullptr || !presetsSize) {
        Activate();
        return;
    }
    const YPoint now = presets->GetEffectiveSize();
    presets->SetSize(std::max(presetsSize->x, now.x), std::max(presetsSize->y, now.y));
    presets->Activate();
}

void YBaseStyleConfiguration::OnStyleChosen(ControlEventArgs&)
{
    ApplySettings(StyleDefaults::Yes, ReapplyOnly::No);
}

void YBaseStyleConfiguration::OnSettingChanged(ControlEventArgs&)
{
    ApplySettings(StyleDefaults::No, ReapplyOnly::No);
}

void YBaseStyleConfiguration::OnSwitchChanged(EventArgument&)
{
    ApplySettings(StyleDefaults::No, ReapplyOnly::No);
}

void YBaseStyleConfiguration::OnPresetApplied(EventArgument&)
{
    ApplySettings(StyleDefaults::No, ReapplyOnly::Yes);
}

void YBaseStyleConfiguration::OnCancel(ControlEventArgs&)
{
    DetachModuleStyle();
    LoadStyle(snapshot);
    PropagateStyleChange(true);
    EndModal(ModalCancel);
}
