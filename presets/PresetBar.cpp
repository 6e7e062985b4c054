// The preset bar, the clipboard buttons and the random-settings item of YPresetManager, with
// their click handlers and the bar's update.
#include "presets/PresetBar.h"

#include "controls/YControl.h"
#include "controls/standard/YButton.h"
#include "core/YException.h"
#include "graphics/text/TextPainter.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"
#include "presets/RandomPresetName.h"
#include "presets/YPresetManager.h"
#include "windows/dialogs/MessageBoxes.h"

namespace {

constexpr int8_t PresetsPlace = -100;
constexpr int8_t PreviousPlace = -99;
constexpr int8_t NextPlace = -98;
constexpr int8_t RandomPresetPlace = -97;
constexpr int8_t SavePlace = -96;
constexpr int8_t CreatePlace = -95;
constexpr int8_t ClipboardPlace = -91;
constexpr int8_t RandomSettingsPlace = -90;
constexpr int32_t TextItemWeight = 100;
constexpr int32_t TextItemMaximalWidth = 320;

// The command window of a bar item's click: the control the item is attached to.
YControl* CommandWindowOf(const EventArgument& args)
{
    auto* item = static_cast<YControlAttachment*>(args.sender);
    return item != nullptr ? item->owner : nullptr;
}

YControlAttachment* NewItem(const char* id, const YTextPainterPtr& label, int8_t place, const char* help)
{
    auto* item = new YControlAttachment(YString::FromLatin1(id), label, ItemSwitch::Plain, BoolBinding());
    item->orderKey = place;
    if (help != nullptr)
        item->helpText = YString::FromLatin1(help);
    return item;
}

void SetEnabled(YControlAttachment& item, bool enabled)
{
    item.flags = enabled ? item.flags | YControlAttachment::Enabled : item.flags & ~YControlAttachment::Enabled;
    if (item.button != nullptr)
        item.button->SetEnabled(enabled);
}

// The error of "Create" or "Save" in a box over the clicking control.
void ShowCommandError(YControl* commandWindow, const YException& error)
{
    if (commandWindow != nullptr)
        ShowErrorBox(*commandWindow, MakeTextPainter(error.message, TextLayout::Left), YString());
}

}  // namespace

PresetsListItem::PresetsListItem(YPresetManager* owner, const YTextPainterPtr& label)
    : YControlAttachment(YString("Presets"), label, ItemSwitch::Plain, BoolBinding()), manager(owner)
{
}

PresetsListItem::~PresetsListItem()
{
    EventArgument args;
    args.sender = this;
    destroyedEvent.ExecuteImmediately(args);
}

PresetsListItem* YPresetManager::CreatePresetBar(YControl* parent, const PresetBarOptions& options)
{
    showsPresetName = options.showText >= 1;
    const YTextPainterPtr label =
        showsPresetName
            ? MakeTextPainter(currentPreset->CurrentPresetName.IsEmpty() ? caption : currentPreset->CurrentPresetName,
                              StdIcon::Presets, YTextPainter::IconLeft)
            : MakeTextPainter(StdIcon::Presets, FitPlacement::Centered);
    auto* presets = new PresetsListItem(this, label);
    presets->orderKey = PresetsPlace;
    presets->flags &= ~YControlAttachment::Enabled;  // UpdatePresetsButton enables the bar
    presetsItem = presets;
    barItems.push_back(presets);
    presets->destroyedEvent.Connect(this, &YPresetManager::OnPresetsItemDestroyed);
    if (showsPresetName) {
        presets->flags |= YControlAttachment::PreferAlternateContent;
        presets->alternates[2] = label;
        presets->layoutRatioX = TextItemWeight;
        presets->maximalWidth = TextItemMaximalWidth;
    }
    presets->pressEvent.Connect(this, options.menuMode ? &YPresetManager::OnPresetsMenuItemClick
                                                       : &YPresetManager::OnPresetsItemClick);
    parent->AddAttachment(presets);
    presets->helpText = YString(
        "<name><img icon=presets /> Presets</name> button displays a window where you can load and manage available "
        "presets. Hold <control>Ctrl</control> when clicking to load a random preset instead.");

    YControlAttachment* last = presets;
    const auto add = [&](YControlAttachment* item, void (YPresetManager::*click)(EventArgument&)) {
        barItems.push_back(item);
        item->pressEvent.Connect(this, click);
        parent->AddAttachment(item);
        last = item;
    };
    if (options.withStepAndSave) {
        add(NewItem("Previous", MakeTextPainter(StdIcon::LeftTriangle, FitPlacement::Centered), PreviousPlace,
                    "<name><img icon=lefttriangle> Left arrow</name> button loads the previous preset."),
            &YPresetManager::OnPreviousClick);
        add(NewItem("Next", MakeTextPainter(StdIcon::RightTriangle, FitPlacement::Centered), NextPlace,
                    "<name><img icon=righttriangle> Right arrow</name> button loads the next preset."),
            &YPresetManager::OnNextClick);
    }
    if (options.withRandom)
        add(NewItem("Random", MakeTextPainter(StdIcon::Randomize, FitPlacement::Centered), RandomPresetPlace,
                    "<name><img icon=randomize> Randomize</name> button loads a random preset."),
            &YPresetManager::OnRandomPresetClick);
    if (options.withStepAndSave && showsPresetName) {
        if (SecretFeatures.load())
            add(NewItem("Save", MakeTextPainter(StdIcon::Save, FitPlacement::Centered), SavePlace,
                        "<name><img icon=save> Save</name> button overwrites the current preset with the current "
                        "settings."),
                &YPresetManager::OnSaveClick);
        add(NewItem("Create", MakeTextPainter(StdIcon::Add, FitPlacement::Centered), CreatePlace, nullptr),
            &YPresetManager::OnCreateClick);
    }
    last->flags |= YControlAttachment::GapRight;
    return presets;
}

void YPresetManager::CreateClipboardButtons(YControl* parent)
{
    YControlAttachment* copy =
        NewItem("Copy", MakeTextPainter(StdIcon::ClipboardCopy, FitPlacement::Centered), ClipboardPlace,
                "<name><img icon=clipboardcopy> Copy</name> button copies the settings onto the system clipboard.");
    copy->pressEvent.Connect(this, &YPresetManager::OnCopyClick);
    parent->AddAttachment(copy);
    YControlAttachment* paste =
        NewItem("Paste", MakeTextPainter(StdIcon::ClipboardPaste, FitPlacement::Centered), ClipboardPlace,
                "<name><img icon=clipboardpaste> Paste</name> button loads the settings from the system clipboard.");
    paste->pressEvent.Connect(this, &YPresetManager::OnPasteClick);
    paste->flags |= YControlAttachment::GapRight;
    parent->AddAttachment(paste);
}

YControlAttachment* YPresetManager::CreateRandomButton(YControl* parent, RandomButtonLabel label, ConnectClick connect)
{
    YControlAttachment* item = NewItem(
        "Random",
        label == RandomButtonLabel::Text ? MakeTextPainter("Random", TextLayout::Left)
                                         : MakeTextPainter(StdIcon::Randomize, FitPlacement::Centered),
        RandomSettingsPlace,
        "<name><img icon=randomize> Random</name> button generates random settings using the existing presets.");
    barItems.push_back(item);
    if (connect == ConnectClick::Yes)
        item->pressEvent.Connect(this, &YPresetManager::OnRandomSettingsClick);
    parent->AddAttachment(item);
    item->flags |= YControlAttachment::GapRight;
    return item;
}

void YPresetManager::OnPresetsItemDestroyed(EventArgument&)
{
    presetsItem = nullptr;
    barItems.clear();
}

void YPresetManager::UpdatePresetsButton()
{
    if (presetsItem == nullptr || !showsPresetName)
        return;
    const YString& name = currentPreset->CurrentPresetName;
    YTextPainterPtr label = MakeTextPainter(name.IsEmpty() ? caption : name, StdIcon::Presets, YTextPainter::IconLeft);
    if (!name.IsEmpty())
        label.Edit().layoutFlags |= TextLayout::SingleLine;
    presetsItem->label = label;
    presetsItem->alternates[2] = label;

    if (IsBound())
        LoadPresets();
    const bool hasPresets = IsBound() && HasPresets();
    for (YControlAttachment* item : barItems) {
        // Without "Create" enabled the first preset could never be made.
        const bool isCreate = item->id == YString("Create");
        SetEnabled(*item, isCreate ? IsBound() : hasPresets);
    }
    if (auto* button = dynamic_cast<YButton*>(presetsItem->button)) {
        // The button shows its alternate content only where it fits, else its own content,
        // which it took from the item when it was made: both must show the name.
        button->SetContent(label);
        button->SetAlternateContent(label);
        button->Refresh();
    }
}

// ----- click handlers -----------------------------------------------------------------------------

void YPresetManager::OnPresetsButton(YControl* sender)
{
    if (!IsBound())
        return;
    LoadPresets();
    if (!HasPresets())
        return;
    if (sender != nullptr && (GetKeyModifiers(*sender) & keystate::Ctrl) != 0) {
        LoadRandomPreset(sender);
        return;
    }
    OpenPresetsWindow(sender, false);
}

void YPresetManager::OnRandomizeButton()
{
    GenerateRandomSettings();
}

void YPresetManager::OnPresetsButtonClicked(ControlEventArgs& args)
{
    OnPresetsButton(static_cast<YControl*>(args.sender));
}

void YPresetManager::OnRandomizeButtonClicked(ControlEventArgs&)
{
    OnRandomizeButton();
}

void YPresetManager::OnPresetsItemClick(EventArgument& args)
{
    OnPresetsButton(CommandWindowOf(args));
}

void YPresetManager::OnPresetsMenuItemClick(EventArgument& args)
{
    ShowPresetMenu(CommandWindowOf(args), MenuEdit::Without);
}

void YPresetManager::OnPreviousClick(EventArgument& args)
{
    StepPreset(CommandWindowOf(args), -1);
}

void YPresetManager::OnNextClick(EventArgument& args)
{
    StepPreset(CommandWindowOf(args), +1);
}

void YPresetManager::OnRandomPresetClick(EventArgument& args)
{
    LoadRandomPreset(CommandWindowOf(args));
}

void YPresetManager::OnSaveClick(EventArgument& args)
{
    YControl* commandWindow = CommandWindowOf(args);
    try {
        SaveCurrentPreset(commandWindow, false);
    } catch (const YException& error) {
        ShowCommandError(commandWindow, error);
    }
}

void YPresetManager::OnCreateClick(EventArgument& args)
{
    if (!IsBound())
        return;
    YControl* commandWindow = CommandWindowOf(args);
    try {
        CreatePreset(commandWindow, RandomPresetName(), PresetNameIsPath::No, SaveFile::Yes);
    } catch (const YException& error) {
        ShowCommandError(commandWindow, error);
        return;
    }
    // The first preset enables the rest of the bar.
    UpdatePresetsButton();
}

void YPresetManager::OnCopyClick(EventArgument& args)
{
    ClipboardCopy(CommandWindowOf(args));
}

void YPresetManager::OnPasteClick(EventArgument& args)
{
    ClipboardPaste(CommandWindowOf(args));
}

void YPresetManager::OnRandomSettingsClick(EventArgument&)
{
    OnRandomizeButton();
}
